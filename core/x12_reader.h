// Reading an ANSI X12 interchange into its segments, with the separators
// the interchange header (ISA) declares.
#pragma once

#include <string>
#include <vector>

namespace core {

inline constexpr std::size_t kX12HeaderLength = 106;
inline constexpr std::size_t kX12MaxSegmentLength = 1024;

struct X12Separators {
  char element = 0;    // header character 4
  char component = 0;  // header character 105
  char segment = 0;    // header character 106: the segment terminator
};

// Clears list and fills it with the header (its 106 characters) and then
// one entry per segment, each keeping its terminator. maxSegments of 1 or
// more stops once the list holds that many entries. A closing IEA that the
// file ends without its terminator is read as if it had one. False when the
// file is missing or unreadable, does not start with "ISA", ends inside the
// header or inside any other segment, or holds a segment longer than 1,024
// characters; the segments read until then stay in the list (none for a bad
// header).
bool ReadX12SegmentList(const std::string& fileName, std::vector<std::string>& list, int maxSegments,
                        X12Separators* separators = nullptr);

}  // namespace core
