// The plan of care list window offscreen over real tables: read-only, a
// patient's list, the inverted filter, the sort buttons, check marks, and a
// picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "attachments/document_list/qt/tests/list_window_fixture.h"
#include "attachments/plan_of_care/list/qt/poc_list_window.h"
#include "attachments/printing/qt/poc_print_dialog.h"
#include "attachments/printing/qt/poc_print_forms.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::plan_of_care::list::qt {
namespace {

// Every test starts from five header rows over three PCNs. One is numbered -3, a copy of plan 3;
// the list's base condition T_POCNUM>0 keeps it out, so an unfiltered list has four rows.
class PocListWindowTest : public document_list::qt::testing::ListWindowFixture {
 protected:
  void SetUp() override {
    ListWindowFixture::SetUp();
    CreateTables({"Institutional Plans of Care"});
    struct Plan {
      int number;
      const char *pcn, *seq, *last, *added;
    };
    // The values put the plans in a different order for each sort tested below: by PCN 1, 3, 2, 4,
    // by name 2, 1, 3, 4 and by entry date 2, 4, 1, 3. A new row has to keep these orders apart or
    // the sort test proves less.
    for (const Plan& p : {Plan{1, "PCN1", "00001", "DOE", "20260103"}, Plan{2, "PCN2", "00001", "ADAMS", "20260101"},
                          Plan{3, "PCN1", "00002", "DOE", "20260105"}, Plan{-3, "PCN1", "00002", "DOE", "20260105"},
                          Plan{4, "PCN3", "00001", "O'BRIEN", "20260102"}})
      AddPlan(p.number, p.pcn, p.seq, p.last, p.added);
  }
  // Writes through a table object of its own and closes it again, so the windows opened later find
  // the row in the file. It returns void because ASSERT_TRUE can be used only in a function
  // without a return value.
  void AddPlan(int number, const char* pcn, const char* seq, const char* last, const char* added) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCPOC");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("T_POCNUM", number);
    t.ReplaceString("T_PCN", pcn);
    t.ReplaceString("T_PCNSEQ", seq);
    t.ReplaceString("T_PTLNAME", last);
    t.ReplaceString("T_STATUS", "UNP");
    t.ReplaceDate("T_ADDDT", Date(added));
    t.ReplaceBoolean("T_HAS486", false);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // Reads the list in its displayed order by going to row 0, 1, 2 and so on until GoToRow returns
  // false. The walk moves the window's current row, so a test that cares about the current row
  // checks it first or goes to a row again afterwards.
  static std::vector<long> Numbers(TfrmPocList& w) {
    std::vector<long> out;
    for (int row = 0; w.GoToRow(row); ++row) out.push_back(w.CurrentNumber());
    return out;
  }
};

TEST_F(PocListWindowTest, ReadOnlyOffersNoChanges) {
  TfrmPocList w(true, "");
  w.show();
  QApplication::processEvents();
  EXPECT_FALSE(w.BtnNew->isEnabled());
  EXPECT_FALSE(w.BtnCopy->isEnabled());
  EXPECT_FALSE(w.BtnDelete->isEnabled());
  // Viewing stays possible in a read-only list, so the button remains enabled and its caption
  // drops the "Update" part.
  EXPECT_TRUE(w.BtnUpdate->isEnabled());
  EXPECT_EQ(w.BtnUpdate->text().toStdString(), "&View");
  EXPECT_FALSE(w.ClearFilters1->isEnabled());

  TfrmPocList rw(false, "");
  rw.show();
  QApplication::processEvents();
  EXPECT_TRUE(rw.BtnNew->isEnabled());
  EXPECT_EQ(rw.BtnUpdate->text().toStdString(), "&View/Update");
}

// With a PCN given, the list holds plans 1 and 3 and opens on the later sequence, 00002, instead
// of on the first row. The current number is checked before Numbers moves it.
TEST_F(PocListWindowTest, APatientsListStartsOnItsLastRow) {
  TfrmPocList w(true, "PCN1");
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.CurrentNumber(), 3);  // the highest sequence
  EXPECT_TRUE(w.ClearFilters1->isEnabled());
  EXPECT_EQ(Numbers(w), (std::vector<long>{1, 3}));
  w.ClearFiltersClick();
  EXPECT_FALSE(w.ClearFilters1->isEnabled());
  EXPECT_EQ(w.RowCount(), 4);  // never the backup copy
}

TEST_F(PocListWindowTest, InvertingStillHidesBackupCopies) {
  TfrmPocList w(false, "");
  advanced::SelectionValues v;
  v.SetText("CSelPatientPCN", "PCN2");
  v.invert = true;
  w.ApplyAdvancedValues(v);
  // Plan -3 has PCN1 and so passes "not PCN2". It stays out because the base condition is joined
  // outside the negation, which leaves 1, 3 and 4.
  EXPECT_EQ(Numbers(w), (std::vector<long>{1, 3, 4}));
  v.SetText("CSelPatientPCN", "");
  // The same name as both ends of the range selects that one name. Its apostrophe has to pass
  // through the filter expression unharmed.
  v.SetText("CSelFromName", "O'BRIEN");
  v.SetText("CSelThruName", "O'BRIEN");
  v.invert = false;
  w.ApplyAdvancedValues(v);
  EXPECT_EQ(Numbers(w), (std::vector<long>{4}));
}

