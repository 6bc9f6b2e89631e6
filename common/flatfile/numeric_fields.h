// Numeric fields of the fixed-width flat files. Every formatter returns the
// field's text together with whether the value fits its width: a value that
// does not fit keeps the text the file rules give it (high digits lost,
// or written in full), and the record writer refuses the claim instead of
// writing a wrong value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/flatfile/field_digits.h"

namespace common::flatfile {

struct FieldText {
  std::string text;
  bool fits = true;
};

// The digits of `magnitude` zero-filled at `width` positions, a minus in
// front when `minus`: for a value the formatter has found to fit them.
inline FieldText FittingDigits(std::uint64_t magnitude, int width, bool minus) {
  FieldText out;
  out.text.assign(static_cast<std::size_t>(width), '0');
  if (minus) out.text[0] = '-';
  PutDigitsBefore(out.text.data() + width, magnitude);
  return out;
}

// The value with two implied decimals in digits + 2 characters: 12.5 at 7 digits
// is "000001250", -12.5 "-00001250". Fixed point at 15 significant digits,
// rounded half away from zero (1.005 gives "...101").
FieldText FormatImpliedDecimalAmount(int digits, double value);
// The same with `decimals` implied decimals in digits + decimals characters.
FieldText FormatImpliedDecimalValue(int digits, int decimals, double value);
// Zero-filled to width digits; a negative value as "-" and width - 1 digits.
// A wider value is written in full and does not fit.
FieldText FormatSignedInteger(std::int64_t value, int width);
// Exactly width characters from a stored numeric text (see the file rules:
// up to 6 characters are read as a whole number, longer texts taken as they
// stand). A negative number loses its sign by rule; lost digits do not fit.
FieldText ZeroFillNumericText(std::string_view text, int width);
// Most stored numeric texts, trimmed, are plain digits (one to six, no
// sign): they read as the number they spell, and zero-filling that number
// or the digits as they stand is the same text.
inline bool IsPlainDigitText(std::string_view trimmed) {
  if (trimmed.empty() || trimmed.size() > 6) return false;
  for (const char c : trimmed)
    if (c < '0' || c > '9') return false;
  return true;
}
// ZeroFillNumericText's field of plain digits at `width` (at least one)
// positions already zero-filled; whether the value fits (only zeros lost).
inline bool PutPlainDigitText(char* field, std::size_t width, std::string_view digits) {
  if (digits.size() <= width) {
    std::memcpy(field + (width - digits.size()), digits.data(), digits.size());
    return true;
  }
  const std::size_t lost = digits.size() - width;
  std::memcpy(field, digits.data() + lost, width);
  for (std::size_t i = 0; i < lost; ++i)
    if (digits[i] != '0') return false;
  return true;
}

bool IsNonNegativeInteger(std::string_view text);

// The ANSI extension fields carry the sign in the last character: when
// `signLast` is on, the formatter of the absolute value is used and a
// negative value's last digit becomes "}" (0) or "J" to "R" (1 to 9).
// With `signLast` off these are the plain formatters above.
FieldText FormatAnsiSignedInteger(std::int64_t value, int width, bool signLast);
FieldText FormatAnsiSignedAmount(int width, double amount, bool signLast);
FieldText FormatAnsiSignedValue(int integerDigits, int decimals, double value, bool signLast);

}  // namespace common::flatfile
