// A number as its decimal digits: the common ground of every number-to-text
// routine. A double is read to a fixed count of significant digits (15, as
// the original run time did) and every later rounding works on those decimal
// digits, half away from zero, so 1.005 rounds to 1.01 and never to the 1.00
// that its binary value would give.
#pragma once

#include <cstdint>

namespace platform::delphi {

struct Decimal {
    enum class Kind : std::uint8_t { Finite, Infinite, NaN };

    static constexpr int kMaxDigits = 20;

    Kind kind = Kind::Finite;
    bool negative = false;
    // value = 0.d[0]d[1]...d[count-1] × 10^exponent; zero has count 0.
    int exponent = 0;
    int count = 0;
    char digits[kMaxDigits] = {};  // '0'..'9', never a trailing '0'

    bool isZero() const { return kind == Kind::Finite && count == 0; }
    // The digit at decimal place `place` (0 = units, 1 = tens, -1 = tenths).
    char digitAtPlace(int place) const {
        int index = exponent - 1 - place;
        return index >= 0 && index < count ? digits[index] : '0';
    }
};

// `value` rounded to `precision` significant digits (1..18), half away from
// zero on its exact binary value.
Decimal DecimalFromDouble(double value, int precision = 15);

// An exact scaled integer: units × 10^-scale (Currency is scale 4).
Decimal DecimalFromScaled(std::int64_t units, int scale);

// Rounds to `decimals` places after the point, half away from zero.
// A result of zero keeps its sign flag; formatters decide what to show.
void RoundToDecimals(Decimal& d, int decimals);

// Rounds to `digits` significant digits (at least 1), half away from zero.
void RoundToSignificant(Decimal& d, int digits);

}  // namespace platform::delphi
