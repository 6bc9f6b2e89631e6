#include "platform/delphi/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace platform::delphi {

namespace {

// Keeps the first `keep` digits and rounds up when the next one is 5 or more.
void roundAt(Decimal& d, int keep) {
    if (keep >= d.count) return;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            d.exponent += 1;
            return;
        }
        d.digits[i] += 1;
        d.count = i + 1;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// Parses to_chars scientific output "d.ddddde±xx" into digits and exponent.
void readScientific(const char* text, const char* end, char* out, int& outCount, int& exponent) {
    outCount = 0;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') out[outCount++] = *p;
    }
    int e = 0;
    if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, e);
    exponent = e + 1;
}

}  // namespace

Decimal DecimalFromDouble(double value, int precision) {
    Decimal d;
    if (std::isnan(value)) {
        d.kind = Decimal::Kind::NaN;
        return d;
    }
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.kind = Decimal::Kind::Infinite;
        return d;
    }
    if (value == 0) {
        d.negative = false;
        return d;
    }
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    double magnitude = std::fabs(value);

    // One digit more than wanted, correctly rounded from the exact value. Its
    // last digit decides the rounding unless it is a 5, which may itself come
    // from rounding: then 40 digits settle it (no double lies closer than that
    // to a midpoint without being on it).
    char text[64];
    char raw[48];
    int rawCount = 0;
    auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
    readScientific(text, r.ptr, raw, rawCount, d.exponent);
    if (raw[precision] == '5') {
        r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 39);
        readScientific(text, r.ptr, raw, rawCount, d.exponent);
    }
    // Only the first precision digits and the deciding one matter.
    bool up = raw[precision] >= '5';
    int count = precision;
    for (int i = 0; i < count; ++i) d.digits[i] = raw[i];
    d.count = count;
    if (up) {
        int i = count - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            d.exponent += 1;
        } else {
            d.digits[i] += 1;
            d.count = i + 1;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

Decimal DecimalFromScaled(std::int64_t units, int scale) {
    Decimal d;
    if (units == 0) return d;
    d.negative = units < 0;
    // Through unsigned arithmetic so the most negative value has a magnitude.
    std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char text[24];
    auto r = std::to_chars(text, text + sizeof text, magnitude);
    int length = static_cast<int>(r.ptr - text);
    for (int i = 0; i < length; ++i) d.digits[i] = text[i];
    d.count = length;
    d.exponent = length - scale;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

void RoundToDecimals(Decimal& d, int decimals) {
    if (d.kind != Decimal::Kind::Finite || d.count == 0) return;
    int keep = d.exponent + decimals;
    if (keep < 0) {
        d.count = 0;
        return;
    }
    if (keep == 0) {
        // Only the rounding digit is left: 0.5 at 0 decimals becomes 1.
        if (d.digits[0] >= '5') {
            d.digits[0] = '1';
            d.count = 1;
            d.exponent += 1;
        } else {
            d.count = 0;
        }
        return;
    }
    roundAt(d, keep);
}

void RoundToSignificant(Decimal& d, int digits) {
    if (d.kind != Decimal::Kind::Finite) return;
    roundAt(d, digits < 1 ? 1 : digits);
}

}  // namespace platform::delphi