TEST_F(PocListWindowTest, SortButtonsAndCheckMarks) {
  TfrmPocList w(false, "");
  w.show();
  QApplication::processEvents();
  // Without a choice the list is sorted by PCN and sequence, which puts both PCN1 plans, 1 and 3,
  // before PCN2 and PCN3.
  EXPECT_EQ(Numbers(w), (std::vector<long>{1, 3, 2, 4}));  // PCN
  w.rbPatNameSeq->setChecked(true);
  EXPECT_EQ(Numbers(w), (std::vector<long>{2, 1, 3, 4}));
  w.rbEntryDateSeq->setChecked(true);
  EXPECT_EQ(Numbers(w), (std::vector<long>{2, 4, 1, 3}));
  // Row 1 in entry date order is plan 4. Checking all rows must come back to it, which the current
  // number shows, and it is the plan toggled further down.
  w.GoToRow(1);
  w.CheckAllClick();
  EXPECT_EQ(w.Checked().Count(), 4);
  EXPECT_EQ(w.CurrentNumber(), 4);
  EXPECT_TRUE(w.DeleteAllChecked1->isEnabled());
  w.UnCheckAllClick();
  EXPECT_TRUE(w.Checked().Empty());
  w.ToggleCurrent();
  EXPECT_EQ(w.Checked().Numbers(), (std::vector<long>{4}));
  // Space on the grid checks or unchecks the row.
  w.PocListGrid->setFocus();
  QTest::keyClick(w.PocListGrid, Qt::Key_Space);
  EXPECT_TRUE(w.Checked().Empty());
  QTest::keyClick(w.PocListGrid, Qt::Key_Space);
  EXPECT_EQ(w.Checked().Numbers(), (std::vector<long>{4}));

  // Saving a picture does not create its directory, so the path is made first.
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/poc_list.png"));
}

TEST_F(PocListWindowTest, AnEditThatTakesTheFirstRowOutRequeriesOntoTheNewFirstRow) {
  std::vector<long> opened;
  // The routines are process-wide and this lambda refers to the local vector, so they are reset
  // before the test ends; a later test would otherwise call into a vector that is gone.
  TfrmPocList::SetRoutines([&] {
    PocListRoutines r;
    // Plays the entry form: it moves the opened plan to PCN9 through a second table object,
    // flushing before it unlocks, and returns true as for a saved edit. Plan 1 then no longer
    // matches the PCN1 filter, which leaves plan 3 as the first and only row.
    r.show = [&](long number, bool, bool, bool) {
      opened.push_back(number);
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias("BCPOC");
      t.Open();
      t.SetTag("T_POCNUM");
      EXPECT_TRUE(t.Seek(std::to_string(number)));
      EXPECT_TRUE(t.RecordLock());
      t.ReplaceString("T_PCN", "PCN9");
      t.Flush();
      t.Unlock();
      t.Close();
      return true;
    };
    return r;
  });
  TfrmPocList w(false, "");
  w.ApplyAdvancedValues(PocListFilterOfPcn("PCN1"));
  ASSERT_EQ(w.CurrentNumber(), 1);
  w.ViewUpdateClick(false);
  TfrmPocList::SetRoutines({});
  EXPECT_EQ(opened, (std::vector<long>{1}));
  EXPECT_EQ(w.CurrentNumber(), 3);
  EXPECT_EQ(w.RowCount(), 1);
}

// New is for the patient of the filter as it stands: the opening PCN, a
// PCN of the advanced filter, or none once the filters are cleared.
TEST_F(PocListWindowTest, NewTakesThePcnOfTheCurrentFilter) {
  std::vector<std::string> entered;
  TfrmPocList::SetRoutines([&] {
    PocListRoutines r;
    // Records the PCN it is given and returns 0 without writing a row, so the three calls of New
    // differ only in the filter in force.
    r.enter = [&](const std::string& pcn) {
      entered.push_back(pcn);
      return 0L;
    };
    return r;
  });
  TfrmPocList w(false, "PCN1");
  w.show();
  QApplication::processEvents();
  w.NewClick();
  w.ApplyAdvancedValues(PocListFilterOfPcn("PCN2"));
  w.NewClick();
  w.ClearFiltersClick();
  w.NewClick();
  TfrmPocList::SetRoutines({});
  EXPECT_EQ(entered, (std::vector<std::string>{"PCN1", "PCN2", ""}));
}

