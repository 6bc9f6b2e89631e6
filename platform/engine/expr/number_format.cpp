/*
 * Writes doubles as right-aligned decimal text, rounds them to a number of places and reads
 * numbers back from text. Writing and rounding share one path: toDecimal reduces the value to 15
 * significant digits and toFixed rounds those characters, so both treat ties alike. formatNumber
 * first offers the value to formatWhole, which settles whole numbers below 1e15 without rounding.
 * The functions keep no state between calls.
 */
#include "platform/engine/expr/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::expr::detail {

namespace {

constexpr int kSignificant = 15;

// Decimal form of |value|: kSignificant digits and the exponent of the first.
struct Decimal {
  char digits[kSignificant];
  int exponent = 0;  // value = d.ddd… × 10^exponent
  bool negative = false;
  bool zero = true;
};

Decimal toDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) {
    std::memset(d.digits, '0', sizeof d.digits);
    return d;
  }
  char buf[64];
  // Reducing to 15 digits first removes binary noise, so ties are seen as written: 1.005 is stored
  // slightly below that, yet gives 100500000000000 with exponent 0 and rounds to 1.01 at two
  // places.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           kSignificant - 1);
  // buf: "d.dddddddddddddde+XX"
  const char* p = buf;
  int n = 0;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && n < kSignificant) d.digits[n++] = *p;
  while (n < kSignificant) d.digits[n++] = '0';
  int exponent = 0;
  if (p < res.ptr) {
    ++p;
    bool negExp = false;
    if (*p == '-' || *p == '+') negExp = *p++ == '-';
    std::from_chars(p, res.ptr, exponent);
    if (negExp) exponent = -exponent;
  }
  d.exponent = exponent;
  d.zero = false;
  return d;
}

// Fixed text of |value| with `decimals` places, rounded half away from
// zero: intDigits integer digits (leading zeros stripped, at least one)
// followed by the decimals, no point.
struct Fixed {
  // The longest text is 1 carry position, 301 integer digits and 15 decimals, 317 characters in
  // all.
  char text[340];
  int intDigits = 0;
  int length = 0;
  bool nonZero = false;
};

// Requires d.exponent <= 300 and decimals <= kSignificant.
void toFixed(const Decimal& d, int decimals, Fixed& f) {
  // Digit k of the decimal form has weight 10^(exponent - k).
  auto digitOfWeight = [&](int w) {
    // Weights above the first digit or below the fifteenth read as '0'. For 0.05 the exponent is
    // -2, so weight -2 gives k = 0, the digit 5.
    const int k = d.exponent - w;
    return d.zero || k < 0 || k >= kSignificant ? '0' : d.digits[k];
  };
  const int top = d.exponent > 0 ? d.exponent : 0;
  char work[sizeof f.text];
  int length = 1;  // work[0] is room for a carry out of the top digit
  work[0] = '0';
  for (int w = top; w >= -decimals; --w) work[length++] = digitOfWeight(w);
  // The first dropped digit alone decides. For 9.99 at one decimal, work is "099" and the dropped
  // 9 turns it into "100", which reads as 10.0; the '0' in work[0] stops any carry.
  if (digitOfWeight(-decimals - 1) >= '5') {
    for (int i = length - 1; i >= 0; --i) {
      if (work[i] == '9') {
        work[i] = '0';
      } else {
        ++work[i];
        break;
      }
    }
  }
  int intDigits = length - decimals;  // including the carry room
  int first = 0;
  while (first < intDigits - 1 && work[first] == '0') ++first;
  f.intDigits = intDigits - first;
  f.length = length - first;
  std::memcpy(f.text, work + first, f.length);
  f.nonZero = false;
  for (int i = 0; i < f.length; ++i)
    if (f.text[i] != '0') f.nonZero = true;
}

}  // namespace

