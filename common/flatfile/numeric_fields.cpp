#include "common/flatfile/numeric_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/text_util.h"
#include "platform/delphi/format_settings.h"
#include "platform/delphi/number_text.h"

namespace common::flatfile {

namespace {

// The file's own number format: "." as decimal point, no thousands separators.
const platform::delphi::FormatSettings& fileNumberFormat() {
  static const platform::delphi::FormatSettings settings = [] {
    platform::delphi::FormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

bool allZeros(std::string_view text) { return text.find_first_not_of('0') == std::string_view::npos; }

// The value as a whole number of units of its last decimal, when it is the
// double nearest a number of at most 15 digits with that many decimals
// (every amount a table stores): FloatToStrF(value, ffFixed, 15, decimals)
// then writes that number's own digits, so nothing is rounded. False for
// any other value.
bool exactUnits(double value, int decimals, long long& units) { return ExactDecimalUnits(value, decimals, units); }

// The text FloatToStrF gives an exact value: "-" when negative, the whole
// part (at least one digit), ".", the decimals.
bool exactFixedText(double value, int decimals, std::string& text) {
  static constexpr std::uint64_t kWholeScales[] = {1, 10, 100, 1000, 10000};
  long long units = 0;
  if (!exactUnits(value, decimals, units)) return false;
  const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  const std::uint64_t whole = magnitude / kWholeScales[decimals];
  std::uint64_t fraction = magnitude % kWholeScales[decimals];
  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* at = end;
  for (int i = 0; i < decimals; ++i, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
  *--at = '.';
  std::uint64_t rest = whole;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (units < 0) *--at = '-';
  text.assign(at, end);
  return true;
}

// The field of an exact value straight from its units, as the text rules
// below make it of exactFixedText's text: the digits (at least decimals + 1)
// zero-filled to the width, a minus in front when it has a position of its
// own; otherwise the last width digits, fitting only when what is lost is
// zeros (a lost minus never fits).
FieldText fieldOfUnits(long long units, int decimals, std::size_t width) {
  const std::uint64_t magnitude = MagnitudeOf(units);
  const bool negative = units < 0;
  // Nearly every amount: its digits and the zeros in front fit, written
  // straight into the field.
  if (const int room = static_cast<int>(width) - (negative ? 1 : 0);
      room >= decimals + 1 && DigitsFit(magnitude, room)) {
    return FittingDigits(magnitude, static_cast<int>(width), negative);
  }
  char digits[24];
  char* const end = digits + sizeof digits;
  char* at = end;
  std::uint64_t rest = magnitude;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (end - at < decimals + 1) *--at = '0';
  const auto count = static_cast<std::size_t>(end - at);
  FieldText out;
  if (count + (negative ? 1 : 0) <= width) {
    out.text.assign(width, '0');
    if (negative) out.text[0] = '-';
    out.text.replace(width - count, count, at, count);
    return out;
  }
  const std::string_view lost(at, count - std::min(count, width));
  out.fits = !negative && lost.find_first_not_of('0') == std::string_view::npos;
  out.text.assign(end - std::min(count, width), end);
  if (out.text.size() < width) out.text.insert(0, width - out.text.size(), '0');
  return out;
}

FieldText impliedDecimal(int digits, int decimals, double value) {
  const std::size_t width = static_cast<std::size_t>(digits + decimals);
  if (!std::isfinite(value)) return {std::string(width, '0'), false};
  if (long long units = 0; width >= 1 && exactUnits(value, decimals, units)) return fieldOfUnits(units, decimals, width);
  std::string text;
  if (!exactFixedText(value, decimals, text))
    text = platform::delphi::FloatToStrF(value, platform::delphi::ffFixed, 15, decimals, fileNumberFormat());
  if (text.find_first_not_of("-0123456789.") != std::string::npos) return {std::string(width, '0'), false};
  if (text.size() < width + 1) text.insert(0, width + 1 - text.size(), '0');
  if (const auto point = text.find('.'); point != std::string::npos) text.erase(point, 1);
  FieldText out;
  if (text.size() > width) {
    out.fits = allZeros(std::string_view(text).substr(0, text.size() - width));
    text.erase(0, text.size() - width);
  }
  if (const auto minus = text.find('-'); minus != std::string::npos && minus != 0) {
    text.erase(minus, 1);
    text.insert(0, 1, '-');
  }
  out.text = std::move(text);
  return out;
}

std::string zeroFilled(std::uint64_t magnitude, int digits) {
  std::string text = std::to_string(magnitude);
  if (digits > 0 && text.size() < static_cast<std::size_t>(digits))
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

void signLastDigit(FieldText& field) {
  static constexpr char kSigned[] = "}JKLMNOPQR";
  if (field.text.empty()) return;
  char& last = field.text.back();
  if (last >= '0' && last <= '9') last = kSigned[last - '0'];
}

}  // namespace

FieldText FormatImpliedDecimalAmount(int digits, double value) { return impliedDecimal(digits, 2, value); }

FieldText FormatImpliedDecimalValue(int digits, int decimals, double value) {
  return impliedDecimal(digits, decimals, value);
}

FieldText FormatSignedInteger(std::int64_t value, int width) {
  if (const std::uint64_t magnitude = MagnitudeOf(value); DigitsFit(magnitude, width - (value < 0 ? 1 : 0)))
    return FittingDigits(magnitude, width, value < 0);
  FieldText out;
  out.text = value < 0 ? "-" + zeroFilled(MagnitudeOf(value), width - 1) : zeroFilled(MagnitudeOf(value), width);
  out.fits = width >= 0 && out.text.size() <= static_cast<std::size_t>(width);
  return out;
}

FieldText ZeroFillNumericText(std::string_view text, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::string_view trimmed = TrimView(text);
  if (w != 0 && IsPlainDigitText(trimmed)) {
    FieldText out;
    out.text.assign(w, '0');
    out.fits = PutPlainDigitText(out.text.data(), w, trimmed);
    return out;
  }
  std::string digits;
  if (trimmed.size() > 6) {
    digits = std::string(trimmed);
  } else if (const auto number = platform::delphi::TryStrToInt(trimmed)) {
    digits = (*number < 0 ? "-" : "") + zeroFilled(MagnitudeOf(*number), width);
  } else {
    return {std::string(w, '0'), true};
  }
  FieldText out;
  if (digits.size() < w) {
    digits.insert(0, w - digits.size(), '0');
  } else if (digits.size() > w) {
    const std::string_view lost = std::string_view(digits).substr(0, digits.size() - w);
    out.fits = lost.find_first_not_of("-0") == std::string_view::npos;
    digits.erase(0, digits.size() - w);
  }
  out.text = std::move(digits);
  return out;
}

bool IsNonNegativeInteger(std::string_view text) {
  const auto number = platform::delphi::TryStrToInt(text);
  return number && *number >= 0;
}

FieldText FormatAnsiSignedInteger(std::int64_t value, int width, bool signLast) {
  if (!signLast) return FormatSignedInteger(value, width);
  if (value >= 0) return FormatSignedInteger(value, width);
  FieldText field;
  if (const std::uint64_t magnitude = MagnitudeOf(value); DigitsFit(magnitude, width)) {
    field = FittingDigits(magnitude, width, false);
    signLastDigit(field);
    return field;
  }
  field.text = zeroFilled(MagnitudeOf(value), width);
  field.fits = width >= 0 && field.text.size() <= static_cast<std::size_t>(width);
  signLastDigit(field);
  return field;
}

FieldText FormatAnsiSignedAmount(int width, double amount, bool signLast) {
  if (!signLast) return FormatImpliedDecimalAmount(width, amount);
  FieldText field = FormatImpliedDecimalAmount(width, std::fabs(amount));
  if (amount < 0) signLastDigit(field);
  return field;
}

FieldText FormatAnsiSignedValue(int integerDigits, int decimals, double value, bool signLast) {
  if (!signLast) return FormatImpliedDecimalValue(integerDigits, decimals, value);
  FieldText field = FormatImpliedDecimalValue(integerDigits, decimals, std::fabs(value));
  if (value < 0) signLastDigit(field);
  return field;
}

}  // namespace common::flatfile
