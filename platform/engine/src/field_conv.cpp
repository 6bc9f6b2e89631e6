#include "platform/engine/src/field_conv.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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

double parseDecimal(const char* text, std::size_t len) {
  char buf[64];
  std::size_t i = 0;
  while (i < len && (text[i] == ' ')) ++i;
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
