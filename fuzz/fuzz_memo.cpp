// Fuzzes the memo reader and writer: a fixed table whose records point at
// blocks 1..8 and a few far ones, over a .DBT made of the fuzz bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine4.h"
#include "fuzz/fuzz_common.h"

namespace {

void makeTable(CODE4 c4, const std::string& folder) {
  const FIELD4INFO fields[] = {{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}, {nullptr, 0, 0, 0}};
  code4safety(c4, 0);
  DATA4 d = d4create(c4, (folder + "/MEMO").c_str(), fields, nullptr);
  for (int i = 1; i <= 12; ++i) {
    d4appendBlank(d);
    f4assignLong(d4field(d, "ID"), i);
  }
  d4close(d);
  // Point the records at blocks directly.
  const char* refs[] = {"         1", "         2", "         3", "         4", "         5", "         6",
                        "         7", "         8", "4294967295", "     65536", "          ", "0000000001"};
  FILE* f = std::fopen((folder + "/MEMO.DBF").c_str(), "r+b");
  unsigned char head[12];
  std::fread(head, 1, 12, f);
  const unsigned headerLen = head[8] | (head[9] << 8);
  const unsigned recLen = head[10] | (head[11] << 8);
  for (int i = 0; i < 12; ++i) {
    std::fseek(f, static_cast<long>(headerLen + i * recLen + 1 + 4), SEEK_SET);
    std::fwrite(refs[i], 1, 10, f);
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CODE4 c4 = code4initP();
  static const std::string folder = [] {
    makeTable(c4, scratchFolder());
    return scratchFolder();
  }();
  writeBytes(folder + "/MEMO.DBT", data, size);
  DATA4 d = d4open(c4, (folder + "/MEMO.DBF").c_str());
  if (d) {
    FIELD4 note = d4field(d, "NOTE");
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      const char* text = f4memoStr(note);
      const unsigned len = f4memoLen(note);
      if (len) (void)std::memchr(text, 0, len);
    }
    // A rewrite walks the reuse and append paths over the same damaged file.
    if (d4go(d, 1 + size % 12) == 0) {
      f4memoAssign(note, size % 2 ? "short" : std::string(700, 'w').c_str());
      d4changed(d, 0);
      code4errorCode(c4, 0);
      f4memoAssign(note, "rewritten");
      d4flush(d);
      (void)f4memoStr(note);
    }
    d4close(d);
  }
  code4errorCode(c4, 0);
  return 0;
}
