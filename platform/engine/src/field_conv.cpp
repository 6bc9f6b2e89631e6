#include "platform/engine/src/field_conv.h"

#include <langinfo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace platform::engine {

namespace {

// Decimal digits of |value| rounded half away from zero to dec places, taken
// from its 15-significant-digit form so that 1.005 rounds to 1.01.
std::string fixedText(double value, unsigned dec) {
  const bool negative = value < 0;
  char sci[40];
  std::snprintf(sci, sizeof sci, "%.14e", std::fabs(value));
  // sci: d.dddddddddddddde[+-]xx
  std::string digits;
  digits.push_back(sci[0]);
  digits.append(sci + 2, 14);
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  // value = 0.digits * 10^(exponent + 1); integer digits = exponent + 1.
  int intDigits = exponent + 1;
  if (intDigits < 0) {
    digits.insert(0, static_cast<std::size_t>(-intDigits), '0');
    intDigits = 0;
  }
  const std::size_t keep = static_cast<std::size_t>(intDigits) + dec;
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    int i = static_cast<int>(keep) - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) {
      digits.insert(0, 1, '1');
      ++intDigits;
    }
  }
  std::string out;
  std::string intPart = digits.substr(0, static_cast<std::size_t>(intDigits));
  std::size_t firstNonZero = intPart.find_first_not_of('0');
  intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
  const std::string fraction = digits.substr(static_cast<std::size_t>(intDigits));
  bool allZero = intPart == "0" && fraction.find_first_not_of('0') == std::string::npos;
  if (negative && !allZero) out.push_back('-');
  out += intPart;
  if (dec > 0) {
    out.push_back('.');
    out += fraction;
  }
  return out;
}

}  // namespace

bool alignRight(const char* text, std::size_t n, unsigned len, char* out) {
  while (n > 0 && (*text == ' ')) ++text, --n;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  if (n > len) return false;
  std::memset(out, ' ', len - n);
  std::memcpy(out + (len - n), text, n);
  return true;
}

bool formatDecimal(double value, unsigned len, unsigned dec, char* out) {
  if (!std::isfinite(value)) return false;
  if (std::fabs(value) >= 1e20) return false;
  const std::string text = fixedText(value, dec);
  return alignRight(text.data(), text.size(), len, out);
}

bool formatInteger(long long value, unsigned len, unsigned dec, char* out) {
  // "%lld" by hand: every integer a row is given comes through here.
  char text[48];
  char digits[24];
  int d = 0;
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[d++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int n = 0;
  if (value < 0) text[n++] = '-';
  while (d > 0) text[n++] = digits[--d];
  if (dec > 0) {
    text[n++] = '.';
    for (unsigned i = 0; i < dec && n < 46; ++i) text[n++] = '0';
  }
  return alignRight(text, static_cast<std::size_t>(n), len, out);
}

namespace {

// Powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// strtod reads the locale's decimal point.
bool decimalPointIsDot() {
  const char* const radix = nl_langinfo(RADIXCHAR);
  return radix[0] == '.' && radix[1] == '\0';
}

// A sign, digits and at most one point up to a blank, a NUL or the end: the
// text of nearly every stored number. Its digits and the power of ten are
// both exact, so the one rounding of the division is strtod's correctly
// rounded value; false for anything else (exponents, more digits than a
// double holds exactly, other characters), which strtod reads.
bool parsePlain(const char* text, std::size_t len, double& value) {
  const char* p = text;
  const char* const end = text + len;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t digits = 0;  // wraps past 19 digits, which are refused below
  const char* const first = p;
  while (p < end && static_cast<unsigned char>(*p - '0') <= 9)
    digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
  std::size_t count = static_cast<std::size_t>(p - first), decimals = 0;
  const bool point = p < end && *p == '.';
  if (point) {
    const char* const fraction = ++p;
    while (p < end && static_cast<unsigned char>(*p - '0') <= 9)
      digits = digits * 10 + static_cast<unsigned char>(*p++ - '0');
    decimals = static_cast<std::size_t>(p - fraction);
    count += decimals;
  }
  if (p < end && *p != ' ' && *p != '\0') return false;
  if (count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || decimals >= std::size(kExactPowersOfTen) ||
      (point && !decimalPointIsDot()))
    return false;
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kExactPowersOfTen[decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace

double parseDecimal(const char* text, std::size_t len) {
  char buf[64];
  std::size_t i = 0;
  // Numbers stand on the right of their fields: the blanks eight at a time.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  for (std::uint64_t word = 0; len - i >= 8; i += 8) {
    std::memcpy(&word, text + i, 8);
    if (word != kBlanks) break;
  }
  while (i < len && (text[i] == ' ')) ++i;
  if (double v = 0; parsePlain(text + i, len - i, v)) return v;
  std::size_t n = 0;
  while (i < len && n + 1 < sizeof buf && text[i] != ' ' && text[i] != '\0') buf[n++] = text[i++];
  buf[n] = '\0';
  if (n == 0) return 0.0;
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  if (end == buf || !std::isfinite(v)) return 0.0;
  return v;
}

long long parseInteger(const char* text, std::size_t len) {
  std::size_t i = 0;
  while (i < len && text[i] == ' ') ++i;
  bool negative = false;
  if (i < len && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  while (i < len && text[i] >= '0' && text[i] <= '9') {
    if (v < 100000000000000000LL) v = v * 10 + (text[i] - '0');
    ++i;
  }
  return negative ? -v : v;
}

}  // namespace platform::engine
