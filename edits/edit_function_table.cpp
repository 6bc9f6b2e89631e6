#include "edits/edit_function_table.h"

namespace edits {

// The function families register here as they are built, one row per name.
std::span<const EditFunctionEntry> BuiltInEditFunctions() { return {}; }

}  // namespace edits
