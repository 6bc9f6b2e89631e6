// The serial numbers of the prepare files: 1 to 999,999, anything else
// starts again at 1; numbers as zero-filled digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/flatfile/field_digits.h"

namespace prepcore {

inline std::int32_t CheckedSerialNumber(std::int32_t serial) { return serial >= 1 && serial <= 999999 ? serial : 1; }
inline std::int32_t NextSerialNumber(std::int32_t serial) { return serial >= 999999 || serial < 1 ? 1 : serial + 1; }

using common::flatfile::kDigitPairs;
using common::flatfile::PutZeroFilledDigits;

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
