/*
 * Drives the response history of one claim through a single dataset whose scope is that claim's
 * rows. Open must come first, then Show, which sets the scope and goes to the last row; the row
 * operations then work on wherever the dataset stands. View and Delete share the busy flag, so
 * neither starts while the other runs. Finish reads the last row again and hands it to the out
 * fields.
 */
#include "responses/history/history_controller.h"

#include "common/flag_scope.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"

namespace responses::history {
using common::FlagScope;

HistoryController::HistoryController(core::Core& core, bool institutional, const TClaimStatusHistoryInfo& info)
    : core_(core), institutional_(institutional), info_(info), dataSet_(std::make_unique<dbaccess::TwwCBTSet>()) {
  // info_ is the controller's own copy, so blanking the type of bill for professional claims
  // leaves the caller's structure as it was.
  if (!institutional_) info_.typeOfBill.clear();
  dataSet_->Name = "ResponseTableSet";
  dataSet_->SetDataBaseName(core::kMainDataBaseName);
  dataSet_->SetFileAlias(HistoryTableName(institutional));
  dataSet_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

HistoryController::~HistoryController() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed.
  try {
    if (dataSet_->Active()) dataSet_->Close();
  } catch (...) {
  }
}

void HistoryController::Open() {
  dataSet_->Open();
  dataSet_->SetTag("BY_ORDER");
}

void HistoryController::Show() {
  dataSet_->SetScope(HistoryScopeLow(info_.claimNumber), HistoryScopeHigh(info_.claimNumber));
  dataSet_->GoBottom();
  if (OnViewChanged) OnViewChanged();
}

bool HistoryController::Activate() {
  if (!firstActivation_) return false;
  firstActivation_ = false;
  return true;
}

// The open check comes first, so a closed dataset is never asked about its record. An empty range
// gives false, and CurrentRow relies on callers having checked this.
bool HistoryController::HasRow() { return dataSet_->IsFileOpen() && dataSet_->IsValidRecord(); }

HistoryRow HistoryController::CurrentRow() { return ReadHistoryRow(static_cast<dbaccess::TCBDataSet&>(*dataSet_)); }

HistoryButtons HistoryController::Buttons() {
  // Two calls rather than a type made on one branch: GCC, inlining the
  // compare, took the unmade one for read.
  if (!HasRow()) return UpdateHistoryButtons(false, std::string(), info_.readOnly);
  return UpdateHistoryButtons(true, CurrentRow().type, info_.readOnly);
}

ViewOutcome HistoryController::View(std::vector<std::string>& attention, DetailsView& details) {
  if (busy_ || !HasRow()) return ViewOutcome::nothing;
  FlagScope busy(busy_);
  const HistoryRow row = CurrentRow();
  if (row.type == "A") {
    attention = AttentionLines(row, info_.traceNumber);
    return ViewOutcome::attention;
  }
  // Clears what an earlier call left. If the code table then fails to open, the fields set before
  // that point are filled but pages stays empty.
  details = {};
  details.responsePosted = StoredDateText(row.postDate) + "  " + StoredTimeText(row.postTime);
  details.traceNumber = info_.traceNumber;
  details.icnDcn = row.icnDcn;
  details.sets = row.sets;
  dbaccess::TCBTable codes;
  if (!OpenResponseCodeTable(core_, codes)) return ViewOutcome::codeTableError;
  try {
    details.pages = BuildDetailPages(row, codes);
  } catch (...) {
    codes.Close();
    throw;
  }
  codes.Close();
  details.createdDateTime = DateAndTimeText(row.createDate, row.createTime);
  details.controlNumbers = row.isaControl + "/" + row.gsControl + "/" + row.stControl;
  details.archiveFileName = row.fileName;
  return ViewOutcome::details;
}

bool HistoryController::Delete() {
  if (busy_ || !HasRow()) return false;
  FlagScope busy(busy_);
  // The busy flag is already set here, so a second View or Delete arriving while the question is
  // open returns at once. The lock is taken only after the answer, so other users are not held up
  // by an open dialog.
  if (platform::currentInteraction().confirm("Ready to delete the selected claim status request/response record?",
                                             platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return false;
  if (!core::LockDataSetRecord(*dataSet_, kHistoryLockLabel)) return false;
  try {
    dataSet_->Delete();
  } catch (...) {
    // Drops the pending edit before passing the exception on, so the dataset is not left in the
    // middle of a change.
    core::DropDataSetEdit(*dataSet_);
    throw;
  }
  dataSet_->PostAndUnlock();
  dataSet_->Refresh();
  if (OnViewChanged) OnViewChanged();
  return true;
}

bool HistoryController::PrintLines(std::vector<std::string>& lines) {
  dbaccess::TCBTable codes;
  if (!OpenResponseCodeTable(core_, codes)) return false;
  dbaccess::TCBTable printTable;
  try {
    lines = BuildHistoryLines(institutional_, info_, printTable, codes);
  } catch (...) {
    // This table is opened, if at all, inside BuildHistoryLines, so an exception may arrive before
    // or after that.
    if (printTable.IsOpen()) printTable.Close();
    codes.Close();
    throw;
  }
  codes.Close();
  return true;
}

void HistoryController::Finish(TClaimStatusHistoryInfo& info) {
  std::unique_ptr<HistoryRow> last;
  if (dataSet_->IsFileOpen()) {
    dataSet_->GoBottom();
    // last stays null when the dataset is closed or no row is left, for instance after the only
    // one was deleted.
    if (HasRow()) last = std::make_unique<HistoryRow>(CurrentRow());
  }
  SetHistoryOutFields(info, last.get());
}

}  // namespace responses::history
