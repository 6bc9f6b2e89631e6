// The X12 segment reader on arbitrary files: never crashes; every entry
// after the header ends in the declared terminator and stays within the
// segment limit, and a stop after some segments keeps to it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/x12_reader.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFolder() + "/IN.X12";
  writeBytes(path, data, size);
  for (const int maxSegments : {0, 3}) {
    std::vector<std::string> list;
    core::X12Separators sep;
    core::ReadX12SegmentList(path, list, maxSegments, &sep);
    if (list.empty()) continue;
    if (list[0].size() != core::kX12HeaderLength || list[0].compare(0, 3, "ISA") != 0) std::abort();
    if (maxSegments > 0 && list.size() > static_cast<std::size_t>(maxSegments)) std::abort();
    for (std::size_t i = 1; i < list.size(); ++i) {
      const std::string& s = list[i];
      if (s.empty() || s.size() > core::kX12MaxSegmentLength || s.back() != sep.segment) std::abort();
    }
  }
  return 0;
}
