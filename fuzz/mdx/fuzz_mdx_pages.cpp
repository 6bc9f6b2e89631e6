// libFuzzer target: an arbitrary file opened as an MDX, every tag walked,
// sought and changed. Any status is fine; a crash, a sanitizer report or a
// hang is a bug.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/engine/mdx/mdx.h"

using namespace platform::mdx;

namespace {

// Writes the input over one scratch file, opens it as an MDX and, on up to four tags, checks,
// walks back from the last key, seeks and edits. A file that does not open ends the run early. The
// path is made once per process and reused.
const std::string& scratchFile() {
  static const std::string path = [] {
    char templ[] = "/dev/shm/mdx-fuzz-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) {
      char alt[] = "/tmp/mdx-fuzz-XXXXXX";
      made = mkdtemp(alt);
    }
    return std::string(made ? made : "/tmp") + "/F.MDX";
  }();
  return path;
}

// Encodes the salt to suit the tag's type: 258 gives -742 for numeric, 2451803 for a date and the
// text 258 otherwise.
std::string keyFor(const Tag& t, std::uint32_t salt) {
  switch (t.type()) {
    case KeyType::numeric: return encodeNumericKey(static_cast<double>(salt % 2001) - 1000.0);
    case KeyType::date: return encodeDateKey(2451545.0 + salt % 500);
    default: return encodeCharacterKey(std::to_string(salt % 1000), t.keyLength());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchFile();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  std::unique_ptr<MdxFile> f;
  if (MdxFile::open(path, f) != Status::ok) return 0;
  f->setCacheCapacity(16);
  // The last two bytes, high one first, choose the keys, so 1 then 2 gives 258; inputs of 8 bytes
  // or fewer use 7.
  const std::uint32_t salt = size > 8 ? data[size - 1] | data[size - 2] << 8 : 7;
  for (int i = 0; i < f->tagCount() && i < 4; ++i) {
    Tag& t = *f->tag(i);
    t.check();
    Cursor c(t);
    c.last();
    for (int k = 0; k < 5 && c.valid(); ++k) c.prev();
    c.seek(keyFor(t, salt));
    c.seekNext(keyFor(t, salt));
    t.insert(keyFor(t, salt + 1), 9);
    t.remove(keyFor(t, salt + 2), salt);
    t.replace(keyFor(t, salt + 1), keyFor(t, salt + 3), 9);
    t.check();
  }
  f->close();
  return 0;
}
