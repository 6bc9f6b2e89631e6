#include "edits/edit_function_table.h"

#include <vector>

#include "edits/ncci/ncci_check.h"

namespace edits {

// The function families register here as they are built, one row per family.
std::span<const EditFunctionEntry> BuiltInEditFunctions() {
  static const std::vector<EditFunctionEntry> all = [] {
    std::vector<EditFunctionEntry> rows;
    for (std::span<const EditFunctionEntry> family : {
             NcciEditFunctions(),
         })
      rows.insert(rows.end(), family.begin(), family.end());
    return rows;
  }();
  return all;
}

}  // namespace edits
