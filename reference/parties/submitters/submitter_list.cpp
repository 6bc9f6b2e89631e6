/*
 * Runs the submitter list's actions on a filtered, key-ordered cursor over SUBMIT. The constructor
 * opens the shared table, ensures the default rows and only then opens the list's own set, on
 * which SetClaimType switches the filter. New, ViewUpdate and Delete share one busy flag, so a
 * call that arrives while another runs returns at once. Each notes the list position before its
 * change, and Reposition restores it afterwards. The forms are reached through callbacks, and an
 * action whose callback is empty does nothing.
 */
#include "reference/parties/submitters/submitter_list.h"

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/submitters/submitter_form_core.h"

namespace reference::parties::submitters {

namespace {

// Clears the flag on early returns and exceptions too. It sets false instead of restoring the old
// value, so callers test the flag before building a guard.
struct BusyGuard {
  bool& b;
  explicit BusyGuard(bool& flag) : b(flag) { b = true; }
  ~BusyGuard() { b = false; }
};

bool UpdateRight() { return core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles); }

}  // namespace

std::string AllWhenBlank(const std::string& value) {
  return common::Trim(value).empty() ? "<< ALL >>" : lookups::TrimRight(value);
}

// A blank first choice falls back to the other number: ID "A1" with a blank EIN gives "A1" in both
// lists, while "A1" with EIN "77" gives "77" for institutional and "A1" for professional.
std::string SubmitterIdEinText(bool institutional, const std::string& id, const std::string& ein) {
  const std::string i = lookups::TrimRight(id), e = lookups::TrimRight(ein);
  if (institutional) return common::Trim(e).empty() ? i : e;
  return common::Trim(i).empty() ? e : i;
}

// The lowest record number with both numbers filled is kept. With row 4 incomplete and rows 7 and
// 9 complete, keep is 7, so 4 and 9 may go. With no complete row keep stays at its start value and
// any of several rows may go.
bool CanDeleteDefaultSubmitter(bool institutional, std::int32_t recNo) {
  // SubmitterCheckTable: committed rows through a handle of its own.
  dbaccess::TCBTable check;
  lookups::OpenLookupTable(check, "SUBMIT");
  check.SetTag("BY_TYLOBPY");
  const std::string key = core::DefaultSubmitterKey(institutional);
  check.SetScope(key, key);
  check.GoTop();
  int rows = 0;
  std::int32_t keep = 999999999;
  for (; !check.Eof() && check.ValidRecord(); check.Skip(1)) {
    ++rows;
    if (!common::Trim(check.FieldAsString("S_INTER")).empty() && !common::Trim(check.FieldAsString("S_SERIAL")).empty())
      keep = std::min(keep, check.RecNo());
  }
  check.Close();
  return rows >= 2 && recNo != keep;
}

SubmitterList::SubmitterList() : set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  openedShared_ = core::OpenSharedTable(core::kSharedSubmit);
  core::EnsureDefaultSubmitterRecord(true);
  core::EnsureDefaultSubmitterRecord(false);
  set_->Name = "SubmitterTableSet";
  set_->SetDataBaseName(core::kMainDataBaseName);
  set_->SetFileAlias("SUBMIT");
  set_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
  set_->Open();
  set_->SetTag("BY_TYLOBPY");
  set_->First();
  SetClaimType(true);
}

// Closes the shared table only if this list opened it. Exceptions stop here, because one leaving a
// destructor would end the program.
SubmitterList::~SubmitterList() {
  try {
    if (set_->Active()) set_->Close();
    if (openedShared_) core::CloseSharedTable(core::kSharedSubmit);
  } catch (...) {
  }
}

dbaccess::TCBDataSet& SubmitterList::DataSet() { return *set_; }

void SubmitterList::SetClaimType(bool institutional) {
  claimType_ = institutional ? "U" : "1";
  set_->SetFilter("S_TYPE=\"" + claimType_ + "\"");
  set_->SetFiltered(true);
  // The former row may not pass the new filter, so the cursor restarts at the first row that does.
  set_->First();
}

bool SubmitterList::HasRow() { return set_->Active() && set_->IsFileOpen() && !set_->IsEmpty() && set_->IsValidRecord(); }

SubmitterButtons SubmitterList::Buttons() {
  const bool right = UpdateRight();
  const bool row = HasRow();
  SubmitterButtons b;
  b.New = right;
  b.Update = row;
  b.UpdateCaption = right ? "&View/Update" : "&View";
  b.Copy = right && row;
  if (right && row) {
    // A row with a LOB or payer is not a default row, so the check that opens another table handle
    // is skipped for it.
    const bool keyed = !common::Trim(set_->FieldAsString("S_LOB")).empty() ||
                       !common::Trim(set_->FieldAsString("S_PAYID")).empty();
    b.Delete = keyed || CanDeleteDefaultSubmitter(Institutional(), set_->RecNo());
  }
  return b;
}

std::string SubmitterList::LobText() { return AllWhenBlank(set_->FieldAsString("S_LOB")); }
std::string SubmitterList::PayerText() { return AllWhenBlank(set_->FieldAsString("S_PAYID")); }
std::string SubmitterList::IdEinText() {
  return SubmitterIdEinText(Institutional(), set_->FieldAsString("S_ID"), set_->FieldAsString("S_SUBEIN"));
}

// The busy flag is still set while messages run, so a click handled here cannot start a second
// action.
void SubmitterList::Reposition(const frame::ListPosition& before, std::int32_t recNo) {
  if (ProcessMessages) ProcessMessages();
  const bool found = frame::RestoreListPosition(*set_, before, recNo);
  if (OnRepositioned) OnRepositioned(found);
}

void SubmitterList::New(bool copy) {
  if (busy_ || !AddSubmitter) return;
  BusyGuard busy(busy_);
  const frame::ListPosition before = frame::NoteListPosition(*set_);
  const std::int32_t from = copy && HasRow() ? set_->RecNo() : 0;
  const std::int32_t saved = AddSubmitter(from, Institutional());
  // Without a saved record there is no new row to stand on, so the set is only refreshed.
  if (saved > 0) Reposition(before, saved);
  else set_->Refresh();
}

void SubmitterList::ViewUpdate() {
  if (busy_ || !ShowSubmitter || !HasRow()) return;
  BusyGuard busy(busy_);
  const frame::ListPosition before = frame::NoteListPosition(*set_);
  ShowSubmitter(before.RecNo, Institutional(), UpdateRight());
  Reposition(before, before.RecNo);
}

void SubmitterList::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  if (!HasRow()) {
    if (set_->Active()) set_->Refresh();
    return;
  }
  // The lock is tried only after the user agrees, and a refused lock leaves the row alone.
  if (platform::currentInteraction().confirm("Ready to delete the selected submitter record?",
                                             platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok ||
      !core::LockDataSetRecord(*set_, "Submitter"))
    return;
  const frame::ListPosition before = frame::NoteListPosition(*set_);
  try {
    set_->Delete();
  } catch (...) {
    // The lock must be released on the failure path as well before the error goes on.
    set_->PostAndUnlock();
    throw;
  }
  set_->PostAndUnlock();
  // The record is gone, so 0 is passed and the noted position alone guides the cursor.
  Reposition(before, 0);
  if (core::core().settings.AllowSubmitterForceSeparatePrepare) RebuildSeparatePrepareLists();
}

}  // namespace reference::parties::submitters
