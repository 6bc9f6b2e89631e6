// The plan of care list without its window: the query it hands to its
// dataset, the sort orders, the check marks, which commands are offered and
// where the cursor goes back to after a re-query.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "attachments/advanced/advanced_selection.h"
#include "attachments/document_list/document_list.h"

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

using PocQueryHandover = document_list::ListQueryHandover;
using PocCheckedSet = document_list::DocumentCheckedSet;

using PocListRights = document_list::ListRights;

// The menu caption: "View/Update Selected Plan of Care" or "View Selected Plan of Care".
struct PocListActionStates : document_list::ListActionStates {
  bool print = false, printChecked = false;
};

PocListActionStates ComputePocListActions(bool hasRow, bool readOnly, const PocListRights& rights, int checkedCount,
                                          bool filterActive);

// Whether documents open for change from this list.
inline bool PocListMayModify(bool readOnly, const PocListRights& rights) { return !readOnly && rights.modify; }

// Shift held opens a document for a quick save when it may be changed and
// its status is one a save can clear.
bool PocQuickSaveWanted(bool shiftDown, bool mayModify, std::string_view status);

using document_list::CheckAllRestoreSteps;
using document_list::ChooseRequeryFallback;
using document_list::kCheckAllMessageEvery;
using document_list::RequeryFallback;
using document_list::ScreenPlaceSteps;

// The list's display of a date ("mm/dd/yyyy", blank for none) and of the
// Form 486 flag.
std::string PocListDateText(double date);
std::string PocListHas486Text(bool has486);

}  // namespace attachments::plan_of_care::list
