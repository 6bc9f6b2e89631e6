// An output file name library for the set-up's tests. Its answer is chosen
// by the LOB of the request:
//   "ERR"  writes "PARTIAL.DAT" and fails with 3;
//   "DIR"  answers a name with a folder, "../OUT.DAT";
//   else   answers "CUSTOM.DAT".
// Built without KESTR_NAME_EXPORT it has no PrepareBuildFileName at all.
#include <cstdint>
#include <string>

#include "common/prepare_records.h"

#ifdef KESTR_NAME_EXPORT
extern "C" __attribute__((visibility("default"))) std::int32_t PrepareBuildFileName(
    common::TPrepareBuildFileNameRequest* request) noexcept {
  const std::string lob = request->Lob.Get();
  if (lob == "ERR") {
    request->ResultFileName.Set("PARTIAL.DAT");
    return 3;
  }
  request->ResultFileName.Set(lob == "DIR" ? "../OUT.DAT" : "CUSTOM.DAT");
  return 0;
}
#endif

extern "C" __attribute__((visibility("default"))) int FakeNameLibraryLoaded() { return 1; }
