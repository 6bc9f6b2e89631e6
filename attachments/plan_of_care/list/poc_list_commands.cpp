#include "attachments/plan_of_care/list/poc_list_commands.h"

#include "attachments/plan_of_care_list.h"
#include "claims/operations/list/claim_filter_test.h"
#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/recordsets/document_record_sets.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"

namespace attachments::plan_of_care::list {

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

// The hourglass for the length of a scope.
class Busy {
 public:
  explicit Busy(platform::UserInteraction& ui) : ui_(ui) { ui_.beginBusy(); }
  ~Busy() { ui_.endBusy(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  platform::UserInteraction& ui_;
};

std::string DeleteQuestion(const char* what) {
  return std::string("Deleted Plans of Care cannot be recovered. Ready to permanently delete ") + what + "?";
}

}  // namespace

PocListRoutines ProgramPocListRoutines() {
  PocListRoutines r;
  r.duplicate = [](long source, long target, int seqNo, bool reset, bool dropForm486) {
    return core::DuplicatePlanOfCareUB92(source, target, seqNo, reset, dropForm486);
  };
  r.purge = [](long number, DATA4 callerTable, bool checkExists) {
    return core::DeletePlanOfCareUB92(number, callerTable, checkExists);
  };
  r.nextNumber = [](CODE4 engine) {
    return common::GetNextID(engine, core::core().folders.DataDir, common::idBCPlanOfCare);
  };
  r.show = [](long number, bool readOnly, bool purgeOnCancel, bool quickSave) {
    return attachments::ShowPlanOfCare(static_cast<int>(number), readOnly, purgeOnCancel, quickSave, nullptr);
  };
  r.enter = [](const std::string& pcn) { return static_cast<long>(attachments::EnterPlanOfCare(pcn)); };
  r.databaseError = [](const std::string& text) { core::LogAndShowDatabaseError(text); };
  return r;
}

bool PocStillInView(dbaccess::TCBDataSet& query, long number, const std::string& filter) {
  return claims::operations::list::DocumentPassesListFilter(query, "T_POCNUM", static_cast<std::int32_t>(number),
                                                            filter);
}

bool PocTableStillInView(dbaccess::TCBTable& table, long number, const std::string& filter) {
  return claims::operations::list::TableDocumentPassesListFilter(table, "T_POCNUM",
                                                                 static_cast<std::int32_t>(number), filter);
}

PocListCommands::PocListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                                 PocListRoutines routines, bool readOnly, const PocListRights& rights)
    : t_(header), ui_(ui), core_(core), r_(std::move(routines)), readOnly_(readOnly), rights_(rights) {}

bool PocListCommands::SeekNumber(long number) {
  // A purge leaves its own tag selected on the handle it was given.
  t_.SetTag("T_POCNUM");
  t_.GoTop();
  return t_.Seek(std::to_string(number));
}

PocCommandOutcome PocListCommands::ViewUpdate(long number, bool shiftDown) {
  const bool mayModify = PocListMayModify(readOnly_, rights_);
  bool found = false;
  std::string status;
  {
    Busy busy(ui_);
    found = SeekNumber(number);
    if (found) status = t_.FieldAsString("T_STATUS");
  }
  if (found)
    r_.show(number, !mayModify, false, PocQuickSaveWanted(shiftDown, mayModify, status));
  else
    ui_.message(kPocNotEligible, MessageKind::warning);
  return PocCommandOutcome{false, true, number};
}

PocCommandOutcome PocListCommands::New(const std::string& pcnFilter) {
  const long number = r_.enter(pcnFilter);
  return PocCommandOutcome{true, false, number > 0 ? number : 0};
}

PocCommandOutcome PocListCommands::Copy(long number, bool has486) {
  bool dropForm486 = false;
  if (has486) {
    const ModalResult answer = ui_.confirm(kPoc486Question, MessageKind::confirmation,
                                           Button::yes | Button::no | Button::cancel, Button::yes);
    if (answer != ModalResult::yes && answer != ModalResult::no) return {};
    dropForm486 = answer == ModalResult::no;
  }
  if (ui_.confirm("Ready to copy the selected Plan of Care?", MessageKind::confirmation, Button::ok | Button::cancel,
                  Button::ok) != ModalResult::ok)
    return {};
  if (!SeekNumber(number)) {
    ui_.message(kPocNotEligible, MessageKind::warning);
    return PocCommandOutcome{true, false, number};
  }
  if (!SeekNumber(number) || !core::LockTableRecord(t_, "")) {
    ui_.message(std::string(kPocCopyUnable) + " The record may be locked by another user. " +
                    core::ComposeSupportContactText(core_.settings),
                MessageKind::error);
    return {};
  }
  const int copy = r_.nextNumber(t_.EngineHandle());
  if (copy == -1) {
    t_.Unlock();
    r_.databaseError("Unable to generate a unique Plan of Care Number.");
    return {};
  }
  if (!r_.duplicate(number, copy, 0, true, dropForm486)) {
    // Whatever part of the copy was written would list as a plan of care.
    r_.purge(copy, 0, true);
    t_.Unlock();
    r_.databaseError(kPocCopyUnable);
    return {};
  }
  t_.Unlock();
  if (!r_.show(copy, false, true, false)) return {};
  return PocCommandOutcome{false, true, copy};
}

PocCommandOutcome PocListCommands::DeleteSelected(long number) {
  if (ui_.confirm(DeleteQuestion("the selected Plan of Care"), MessageKind::confirmation,
                  Button::ok | Button::cancel, Button::ok) != ModalResult::ok)
    return {};
  Busy busy(ui_);
  if (!SeekNumber(number) || !MayDelete()) {
    ui_.message(kPocNotEligible, MessageKind::warning);
  } else if (core::LockTableRecord(t_, "Plan of Care")) {
    if (!r_.purge(number, t_.DataHandle(), false)) r_.databaseError("Unable to purge the selected Plan of Care.");
    t_.Unlock();
  }
  return PocCommandOutcome{true, false, number};
}

PocCommandOutcome PocListCommands::DeleteChecked(const std::vector<long>& numbers, long current) {
  if (numbers.empty() || ui_.confirm(DeleteQuestion("all checked Plans of Care"), MessageKind::confirmation,
                                     Button::ok | Button::cancel, Button::ok) != ModalResult::ok)
    return {};
  Busy busy(ui_);
  bool incomplete = false;
  for (const long number : numbers) {
    if (!SeekNumber(number) || !MayDelete() || !core::LockTableRecord(t_, "")) {
      incomplete = true;
      continue;
    }
    const bool purged = r_.purge(number, t_.DataHandle(), false);
    t_.Unlock();
    if (!purged) {
      r_.databaseError("Unable to purge one of the selected Plans of Care.");
      break;
    }
  }
  if (incomplete) ui_.message(kPocCheckedSkipped, MessageKind::warning);
  return PocCommandOutcome{true, false, current};
}

}  // namespace attachments::plan_of_care::list
