// The plan of care list without its window: the query it hands to its
// dataset, the sort orders, the check marks, which commands are offered and
// where the cursor goes back to after a re-query.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/advanced/advanced_selection.h"

namespace attachments::plan_of_care::list {

// Backup copies of documents under edit carry negative numbers.
inline constexpr std::string_view kPocListBase = "(T_POCNUM>0)";

enum class PocListSort { PatientName, Pcn, EntryDate, SocDate };

// The sort expression and the header tag whose key it is.
std::string_view PocListSortExpression(PocListSort sort);
std::string_view PocListSortTag(PocListSort sort);

// The base, then one part per set filter value, inverted without the base.
std::string PocListFilterExpression(const advanced::SelectionValues& filter);

// The advanced values of a list opened on a patient.
advanced::SelectionValues PocListFilterOfPcn(std::string_view pcn);

// The expression goes to the dataset only when it changed or when forced.
class PocQueryHandover {
 public:
  bool ShouldHandOver(const std::string& expression, bool force);
  const std::string& Last() const { return last_; }

 private:
  std::string last_;
  bool handed_ = false;
};

// Checked plans of care as their decimal text, sorted as text, no duplicates.
class PocCheckedSet {
 public:
  bool Toggle(long number);  // true when checked afterwards
  void Add(long number) { set_.insert(std::to_string(number)); }
  void Clear() { set_.clear(); }
  bool Contains(long number) const { return set_.count(std::to_string(number)) != 0; }
  bool Empty() const { return set_.empty(); }
  int Count() const { return static_cast<int>(set_.size()); }
  // In the set's order.
  std::vector<long> Numbers() const;

 private:
  std::set<std::string> set_;
};

struct PocListRights {
  bool enter = false;   // Enter Institutional Claims
  bool modify = false;  // Modify Institutional Claims
  bool del = false;     // Delete Institutional Claims
};

struct PocListActionStates {
  bool create = false, viewUpdate = false, copy = false, del = false, print = false, checkAll = false,
       deleteChecked = false, printChecked = false, refresh = true, clearFilters = false, advanced = true;
  std::string buttonCaption;  // "&View/Update" or "&View"
  std::string menuCaption;    // "View/Update Selected Plan of Care" or "View Selected Plan of Care"
};

PocListActionStates ComputePocListActions(bool hasRow, bool readOnly, const PocListRights& rights, int checkedCount,
                                          bool filterActive);

// Whether documents open for change from this list.
inline bool PocListMayModify(bool readOnly, const PocListRights& rights) { return !readOnly && rights.modify; }

// Shift held opens a document for a quick save when it may be changed and
// its status is one a save can clear.
bool PocQuickSaveWanted(bool shiftDown, bool mayModify, std::string_view status);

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

// The list's display of a date ("mm/dd/yyyy", blank for none) and of the
// Form 486 flag.
std::string PocListDateText(double date);
std::string PocListHas486Text(bool has486);

}  // namespace attachments::plan_of_care::list
