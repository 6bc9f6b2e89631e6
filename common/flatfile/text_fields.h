// Text, date, ZIP and phone fields of the fixed-width flat files, and the
// code-list test of the record writers. Pure functions of their arguments.
// Trimming drops the characters with codes 0 to 32 at the ends.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace common::flatfile {

// Exactly width characters: cut, or filled with blanks.
std::string PadOrCutText(std::string_view text, int width);
// Without the characters below 32 and above 126, then trimmed.
std::string KeepPrintableText(std::string_view text);
// One line: CR LF pairs and other control characters become blanks,
// trimmed on the right.
std::string JoinMemoLines(std::string_view text);
// The text with each line end (CR LF, LF or CR alone) as CR LF.
std::string MemoWithCrLf(std::string_view text);
// A memo laid out in up to eight fixed-width fields, one line a field, or
// run together when it does not fit them; at most the sum of the widths.
std::string SplitMemoIntoFields(std::string_view text, int w1, int w2, int w3, int w4, int w5, int w6,
                                int w7, int w8);
// Six characters: one letter and five digits, two and four, or three and three.
bool IsUpinPattern(std::string_view text);

// A "yyyymmdd" date at width 8 or as "yymmdd" at width 6; blanks for no date.
std::string FormatDateOrBlank(std::string_view date, int width);
std::string FormatNineDigitZip(std::string_view zip, bool zeroFill);
std::string ZeroFillPhoneNumber(std::string_view phone);

// True when "|" + value + "|" occurs in "|" + the lists joined by "|" + "|";
// an empty value is in no list.
bool IsValueInList(std::string_view value, std::initializer_list<std::string_view> lists);

}  // namespace common::flatfile
