// Field routines of the UB-92 flat file: signed and overpunched numbers,
// dates, phone numbers, keys, tax IDs, ambulance mileage and free text laid
// out in fixed lines. Numeric routines report a value that does not fit its
// width, so the writer refuses the claim instead of writing a cut number.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/flatfile/numeric_fields.h"

namespace common::flatfile {

// How the file signs its numbers.
struct NumericSignRules {
  bool AnsiOutput = false;
  bool SignAnsiNegative = true;     // ANSI: negatives overpunched ("}", "J".."R")
  bool SignNumericFields = false;   // plain file: amounts overpunched ("{", "A".."I")
};

// Zero-filled to width digits, a negative as "-" and width - 1 digits. A
// longer text keeps its last width characters and does not fit.
FieldText FormatSignedNumber(long long value, int width);
FieldText FormatOverpunchedInteger(long long value, int width, const NumericSignRules& rules);
// Two implied decimals in width + 2 characters.
FieldText FormatOverpunchedAmount(int width, double amount, const NumericSignRules& rules);

// A "yyyymmdd" date at width 8, or its "yymmdd" part at width 6; zeros when
// the text is no such date. A text of the width is taken as it stands.
std::string FormatDateField(std::string_view date, int width);
// Trailing blanks dropped, then "0"s on the right up to 10 characters.
std::string ZeroFillToTen(std::string_view text);
// 16 + 8 + 1 characters.
std::string BuildThreePartKey(std::string_view a, std::string_view b, std::string_view c);
std::string ReplaceNonPrintable(std::string_view text);
// One line per width, in order, up to five, stopping at a width of 0: up
// to the next CR LF, or the next width characters, blanked and cut.
std::vector<std::string> SplitIntoFixedLines(std::string_view text, std::initializer_list<int> widths);
// CR LF pairs as one blank each, trimmed.
std::string JoinLines(std::string_view text);

enum class TaxIdKind { Other, Employer, SocialSecurity };
// "E", "24", "EI" are employer numbers; "S", "34", "SY" social security numbers.
TaxIdKind TaxIdKindOf(std::string_view type);
// The hyphens of the kind: after the 2nd character (employer), or after the
// 3rd and 5th (social security).
std::string InsertTaxIdSeparator(std::string_view id, TaxIdKind kind);
// A 10-character ID beginning with "0" loses it; a hyphen is forced by kind
// when the ID as given has none.
std::string FormatTaxIdWithSeparator(std::string_view id, std::string_view type, bool forceEinSeparator,
                                     bool forceSsnSeparator);

// The shortest decimal text of the mileage, "X" appended. `zeroTenths`
// gives whole numbers under 100 a ".0"; `leadingZero` keeps the "0" of a
// mileage below 1, which otherwise loses its leading zeros.
std::string FormatAmbulanceMileage(double miles, bool zeroTenths, bool leadingZero);

}  // namespace common::flatfile
