/*
 * Opens the roster form on a new or an existing roster and settles the roster's fate once the form
 * has closed. Both routines need the roster library and an installed form factory before they
 * touch the table. A new roster that was not saved is purged. An existing one is locked, copied
 * and marked before the form opens, and afterwards its copy is dropped or put back according to
 * how the form ended. The form is released before any of this clean-up, so that its locks do not
 * stand in the way.
 */
#include "roster/entry/roster_entry.h"

#include "roster/entry/roster_edit_mark.h"

#include <string>

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/recordsets/document_record_sets.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/record_lock.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "roster/document/roster_document.h"
#include "roster/entry/roster_entry_form.h"
#include "roster/library/roster_library.h"

namespace rosterbilling {

namespace {

// The text in the global lists wins; only when it is empty is one composed from the settings.
std::string advice() {
  std::string text = core::globalLists().SupportPersistText;
  return text.empty() ? core::ComposeSupportPersistText(core::settings()) : text;
}

void errorBox(const std::string& text) {
  platform::currentInteraction().message(text, platform::MessageKind::error);
}

// The shared roster table for one routine: closed again when this opened it,
// its lock given up either way.
class RosterTableUse {
 public:
  RosterTableUse() : opened_(core::OpenSharedTable(core::kSharedBSRoster)) {}
  ~RosterTableUse() {
    table().Unlock();
    if (opened_) core::CloseSharedTable(core::kSharedBSRoster);
  }
  // A copy would unlock and close the shared table a second time.
  RosterTableUse(const RosterTableUse&) = delete;
  RosterTableUse& operator=(const RosterTableUse&) = delete;
  dbaccess::TCBTable& table() { return *core::SharedTable(core::kSharedBSRoster); }

 private:
  bool opened_;
};

}  // namespace

// The one factory of the program, handed out by reference so that it can be assigned. While none
// is installed, the entry routines give up before opening the table.
RosterFormUiFactory& RosterFormUis() {
  static RosterFormUiFactory factory;
  return factory;
}

int EnterNewRosterForm() {
  const std::unique_ptr<RosterLibrary> library = LoadRosterLibrary();
  if (!library) {
    errorBox(RosterLibraryLoadFailureText());
    return 0;
  }
  std::unique_ptr<RosterFormUi> ui = RosterFormUis() ? RosterFormUis()() : nullptr;
  if (!ui) return 0;
  RosterTableUse use;
  platform::BusyScope busy;
  int result = 0;
  {
    RosterEntryForm form(ui->view(), use.table(), *library, false, false);
    ui->AttachLines(form);
    // A failed Prepare has already cleared away the row it appended, so the purge below is tied to
    // prepared.
    const bool prepared = form.Prepare(0);
    if (prepared) {
      form.Activate();
      ui->ShowModal(form);
    }
    const bool saved = form.saved();
    const std::int32_t number = form.rosterNumber();
    // The line locks go first, so that the purge can reach the lines.
    form.Release();
    // The widgets go while the form object still exists. Its destructor calls Release once more,
    // which does not use the view.
    ui.reset();
    // A new roster is always pending: whatever was not saved goes.
    if (prepared && !saved && !core::DeleteRoster1500(number, use.table().DataHandle(), true))
      core::LogAndShowDatabaseError("Unable to purge the cancelled roster table record during cleanup.");
    if (saved) result = number;
  }
  return result;
}

// The steps build on each other: lock the header, finish what an earlier edit left, take a fresh
// copy, then set the mark. A failure at any of them returns false before the form is built.
bool ShowRoster(int number, bool readOnly, bool discardOnCancel) {
  const std::unique_ptr<RosterLibrary> library = LoadRosterLibrary();
  if (!library) {
    errorBox(RosterLibraryLoadFailureText());
    return false;
  }
  std::unique_ptr<RosterFormUi> ui = RosterFormUis() ? RosterFormUis()() : nullptr;
  if (!ui) return false;
  RosterTableUse use;
  dbaccess::TCBTable& table = use.table();
  table.ClearScope();
  table.SetTag(kTagRoster);
  if (!table.Seek(std::to_string(number))) {
    errorBox("Unable to locate the roster record (" + std::to_string(number) +
             "). This roster may have been deleted by another user. " + advice());
    return false;
  }
  if (!core::LockTableRecord(table, "")) {
    errorBox("Unable to lock the requested roster record. This roster may be locked by another user. " + advice());
    return false;
  }
  bool put = false;
  if (!PutBackInterruptedRosterEdit(number, table, put)) return false;
  // After a put-back the position and lock taken above can no longer be relied on, so both are
  // taken again.
  if (put && (!table.Seek(std::to_string(number)) || !core::LockTableRecord(table, ""))) {
    errorBox("Unable to lock the requested roster record. This roster may be locked by another user. " + advice());
    return false;
  }
  if (!core::PreserveRoster1500(number)) {
    core::LogAndShowDatabaseError("Unable to preserve the roster table record.");
    return false;
  }
  // The mark comes after the copy, so that it stands only for an edit that has something to go
  // back to. If it cannot be made, nothing has been edited yet and the copy is simply dropped.
  if (!BeginRosterEdit(number)) {
    core::CleanupPreservedRoster1500(number);
    core::LogAndShowDatabaseError("Unable to preserve the roster table record.");
    return false;
  }
  bool cancelled = false;
  {
    RosterEntryForm form(ui->view(), table, *library, readOnly, true);
    ui->AttachLines(form);
    if (form.Prepare(number)) {
      form.Activate();
      ui->ShowModal(form);
    }
    // Four endings follow: saved drops the copy, cancelled with discardOnCancel purges copy and
    // roster, cancelled or viewed only restores the copy, and closed without changes drops it.
    // Where a restore fails the mark is left, so that the next open repeats it.
    cancelled = form.cancelled();
    const bool saved = form.saved();
    form.Release();
    ui.reset();
    platform::BusyScope busy;
    // The mark goes before a copy is let go: a copy half let go is never put back.
    if (saved) {
      EndRosterEdit(number);
      if (!core::DiscardPreservedRoster1500(number))
        core::LogAndShowDatabaseError("Unable to save the roster table record changes.");
    } else if (cancelled && discardOnCancel) {
      EndRosterEdit(number);
      if (!core::CleanupPreservedRoster1500(number))
        core::LogAndShowDatabaseError("Unable to perform roster table record cleanup.");
      if (!core::DeleteRoster1500(number, table.DataHandle(), true))
        core::LogAndShowDatabaseError("Unable to purge the roster table record during cleanup.");
    } else if (cancelled || readOnly) {
      // A roster viewed only goes back to its copy: nothing seen may stay changed.
      if (!core::RestorePreservedRoster1500(number, table.DataHandle()))
        core::LogAndShowDatabaseError("Unable to restore the original roster table record.");
      else
        EndRosterEdit(number);
    } else {
      // Closed without changes.
      EndRosterEdit(number);
      if (!core::CleanupPreservedRoster1500(number))
        core::LogAndShowDatabaseError("Unable to cleanup temporary roster table record.");
    }
  }
  // Closing without changes counts as true, like a save.
  return !cancelled;
}

}  // namespace rosterbilling
