// The backup contents map of an archive on arbitrary text. Never crashes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "admin/backup/backup_contents_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool registry : {false, true}) {
    admin::backup::TBackupDetails details;
    admin::backup::ParseBackupContentsMap(text, registry, details);
  }
  return 0;
}
