// Text of Decimal values: the shared back end of Format, FormatFloat,
// FloatToStrF and the Currency routines.
#pragma once

#include <string>
#include <string_view>

#include "platform/delphi/decimal.h"
#include "platform/delphi/format_settings.h"

namespace platform::delphi {

// "INF", "-INF" or "NAN" for a value that is not finite.
void AppendNonFinite(std::string& out, const Decimal& d);

// "-ddd.ddd" rounded to `decimals` places; thousands separators on request.
// A value that rounds to zero has no sign.
void AppendFixed(std::string& out, Decimal d, int decimals, bool thousands, const FormatSettings& s);

// "-d.ddddE+ddd": `precision` digits in all, at least `exponentDigits`
// exponent digits, the exponent sign always shown.
void AppendExponent(std::string& out, Decimal d, int precision, int exponentDigits, const FormatSettings& s);

// The shortest text of `precision` significant digits: fixed while the value
// has at most `precision` integer digits and is at least 0.00001, otherwise
// "d.dddE-dd" with at least `exponentDigits` exponent digits.
void AppendGeneral(std::string& out, Decimal d, int precision, int exponentDigits, const FormatSettings& s);

// The amount with thousands separators and `decimals` places, placed with
// CurrencyString by CurrencyFormat or NegCurrFormat.
void AppendCurrency(std::string& out, Decimal d, int decimals, const FormatSettings& s);

// The FormatFloat pattern language over a value of `precision` digits.
std::string FormatDecimalPattern(std::string_view pattern, const Decimal& value, const FormatSettings& s);

}  // namespace platform::delphi
