// Conversions between field bytes and numbers. Numbers in N and F fields are
// right-aligned decimal text with the field's decimals; a value whose text
// does not fit the width is refused, never cut.
#pragma once

#include <cstddef>
#include <string>

namespace platform::engine {

// Writes exactly len characters; false (out untouched) when it does not fit.
// Rounds half away from zero on the value's 15-significant-digit decimal form.
bool formatDecimal(double value, unsigned len, unsigned dec, char* out);
bool formatInteger(long long value, unsigned len, unsigned dec, char* out);
// Right-aligns trimmed text in len characters; false when it is too wide.
bool alignRight(const char* text, std::size_t n, unsigned len, char* out);

// Leading blanks, sign, digits, optional decimal part; 0 when no number.
double parseDecimal(const char* text, std::size_t len);
long long parseInteger(const char* text, std::size_t len);

}  // namespace platform::engine
