/*
 * Converts between numbers and text, and from doubles to 64-bit integers. Output of doubles first
 * reduces the value to a Decimal of at most 15 significant digits and then hands it to the Append
 * routines or the pattern formatter, so rounding is decided on decimal digits. Input goes through
 * the Try functions, which return nullopt for text they refuse; the plain versions turn that into
 * EConvertError and the Def versions into the fallback. Nothing is kept between calls.
 */
#include "platform/delphi/number_text.h"

#include <charconv>
#include <cmath>

#include "platform/delphi/decimal.h"
#include "platform/delphi/decimal_text.h"
#include "platform/delphi/errors.h"

namespace platform::delphi {

namespace {

// Reads from pos to the end of the text, so a character that is not a digit, trailing blanks
// included, makes the whole number invalid. The caller has already passed blanks and the sign, and
// pos must not exceed the text's size, or the unsigned subtraction below would wrap.
std::optional<std::uint64_t> parseMagnitude(std::string_view text, std::size_t& pos, bool& hex) {
    hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        ++pos;
    } else if (text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        hex = true;
        pos += 2;
    }
    std::uint64_t value = 0;
    std::size_t start = pos;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        unsigned base = hex ? 16 : 10;
        // Tested before the multiplication, since unsigned arithmetic would wrap silently. The
        // division gives the largest value that can still take this digit.
        if (value > (UINT64_MAX - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    // A prefix or sign with no digits after it is no number: "$", "0x" and "-" end here, as does
    // empty text.
    if (pos == start) return std::nullopt;
    return value;
}

// Parses with the given width in bits (32 or 64).
std::optional<std::int64_t> parseInteger(std::string_view text, int bits) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    bool hex = false;
    auto magnitude = parseMagnitude(text, pos, hex);
    if (!magnitude) return std::nullopt;
    std::uint64_t m = *magnitude;
    std::int64_t value;
    if (hex) {
        // Hexadecimal gives the bit pattern of the integer type.
        if (bits == 32) {
            if (m > 0xFFFFFFFFull) return std::nullopt;
            // The two casts reinterpret the 32 bits as signed and then widen: FFFFFFFF becomes -1,
            // not 4294967295.
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
        } else {
            value = static_cast<std::int64_t>(m);
        }
        if (negative) {
            // The smallest value has no positive counterpart in its type, so negating it would
            // overflow. At 32 bits "-$80000000" is refused for this reason, while "-$FF" gives
            // -255.
            if (value == (bits == 32 ? INT32_MIN : INT64_MIN)) return std::nullopt;
            value = -value;
        }
        return value;
    }
    std::uint64_t limit = bits == 32 ? 2147483647ull : 9223372036854775807ull;
    // The negative side reaches one further than the positive: at 32 bits 2147483648 is accepted
    // only with a minus sign.
    if (m > limit + (negative ? 1 : 0)) return std::nullopt;
    // The smallest value is returned directly, because at 64 bits its magnitude does not fit the
    // signed type and cannot be negated there.
    if (negative) return m == limit + 1 ? (bits == 32 ? INT32_MIN : INT64_MIN) : -static_cast<std::int64_t>(m);
    return static_cast<std::int64_t>(m);
}

[[noreturn]] void throwNotValid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

}  // namespace

std::string FloatToStr(double value, const FormatSettings& settings) {
    std::string out;
    AppendGeneral(out, DecimalFromDouble(value, 15), 15, 0, settings);
    return out;
}

// The value is rounded to the precision first and to the decimals afterwards, by the routine for
// the chosen format. The precision is held to 1..15.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& settings) {
    if (precision < 1) precision = 1;
    if (precision > 15) precision = 15;
    Decimal d = DecimalFromDouble(value, precision);
    std::string out;
    switch (format) {
        case ffGeneral: AppendGeneral(out, d, precision, digits, settings); break;
        case ffExponent: AppendExponent(out, d, precision, digits, settings); break;
        case ffFixed:
        case ffNumber:
            // The exponent is the position of the point relative to the first digit, so for
            // numbers from 1 up it counts the integer digits. 123456 at precision 4 has 6 of them
            // and switches to 1.235E+5. Infinity and NaN have no meaningful exponent and go to
            // AppendFixed.
            if (d.kind == Decimal::Kind::Finite && d.exponent > precision) {
                AppendExponent(out, d, precision, 0, settings);
            } else {
                AppendFixed(out, d, digits, format == ffNumber, settings);
            }
            break;
        case ffCurrency: AppendCurrency(out, d, digits, settings); break;
    }
    return out;
}

std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings) {
    return FormatDecimalPattern(pattern, DecimalFromDouble(value, 15), settings);
}

