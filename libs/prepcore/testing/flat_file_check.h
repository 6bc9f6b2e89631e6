// Test and benchmark support: the frame the whole-file checkers of both
// prepare libraries share. A file is read record by record (each ends with
// CR LF); the result lists what is wrong, the record IDs no layout covers,
// and what the file holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace prepcore::testing {

struct FileCheck {
  std::vector<std::string> errors;
  // Record IDs that have no layout table, checked for their place only.
  std::vector<std::string> unchecked;
  int records = 0, claims = 0, batches = 0, sections = 0;
};

// Calls `record` with each record of the file, without its line end; a file
// that does not end with CR LF is an error of the check.
void ForEachFlatRecord(std::string_view file, FileCheck& check, const std::function<void(const std::string&)>& record);

// The digits as a number (0 for none); -1 when the text is not all digits.
long ParseFlatCount(std::string_view text);
// The field at the 1-based position; shorter or empty past the record's end.
std::string FlatField(std::string_view record, int position, int length);

// An amount field's value: digits with two implied decimals, a leading
// minus or a signed last character ("}", "J" to "R"; "{", "A" to "I" are
// the positive overpunches).
double ParseFlatAmount(std::string_view text);

}  // namespace prepcore::testing
