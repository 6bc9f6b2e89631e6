// The serial numbers of the prepare files: 1 to 999,999, anything else
// starts again at 1.
#pragma once

#include <cstdint>

namespace prepcore {

inline std::int32_t CheckedSerialNumber(std::int32_t serial) { return serial >= 1 && serial <= 999999 ? serial : 1; }
inline std::int32_t NextSerialNumber(std::int32_t serial) { return serial >= 999999 || serial < 1 ? 1 : serial + 1; }

}  // namespace prepcore
