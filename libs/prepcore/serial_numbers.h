// The serial numbers of the prepare files: 1 to 999,999, anything else
// starts again at 1; numbers as zero-filled digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace prepcore {

inline std::int32_t CheckedSerialNumber(std::int32_t serial) { return serial >= 1 && serial <= 999999 ? serial : 1; }
inline std::int32_t NextSerialNumber(std::int32_t serial) { return serial >= 999999 || serial < 1 ? 1 : serial + 1; }

// "00" to "99", for numbers written two digits a step.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of `value` zero-filled at `width` positions, for a value that
// has no more digits than that.
inline void PutZeroFilledDigits(char* at, std::uint64_t value, int width) {
  int i = width;
  for (; i >= 2; i -= 2, value /= 100) std::memcpy(at + i - 2, kDigitPairs + 2 * (value % 100), 2);
  if (i == 1) at[0] = static_cast<char>('0' + value % 10);
}

// A number's digits, zeros in front to at least `width` of them, as
// printf's "%-W.Wlld" writes it: the key text of a numeric tag's seek, a
// sequence or a serial number.
inline std::string ZeroPaddedDigits(long long number, int width) {
  if (number < 0) {
    char key[48];
    std::snprintf(key, sizeof key, "%-*.*lld", width, width, number);
    return key;
  }
  int count = 1;
  for (long long rest = number / 10; rest != 0; rest /= 10) ++count;
  std::string key(static_cast<std::size_t>(width > count ? width : count), '0');
  PutZeroFilledDigits(key.data(), static_cast<std::uint64_t>(number), static_cast<int>(key.size()));
  return key;
}

}  // namespace prepcore
