// Raw comparisons of stored keys, shared by the key helpers and the tree.
#pragma once

namespace platform::mdx {

// 12-byte numeric keys by value.
int compareNumericKeys(const unsigned char* a, const unsigned char* b);
// 8-byte date keys by value.
int compareDateKeys(const unsigned char* a, const unsigned char* b);

}  // namespace platform::mdx
