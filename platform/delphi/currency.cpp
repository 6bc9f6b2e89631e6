/*
 * Does arithmetic on a 64-bit count of 1/10,000 units and converts it from and to doubles and
 * text. The operators work on the integer and throw on overflow instead of wrapping. A double
 * comes in through a Decimal of 15 digits, and parsed text takes the same way after TryStrToFloat.
 * Output builds its Decimal straight from the units, with no double between, so the four decimals
 * stay exact.
 */
#include "platform/delphi/currency.h"

#include "platform/delphi/decimal.h"
#include "platform/delphi/decimal_text.h"
#include "platform/delphi/errors.h"

namespace platform::delphi {

namespace {

[[noreturn]] void overflow() {
    throw EInvalidOp("Currency overflow");
}

}  // namespace

Currency Currency::FromInt(std::int64_t whole) {
    std::int64_t units;
    // 1,000,000,000,000,000 times 10,000 is 10^19, past the int64_t limit of about 9.22 * 10^18,
    // and throws.
    if (__builtin_mul_overflow(whole, kScale, &units)) overflow();
    return Currency(units);
}

// Rounds in decimal, not in binary: 1.00005 is stored slightly too low, but its 15-digit form is a
// true half and gives 10001 units. NaN and infinity are not Finite and give nullopt.
std::optional<Currency> Currency::TryFromDouble(double value) {
    Decimal d = DecimalFromDouble(value, 15);
    if (d.kind != Decimal::Kind::Finite) return std::nullopt;
    RoundToDecimals(d, 4);
    // The units are the digits up to the fourth decimal place.
    int places = d.exponent + 4;
    if (d.isZero()) return Currency();
    // INT64_MAX has 19 digits, so a longer number cannot fit; the bound also keeps `magnitude`
    // within 128 bits.
    if (places > 19) return std::nullopt;
    unsigned __int128 magnitude = 0;
    // Missing digits count as zeros: 1234.5 has the digits 12345 and exponent 4, so places is 8
    // and the result 12345000.
    for (int i = 0; i < places; ++i) magnitude = magnitude * 10 + static_cast<unsigned>((i < d.count ? d.digits[i] : '0') - '0');
    // The negative side reaches one unit further, to INT64_MIN.
    unsigned __int128 limit = static_cast<unsigned __int128>(INT64_MAX) + (d.negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    // Negated as unsigned because a magnitude of 2^63 has no positive int64_t; 0 - 2^63 wraps to
    // the bits of INT64_MIN.
    std::int64_t units = d.negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(magnitude))
                                    : static_cast<std::int64_t>(magnitude);
    return Currency(units);
}

Currency Currency::FromDouble(double value) {
    auto c = TryFromDouble(value);
    if (!c) throw EInvalidOp("Invalid floating point operation: " + std::to_string(value) + " is no Currency value");
    return *c;
}

Currency Currency::operator-() const {
    // INT64_MIN has no positive counterpart, and negating it would be undefined.
    if (units_ == INT64_MIN) overflow();
    return Currency(-units_);
}

Currency& Currency::operator+=(Currency other) {
    if (__builtin_add_overflow(units_, other.units_, &units_)) overflow();
    return *this;
}

Currency& Currency::operator-=(Currency other) {
    if (__builtin_sub_overflow(units_, other.units_, &units_)) overflow();
    return *this;
}

Currency& Currency::operator*=(std::int64_t factor) {
    if (__builtin_mul_overflow(units_, factor, &units_)) overflow();
    return *this;
}

Currency& Currency::operator/=(std::int64_t divisor) {
    if (divisor == 0) throw EInvalidOp("Division by zero");
    // The one quotient that does not fit, 2^63; the division itself would be undefined.
    if (units_ == INT64_MIN && divisor == -1) overflow();
    std::int64_t quotient = units_ / divisor;
    std::int64_t remainder = units_ % divisor;
    // Half away from zero: compare twice the remainder with the divisor,
    // in unsigned magnitudes so nothing overflows.
    std::uint64_t r = remainder < 0 ? 0 - static_cast<std::uint64_t>(remainder) : static_cast<std::uint64_t>(remainder);
    std::uint64_t d = divisor < 0 ? 0 - static_cast<std::uint64_t>(divisor) : static_cast<std::uint64_t>(divisor);
    // r >= d - r means 2r >= d without doubling r. For 10 / 4 the quotient is 2 and r and d - r
    // are both 2, so it becomes 3; for 10 / -3, r is 1 and d - r is 2, so -3 stays. The sign comes
    // from the operands because the quotient may be 0: -1 / 2 must give -1.
    if (r >= d - r) quotient += (units_ < 0) != (divisor < 0) ? -1 : 1;
    units_ = quotient;
    return *this;
}

std::string CurrToStr(Currency value, const FormatSettings& settings) {
    std::string out;
    // 19 significant digits hold any 64-bit count, so nothing is rounded away.
    AppendGeneral(out, DecimalFromScaled(value.Units(), 4), 19, 0, settings);
    return out;
}

std::string CurrToStrF(Currency value, TFloatFormat format, int digits, const FormatSettings& settings) {
    Decimal d = DecimalFromScaled(value.Units(), 4);
    std::string out;
    switch (format) {
        case ffGeneral: AppendGeneral(out, d, 19, digits, settings); break;
        case ffExponent: AppendExponent(out, d, 19, digits, settings); break;
        case ffFixed: AppendFixed(out, d, digits, false, settings); break;
        case ffNumber: AppendFixed(out, d, digits, true, settings); break;
        case ffCurrency: AppendCurrency(out, d, digits, settings); break;
    }
    return out;
}

std::string FormatCurr(std::string_view pattern, Currency value, const FormatSettings& settings) {
    return FormatDecimalPattern(pattern, DecimalFromScaled(value.Units(), 4), settings);
}

std::optional<Currency> TryStrToCurr(std::string_view text, const FormatSettings& settings) {
    auto value = TryStrToFloat(text, settings);
    if (!value) return std::nullopt;
    return Currency::TryFromDouble(*value);
}

// Text that is no number and a number outside the range both end as EConvertError here, not as the
// EInvalidOp of FromDouble.
Currency StrToCurr(std::string_view text, const FormatSettings& settings) {
    auto value = TryStrToCurr(text, settings);
    if (!value) throw EConvertError("'" + std::string(text) + "' is not a valid currency value");
    return *value;
}

}  // namespace platform::delphi
