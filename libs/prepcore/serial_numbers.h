// The serial numbers of the prepare files: 1 to 999,999, anything else
// starts again at 1; numbers as zero-filled digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace prepcore {

inline std::int32_t CheckedSerialNumber(std::int32_t serial) { return serial >= 1 && serial <= 999999 ? serial : 1; }
inline std::int32_t NextSerialNumber(std::int32_t serial) { return serial >= 999999 || serial < 1 ? 1 : serial + 1; }

// A number's digits, zeros in front to at least `width` of them, as
// printf's "%-W.Wlld" writes it: the key text of a numeric tag's seek, a
// sequence or a serial number.
inline std::string ZeroPaddedDigits(long long number, int width) {
  if (number < 0) {
    char key[48];
    std::snprintf(key, sizeof key, "%-*.*lld", width, width, number);
    return key;
  }
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  std::string key(static_cast<std::size_t>(width > count ? width - count : 0), '0');
  while (count > 0) key.push_back(digits[--count]);
  return key;
}

}  // namespace prepcore
