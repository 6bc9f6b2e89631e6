// Raw comparisons of stored keys, shared by the key helpers and the tree.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::mdx {

// 12-byte numeric keys by value: exponent byte, sign bit in the second,
// then ten bytes of digits (all zero: the value 0, whatever the rest).
// Inline: every step of a walk over a numeric tag compares its key with
// the last one, and a seek compares a few in each node.
inline int compareNumericKeys(const unsigned char* a, const unsigned char* b) {
  std::uint64_t x, y;
  std::uint16_t xt, yt;
  std::memcpy(&x, a + 2, sizeof x);
  std::memcpy(&y, b + 2, sizeof y);
  std::memcpy(&xt, a + 10, sizeof xt);
  std::memcpy(&yt, b + 10, sizeof yt);
  const int sa = (x | xt) == 0 ? 0 : ((a[1] & 0x80) ? -1 : 1);
  const int sb = (y | yt) == 0 ? 0 : ((b[1] & 0x80) ? -1 : 1);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  int c = 0;
  if (a[0] != b[0])
    c = a[0] < b[0] ? -1 : 1;
  else if (x != y)
    c = __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;  // big-endian digits: one compare for sixteen
  else if (xt != yt)
    c = __builtin_bswap16(xt) < __builtin_bswap16(yt) ? -1 : 1;
  return sa < 0 ? -c : c;
}
// 8-byte date keys by value.
int compareDateKeys(const unsigned char* a, const unsigned char* b);

}  // namespace platform::mdx
