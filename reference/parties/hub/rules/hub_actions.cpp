/*
 * Deletes the current row of a patient, payer or provider list and reports whether it went. Each
 * delete first checks that the list stands on a row, then asks, and only then locks, so no lock
 * taken here is held while the question is open. Patient and provider rows are deleted through the
 * list itself and share one helper that posts and unlocks. The payer goes through a second table
 * handle placed on the same record number, together with its matching strings.
 */
#include "reference/parties/hub/rules/hub_actions.h"

#include <string>

#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/payers/matching_strings.h"
#include "reference/parties/providers/provider_groups.h"

namespace reference::parties::hub {

namespace {

// OK is the preset button. Any other result, such as Cancel, counts as a refusal.
bool Confirmed(const char* text) {
  return platform::currentInteraction().confirm(text, platform::MessageKind::confirmation, platform::kOkCancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

// The row is locked and in edit state: deletes it when asked, then posts and
// unlocks whatever happens.
bool DeleteLocked(dbaccess::TCBDataSet& list, bool remove) {
  try {
    if (remove) list.Delete();
  } catch (...) {
    // The lock is released before the exception travels on, because no caller unlocks after a
    // throw.
    list.PostAndUnlock();
    throw;
  }
  list.PostAndUnlock();
  return remove;
}

// The order matters: the row is asked about only once the list is known to be open and not empty.
bool OnRow(dbaccess::TCBDataSet& list) { return list.Active() && !list.IsEmpty() && list.IsValidRecord(); }

}  // namespace

bool DeletePatientRow(dbaccess::TCBDataSet& list) {
  if (!OnRow(list) || !Confirmed("Ready to delete the selected patient record?")) return false;
  if (!core::LockDataSetRecord(list, "Patient")) return false;
  return DeleteLocked(list, true);
}

// The payer list is read-only (a table view or a query result), so the row
// is locked and deleted through a handle of its own on the same record.
bool DeletePayerRow(dbaccess::TCBDataSet& list) {
  if (!OnRow(list) || !Confirmed("Ready to delete the selected payer record?")) return false;
  // The record number and the key are taken from the list before the second handle opens. The
  // number finds the same record there, the key selects the strings to remove.
  const std::int32_t recNo = list.RecNo();
  const payers::PayerKey key{list.FieldAsString("PAYID"), list.FieldAsString("PAYLOB"), list.FieldAsString("PAYUSAGE")};
  dbaccess::TCBTable payer;
  payer.DataBaseName = core::kMainDataBaseName;
  payer.SetFileAlias("PAYER");
  payer.Open();
  payer.Go(recNo);
  if (payer.Eof() || !core::LockTableRecord(payer, "Payer")) return false;
  try {
    // An empty replacement list removes the strings of this key. It runs before the delete, so if
    // it throws the payer row is still there.
    payers::ReplaceStrings(key, {});
    payer.Delete();
  } catch (...) {
    payer.Unlock();
    throw;
  }
  // The delete is flushed while the lock is still held.
  payer.FlushRecord();
  payer.Unlock();
  return true;
}

bool DeleteProviderUB92Row(dbaccess::TCBDataSet& list, const ConfirmProviderDeleteFn& confirm) {
  if (!OnRow(list) || !confirm(list.FieldAsInteger("P_RECSEQ"), true)) return false;
  if (!core::LockDataSetRecord(list, "Provider")) return false;
  return DeleteLocked(list, true);
}

bool DeleteProvider1500Row(dbaccess::TCBDataSet& list, const ConfirmProviderDeleteFn& confirm) {
  if (!OnRow(list) || !confirm(list.FieldAsInteger("P_RECSEQ"), false)) return false;
  if (!core::LockDataSetRecord(list, "Provider")) return false;
  // The member check runs under the lock and inside the try, so a throw from it or from the
  // message still unlocks the row.
  bool mayDelete = true;
  try {
    // The type is compared without trailing blanks. Other types skip the member check and stay
    // deletable.
    if (lookups::TrimRight(list.FieldAsString("P_TYPE")) == "G")
      mayDelete = providers::DecideGroupDelete(list.FieldAsString("P_GRPNUM"), list.FieldAsString("P_ID_LOB"),
                                               list.FieldAsString("P_ID_PAYER"))
                      .MayDelete();
    if (!mayDelete)
      platform::currentInteraction().message(
          "The selected group contains members and cannot be deleted. Delete all group members (or assign them to "
          "other groups) before deleting this group record.",
          platform::MessageKind::error);
  } catch (...) {
    list.PostAndUnlock();
    throw;
  }
  // A refused group passes false: nothing is deleted, but the row is still posted and unlocked.
  return DeleteLocked(list, mayDelete);
}

}  // namespace reference::parties::hub
