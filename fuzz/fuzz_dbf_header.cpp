// Fuzzes the table header reader: the bytes are a whole .DBF; whatever
// opens is walked and every field read in every way.
#include <cstdint>
#include <string>
#include <vector>

#include "engine4.h"
#include "fuzz/fuzz_common.h"
#include "platform/engine/src/dbf_header.h"

// Parses the bytes as a header in memory, then writes them to a file and opens it through the
// CODE4 calls to walk records, step back from the end and assign to the first field.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::engine::DbfHeader header;
  platform::engine::parseHeader(data, size, header);

  static CODE4 c4 = [] {
    CODE4 c = code4initP();
    code4errGo(c, 0);
    return c;
  }();
  const std::string path = scratchFolder() + "/FUZZ.DBF";
  writeBytes(path, data, size);
  DATA4 d = d4open(c4, path.c_str());
  if (d) {
    const int n = d4numFields(d);
    int rows = 0;
    // Stops after 200 rows, so a header claiming a huge record count cannot stall the run.
    for (int rc = d4top(d); rc == 0 && rows < 200; rc = d4skip(d, 1), ++rows) {
      for (int j = 1; j <= n; ++j) {
        FIELD4 f = d4fieldJ(d, j);
        (void)f4str(f);
        (void)f4long(f);
        (void)f4double(f);
        (void)f4true(f);
        (void)f4memoLen(f);
      }
      (void)d4deleted(d);
    }
    d4bottom(d);
    d4skip(d, -3);
    if (n > 0 && d4top(d) == 0) {
      FIELD4 f = d4fieldJ(d, 1);
      f4assign(f, "12345678901234567890");
      f4assignDouble(f, 1.5);
      d4changed(d, 0);
    }
    d4close(d);
  }
  // The CODE4 is static, so an error left set would carry into the next input.
  code4errorCode(c4, 0);
  return 0;
}
