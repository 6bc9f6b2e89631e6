// Number text as dBASE reads and writes it, independent of the C locale.
#pragma once

#include <string_view>

namespace platform::expr::detail {

// STR(): exactly `width` characters, right-aligned. Rounds half away from
// zero on the value's 15-significant-digit decimal form; decimals that do
// not fit are reduced; an integer part that does not fit (or a value that
// is not finite) gives `width` asterisks. width >= 1, 0 <= decimals <= 15.
void formatNumber(double value, int width, int decimals, char* out);

// ROUND(): the value rounded to `decimals` places (negative: tens,
// hundreds …) by the same rule.
double roundDecimal(double value, int decimals);

// VAL(): leading blanks, a sign, digits with one decimal point; stops at the
// first other character. No digits gives 0.
double parseLeadingNumber(std::string_view text);

// A numeric field's stored text (right-aligned, possibly with an exponent
// for F fields); blanks or junk give 0.
double parseFieldNumber(std::string_view bytes);

// Clamps a double to an int range; NaN gives `low`.
int clampToInt(double value, int low, int high);

}  // namespace platform::expr::detail
