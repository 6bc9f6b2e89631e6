// Numbers as text and back, as the original run time wrote and read them.
// Every double is taken at 15 significant digits and rounded on those decimal
// digits half away from zero (1.005 → "1.01", -2.675 → "-2.68"); nothing here
// depends on the C locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/delphi/format_settings.h"

namespace platform::delphi {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Shortest text of 15 significant digits: "0.1", "1234.5", "1E20", "1.5E-7".
std::string FloatToStr(double value, const FormatSettings& settings = DefaultFormatSettings());

// ffGeneral: `precision` significant digits, `digits` the least exponent
// digits; ffExponent: "d.dddE+ddd" with `precision` digits; ffFixed and
// ffNumber (with thousands separators): `digits` decimals, falling back to
// ffExponent when the integer part has more than `precision` digits;
// ffCurrency: the currency layout with `digits` decimals.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const FormatSettings& settings = DefaultFormatSettings());

// Patterns of "0" (digit always shown), "#" (digit if any), "." (decimal
// point), "," (thousands separators), "E+"/"E-" with "0"s (exponent), quoted
// literals, other characters as themselves; up to three sections separated by
// ";" for positive, negative and zero values ("#,##0.00;(#,##0.00)"). The
// negative section shows no minus sign; a value that rounds to zero takes the
// zero section when there is one, else shows as zero by the first section;
// an empty pattern or first section gives FloatToStr.
std::string FormatFloat(std::string_view pattern, double value,
                        const FormatSettings& settings = DefaultFormatSettings());

// Text of a number: blanks around, an optional sign, digits with at most one
// DecimalSeparator, an optional exponent ("1.5E-3"). No thousands separators.
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
// Throws EConvertError "'text' is not a valid floating point value".
double StrToFloat(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
double StrToFloatDef(std::string_view text, double fallback, const FormatSettings& settings = DefaultFormatSettings());

std::string IntToStr(std::int64_t value);
// Upper-case hexadecimal, zero-filled to at least `digits` digits.
std::string IntToHex(std::int64_t value, int digits);

// Leading blanks, an optional sign, decimal digits or hexadecimal after "$"
// or "0x"; nothing may follow. The 32-bit forms take hexadecimal up to
// $FFFFFFFF as the 32-bit pattern ($FFFFFFFF is -1).
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToInt(std::string_view text);  // throws EConvertError
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::int64_t StrToInt64(std::string_view text);  // throws EConvertError

// Nearest integer, a half going to the even neighbour (2.5 → 2, 3.5 → 4).
// Throws EInvalidOp for NaN or a result outside the 64-bit range.
std::int64_t Round(double value);
// Toward zero; throws EInvalidOp like Round.
std::int64_t Trunc(double value);

// `value` rounded to `decimals` places, half away from zero on its
// 15-digit decimal value (RoundDecimal(1.005, 2) == 1.01).
double RoundDecimal(double value, int decimals);

}  // namespace platform::delphi