TEST_F(PocListWindowTest, ClosingKeepsThePlaceAndTheNextOpeningUsesIt) {
  core::Settings& s = core::settings();
  // The settings are shared by the process, so a full copy is put back at the end. Setting the
  // five place values to -1 first makes sure that the width 700 and state 0 found later were
  // written by this close.
  const core::Settings saved = s;
  s.PocListDialogLeft = s.PocListDialogTop = s.PocListDialogWidth = s.PocListDialogHeight = s.PocListDialogState = -1;
  {
    TfrmPocList w(false, "");
    w.show();
    QApplication::processEvents();
    w.setGeometry(40, 50, 700, 380);
    w.BtnClose->click();
  }
  EXPECT_EQ(s.PocListDialogWidth, 700);
  EXPECT_EQ(s.PocListDialogState, 0);
  // The second window is compared with the recorded left and top, not with 40 and 50, so the test
  // holds even where the window system shifts the first window.
  const int left = s.PocListDialogLeft, top = s.PocListDialogTop;
  TfrmPocList again(false, "");
  EXPECT_EQ(again.geometry().left(), left);
  EXPECT_EQ(again.geometry().top(), top);
  EXPECT_EQ(again.geometry().width(), 700);
  s = saved;
}

// Printing the checked plans of care goes through the options and the
// progress window in the list's sort order and keeps the checked set.
TEST_F(PocListWindowTest, PrintingCheckedPlansKeepsTheirChecks) {
  core::Core& g = core::core();
  // Settings and program path belong to the shared core state, so both are saved here and restored
  // after the window is gone.
  const core::Settings saved = g.settings;
  const std::string savedProgram = g.environment.programPath;
  g.environment.programPath = install + "KESTR32";
  std::filesystem::create_symlink(KESTR_RWTBCPRN, install + "RWTBCPRN.so");
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // anything reads it.
  std::ofstream(install + "ACRORD32") << "KESTR-FILE-VERSION=11.0.0.0";
  g.settings.AcrobatExePath = install + "ACRORD32";
  g.settings.CheckRecordLockAttempts = 1;
  CreateTables({"Institutional Plan of Care Frequencies", "Institutional Plan of Care Narratives"});
  int optionsShown = 0;
  std::vector<printing::TPocPrintOptionsMode> modes;
  std::vector<std::string> progress;
  // Uses the real options dialog: shows it, clicks its Print button and hands back the dialog's
  // own result. The counter proves that two checked plans bring up the options just once.
  printing::qt::QtPocPrintForms::SetOptionsExec([&](printing::qt::TfrmPrintPlanOfCare& f) {
    ++optionsShown;
    f.show();
    QApplication::processEvents();
    f.BtnPrint->click();
    return f.result();
  });
  printing::qt::QtPocPrintForms::SetProgressShown([&](printing::qt::TfrmPrintPlanOfCare& f) {
    // A mode is added only when it differs from the last one seen, so a run that stays in one mode
    // gives a single entry however often progress is shown.
    if (modes.empty() || modes.back() != f.PocPrintOptionsMode()) modes.push_back(f.PocPrintOptionsMode());
    progress.push_back(f.lblProgress->text().toStdString());
  });
  {
    TfrmPocList w(false, "");
    w.show();
    QApplication::processEvents();
    EXPECT_FALSE(w.PrintAllCheckedPOC1->isEnabled());
    EXPECT_TRUE(w.PrintSelectedPOC1->isEnabled());
    // The rows are checked in the reverse of the list order. The print log must still name plan 1
    // before plan 3, which shows that printing follows the sort order and not the order of
    // checking.
    for (const int row : {1, 0}) {  // number 3, then number 1 (PCN order)
      w.GoToRow(row);
      w.ToggleCurrent();
    }
    EXPECT_TRUE(w.PrintAllCheckedPOC1->isEnabled());
    w.PrintAllCheckedPOC1->trigger();
    EXPECT_EQ(optionsShown, 1);
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(ui.texts().empty()) << ui.texts().front();
    EXPECT_EQ(modes, (std::vector<printing::TPocPrintOptionsMode>{printing::TPocPrintOptionsMode::pocpomProgressMultiple}));
    EXPECT_EQ(w.Checked().Numbers(), (std::vector<long>{1, 3}));
    EXPECT_EQ(w.CurrentNumber(), 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_NE(progress.back().find("PATIENT:  DOE, "), std::string::npos) << progress.back();
  }
  std::ifstream log(install + "private/print/PRINTRUN.LOG");
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  EXPECT_EQ(first.substr(0, 10), "POC-1-0.pd");
  EXPECT_EQ(second.substr(0, 10), "POC-3-0.pd");
  // Both hooks refer to locals of this test and would outlive them, so they are emptied before it
  // returns.
  printing::qt::QtPocPrintForms::SetOptionsExec({});
  printing::qt::QtPocPrintForms::SetProgressShown({});
  g.settings = saved;
  g.environment.programPath = savedProgram;
}

}  // namespace
}  // namespace attachments::plan_of_care::list::qt
