// Conversions between the text images stored in dBASE fields and the values
// the program shows and takes: blanks, the 8-character date image, dates in
// the configured picture with the century window, loose number reading and
// writing, phone numbers and character sets. The date routines read
// DateFormat and EpochStart of TCBEnv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/delphi/date_time.h"

namespace dbaccess {

using platform::delphi::TDateTime;

// Text.
std::string TrimLeadingBlanks(std::string_view S);
std::string TrimTrailingBlanks(std::string_view S);
std::string TrimBlanks(std::string_view S);
// A one-line value as a key check compares it: without control characters
// (platform::OneLineText) and without blanks at the ends.
std::string TrimOneLine(std::string_view S);
std::string Spaces(int N);
std::string Replicate(char Ch, int N);
std::string PadLeft(std::string_view S, int Width);   // never cuts
std::string PadRight(std::string_view S, int Width);  // cuts to Width
std::string BufferToString(const char* Buffer, std::size_t Len);
bool IsTrueChar(char Ch);
std::string OemToAnsiText(std::string_view S);
std::string AnsiToOemText(std::string_view S);
std::string FileBaseName(std::string_view Path);
std::string FormatPhone(std::string_view S);

// Dates (0 = no date).
std::string DateToDbf(TDateTime Value);
TDateTime DateFromYYYYMMDD(std::string_view S);
std::string DateToDisplay(TDateTime Value);
bool IsValidDisplayDate(std::string_view S);
TDateTime DateFromDisplay(std::string_view S);

// Numbers.
double NumberFromText(std::string_view S);
double NumberFromDbfText(std::string_view S);
std::int32_t IntegerFromText(std::string_view S);
bool IsNumericText(std::string_view S);
bool IsIntegerText(std::string_view S);
// A value too wide for Width gives a longer text; callers that write a field
// check the length (see FloatFitsField).
std::string FloatToField(int Width, int Decimals, double Value);
std::string FormatNumberText(std::string_view S, int Width, int Decimals);

}  // namespace dbaccess
