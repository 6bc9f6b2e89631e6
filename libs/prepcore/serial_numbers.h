// The serial numbers of the prepare files: 1 to 999,999, anything else
// starts again at 1.
#pragma once

#include <cstdint>
#include <string>

namespace prepcore {

inline std::int32_t CheckedSerialNumber(std::int32_t serial) { return serial >= 1 && serial <= 999999 ? serial : 1; }
inline std::int32_t NextSerialNumber(std::int32_t serial) { return serial >= 999999 || serial < 1 ? 1 : serial + 1; }

// A number from 0 to 999,999 as six digits, zero-filled ("%06d"); false for
// another, which `text` does not take.
inline bool SixDigitText(std::int32_t value, std::string& text) {
  if (value < 0 || value > 999999) return false;
  text.assign(6, '0');
  for (std::size_t i = 6; i-- > 0 && value != 0; value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return true;
}

}  // namespace prepcore
