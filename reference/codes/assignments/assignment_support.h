// Small pieces the assignment lists share: fixed-width keys, a table handle
// open for one check, the drop-down item lists and the busy flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace core {
class Core;
}

namespace reference::codes::assignments {

inline constexpr const char* kAllLobsItem = "<< All >>";
inline constexpr const char* kMissingDescription = "*** Description Not Available ***";
inline constexpr const char* kCompleteAllFields = "Please complete all fields or cancel the operation.";

// Format("%-Ns"): padded on the right, never cut.
std::string Padded(std::string_view text, int width);
// Format("%-N.Ns"): padded and cut to the width.
std::string Fixed(std::string_view text, int width);
std::string Upper(std::string text);
// The text of a "code  description" item before its first blank.
std::string CodeOfItem(std::string_view item);
// The LOB key range of a LOB-first tag: the LOB padded to 3 followed by
// `width` blanks, to the same followed by as many "Z".
std::pair<std::string, std::string> LobRange(std::string_view lob, int width);

enum class LobList { Institutional, Professional, All };
std::vector<std::string> LobCodes(LobList list);

// A table of the main (or another) database opened on a tag for one check,
// fill or copy, and closed on every way out.
class ScopedTable {
 public:
  ScopedTable(const std::string& alias, const std::string& tag, const std::string& database = "cdbOrb",
              bool readOnly = false);
  ~ScopedTable();
  ScopedTable(const ScopedTable&) = delete;
  ScopedTable& operator=(const ScopedTable&) = delete;
  dbaccess::TCBTable& operator*() { return table_; }
  dbaccess::TCBTable* operator->() { return &table_; }
  // Goes to the top and seeks the key exactly.
  bool Holds(const std::string& key);

 private:
  dbaccess::TCBTable table_;
};

// Set while a button handler runs; a handler that finds it set returns at once.
class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

bool MayUpdateReferenceFiles(const core::Core& core);

// Delete of a list row: without a valid row only a refresh; otherwise the
// question, the row's lock (refused: its message), the delete, post and
// unlock. True when the row was deleted.
bool DeleteCurrentRow(dbaccess::TCBDataSet& set, const std::string& question, const std::string& lockName);

}  // namespace reference::codes::assignments
