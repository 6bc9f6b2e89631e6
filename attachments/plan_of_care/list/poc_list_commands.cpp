/*
 * Runs the plan of care list's commands by supplying the shared document-list commands with this
 * document type's texts, key field and routines. PocListCommands adds what is particular to plans
 * of care: the Form 486 question before a copy, the choice between read-only and quick-save
 * opening, and the entry of a new plan. Its commands return an outcome, which carries the number
 * for the list to find again.
 */
#include "attachments/plan_of_care/list/poc_list_commands.h"

#include "attachments/plan_of_care_list.h"
#include "common/system_counters.h"
#include "core/error_reporting.h"
#include "core/recordsets/document_record_sets.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"

namespace attachments::plan_of_care::list {

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

// The strings are matched to the fields of DocumentListTexts by position alone, so a swapped pair
// would still compile and show the wrong message.
const document_list::DocumentListTexts kPocTexts{
    "T_POCNUM",
    kPocNotEligible,
    kPocCheckedSkipped,
    "Deleted Plans of Care cannot be recovered. Ready to permanently delete ",
    "the selected Plan of Care",
    "all checked Plans of Care",
    "Plan of Care",
    "Unable to purge the selected Plan of Care.",
    "Unable to purge one of the selected Plans of Care.",
    "Ready to copy the selected Plan of Care?",
    "Unable to copy the selected Plan of Care. The record may be locked by another user. ",
    kPocCopyUnable,
    "Unable to generate a unique Plan of Care Number.",
};

}  // namespace

// Each routine is a lambda, so the data folder used by nextNumber is read when a number is needed,
// not when the set is built.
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
  return document_list::StillInView(query, "T_POCNUM", number, filter);
}

bool PocTableStillInView(dbaccess::TCBTable& table, long number, const std::string& filter) {
  return document_list::TableStillInView(table, "T_POCNUM", number, filter);
}

// Moving enter out leaves the base part of routines intact for c_. The ui object is kept by
// reference and must outlive this one.
PocListCommands::PocListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                                 PocListRoutines routines, bool readOnly, const PocListRights& rights)
    : readOnly_(readOnly), rights_(rights), ui_(ui), enter_(std::move(routines.enter)),
      c_(header, ui, core, kPocTexts, std::move(routines)) {}

PocCommandOutcome PocListCommands::ViewUpdate(long number, bool shiftDown) {
  const bool mayModify = PocListMayModify(readOnly_, rights_);
  // The status is read from the header table handed to the lambda, not from the list's row.
  // Without the modify right the choice is read-only, with quick save off even if Shift is held.
  return c_.View(number, [&](dbaccess::TCBTable& t) {
    return document_list::DocumentListCommands::ViewChoice{
        !mayModify, PocQuickSaveWanted(shiftDown, mayModify, t.FieldAsString("T_STATUS"))};
  });
}

PocCommandOutcome PocListCommands::New(const std::string& pcnFilter) {
  const long number = enter_(pcnFilter);
  // A result of zero or below, such as -1, is passed on as 0.
  return PocCommandOutcome{true, false, number > 0 ? number : 0};
}

PocCommandOutcome PocListCommands::Copy(long number, bool has486) {
  bool dropForm486 = false;
  if (has486) {
    const ModalResult answer = ui_.confirm(kPoc486Question, MessageKind::confirmation,
                                           Button::yes | Button::no | Button::cancel, Button::yes);
    // Cancel, or a dialog closed without yes or no, ends here with a default outcome and nothing
    // copied. Yes leaves dropForm486 false; no makes it true.
    if (answer != ModalResult::yes && answer != ModalResult::no) return {};
    dropForm486 = answer == ModalResult::no;
  }
  return c_.Copy(number, dropForm486);
}

// A read-only list passes false here even when the user holds the delete right.
PocCommandOutcome PocListCommands::DeleteSelected(long number) { return c_.DeleteSelected(number, MayDelete()); }

PocCommandOutcome PocListCommands::DeleteChecked(const std::vector<long>& numbers, long current) {
  return c_.DeleteChecked(numbers, current, MayDelete());
}

}  // namespace attachments::plan_of_care::list
