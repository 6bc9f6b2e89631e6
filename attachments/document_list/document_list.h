// What the two document lists (plans of care, medical attachments) share
// without their windows: handing the query over, the checked set, where the
// cursor goes after a re-query and how the lists show dates.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace attachments::document_list {

// The expression goes to the dataset only when it changed or when forced.
class ListQueryHandover {
 public:
  bool ShouldHandOver(const std::string& expression, bool force);
  const std::string& Last() const { return last_; }

 private:
  std::string last_;
  bool handed_ = false;
};

// One checked document: its number and, where the list keeps them, its
// location and status as read when the row was checked.
struct TSelectionListInfo {
  long number = 0;
  std::string location;
  std::string status;
};

// Checked documents by their decimal text, sorted as text, no duplicates.
class DocumentCheckedSet {
 public:
  bool Toggle(long number) { return Toggle(TSelectionListInfo{number, {}, {}}); }
  bool Toggle(const TSelectionListInfo& info);  // true when checked afterwards
  void Add(long number) { Add(TSelectionListInfo{number, {}, {}}); }
  void Add(const TSelectionListInfo& info) { set_[std::to_string(info.number)] = info; }
  void Clear() { set_.clear(); }
  bool Contains(long number) const { return set_.count(std::to_string(number)) != 0; }
  bool Empty() const { return set_.empty(); }
  int Count() const { return static_cast<int>(set_.size()); }
  // In the set's order.
  std::vector<long> Numbers() const;
  std::vector<TSelectionListInfo> Entries() const;

 private:
  std::map<std::string, TSelectionListInfo> set_;
};

// Rows to step forward (and then back) so that a found row keeps its place
// on the screen: visible rows - screen index - 2, never below 0.
int ScreenPlaceSteps(int visibleRows, int screenIndex);

// After Check All: steps forward then back (forward > 0), or back then
// forward (forward < 0), to give the row its old screen place again.
int CheckAllRestoreSteps(int visibleRows, int screenIndex);

// Check All lets the window breathe every this many rows.
inline constexpr int kCheckAllMessageEvery = 50;

// Where a re-query puts the cursor when the target is not found.
enum class RequeryFallback { FirstRow, LastRow, RememberedRecord };
RequeryFallback ChooseRequeryFallback(bool wasFirst, bool wasLast);

// A date as the lists show it: "mm/dd/yyyy", blank for none.
std::string ListDateText(double date);

// A status that a quick save can clear.
bool QuickSaveStatus(std::string_view status);

// The session's rights both lists decide by.
struct ListRights {
  bool enter = false;   // Enter Institutional Claims
  bool modify = false;  // Modify Institutional Claims
  bool del = false;     // Delete Institutional Claims
};

// The states of the commands both lists have; each list adds its own.
struct ListActionStates {
  bool create = false, viewUpdate = false, copy = false, del = false, checkAll = false, deleteChecked = false,
       refresh = true, clearFilters = false, advanced = true;
  std::string buttonCaption;  // "&View/Update" or "&View"
  std::string menuCaption;    // "View/Update Selected ..." or "View Selected ..."
};

}  // namespace attachments::document_list
