// The recovery marker of an interrupted prepare run on arbitrary bytes: the
// marker read, its run start and the details text. Never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_common.h"
#include "prepare/recovery/interrupted_run_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFolder() + "/PREPRCVR.INI";
  writeBytes(path, data, size);
  const prepare::InterruptedRunMarker marker = prepare::ReadInterruptedRunMarker(path);
  prepare::MarkerRunStart(marker);
  prepare::PrepareRecoveryDetailsText(marker);
  return 0;
}
