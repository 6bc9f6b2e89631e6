// The edit kill file EDITKILL.TXT: one rule reference a line, FILE, FIELD,
// NAME and optionally SCOPE (F or A) and LEVEL (9, 5 or 3), as in
// "BCLINES->L_HCPCS[MYRULE] F 9", "BCLINES:L_HCPCS:MYRULE" or
// "BCLINES L_HCPCS MYRULE|A".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace edits {

struct TEditKillInfo {
  std::string File, Field, Name, Scope, Level;
  std::vector<std::string> Deleted;  // the rules it deleted, as logged
};

// Reads one non-blank line (upper-cased and trimmed first). Empty on success,
// else the error text. FILE must be a plain table name (letters, digits and
// "_", at most 8): it becomes a file name in the data folder. Whether the
// table and field exist is the caller's check.
std::string ParseEditKillLine(std::string_view line, TEditKillInfo& info);

}  // namespace edits
