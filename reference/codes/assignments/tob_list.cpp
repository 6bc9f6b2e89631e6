/*
 * Keeps the table of bill types per LOB behind the window: it opens the table, narrows it to one
 * LOB, adds and deletes rows, and hands back the chosen TOB. For a selection, PrepareTobSelection
 * sets the public fields first, Prepare turns them into a filter and a position, and SetLob
 * changes the filter afterwards. New and Delete share busy_, so neither starts while the other
 * runs, and both empty the cached inpatient list after a change.
 */
#include "reference/codes/assignments/tob_list.h"

#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/assignments/assignment_support.h"

namespace reference::codes::assignments {

using dbaccess::TrimBlanks;

namespace {
// The next GetInpatientTobList reads TOB again.
void ForgetInpatientTobs() { core::globalLists().InpatientTobList.clear(); }
}  // namespace

std::optional<std::string> CheckTob(TobRequest& request) {
  request.Tob = dbaccess::TrimOneLine(request.Tob);
  if (request.LobIndex < 0 || request.Tob.empty()) return std::string(kCompleteAllFields);
  if (request.Tob.size() != 2) return std::string("All TOBs must contain exactly 2 characters.");
  return std::nullopt;
}

std::string TobCategory(const std::string& use) {
  const std::string u = TrimBlanks(use);
  if (u == "IP") return "INPATIENT";
  if (u == "OP") return "OUTPATIENT";
  return "<UNKNOWN>";
}

TobList::TobList(core::Core& core, TobDialog& dialog) : core_(core), dialog_(dialog) {
  set_.Name = "TobTableSet";
  set_.SetDataBaseName("cdbOrb");
  set_.SetFileAlias("Tob");
  set_.LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

TobList::~TobList() {
  // An exception leaving a destructor ends the program, so a failing close is dropped.
  try {
    Close();
  } catch (...) {
  }
}

void TobList::Prepare() {
  lobItems_ = LobCodes(LobList::Institutional);
  lobItems_.insert(lobItems_.begin(), kAllLobsItem);
  set_.Open();
  // The tag comes before SetLob and SoftSeek, whose scope and key follow LOB and TOB order.
  set_.SetTag("BY_LOBTOB");
  lobIndex_ = 0;
  if (!Lob.empty()) {
    // A LOB that is not in the list leaves -1, which SetLob treats like 0: no scope, so the rows
    // of all LOBs show.
    lobIndex_ = -1;
    for (std::size_t i = 1; i < lobItems_.size(); ++i)
      if (lobItems_[i] == Lob) lobIndex_ = static_cast<int>(i);
  }
  SetLob(lobIndex_);
  if (!StartKey.empty()) set_.SoftSeek(StartKey);
}

void TobList::Close() { set_.Close(); }

void TobList::SetLob(int index) {
  lobIndex_ = index;
  if (index <= 0) {
    set_.ClearScope();
  } else {
    const auto [low, high] = LobRange(lobItems_[static_cast<std::size_t>(index)], 2);
    set_.SetScope(low, high);
  }
  set_.First();
}

bool TobList::HasRow() { return set_.IsFileOpen() && set_.IsValidRecord(); }

TobButtons TobList::Buttons() {
  TobButtons b;
  const bool change = MayUpdateReferenceFiles(core_);
  b.New = change;
  b.Delete = change && HasRow();
  b.Select = HasRow();
  return b;
}

void TobList::New() {
  if (busy_) return;
  BusyGuard busy(busy_);
  TobRequest r;
  r.Lobs.assign(lobItems_.begin() + 1, lobItems_.end());
  // The dialog's list lacks the all-LOBs item, so positions shift by one: filter item 3 is entry 2
  // here. Without a filter -1 is passed, which CheckTob refuses until a LOB is chosen.
  r.LobIndex = lobIndex_ > 0 ? lobIndex_ - 1 : -1;
  while (dialog_.Execute(r)) {
    if (CheckTob(r)) return;
    const std::string lob = r.Lobs[static_cast<std::size_t>(r.LobIndex)];
    {
      // The key is the LOB padded to 3 and the TOB to 2; a match reopens the dialog with the
      // entries kept.
      ScopedTable check("Tob", "BY_LOBTOB");
      if (check.Holds(Padded(lob, 3) + Padded(r.Tob, 2))) {
        platform::currentInteraction().message(
            "The specified LOB/TOB combination already exists. Please specify a unique combination or cancel the "
            "operation.",
            platform::MessageKind::error);
        continue;
      }
    }
    set_.Append();
    try {
      set_.ReplaceString("TOB_LOB", lob);
      set_.ReplaceString("TOB_TOB", Upper(r.Tob));
      set_.ReplaceString("TOB_USE", r.Inpatient ? "IP" : "OP");
      set_.ReplaceString("TOB_USERID", core_.SessionUserID);
      set_.ReplaceDate("TOB_ADD", platform::delphi::Date());
      set_.Post();
    } catch (...) {
      // Cancel is for a row still being inserted; the error then goes on to the caller.
      if (set_.State() == dbaccess::TDataSetState::dsInsert) set_.Cancel();
      throw;
    }
    set_.Refresh();
    SetLob(lobIndex_);
    ForgetInpatientTobs();
    return;
  }
}

void TobList::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  if (DeleteCurrentRow(set_, "Ready to delete the selected TOB assignment?", "Type of Bill")) {
    set_.Refresh();
    ForgetInpatientTobs();
  }
}

std::string TobList::SelectedTob() { return HasRow() ? TrimBlanks(set_.FieldAsString("TOB_TOB")) : std::string(); }

void PrepareTobSelection(TobList& list, const TTobSelectionOptions& options) {
  list.SelectMode = true;
  list.Lob = TrimBlanks(options.LOB);
  list.StartKey.clear();
  // StartTOB counts only with a LOB, since the key begins with it; a StartTOB of 131 gives 13.
  if (!list.Lob.empty() && !options.StartTOB.empty()) list.StartKey = Padded(list.Lob, 3) + options.StartTOB.substr(0, 2);
}

}  // namespace reference::codes::assignments
