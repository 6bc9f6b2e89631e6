// Conversions between the X12 codes and the NSF codes of the flat files, and
// the conversions of codes whose stored form depends on the table's
// structure version. The stored form is an argument: the caller knows
// whether its table carries the marker field (codes stored in X12 form) or
// how wide the source-of-payment field is.
#pragma once

#include <string>
#include <string_view>

namespace common::flatfile {

std::string PatientRelationshipAnsiToNsf(std::string_view code);
// `flag` picks "33" for NSF "18", else "32".
std::string PatientRelationshipNsfToAnsi(std::string_view code, bool flag);
// `restricted` leaves out the codes "11" to "17", "AM", "DS", "LI" and "LM".
std::string FilingIndicatorToNsfSource(std::string_view code, bool restricted);
// `partA` gives "MA" for "C", else "MB".
std::string NsfSourceToFilingIndicator(std::string_view letter, bool partA);

// `storedAsAnsi`: the table has its marker field (codes in X12 form).
std::string ConvertPatientRelationshipCode(std::string_view code, bool toAnsi, bool flag, bool storedAsAnsi);
// `storedWidth`: declared width of the source-of-payment field (under 2: NSF letters).
std::string ConvertSourceOfPaymentCode(std::string_view code, bool toAnsi, int storedWidth);
std::string ConvertOralCavityCode(std::string_view code, bool toAnsi, bool storedAsAnsi);
std::string ConvertCertificationTypeCode(std::string_view code, bool toAnsi, bool storedAsAnsi);
// Pounds and kilograms, rounded half to even; 999 when the pounds exceed 999.
int ConvertPatientWeight(int weight, bool toAnsi, bool storedAsAnsi);

// Every character of `text` that occurs in `set` replaced by `replacement`.
std::string ReplaceCharacters(std::string_view text, std::string_view set, char replacement);

}  // namespace common::flatfile
