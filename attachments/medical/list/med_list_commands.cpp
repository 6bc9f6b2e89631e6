/*
 * Carries out the commands of the medical attachment list. The shared command object c_ does the
 * common work of finding records, asking, locking and running through checked numbers, while this
 * code supplies the texts, the tests for which records qualify and the fields to change. Work on
 * documents themselves, such as copying or purging, goes through a set of routines given to the
 * constructor. Hold and Reactivate write to the current record of the shared header table, so the
 * record must have been found and locked first.
 */
#include "attachments/medical/list/med_list_commands.h"

#include "attachments/medical/forms/med_entry_points.h"
#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/error_reporting.h"
#include "core/recordsets/document_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical::list {

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;
using document_list::DocumentListCommands;

// Entries are matched to the members by position alone, so their order must follow the declaration
// of DocumentListTexts.
const document_list::DocumentListTexts kMedTexts{
    "M_MEDNUM",
    kMedNotEligible,
    kMedCheckedSkipped,
    "Deleted attachments cannot be recovered. Ready to permanently delete ",
    "the selected attachment",
    "all checked attachments",
    kMedLockName,
    "Unable to purge the selected attachment.",
    "Unable to purge one of the selected attachments.",
    "Ready to copy the selected attachment?",
    "Unable to copy the selected attachment. This attachment record may be locked by another user. ",
    kMedCopyUnable,
    "Unable to generate a unique attachment number.",
};

}  // namespace

// Ties the list to the program's real functions. The lambdas also level out differences in
// parameters: duplicate ignores its fifth argument, and show passes a null pointer for one that
// the list has no use for.
MedListRoutines ProgramMedListRoutines() {
  MedListRoutines r;
  r.duplicate = [](long source, long target, int seqNo, bool reset, bool) {
    return core::DuplicateMedicalAttachUB92(source, target, seqNo, reset);
  };
  r.purge = [](long number, DATA4 callerTable, bool checkExists) {
    return core::DeleteMedicalAttachUB92(number, callerTable, checkExists);
  };
  r.nextNumber = [](CODE4 engine) {
    return common::GetNextID(engine, core::core().folders.DataDir, common::idBCMedicalAttachment);
  };
  r.show = [](long number, bool readOnly, bool purgeOnCancel, bool quickSave) {
    return medical::ShowMedicalAttachment(number, readOnly, purgeOnCancel, nullptr, quickSave);
  };
  r.enter = [](int type) { return medical::EnterMedicalAttachment(static_cast<AttachType>(type)); };
  r.databaseError = [](const std::string& text) { core::LogAndShowDatabaseError(text); };
  return r;
}

bool MedStillInView(dbaccess::TCBDataSet& query, long number, const std::string& filter) {
  return document_list::StillInView(query, "M_MEDNUM", number, filter);
}

bool MedTableStillInView(dbaccess::TCBTable& table, long number, const std::string& filter) {
  return document_list::TableStillInView(table, "M_MEDNUM", number, filter);
}

// New is the one command that does not run through c_, so its routine is kept apart in enter_.
MedListCommands::MedListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                                 MedListRoutines routines, const MedListRights& rights)
    : ui_(ui), rights_(rights), enter_(std::move(routines.enter)), c_(header, ui, core, kMedTexts, std::move(routines)) {}

CommandOutcome MedListCommands::ViewUpdate(const MedListRow& row, bool shiftDown) {
  const bool mayModify = MedListMayModify(rights_, row.location);
  return c_.View(row.number, [&](dbaccess::TCBTable& t) {
    // Quick save needs all four: Shift held, the right to modify, location CL and a suitable
    // status. Location and status are read from the record itself, as the list row may be older
    // than the table.
    const bool quick = shiftDown && mayModify && t.FieldAsString("M_LOCATION") == "CL" &&
                       document_list::QuickSaveStatus(t.FieldAsString("M_STATUS"));
    return DocumentListCommands::ViewChoice{!mayModify, quick};
  });
}

CommandOutcome MedListCommands::New(int attachType) {
  const long number = enter_(attachType);
  return CommandOutcome{true, false, number > 0 ? number : 0};
}

CommandOutcome MedListCommands::Copy(const MedListRow& row) {
  bool asUpdate = false;
  // Only a 700 can be carried on as a 701. Yes copies it and then changes the type, no makes a
  // plain copy, and any other answer leaves without copying.
  if (row.type == "700") {
    const ModalResult answer =
        ui_.confirm(kMed701Question, MessageKind::confirmation, Button::yes | Button::no | Button::cancel, Button::yes);
    if (answer != ModalResult::yes && answer != ModalResult::no) return {};
    asUpdate = answer == ModalResult::yes;
  }
  return c_.Copy(row.number, false, [this, asUpdate](long copy) {
    if (!asUpdate) return;
    // Not found or not locked: it stays a plain copy.
    dbaccess::TCBTable& t = c_.Table();
    if (!c_.SeekNumber(copy) || !core::LockTableRecord(t, "")) return;
    t.ReplaceString("M_TYPE", "701");
    t.Unlock();
  });
}

