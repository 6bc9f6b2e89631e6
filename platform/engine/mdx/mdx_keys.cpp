// Key encodings of the MDX format.
//
// Numeric key (12 bytes): byte 0 = 52 + the number of digits before the
// decimal point (counted from the first significant digit; negative for
// 0.00x), byte 1 = (digit count << 2) | 1, with 0x80 set for a negative
// number; bytes 2..11 = up to 20 decimal digits, two a byte, high nibble first.
// Zero is 52, 1 and no digits.
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/mdx/mdx_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::mdx {

namespace {

constexpr int kExponentBias = 52;
constexpr int kMaxDigits = 20;

// digits: significant digits without leading zeros (first one not '0'),
// pointPosition: how many of them (or how far beyond them) lie before the
// decimal point.
// The key of digits whose trailing zeros went before the cut to kMaxDigits.
void packDigits(unsigned char* key, bool negative, std::string_view digits, int pointPosition) {
  std::memset(key, 0, kNumericKeyLength);
  int exponentByte = kExponentBias + pointPosition;
  if (digits.empty() || exponentByte < 0) {  // zero, or far below anything a field holds
    key[0] = static_cast<unsigned char>(kExponentBias);
    key[1] = 0x01;
    return;
  }
  if (exponentByte > 255) exponentByte = 255;
  // dBASE counts the integer digits up to the point even when they are zero.
  int count = static_cast<int>(digits.size());
  if (pointPosition > count) count = pointPosition;
  if (count > 31) count = 31;
  key[0] = static_cast<unsigned char>(exponentByte);
  key[1] = static_cast<unsigned char>((count << 2) | 0x01 | (negative ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    key[2 + i / 2] = static_cast<unsigned char>(key[2 + i / 2] | (i % 2 == 0 ? d << 4 : d));
  }
}

std::string packNumeric(bool negative, std::string_view digits, int pointPosition) {
  while (!digits.empty() && digits.back() == '0') digits.remove_suffix(1);
  if (digits.size() > kMaxDigits) digits = digits.substr(0, kMaxDigits);
  std::string key(kNumericKeyLength, '\0');
  packDigits(reinterpret_cast<unsigned char*>(key.data()), negative, digits, pointPosition);
  return key;
}

bool isNumericZero(const unsigned char* k) {
  std::uint64_t a;
  std::uint16_t b;
  std::memcpy(&a, k + 2, sizeof a);
  std::memcpy(&b, k + 10, sizeof b);
  return (a | b) == 0;
}

int sign3(int v) { return (v > 0) - (v < 0); }

}  // namespace

const char* statusText(Status status) {
  switch (status) {
    case Status::ok: return "done";
    case Status::notFound: return "entry not found";
    case Status::after: return "positioned after the key";
    case Status::end: return "end of tag";
    case Status::duplicate: return "unique key violation";
    case Status::invalidArgument: return "invalid argument";
    case Status::ioError: return "input/output error";
    case Status::corrupt: return "index file is corrupt";
    case Status::readOnly: return "index file is read-only";
    case Status::tooManyTags: return "too many tags";
    case Status::tagDropped: return "tag no longer in the index file";
  }
  return "unknown status";
}

std::string encodeCharacterKey(std::string_view text, int keyLength) {
  if (keyLength <= 0) return {};
  std::string key(static_cast<std::size_t>(keyLength), ' ');
  std::memcpy(key.data(), text.data(), std::min(text.size(), key.size()));
  return key;
}

std::string encodeNumericKey(double value) {
  if (!std::isfinite(value) || value == 0.0) return packNumeric(false, {}, 0);
  // Whole numbers of up to 15 digits (record numbers, claim numbers) are
  // exact in %.14e: their digits straight from the integer give the same key.
  const double magnitude = std::fabs(value);
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    auto whole = static_cast<unsigned long long>(magnitude);
    char digits[20];
    int n = 0;
    for (; whole != 0; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
    std::reverse(digits, digits + n);
    return packNumeric(value < 0, std::string_view(digits, static_cast<std::size_t>(n)), n);
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  // "d.dddddddddddddde±XX"
  std::string digits;
  digits.reserve(15);
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  return packNumeric(value < 0, digits, exponent + 1);
}

bool encodeNumericKeyText(std::string_view text, std::string& out) {
  // Every key a write computes from a numeric field comes through here: the
  // key is packed in place, the digits kept only as far as a key holds them.
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) {
    out = packNumeric(false, {}, 0);
    return true;
  }
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  char digits[kMaxDigits];
  std::size_t kept = 0, significant = 0;  // digits held; digits up to the last non-zero one
  std::size_t seen = 0;                   // significant digits met
  int pointPosition = 0;
  bool seenPoint = false, seenDigit = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      seenDigit = true;
      if (seen == 0 && c == '0') {
        if (seenPoint) --pointPosition;  // 0.00x
        continue;
      }
      if (kept < static_cast<std::size_t>(kMaxDigits)) digits[kept++] = c;
      if (c != '0') significant = seen + 1;
      ++seen;
      if (!seenPoint) ++pointPosition;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!seenDigit) return false;
  if (i < n) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    bool negExp = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    if (i == n) return false;
    int e = 0;
    for (; i < n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      if (e < 10000) e = e * 10 + (text[i] - '0');
    }
    pointPosition += negExp ? -e : e;
  }
  // Trailing zeros go before the cut to a key's digits, as packNumeric has it.
  const std::size_t used = std::min(significant, kept);
  if (seen == 0) pointPosition = 0;
  out.resize(kNumericKeyLength);
  packDigits(reinterpret_cast<unsigned char*>(out.data()), negative && seen != 0, std::string_view(digits, used),
             pointPosition);
  return true;
}

