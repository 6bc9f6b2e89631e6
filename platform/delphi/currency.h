// Currency: a fixed-point amount held as a 64-bit count of 1/10,000 units,
// as the library records carry it. Arithmetic is exact; overflow and division
// by zero throw EInvalidOp.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/delphi/format_settings.h"
#include "platform/delphi/number_text.h"

namespace platform::delphi {

class Currency {
public:
    static constexpr std::int64_t kScale = 10'000;

    constexpr Currency() = default;

    static constexpr Currency FromUnits(std::int64_t units) { return Currency(units); }
    static Currency FromInt(std::int64_t whole);
    // Rounded to the nearest 1/10,000, half away from zero on the value's
    // 15-digit decimal form. Throws EInvalidOp for NaN, infinity or a value
    // outside the Currency range.
    static Currency FromDouble(double value);
    static std::optional<Currency> TryFromDouble(double value);

    constexpr std::int64_t Units() const { return units_; }
    double ToDouble() const { return static_cast<double>(units_) / static_cast<double>(kScale); }

    Currency operator-() const;
    Currency& operator+=(Currency other);
    Currency& operator-=(Currency other);
    Currency& operator*=(std::int64_t factor);
    // Rounded half away from zero to the nearest 1/10,000.
    Currency& operator/=(std::int64_t divisor);

    friend Currency operator+(Currency a, Currency b) { return a += b; }
    friend Currency operator-(Currency a, Currency b) { return a -= b; }
    friend Currency operator*(Currency a, std::int64_t f) { return a *= f; }
    friend Currency operator*(std::int64_t f, Currency a) { return a *= f; }
    friend Currency operator/(Currency a, std::int64_t d) { return a /= d; }

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    constexpr explicit Currency(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

// Shortest text, no thousands separators: "1234.5", "-0.0001", "0".
std::string CurrToStr(Currency value, const FormatSettings& settings = DefaultFormatSettings());
// As FloatToStrF, exact on the four decimals (ffGeneral and ffExponent
// take `precision` significant digits).
std::string CurrToStrF(Currency value, TFloatFormat format, int digits,
                       const FormatSettings& settings = DefaultFormatSettings());
// The FormatFloat patterns over the exact amount.
std::string FormatCurr(std::string_view pattern, Currency value,
                       const FormatSettings& settings = DefaultFormatSettings());

// A number as StrToFloat reads it, rounded to four decimals.
std::optional<Currency> TryStrToCurr(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
Currency StrToCurr(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());

}  // namespace platform::delphi
