// The National Provider Identifier check.
#pragma once

#include <string_view>

namespace common {

// True for a right-trimmed NPI of ten digits whose check digit holds by the
// Luhn formula over the card-issuer prefix 80840 and the number, for fifteen
// digits beginning "80840" that pass the Luhn formula as they stand, and for
// the test values "9999999980" and "999999999" followed by a digit 1 to 8.
bool IsValidNPI(std::string_view npi);

}  // namespace common
