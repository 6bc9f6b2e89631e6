// The tables of a prepare run, opened in the caller's engine session: a
// clone of the caller's own open table when there is one (so the library
// shares its files, buffers and locks, and never touches the caller's
// handle), else the table and its production index from the data folder.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace prepcore {

// A table, index or tag that cannot be opened or positioned: set-up result 2.
class PrepareAbort : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PrepareTable {
  DATA4 data = 0;
  INDEX4 index = 0;  // 0 for a clone
};

// Every table a run opened, so that every way out closes them all.
class PrepareTableSet {
 public:
  PrepareTableSet() = default;
  PrepareTableSet(const PrepareTableSet&) = delete;
  PrepareTableSet& operator=(const PrepareTableSet&) = delete;
  ~PrepareTableSet() { CloseAll(); }

  void Add(const PrepareTable& table) { tables_.push_back(table); }
  // The index opened for the table added last.
  void SetLastIndex(INDEX4 index) { tables_.back().index = index; }
  // Closes the index (when set), unlocks and closes each table, the last
  // opened first. Every step is tried; false when any of them failed.
  bool CloseAll();
  std::size_t size() const { return tables_.size(); }

 private:
  std::vector<PrepareTable> tables_;
};

// Opens `name` (clone or data folder + name + ".DBF" and ".MDX"), selects
// `tag` and goes to the first row. Throws PrepareAbort when an open fails,
// the tag is missing or the first row gives an error; what was opened is in
// `tables` either way.
PrepareTable OpenPrepareTable(CODE4 session, const std::string& dataDir, std::string_view name,
                              std::string_view tag, PrepareTableSet& tables);

// True when data folder + name + ".DBF" exists (the optional tables).
bool PrepareTableExists(const std::string& dataDir, std::string_view name);

// The field of that name, or 0 when the table has none (reads as empty
// text); a missing field leaves the session's error code as it was.
FIELD4 BindField(CODE4 session, DATA4 data, const char* name);

// The field's text trimmed at both ends; empty for a null field.
std::string GetFieldText(FIELD4 field);

}  // namespace prepcore