double decodeNumericKey(std::string_view key) {
  if (key.size() < static_cast<std::size_t>(kNumericKeyLength)) return 0.0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  int count = (k[1] >> 2) & 0x1f;
  if (count > kMaxDigits) count = kMaxDigits;
  if (count == 0 || isNumericZero(k)) return 0.0;
  std::string text = (k[1] & 0x80) ? "-0." : "0.";
  for (int i = 0; i < count; ++i) {
    const unsigned char byte = k[2 + i / 2];
    text.push_back(static_cast<char>('0' + ((i % 2 == 0 ? byte >> 4 : byte) & 0x0f)));
  }
  text += 'e';
  text += std::to_string(static_cast<int>(k[0]) - kExponentBias);
  return std::strtod(text.c_str(), nullptr);
}

std::string encodeDateKey(double julianDay) {
  std::string key(kDateKeyLength, '\0');
  if (!std::isfinite(julianDay) || julianDay == 0.0) julianDay = 0.0;  // no -0
  std::memcpy(key.data(), &julianDay, sizeof julianDay);  // little-endian hosts only
  return key;
}

double decodeDateKey(std::string_view key) {
  double v = 0.0;
  if (key.size() >= sizeof v) std::memcpy(&v, key.data(), sizeof v);
  return v;
}

std::string encodeLogicalKey(bool value) { return value ? "T" : "F"; }

int compareDateKeys(const unsigned char* a, const unsigned char* b) {
  double x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  // NaN from a foreign file sorts as equal rather than breaking the order.
  return (x > y) - (x < y);
}

int compareKeys(KeyType type, std::string_view a, std::string_view b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  switch (type) {
    case KeyType::numeric:
      if (a.size() >= 12 && b.size() >= 12) return compareNumericKeys(pa, pb);
      break;
    case KeyType::date:
      if (a.size() >= 8 && b.size() >= 8) return compareDateKeys(pa, pb);
      break;
    default:
      break;
  }
  const std::size_t n = std::min(a.size(), b.size());
  const int c = std::memcmp(a.data(), b.data(), n);
  if (c != 0) return sign3(c);
  return (a.size() > b.size()) - (a.size() < b.size());
}

void KeyBatch::reserve(std::size_t entries) {
  keys_.reserve(entries * static_cast<std::size_t>(keyLength_));
  recnos_.reserve(entries);
}

void KeyBatch::add(std::string_view key, std::uint32_t recno) {
  const std::size_t len = static_cast<std::size_t>(keyLength_);
  const std::size_t n = std::min(key.size(), len);
  keys_.append(key.data(), n);
  if (n < len) keys_.append(len - n, ' ');
  recnos_.push_back(recno);
}

}  // namespace platform::mdx