namespace {

// A whole number of at most kSignificant digits (STR of a key's number
// field): its digits are exact, its decimals zeros, nothing rounds.
bool formatWhole(double value, int width, int decimals, char* out) {
  const double magnitude = std::fabs(value);
  // The negated comparison also turns away NaN, and the bound keeps the cast in range and the
  // digits within the buffer.
  if (!(magnitude < 1e15) || magnitude != std::floor(magnitude)) return false;
  char digits[kSignificant + 1];
  const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(magnitude));
  const int intDigits = static_cast<int>(res.ptr - digits);
  const bool minus = value < 0;
  // Drops one decimal at a time until the text fits: 5 at width 3 with two decimals needs 4
  // characters, so it becomes 5.0.
  for (int dec = decimals < width ? decimals : width - 1; dec >= 0; --dec) {
    const int needed = (minus ? 1 : 0) + intDigits + (dec > 0 ? dec + 1 : 0);
    if (needed > width) continue;
    const int pad = width - needed;
    std::memset(out, ' ', pad);
    char* p = out + pad;
    if (minus) *p++ = '-';
    std::memcpy(p, digits, intDigits);
    p += intDigits;
    if (dec > 0) {
      *p++ = '.';
      std::memset(p, '0', dec);
    }
    return true;
  }
  std::memset(out, '*', width);
  return true;
}

}  // namespace

void formatNumber(double value, int width, int decimals, char* out) {
  if (width < 1) return;
  if (decimals < 0) decimals = 0;
  if (decimals > kSignificant) decimals = kSignificant;
  if (formatWhole(value, width, decimals, out)) return;
  // A value just under 1e300 may round up to exponent 300, the highest toFixed accepts.
  const bool finite = std::isfinite(value) && std::fabs(value) < 1e300;
  if (finite) {
    const Decimal d = toDecimal(value);
    // Each pass rounds again from the 15 digits, not from the previous text, so 1.45 reduced to no
    // decimals gives 1, and not 2 by way of 1.5.
    for (int dec = decimals < width ? decimals : width - 1; dec >= 0; --dec) {
      Fixed f;
      toFixed(d, dec, f);
      const bool minus = d.negative && f.nonZero;
      const int needed = (minus ? 1 : 0) + f.intDigits + (dec > 0 ? dec + 1 : 0);
      if (needed > width) continue;
      const int pad = width - needed;
      std::memset(out, ' ', pad);
      char* p = out + pad;
      if (minus) *p++ = '-';
      std::memcpy(p, f.text, f.intDigits);
      p += f.intDigits;
      if (dec > 0) {
        *p++ = '.';
        std::memcpy(p, f.text + f.intDigits, dec);
      }
      return;
    }
  }
  std::memset(out, '*', width);
}

double roundDecimal(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  if (decimals > kSignificant) decimals = kSignificant;
  if (decimals < -kSignificant) decimals = -kSignificant;
  if (decimals < 0) {
    const double scale = std::pow(10.0, -decimals);
    // Scaling turns the wanted place into units: 1250 at -2 becomes 12.5, rounds to 13 and returns
    // 1300. The inner call has decimals 0, so it recurses only once.
    return roundDecimal(value / scale, 0) * scale;
  }
  const Decimal d = toDecimal(value);
  if (d.exponent > 300) return value;
  Fixed f;
  toFixed(d, decimals, f);
  char buf[sizeof f.text + 3];
  int n = 0;
  if (d.negative) buf[n++] = '-';
  std::memcpy(buf + n, f.text, f.intDigits);
  n += f.intDigits;
  if (decimals > 0) {
    buf[n++] = '.';
    std::memcpy(buf + n, f.text + f.intDigits, decimals);
    n += decimals;
  }
  double result = 0;
  std::from_chars(buf, buf + n, result);
  return result;
}

double parseLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  bool point = false;
  bool anyDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  double value = 0;
  std::from_chars(text.data() + digitsStart, text.data() + i, value, std::chars_format::fixed);
  return negative ? -value : value;
}

double parseFieldNumber(std::string_view bytes) {
  std::size_t b = 0, e = bytes.size();
  while (b < e && (bytes[b] == ' ' || bytes[b] == '\0')) ++b;
  while (e > b && (bytes[e - 1] == ' ' || bytes[e - 1] == '\0')) --e;
  if (b == e) return 0;
  bool negative = false;
  if (bytes[b] == '-' || bytes[b] == '+') negative = bytes[b++] == '-';
  double value = 0;
  auto res = std::from_chars(bytes.data() + b, bytes.data() + e, value);
  // The whole trimmed text must be a number, so 12x gives 0 and not 12; a value outside the range
  // of double gives 0 too.
  if (res.ec != std::errc() || res.ptr != bytes.data() + e) return 0;
  return negative ? -value : value;
}

int clampToInt(double value, int low, int high) {
  if (!(value >= low)) return low;  // also NaN
  if (value >= high) return high;
  // Only values from low up to below high reach this cast, which drops the fraction; casting a
  // value no int can hold is undefined.
  return static_cast<int>(value);
}

}  // namespace platform::expr::detail
