/*
 * Shows the plans of care in a modal list window built on the shared DocumentListWindow. The
 * constructor sets the filter, sort buttons and print actions before starting the base window,
 * which calls back for the filter, sort order, placement and action states. Clicks gather the
 * current number or the checked set, and the commands run through PocListCommands on a header
 * table the base supplies. Printing takes the same route with a snapshot of the list.
 */
#include "attachments/plan_of_care/list/qt/poc_list_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include "attachments/plan_of_care/list/poc_list_commands.h"
#include "attachments/plan_of_care_list.h"
#include "attachments/printing/qt/poc_print_forms.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/interaction/interaction.h"

namespace attachments::plan_of_care::list::qt {

namespace {

using document_list::qt::ColumnShow;

// Filled by position, so entries must keep the order of DocumentListSpec's fields. Each column
// gives its heading, field and width, then optionally how the value is shown.
document_list::qt::DocumentListSpec PocListSpec() {
  return {"TfrmPocList",
          "Home Health Plan of Care List",
          73,
          "Bcpoc",
          "BCPLIST",
          "BCPOC",
          "T_POCNUM",
          "PocListGrid",
          "PocQueryDataSet",
          // The check column shows T_POCNUM as its mark.
          {{" ", "T_POCNUM", 2},
           {"Status", "T_STATUS", 6, ColumnShow::Text, true},
           {"PCN", "T_PCN", 13},
           {"Last Name", "T_PTLNAME", 17},
           {"First Name", "T_PTFNAME", 10},
           {"Provider", "T_PROVID", 13},
           {"HIC", "T_HIC", 15},
           {"SOC Date", "T_SOC", 11, ColumnShow::Date},
           {"Cert. From", "T_CERTFR", 11, ColumnShow::Date},
           {"Cert. To", "T_CERTTO", 11, ColumnShow::Date},
           {"Entry Date", "T_ADDDT", 11, ColumnShow::Date},
           {"Last Modified", "T_CHGDT", 11, ColumnShow::Date},
           {"Has 486?", "T_HAS486", 7, ColumnShow::YesNo}},
          0,
          300,
          {"Check All Plans of Care", "Un-Check All Plans of Care", "Create New Plan of Care",
           "View/Update Selected Plan of Care", "Copy Selected Plan of Care", "Delete Selected Plan of Care",
           "Delete All Checked Plans of Care", "Refresh Plan of Care List"},
          advanced::SelectionDialog::PlanOfCare};
}

// A function-local static is built on first use, so SetRoutines can be called at any point, even
// during static initialization.
std::function<PocListRoutines()>& RoutinesMaker() {
  static std::function<PocListRoutines()> make;
  return make;
}

}  // namespace

// The maker is consulted each time commands are built, so a change applies from the next command
// on. Passing an empty function brings back the program's own routines.
void TfrmPocList::SetRoutines(std::function<PocListRoutines()> make) { RoutinesMaker() = std::move(make); }

TfrmPocList::TfrmPocList(bool readOnly, const std::string& pcn, QWidget* parent)
    : DocumentListWindow(PocListSpec(), parent), readOnly_(readOnly), pcn_(pcn) {
  PocListGrid = Grid();
  SetOpeningFilter(PocListFilterOfPcn(pcn));
  AddSortButtons({{&rbPatNameSeq, "rbPatNameSeq", "Patient Name"},
                  {&rbEntryDateSeq, "rbEntryDateSeq", "Entry Date"},
                  {&rbSocDateSeq, "rbSocDateSeq", "SOC Date"},
                  {&rbPCNSeq, "rbPCNSeq", "PCN"}});
  // PCN is the opening order; FirstActivation counts on it when it jumps to the last row.
  rbPCNSeq->setChecked(true);
  PrintSelectedPOC1 = AddSelectedAction("PrintSelectedPOC1", "Print Selected Plan of Care");
  PrintAllCheckedPOC1 = AddCheckedAction("PrintAllCheckedPOC1", "Print All Checked Plans of Care");
  connect(PrintSelectedPOC1, &QAction::triggered, this, [this] { PrintSelectedPOC1Click(false); });
  connect(PrintAllCheckedPOC1, &QAction::triggered, this, [this] { PrintSelectedPOC1Click(true); });
  // Comes last because UpdateActions uses the print actions without a null test, so they must
  // exist by the time the window is running.
  Start();
}

// Returns pointers into the settings object, so whatever is written through them changes the
// settings directly.
document_list::qt::ListPlacementSettings TfrmPocList::Placement() {
  core::Settings& s = core::settings();
  return {&s.PocListDialogLeft, &s.PocListDialogTop, &s.PocListDialogWidth, &s.PocListDialogHeight,
          &s.PocListDialogState};
}

PocListSort TfrmPocList::SelectedSort() const {
  if (rbPatNameSeq->isChecked()) return PocListSort::PatientName;
  if (rbEntryDateSeq->isChecked()) return PocListSort::EntryDate;
  if (rbSocDateSeq->isChecked()) return PocListSort::SocDate;
  // PCN is the fallback, so a moment with no button checked still yields a valid order.
  return PocListSort::Pcn;
}

std::string TfrmPocList::BuildFilter() const { return PocListFilterExpression(Filter()); }

std::string TfrmPocList::BuildSort() const { return std::string(PocListSortExpression(SelectedSort())); }

void TfrmPocList::UpdateActions() {
  // Guards against calls made while the window is still being built, when the buttons and print
  // actions may not exist yet.
  if (Building() || !BtnNew) return;
  const PocListActionStates s =
      ComputePocListActions(CurrentNumber() > 0, readOnly_, SessionRights(), Checked().Count(),
                            advanced::FilterActive(advanced::SelectionDialog::PlanOfCare, Filter()));
  ShowCommonActions(s);
  PrintSelectedPOC1->setEnabled(s.print);
  PrintAllCheckedPOC1->setEnabled(s.printChecked);
}

// Built anew for each command, so the session rights are those in force at that moment. The result
// refers to the table and must not be kept beyond it.
PocListCommands TfrmPocList::Commands(dbaccess::TCBTable& table) const {
  return PocListCommands(table, platform::currentInteraction(), core::core(),
                         RoutinesMaker() ? RoutinesMaker()() : ProgramPocListRoutines(), readOnly_, SessionRights());
}

// The commands object lives just for the callback, which is where the header table becomes
// available.
void TfrmPocList::Run(const std::function<PocCommandOutcome(PocListCommands&)>& command) {
  RunCommand([&](dbaccess::TCBTable& table) {
    PocListCommands commands = Commands(table);
    return command(commands);
  });
}

void TfrmPocList::NewClick() {
  if (!BtnNew->isEnabled()) return;
  // The patient of the filter as it stands, not as the list was opened.
  const std::string pcn = Filter().Text("CSelPatientPCN");
  // pcn is captured by reference, which holds because the command finishes before this method
  // returns.
  Run([&pcn](PocListCommands& c) { return c.New(pcn); });
}

void TfrmPocList::ViewUpdateClick(bool shiftDown) {
  const long n = CurrentNumber();
  // The button state is not tested, since viewing is allowed on read-only lists too; ViewUpdate
  // itself decides between read-only and change.
  if (n <= 0) return;
  Run([n, shiftDown](PocListCommands& c) { return c.ViewUpdate(n, shiftDown); });
}

void TfrmPocList::CopyClick() {
  const long n = CurrentNumber();
  if (n <= 0 || !BtnCopy->isEnabled()) return;
  // Read before the command starts, so the flag and the number come from the same row.
  const bool has486 = Query().FieldAsBoolean("T_HAS486");
  Run([n, has486](PocListCommands& c) { return c.Copy(n, has486); });
}

void TfrmPocList::DeleteClick() {
  // The base picks the number and supplies the table; the delete right is worked out inside
  // DeleteSelected.
  DeleteSelectedBy([this](dbaccess::TCBTable& t, long n) { return Commands(t).DeleteSelected(n); });
}

void TfrmPocList::DeleteCheckedClick() {
  DeleteCheckedBy([this](dbaccess::TCBTable& t, const std::vector<long>& numbers, long current) {
    return Commands(t).DeleteChecked(numbers, current);
  });
}

// Empty values also drop the patient filter the list was opened with, while pcn_ keeps its value.
void TfrmPocList::ClearFiltersClick() { ApplyAdvancedValues({}); }

void TfrmPocList::PrintSelectedPOC1Click(bool allChecked) {
  // Tests the action that matches the request, because the two are enabled separately: checked
  // plans can be printed with no current row.
  if (!(allChecked ? PrintAllCheckedPOC1 : PrintSelectedPOC1)->isEnabled()) return;
  printing::PocPrintListView view;
  view.sort = SelectedSort();
  view.checked = Checked().Numbers();
  view.current.number = CurrentNumber();
  // With no current row the query is not read, and the name and dates keep their defaults.
  if (view.current.number > 0) {
    dbaccess::TwwCBQSet& q = Query();
    view.current.lastName = common::Trim(q.FieldAsString("T_PTLNAME"));
    view.current.firstName = common::Trim(q.FieldAsString("T_PTFNAME"));
    view.current.soc = q.FieldAsDate("T_SOC");
    view.current.certFrom = q.FieldAsDate("T_CERTFR");
    view.current.certTo = q.FieldAsDate("T_CERTTO");
  }
  const auto entry = allChecked ? printing::PocPrintEntry::Checked : printing::PocPrintEntry::Selected;
  // view is captured by reference and stays alive until this call returns.
  RunCommand([this, &view, entry](dbaccess::TCBTable& table) {
    return printing::qt::PrintPlanOfCareFromList(entry, view, table, this);
  });
}

// Relies on the PCN order set in the constructor, whose key continues with T_PCNSEQ: for sequences
// 01, 02 and 03 of one patient, the cursor lands on 03.
void TfrmPocList::FirstActivation() {
  // A patient's list starts on the highest sequence.
  if (!pcn_.empty()) GoToLastRow();
}

// exec blocks until the list is closed, so the window can live on the stack. An empty pcn opens
// the list for all patients.
void ShowPlanOfCareList(bool readOnly, const std::string& pcn) {
  TfrmPocList w(readOnly, pcn);
  w.exec();
}

}  // namespace attachments::plan_of_care::list::qt