CommandOutcome MedListCommands::DeleteSelected(long number) { return c_.DeleteSelected(number, rights_.del); }

CommandOutcome MedListCommands::DeleteChecked(const std::vector<long>& numbers, long current) {
  return c_.DeleteChecked(numbers, current, rights_.del);
}

// Judges the record the table stands on. Under "HLD" a CL record passes unless it is already held;
// under another status it passes only if it is held. A change that would do nothing is thus
// refused.
bool MedListCommands::MayHold(dbaccess::TCBTable& t, std::string_view newStatus) const {
  if (!rights_.modify || t.FieldAsString("M_LOCATION") != "CL") return false;
  const bool held = t.FieldAsString("M_STATUS") == "HLD";
  return newStatus == "HLD" ? !held : held;
}

void MedListCommands::Hold(std::string_view newStatus) { c_.Table().ReplaceString("M_STATUS", std::string(newStatus)); }

// Puts a transmitted record back to CL and UNP and clears its transmission date, serial and batch,
// so no trace of the earlier transmission stays on it.
void MedListCommands::Reactivate() {
  dbaccess::TCBTable& t = c_.Table();
  t.ReplaceString("M_LOCATION", "CL");
  t.ReplaceString("M_STATUS", "UNP");
  t.ReplaceDate("M_XMITDT", 0);
  t.ReplaceString("M_SERIAL", "");
  t.ReplaceInteger("M_BATCH", 0);
}

CommandOutcome MedListCommands::HoldSelected(const MedListRow& row) {
  const std::string_view status = HoldTargetStatus(row.status);
  const char* what = status == "HLD" ? "hold the selected attachment" : "release the selected attachment";
  if (!c_.Confirm(std::string("Ready to ") + what + "?")) return {};
  document_list::BusyCursor busy(ui_);
  dbaccess::TCBTable& t = c_.Table();
  // The search has to succeed before MayHold reads the record. The direction came from the list
  // row, so this also turns down a record whose status has changed since.
  if (!c_.SeekNumber(row.number) || !MayHold(t, status)) {
    ui_.message(kMedNotEligible, MessageKind::warning);
  } else if (core::LockTableRecord(t, kMedLockName)) {
    Hold(status);
    t.Unlock();
  }
  return CommandOutcome{false, true, row.number};
}

CommandOutcome MedListCommands::HoldChecked(const std::vector<TSelectionListInfo>& checked, long current) {
  if (checked.empty()) return {};
  // The first checked entry sets the direction for all. If that gives HLD, entries already held do
  // not qualify; otherwise those not held do not.
  const std::string_view status = HoldTargetStatus(checked.front().status);
  const char* what = status == "HLD" ? "hold all checked attachments" : "release all checked attachments";
  if (!c_.Confirm(std::string("Ready to ") + what + "?")) return {};
  document_list::BusyCursor busy(ui_);
  std::vector<long> numbers;
  for (const TSelectionListInfo& e : checked) numbers.push_back(e.number);
  // The first function decides whether a record qualifies, the second changes it.
  c_.RunChecked(
      numbers, [this, status](dbaccess::TCBTable& t) { return MayHold(t, status); },
      [this, status](long) {
        Hold(status);
        return true;
      });
  return CommandOutcome{false, true, current};
}

CommandOutcome MedListCommands::ReactivateSelected(long number) {
  if (!c_.Confirm("Ready to reactivate the selected attachment?")) return {};
  document_list::BusyCursor busy(ui_);
  dbaccess::TCBTable& t = c_.Table();
  // Only records at location TR can be reactivated, and the location is taken from the table, not
  // from the list.
  if (!c_.SeekNumber(number) || t.FieldAsString("M_LOCATION") != "TR") {
    ui_.message(kMedNotEligible, MessageKind::warning);
  } else if (core::LockTableRecord(t, kMedLockName)) {
    Reactivate();
    t.Unlock();
  }
  return CommandOutcome{true, false, number};
}

CommandOutcome MedListCommands::ReactivateChecked(const std::vector<long>& numbers, long current) {
  // The empty test comes first, so nothing is asked when nothing is checked.
  if (numbers.empty() || !c_.Confirm("Ready to reactivate all checked attachments?")) return {};
  document_list::BusyCursor busy(ui_);
  c_.RunChecked(
      numbers, [](dbaccess::TCBTable& t) { return t.FieldAsString("M_LOCATION") == "TR"; },
      [this](long) {
        Reactivate();
        return true;
      });
  return CommandOutcome{true, false, current};
}

}  // namespace attachments::medical::list
