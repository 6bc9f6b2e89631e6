// Writes a few sound MDX files as the fuzzer's starting corpus.
#include <string>

#include "platform/engine/mdx/mdx.h"

using namespace platform::mdx;

// Creates four files in the folder given as first argument, each with a character, a numeric and a
// date tag. Three are filled in bulk by reindex, the 400 one by single inserts and removes. A
// failed create or reindex ends the run with 1.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  auto def = [](const char* name, KeyType type, int len, bool unique, bool descending) {
    TagDefinition d;
    d.name = name;
    d.expression = name;
    d.type = type;
    d.keyLength = len;
    d.unique = unique;
    d.descending = descending;
    return d;
  };
  const int sizes[] = {0, 40, 400, 3000};
  for (int n : sizes) {
    std::unique_ptr<MdxFile> f;
    const std::string path = dir + "/seed" + std::to_string(n) + ".mdx";
    if (MdxFile::create(path, "SEED",
                        {def("NAME", KeyType::character, 10, false, false), def("AMT", KeyType::numeric, 12, false, true),
                         def("DAY", KeyType::date, 8, true, false)},
                        f) != Status::ok)
      return 1;
    // Batch order and key widths must match the tag definitions above.
    std::vector<KeyBatch> batches = {KeyBatch(10), KeyBatch(12), KeyBatch(8)};
    for (int r = 1; r <= n; ++r) {
      // Steps of 37 give keys out of order, row 1 becoming 37 and row 28 becoming 36, and the keys
      // repeat after 1000 rows.
      batches[0].add(std::to_string(r * 37 % 1000), static_cast<std::uint32_t>(r));
      batches[1].add(encodeNumericKey(r * 1.25 - 300), static_cast<std::uint32_t>(r));
      batches[2].add(encodeDateKey(2451545 + r), static_cast<std::uint32_t>(r));
    }
    // Only the first tag is filled here; its 400 keys are distinct, and removing the odd rows
    // leaves 200.
    if (n == 400) {  // one file grown by single inserts, with free pages
      for (int r = 1; r <= n; ++r) f->tag(0)->insert(std::to_string(r * 37 % 1000), static_cast<std::uint32_t>(r));
      for (int r = 1; r <= n; r += 2) f->tag(0)->remove(std::to_string(r * 37 % 1000), static_cast<std::uint32_t>(r));
    } else if (f->reindex(batches) != Status::ok) {
      return 1;
    }
    f->close();
  }
  return 0;
}
