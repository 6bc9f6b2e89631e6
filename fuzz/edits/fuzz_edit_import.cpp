// The distribution edit import file parser on arbitrary bytes: never
// crashes, and an accepted file holds only rules that fit the rule table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "edits/distribution/edit_import_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  edits::EditImportFile file;
  if (!edits::ParseEditImportFile(text, file)) return 0;
  for (const edits::TEditInfoRecord& r : file.Edits) {
    if (r.File.empty() || r.File.size() > 8 || r.Field.empty() || r.Field.size() > 10 || r.Name.empty() ||
        r.Name.size() > 20 || r.Seq.empty() || r.Seq.size() > 4)
      std::abort();
  }
  if (!std::is_sorted(file.ClearList.begin(), file.ClearList.end()) ||
      std::adjacent_find(file.ClearList.begin(), file.ClearList.end()) != file.ClearList.end())
    std::abort();
  if (file.Activities.size() < file.Edits.size()) std::abort();
  return 0;
}