// Checks the syntax by hand while copying the text into a normal form, then lets from_chars
// compute the value. The hand check keeps out spellings such as inf and nan, which from_chars
// would accept.
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& settings) {
    std::size_t pos = 0, end = text.size();
    while (pos < end && text[pos] == ' ') ++pos;
    while (end > pos && text[end - 1] == ' ') --end;
    // Rebuilt in the form from_chars reads: '.' point, no '+'.
    std::string normal;
    normal.reserve(end - pos + 1);
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') normal += '-';
        ++pos;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; pos < end; ++pos) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            normal += c;
            // Counted on both sides of the point, so ".5" and "5." pass while "." alone does not.
            ++mantissaDigits;
        } else if (c == settings.DecimalSeparator && !point) {
            normal += '.';
            point = true;
        } else {
            // A second separator or a foreign character stops the scan; unless it is an exponent
            // mark, the end check below then refuses the text.
            break;
        }
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        normal += 'e';
        ++pos;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            if (text[pos] == '-') normal += '-';
            ++pos;
        }
        int exponentDigits = 0;
        for (; pos < end && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++exponentDigits) normal += text[pos];
        if (exponentDigits == 0) return std::nullopt;
    }
    if (pos != end) return std::nullopt;
    double value = 0;
    auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (r.ptr != normal.data() + normal.size()) return std::nullopt;
    // from_chars reports the same error for overflow and underflow and leaves the value untouched,
    // so the two must be told apart here.
    if (r.ec == std::errc::result_out_of_range) {
        // Too small reads as zero, too large is no number: which one it is
        // shows in the decimal exponent of the first significant digit.
        std::size_t e = normal.find('e');
        std::string_view mantissa = std::string_view(normal).substr(0, e);
        long exponent = 0;
        if (e != std::string::npos) {
            std::string_view digits = std::string_view(normal).substr(e + 1);
            for (char c : digits) {
                // The cap stops long exponents from overflowing while leaving them far beyond the
                // range of a double.
                if (c >= '0' && c <= '9' && exponent < 100000) exponent = exponent * 10 + (c - '0');
            }
            if (!digits.empty() && digits[0] == '-') exponent = -exponent;
        }
        std::size_t pointAt = mantissa.find('.');
        if (pointAt == std::string_view::npos) pointAt = mantissa.size();
        std::size_t first = mantissa.find_first_of("123456789");
        // Gives the power of ten for the number written as 0.ddd: 1e400 gives 1 - 0 + 400 = 401
        // and is refused, 1e-400 gives -399 and reads as zero. A minus sign shifts both positions
        // equally and cancels out. A nonzero digit must exist, since a zero mantissa is never out
        // of range.
        long magnitude = static_cast<long>(pointAt) - static_cast<long>(first) + exponent;
        // Past the point, the difference also counts the point itself: in 0.001 the positions 1
        // and 4 give -3, corrected to -2, as 0.001 is 0.1e-2.
        if (first > pointAt) magnitude += 1;
        if (magnitude > 0) return std::nullopt;
        return normal[0] == '-' ? -0.0 : 0.0;
    }
    if (r.ec != std::errc()) return std::nullopt;
    return value;
}

double StrToFloat(std::string_view text, const FormatSettings& settings) {
    auto value = TryStrToFloat(text, settings);
    if (!value) throwNotValid(text, "floating point value");
    return *value;
}

double StrToFloatDef(std::string_view text, double fallback, const FormatSettings& settings) {
    return TryStrToFloat(text, settings).value_or(fallback);
}

std::string IntToStr(std::int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string IntToHex(std::int64_t value, int digits) {
    char buf[24];
    // The unsigned cast makes a negative value print as its two's complement bits instead of a
    // minus sign and a magnitude.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(value), 16);
    std::string out;
    int length = static_cast<int>(r.ptr - buf);
    if (digits > 32) digits = 32;
    if (length < digits) out.assign(static_cast<std::size_t>(digits - length), '0');
    // to_chars writes lower-case letters; subtracting 32 gives the ASCII capitals.
    for (char* p = buf; p < r.ptr; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
    return out;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    auto value = parseInteger(text, 32);
    if (!value) return std::nullopt;
    // Nothing is lost in the narrowing, as the 32-bit parse has already refused values outside the
    // range.
    return static_cast<std::int32_t>(*value);
}

std::int32_t StrToInt(std::string_view text) {
    auto value = TryStrToInt(text);
    if (!value) throwNotValid(text, "integer value");
    return *value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    return TryStrToInt(text).value_or(fallback);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
    return parseInteger(text, 64);
}

std::int64_t StrToInt64(std::string_view text) {
    auto value = TryStrToInt64(text);
    if (!value) throwNotValid(text, "integer value");
    return *value;
}

namespace {

// Converting a double that does not fit is undefined behaviour, so the range is tested first. The
// lower bound itself is allowed, because -2^63 is a valid result. The original value serves only
// the message.
std::int64_t toInt64(double rounded, double original) {
    // 2^63 is exact as a double; anything from it up does not fit.
    if (std::isnan(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        throw EInvalidOp("Invalid floating point operation: " + std::to_string(original) +
                         " is outside the integer range");
    }
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::int64_t Round(double value) {
    // nearbyint follows the current floating-point rounding mode; the default mode sends ties to
    // the even neighbour, so 2.5 gives 2.
    return toInt64(std::nearbyint(value), value);
}

std::int64_t Trunc(double value) {
    return toInt64(std::trunc(value), value);
}

// Rounds on the decimal digits and rebuilds the double from text, which avoids the error of
// scaling by a power of ten. For 1.005 and two decimals the digits 1005 become 101, the text is
// 0.101e1, and the result is the double nearest to 1.01. Infinity and NaN come back unchanged.
double RoundDecimal(double value, int decimals) {
    Decimal d = DecimalFromDouble(value, 15);
    if (d.kind != Decimal::Kind::Finite) return value;
    RoundToDecimals(d, decimals);
    // Returns a plain zero, so a small negative input does not end up as -0.0.
    if (d.isZero()) return 0.0;
    char text[48];
    char* p = text;
    if (d.negative) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < d.count; ++i) *p++ = d.digits[i];
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, d.exponent).ptr;
    double result = 0;
    std::from_chars(text, p, result);
    return result;
}

}  // namespace platform::delphi
