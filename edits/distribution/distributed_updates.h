// The distributed rule updates applied at start-up: the edit import files
// into EDIT.DBF, the edit kill file, and the NPI rule update file into the
// server's KESTR32.INI. The entry points are declared with the engine's in
// edit_engine_services.h; every line goes to both claim activity logs.
#pragma once

#include <functional>
#include <string>

namespace edits {

// The staging table of an import: EditImp.dbf in the private folder.
inline constexpr const char* kEditImportTableName = "EditImp.dbf";

// Called before each staging row is merged (its 0-based number); a throw
// fails the merge there (tests).
std::function<void(int row)>& EditMergeRowHook();

}  // namespace edits
