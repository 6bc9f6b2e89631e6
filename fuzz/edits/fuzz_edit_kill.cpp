// The edit kill file's line reader on arbitrary bytes: never crashes, and
// an accepted line names a plain table (the name becomes a file name).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text_util.h"
#include "edits/distribution/edit_kill_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  common::ForEachLine(text, [](std::string_view line) {
    edits::TEditKillInfo info;
    if (!edits::ParseEditKillLine(line, info).empty()) return;
    if (info.File.empty() || info.File.size() > 8 || info.Field.empty() || info.Name.empty()) std::abort();
    for (char ch : info.File) {
      if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) std::abort();
    }
    if (!info.Scope.empty() && info.Scope != "F" && info.Scope != "A") std::abort();
  });
  return 0;
}
