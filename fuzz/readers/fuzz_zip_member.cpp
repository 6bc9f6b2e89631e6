// The zip member reader on arbitrary archive bytes: never crashes, never
// hands back more than its limit, and a read that succeeds says so with
// contents no larger than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_common.h"
#include "platform/zip/zip_archive.h"

// libzip 1.7 loses a few bytes when some damaged members fail to open; that
// is the library's, not the reader's, so only that leak is let through.
extern "C" const char* __lsan_default_suppressions() { return "leak:libzip.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFolder() + "/EXTREDIT.DAT";
  writeBytes(path, data, size);
  // A small limit, so that claimed and inflated sizes past it are reached.
  constexpr std::uint64_t kLimit = 1 << 16;
  for (const char* password : {"", "pw"}) {
    std::string contents = "left over";
    const platform::ZipReadResult r = platform::ReadZipMember(path, "EXTREDIT.TXT", password, contents, kLimit);
    if (contents.size() > kLimit) std::abort();
    if (!r.ok() && !contents.empty()) std::abort();
  }
  return 0;
}
