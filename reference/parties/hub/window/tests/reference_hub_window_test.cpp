// The reference hub window under the offscreen platform: its pages and the
// page a maintenance hub reopens on, the selection dialogs, the placement,
// the rights, the keys, the column texts, the deletes and the action guard;
// screenshots of every page and dialog.
#include "reference/parties/hub/window/reference_hub_window.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/hub/rules/hub_neighbours.h"
#include "reference/parties/hub/window/hub_launchers.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/payers/matching_strings.h"
#include "reference/parties/providers/tests/provider_fixture.h"
#include "reference/parties/reference_services.h"

namespace reference::parties::hub {
namespace {

using platform::ModalResult;

// Pending events are processed first, so that layout and painting have settled before the texts
// are measured and the window is grabbed. A cut text is a non-fatal failure, so the picture is
// still written and shows where it was cut.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Sends only the key press, straight to the target whether or not it has the focus. sendEvent
// returns after the event has been handled, so a test can check the effect on the next line, and
// the event may live on the stack.
void TypeKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
}

// The program's windows above the reference files, as the hub reaches them.
struct RecordedNeighbours : HubNeighbours {
  std::vector<std::string> calls;
  void ShowPlanOfCareList(bool readOnly, const std::string& pcn) override {
    // The flag is folded into the text, so one string comparison covers both arguments: readOnly
    // with ADAMS01 gives "plans of care viewed ADAMS01".
    calls.push_back(std::string("plans of care ") + (readOnly ? "viewed " : "kept ") + pcn);
  }
  void RequestMedicareEligibility(const std::string& pcn) override { calls.push_back("HETS " + pcn); }
  void ShowDataCommSetupList() override { calls.push_back("data communications"); }
};

// Each test starts from the same small database: two patients, two payers, three institutional and
// two professional providers. A test installs its body with Drive and then calls a public entry
// routine, which builds the window and reaches that body through the Exec service. Settings,
// services, neighbours and the remembered page are process-wide, so TearDown has to put them all
// back.
class ReferenceHubGui : public providers::testing::ProviderDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    ProviderDatabase::SetUp();
    CreateTables({"Patients"});
    // A full copy, taken before a test writes placements or feature switches into the live
    // settings.
    settingsBefore_ = core::settings();
    // The active patient has both a primary set (MCA, PRIMARY) and an alternate one (MCB,
    // ALTERNATE), with PT_PRI_ALT on. The test of the professional caller tells the two sets apart
    // by these values. BAKER02 below is inactive, so a selection list must leave it out.
    AddRow("PATIENT", {{"PT_PCN", "ADAMS01"}, {"PT_FLAG", "Y"}, {"PT_L_NAME", "ADAMS"}, {"PT_F_NAME", "ROSE"},
                       {"PT_DOB", "19620314"}, {"PT_PRI_LOB", "MCA"}, {"PT_PRI_PYI", "PRIMARY"},
                       {"PT_PRA_LOB", "MCB"}, {"PT_PRA_PYI", "ALTERNATE"}, {"PT_PRI_ALT", "Y"}});
    AddRow("PATIENT", {{"PT_PCN", "BAKER02"}, {"PT_FLAG", "N"}, {"PT_L_NAME", "BAKER"}, {"PT_F_NAME", "TOM"}});
    AddPayer("MEDA", "MCA", "U", "MEDICARE PART A");
    AddPayer("MEDB", "MCB", "H", "MEDICARE PART B");
    // 1234567893 passes the NPI check: its first nine digits give a Luhn sum of 43, the fixed
    // prefix adds 24, and 67 needs 3 to reach 70. The same digits ending in 0, as in the second
    // row, therefore fail. This first row holds the number in P_ID and has no P_NPI.
    AddProvider("BCPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_NAME", "MERCY HOSPITAL"}, {"P_ID", "1234567893"},
                           {"P_IDTP", "XX"}, {"P_ID_LOB", "MCA"}});
    AddProvider("BCPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "2"}, {"P_NAME", "VALLEY CLINIC"}, {"P_ID", "H2"},
                           {"P_NPI", "1234567890"}, {"P_ID_LOB", "COM"}});
    AddProvider("BCPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "3"}, {"P_NAME", "NORTH CENTER"}, {"P_ID", "H3"},
                           {"P_NPI", "1234567893"}, {"P_ID_LOB", "COM"}});
    // The group row and its member share P_GROUPREF 1 and differ in P_TYPE, G against I. The debug
    // menu test needs the group row to be the current one when the page opens.
    AddProvider("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_GROUPREF", "1"}, {"P_TYPE", "G"},
                           {"P_G_LNAME", "PRAIRIE FAMILY PRACTICE"}, {"P_GRPNUM", "PRAIRIE"}, {"P_ID", "G100"},
                           {"P_ID_LOB", "MCB"}, {"P_ROLEBILL", "Y"}});
    AddProvider("BSPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "2"}, {"P_GROUPREF", "1"}, {"P_TYPE", "I"},
                           {"P_G_LNAME", "OKAFOR, GRACE"}, {"P_GRPNUM", "PRAIRIE"}, {"P_ID", "I200"},
                           {"P_ID_LOB", "MCB"}});
  }
  void TearDown() override {
    // The tests register an object that lives on their own stack, and it is gone by the time
    // TearDown runs, so the pointer must be dropped. The services go back for the same reason:
    // their lambdas hold references to locals of the test.
    SetHubNeighbours(nullptr);
    ResetReferenceHubServices();
    RememberHubPage(ReferencePage::Patient);
    core::settings() = settingsBefore_;
    ProviderDatabase::TearDown();
  }

  // The hub's modal loop: shows it, runs the body, ends with its result.
  static void Drive(std::function<int(TfrmReference&)> body) {
    // The lambda keeps its own copy of the body and stays installed until the next Drive or the
    // reset. Drive itself opens nothing. Whatever the body captures by reference must live until
    // the entry routine has returned.
    referenceHubServices().Exec = [body](QDialog& d) {
      auto& form = static_cast<TfrmReference&>(d);
      form.show();
      QApplication::processEvents();
      const int r = body(form);
      // The body's result counts only while the window is still open. If the body has already
      // ended the dialog, for example by GridEnter on a row, that result stands: a body may then
      // return Rejected and the selection still succeeds.
      if (form.isVisible()) form.done(r);
      return form.result();
    };
  }

  static std::string Cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString().toStdString();
  }

  core::Settings settingsBefore_;
};

// Runs four windows in a row to follow the remembered page. The first hub moves to the payers, the
// second must open there, and a patient selection opens on its own page. The last hub must still
// open on the payers, which shows that the selection did not overwrite the remembered page.
TEST_F(ReferenceHubGui, AMaintenanceHubReopensOnItsLastPageAndASelectionDialogOnItsOwn) {
  std::vector<QWidget*> opened;
  Drive([&](TfrmReference& f) {
    EXPECT_EQ(f.pcReference->currentWidget(), f.tabPatient);
    EXPECT_TRUE(f.MainMenu->isVisible());
    EXPECT_TRUE(f.pcReference->tabBar()->isVisible());
    EXPECT_EQ(f.windowTitle(), "Reference File Maintenance");
    EXPECT_TRUE(f.cmdPatientSelect->isHidden());
    f.Payers1->trigger();
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
  Drive([&](TfrmReference& f) {
    EXPECT_EQ(f.pcReference->currentWidget(), f.tabPayer);
    EXPECT_EQ(f.PayerGrid->model()->rowCount(), 2);
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();

  Drive([&](TfrmReference& f) {
    EXPECT_EQ(f.pcReference->currentWidget(), f.tabPatient);
    EXPECT_FALSE(f.pcReference->tabBar()->isVisible());
    EXPECT_FALSE(f.MainMenu->isVisible());
    EXPECT_EQ(f.windowTitle(), "Patient Selection");
    EXPECT_EQ(f.cmdPatientClose->text(), "&Cancel");
    EXPECT_FALSE(f.cmdPatientSelect->isHidden());
    EXPECT_FALSE(f.cmdPatientPOC->isVisible());
    EXPECT_EQ(f.PatientGrid->model()->rowCount(), 1);  // active patients only
    return QDialog::Rejected;
  });
  TPatientSelection patient;
  EXPECT_FALSE(SelectPatient(true, {}, patient));
  Drive([&](TfrmReference& f) {
    EXPECT_EQ(f.pcReference->currentWidget(), f.tabPayer);  // a selection never reopens elsewhere
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// The two cases differ only in the left edge: 5 pixels inside the work area is used, 30 pixels
// outside is not. A refused placement is dropped as a whole, so the width is 900 and not the saved
// 780.
TEST_F(ReferenceHubGui, SavedPlacementPartlyOffTheWorkAreaIsIgnored) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  core::Settings& s = core::settings();
  struct Case {
    int left, top;
    bool used;
  } cases[] = {{area.x() + 5, area.y() + 5, true}, {area.x() - 30, area.y() + 5, false}};
  for (const Case& c : cases) {
    s.ReferenceDialogLeft = c.left;
    s.ReferenceDialogTop = c.top;
    s.ReferenceDialogWidth = 780;  // no less than the texts need
    s.ReferenceDialogHeight = 480;
    s.ReferenceDialogState = 0;
    // The form is only constructed, not shown or run, so the geometry checked here is what the
    // constructor set from the settings written just above.
    TfrmReference form(HubMode::Maintenance);
    if (c.used) {
      EXPECT_EQ(form.geometry(), QRect(c.left, c.top, 780, 480));
    } else {
      EXPECT_NE(form.geometry().x(), c.left);
      EXPECT_EQ(form.width(), 900);  // the design size, centred
    }
  }
  // Closing saves the mode's placement.
  Drive([](TfrmReference& f) {
    // Sizes that differ from both saved cases, so that 790 in the settings can only come from
    // closing this window.
    f.setGeometry(10, 10, 790, 500);
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
  EXPECT_EQ(s.ReferenceDialogWidth, 790);
  EXPECT_EQ(s.ReferenceDialogState, 0);
}

// Without the right the Update buttons turn into "&View" and stay enabled, while adding, copying
// and deleting are switched off.
TEST_F(ReferenceHubGui, WithoutTheUpdateRightEveryListOffersViewOnly) {
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  Drive([](TfrmReference& f) {
    for (ReferencePage page : {ReferencePage::Patient, ReferencePage::Payer, ReferencePage::ProviderUB92,
                               ReferencePage::Provider1500}) {
      // Every page is visited before any button is checked, so that each list is open and on a
      // valid row. Otherwise a disabled button could simply mean an empty list.
      f.ShowPage(page);
      EXPECT_TRUE(f.ListValid(page)) << static_cast<int>(page);
    }
    for (QPushButton* b : {f.cmdPatientUpdate, f.cmdPayerUpdate, f.cmdProviderUpdate, f.cmd1500ProviderUpdate}) {
      EXPECT_EQ(b->text(), "&View");
      EXPECT_TRUE(b->isEnabled());
    }
    for (QPushButton* b : {f.cmdPatientAdd, f.cmdPatientDelete, f.cmdPayerAdd, f.cmdPayerCopy, f.cmdPayerDelete,
                           f.cmdProviderAdd, f.cmdProviderDelete, f.cmd1500ProviderAdd, f.cmd1500ProviderDelete})
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// Watches the model resets of the payer grid from inside the window. At each reset the slot notes
// whether the wait cursor is up and whether the grid's updates are off, since both are back to
// normal once the step has returned.
TEST_F(ReferenceHubGui, ListsAreReadUnderTheHourglassAndAFailedFilterStillSetsTheButtons) {
  Drive([&](TfrmReference& f) {
    int reads = 0, waiting = 0, frozen = 0;
    // Disconnected before this scope ends: the form outlives its counters.
    const QMetaObject::Connection counting = QObject::connect(f.PayerGrid->model(), &QAbstractItemModel::modelReset, &f, [&] {
      ++reads;
      const QCursor* c = QApplication::overrideCursor();
      // A bool adds 0 or 1, so waiting equals reads only if the hourglass was up at every reset.
      waiting += c && c->shape() == Qt::WaitCursor;
      frozen += !f.PayerGrid->updatesEnabled();
    });
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the page opens", [&] { f.ShowPage(ReferencePage::Payer); }},
        {"a sort", [&] { f.rbPayNameSeq->click(); }},
        {"a filter", [&] { f.rbShowPayerID->click(); }},
        {"a typed filter", [&] { f.txtPayerID->setText("M"); }},
    };
    for (const auto& [what, step] : steps) {
      SCOPED_TRACE(what);
      // Counted afresh for each step; otherwise the resets of an earlier step could satisfy the
      // check that this one read anything.
      reads = waiting = frozen = 0;
      step();
      EXPECT_GT(reads, 0);
      EXPECT_EQ(waiting, reads);
      // Frozen painting is required only for the opening of a page; for sorts and filters the
      // hourglass is enough.
      if (std::string(what) == "the page opens") {
        EXPECT_EQ(frozen, reads);
      }
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      EXPECT_TRUE(f.PayerGrid->updatesEnabled());
    }
    QObject::disconnect(counting);
    // A caller's expression that does not parse: the error is shown, the
    // hourglass goes and the buttons follow the list again.
    f.ShowPage(ReferencePage::Provider1500);
    f.Lists().Providers1500.Options.FilterExpression = "P_ID=(";
    // Disabled by hand, so that finding it enabled after the failed sort proves the states were
    // computed again and not just left alone.
    f.cmd1500ProviderUpdate->setEnabled(false);
    f.rb1500ProvNameSeq->click();
    const std::string shown = ui.texts().empty() ? std::string() : ui.texts().back();
    EXPECT_NE(shown.find("P_ID=("), std::string::npos) << shown;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.cmd1500ProviderUpdate->isEnabled());
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// A matching string belongs to the payer's ID, LOB and usage together. The second string differs
// from the deleted payer only in usage, H instead of U, so a delete that went by ID or by ID and
// LOB would take it too.
TEST_F(ReferenceHubGui, DeletingAPayerFromThePageTakesItsOwnMatchingStringsOnly) {
  payers::AddString({"MEDA", "MCA", "U"}, "MEDICARE A");
  payers::AddString({"MEDA", "MCA", "H"}, "SAME ID OTHER USAGE");
  payers::AddString({"MEDB", "MCB", "H"}, "MEDICARE B");
  Drive([&](TfrmReference& f) {
    f.ShowPage(ReferencePage::Payer);
    EXPECT_EQ(Cell(f.PayerGrid, 0, 0), "MEDA");
    // The answer is queued before the click, because the confirmation is asked while the click is
    // still being handled.
    ui.answerNext(ModalResult::ok);
    EXPECT_TRUE(f.cmdPayerDelete->isEnabled());
    f.cmdPayerDelete->click();
    EXPECT_EQ(f.PayerGrid->model()->rowCount(), 1);
    EXPECT_EQ(Cell(f.PayerGrid, 0, 0), "MEDB");
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
  std::vector<std::string> left;
  for (const payers::MatchEntry& e : payers::ReadEntries(nullptr)) left.push_back(e.Text);
  // Sorted so that the comparison does not depend on the order in which the entries are read.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"MEDICARE B", "SAME ID OTHER USAGE"}));
}

TEST_F(ReferenceHubGui, EmptySelectionListsChooseNothing) {
  // No active patient: a double-click and Enter do nothing.
  {
    // Changes the row in the table itself, before the window opens. Record 1 is ADAMS01, the first
    // patient added and the only active one. The lock is asserted because the replace and flush
    // that follow need it.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("PATIENT");
    t.Open();
    t.Go(1);
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceString("PT_FLAG", "N");
    t.FlushRecord();
    t.Unlock();
    t.Close();
  }
  Drive([](TfrmReference& f) {
    EXPECT_EQ(f.PatientGrid->model()->rowCount(), 0);
    QTest::mouseDClick(f.PatientGrid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    f.GridEnter(ReferencePage::Patient);
    f.cmdPatientSelect->click();
    EXPECT_TRUE(f.isVisible());
    return QDialog::Rejected;
  });
  TPatientSelection patient;
  // Set to true beforehand, so the check after the call shows that SelectPatient clears it on a
  // cancel.
  patient.Found = true;
  EXPECT_FALSE(SelectPatient(true, {}, patient));
  EXPECT_FALSE(patient.Found);

  // The payer Select button without a row ends with Cancel.
  Drive([](TfrmReference& f) {
    // No payer has an ID starting with NOSUCH, so the list is empty although the table has rows.
    f.Lists().Payers.ClickFilter(payers::PayerFilter::ID);
    f.txtPayerID->setText("NOSUCH");
    EXPECT_FALSE(f.ListValid(ReferencePage::Payer));
    f.cmdPayerSelectClick();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    return QDialog::Accepted;  // not reached: the dialog has ended
  });
  TPayerSelection payer;
  EXPECT_FALSE(SelectReferencePayer({}, payer));
}

// Each row names a sort button and the filter and edit that a typed letter must reach. Only the
// name orders lead to the name filter; the LOB, state, tag and type orders have no filter of their
// own in this table and go to the ID.
TEST_F(ReferenceHubGui, TypeAheadGoesToTheFilterOfTheListsOrder) {
  struct Case {
    ReferencePage page;
    const char* sortButton;
    const char* filterButton;
    const char* edit;
  } cases[] = {
      {ReferencePage::Patient, "rbPatPCNSeq", "rbShowPatientPCN", "txtPatientPCN"},
      {ReferencePage::Patient, "rbPatNameSeq", "rbShowPatientName", "txtPatientName"},
      {ReferencePage::Payer, "rbPayNameSeq", "rbShowPayerName", "txtPayerName"},
      {ReferencePage::Payer, "rbPayIDSeq", "rbShowPayerID", "txtPayerID"},
      {ReferencePage::Payer, "rbPayLOBSeq", "rbShowPayerID", "txtPayerID"},
      {ReferencePage::Payer, "rbPayStateSeq", "rbShowPayerID", "txtPayerID"},
      {ReferencePage::ProviderUB92, "rbProvNameSeq", "rbShowProviderName", "txtProviderName"},
      {ReferencePage::ProviderUB92, "rbProvTagSeq", "rbShowProviderID", "txtProviderID"},
      {ReferencePage::Provider1500, "rb1500ProvNameSeq", "rb1500ShowProviderName", "txt1500ProviderName"},
      {ReferencePage::Provider1500, "rb1500ProvTypeSeq", "rb1500ShowProviderID", "txt1500ProviderID"},
  };
  Drive([&](TfrmReference& f) {
    for (const Case& c : cases) {
      f.ShowPage(c.page);
      f.findChild<QRadioButton*>(c.sortButton)->click();
      QTableView* grid = f.GridOf(c.page);
      grid->setFocus();
      // A small m is typed and a capital M expected. txtPayerID serves three cases in turn and
      // must hold "M" alone each time, so text from the case before may not remain in front of it.
      TypeKey(grid, Qt::Key_M, "m");
      auto* edit = f.findChild<QLineEdit*>(c.edit);
      EXPECT_TRUE(f.findChild<QRadioButton*>(c.filterButton)->isChecked()) << c.sortButton;
      EXPECT_EQ(edit->text(), "M") << c.sortButton;
      EXPECT_EQ(QApplication::focusWidget(), edit) << c.sortButton;
      // F3 in the grid switches the order; letters typed without Alt press no button.
      grid->setFocus();
      TypeKey(grid, Qt::Key_D, "d");
      EXPECT_TRUE(f.isVisible());
    }
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

TEST_F(ReferenceHubGui, F3TabAndEnterInTheGrids) {
  int views = 0, deletes = 0;
  referenceHubServices().ShowProviderUB92 = [&](std::int32_t, bool) { ++views; };
  // The comma expression counts the question and then answers no, so no provider would be deleted
  // even if it were asked.
  referenceHubServices().ConfirmProviderDelete = [&](std::int32_t, bool) { return ++deletes, false; };
  Drive([&](TfrmReference& f) {
    f.ShowPage(ReferencePage::ProviderUB92);
    QTableView* grid = f.ProviderGrid;
    grid->setFocus();
    // F3 switches between the ID and the name order.
    TypeKey(grid, Qt::Key_F3, "");
    EXPECT_TRUE(f.rbProvNameSeq->isChecked());
    EXPECT_EQ(Cell(grid, 0, 1), "MERCY HOSPITAL");
    TypeKey(grid, Qt::Key_F3, "");
    EXPECT_TRUE(f.rbProvIDSeq->isChecked());
    // Tab steps down a row while the row is above the last two visible ones,
    // Shift+Tab back up.
    EXPECT_GT(f.VisibleRows(grid), 4);
    // Row 0 is the starting point for the Tab steps: down to 1, then back to 0. The focus is
    // checked in between because Tab would normally leave the grid for the next control.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    TypeKey(grid, Qt::Key_Tab, "");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    TypeKey(grid, Qt::Key_Backtab, "", Qt::ShiftModifier);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    // Enter in maintenance views the row; a plain accelerator letter presses nothing.
    TypeKey(grid, Qt::Key_Return, "\r");
    EXPECT_EQ(views, 1);
    TypeKey(grid, Qt::Key_D, "d");  // "&Delete" without Alt: a search
    EXPECT_EQ(deletes, 0);
    // The letter landed in the ID filter, as the ID order is active. None of the IDs 1234567893,
    // H2 and H3 begins with D, so the grid is empty.
    EXPECT_EQ(f.txtProviderID->text(), "D");
    EXPECT_EQ(f.ProviderGrid->model()->rowCount(), 0);
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// Compares the displayed texts with the stored values of the fixture: 19620314 becomes 03/14/1962,
// usage U reads "Inst Only" and H "Prof Only". In maintenance the LOB column joins the primary and
// alternate LOB with a slash.
TEST_F(ReferenceHubGui, ColumnTextsOfTheLists) {
  Drive([&](TfrmReference& f) {
    // Patients: DOB and the two LOBs of maintenance.
    EXPECT_EQ(Cell(f.PatientGrid, 0, 4), "03/14/1962");
    EXPECT_EQ(Cell(f.PatientGrid, 0, 5), "MCA/MCB");
    EXPECT_EQ(Cell(f.PatientGrid, 1, 5), "");
    // Payers: usage.
    f.ShowPage(ReferencePage::Payer);
    EXPECT_EQ(Cell(f.PayerGrid, 0, 4), "Inst Only");
    EXPECT_EQ(Cell(f.PayerGrid, 1, 4), "Prof Only");
    // Institutional providers by ID: an NPI held in the ID, an invalid NPI, a valid one.
    f.ShowPage(ReferencePage::ProviderUB92);
    EXPECT_EQ(Cell(f.ProviderGrid, 0, 2), "1234567893");
    // Column 4 is the NPI. The first row takes it from P_ID, the second is blank because
    // 1234567890 fails the check digit, and the third shows its P_NPI.
    EXPECT_EQ(Cell(f.ProviderGrid, 0, 4), "1234567893");
    EXPECT_EQ(Cell(f.ProviderGrid, 1, 4), "");
    EXPECT_EQ(Cell(f.ProviderGrid, 2, 4), "1234567893");
    f.ShowPage(ReferencePage::Provider1500);
    EXPECT_EQ(Cell(f.Provider1500Grid, 0, 1), "Group");
    EXPECT_EQ(Cell(f.Provider1500Grid, 1, 1), "Indiv");
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// The same patient is chosen twice. An institutional caller sees MCA and receives PRIMARY; a
// professional one sees MCB and receives ALTERNATE, so the grid and the filled record have to
// agree.
TEST_F(ReferenceHubGui, AProfessionalCallerGetsTheAlternatePrimarySet) {
  for (const bool institutional : {true, false}) {
    Drive([institutional](TfrmReference& f) {
      EXPECT_EQ(Cell(f.PatientGrid, 0, 5), institutional ? "MCA" : "MCB");  // the LOB this caller will get
      f.GridEnter(ReferencePage::Patient);
      return QDialog::Accepted;
    });
    TPatientSelection patient;
    ASSERT_TRUE(SelectPatient(institutional, {}, patient)) << institutional;
    EXPECT_TRUE(patient.Found);
    EXPECT_EQ(patient.PCN, "ADAMS01");
    EXPECT_EQ(patient.Payers[0].PayerID, institutional ? "PRIMARY" : "ALTERNATE");
  }
}

// First cancels with a record that already holds values, which must survive, then chooses a row in
// each provider dialog.
TEST_F(ReferenceHubGui, ProviderSelectionsFillOnlyAChosenRow) {
  Drive([](TfrmReference& f) {
    EXPECT_EQ(f.windowTitle(), "Provider Selection");
    EXPECT_EQ(f.cmdProviderClose->text(), "&Cancel");
    EXPECT_TRUE(f.rbShowAssnProviders->isHidden());
    return QDialog::Rejected;
  });
  TProviderSelection provider;
  provider.ProviderID = "KEEP";
  provider.RecSeq = 42;
  const TProviderSelection before = provider;
  EXPECT_FALSE(SelectProviderUB92({}, provider));
  EXPECT_EQ(provider.ProviderID, before.ProviderID);
  EXPECT_EQ(provider.RecSeq, before.RecSeq);
  EXPECT_FALSE(provider.Found);

  TProviderSelectionOptions options;
  // Starts the list on record 2, VALLEY CLINIC, so GridEnter takes H2 without any move in the
  // grid.
  options.StartRecSeq = 2;
  Drive([](TfrmReference& f) {
    f.GridEnter(ReferencePage::ProviderUB92);
    return QDialog::Rejected;
  });
  ASSERT_TRUE(SelectProviderUB92(options, provider));
  EXPECT_EQ(provider.RecSeq, 2);
  EXPECT_EQ(provider.ProviderID, "H2");

  Drive([](TfrmReference& f) {
    f.cmd1500ProviderSelect->click();
    return QDialog::Rejected;
  });
  TProvider1500Selection prof;
  ASSERT_TRUE(SelectProvider1500({}, prof));
  EXPECT_TRUE(prof.Found);
}

// Makes the second click from inside the service that the first one is running, the only moment at
// which the guard is busy.
TEST_F(ReferenceHubGui, ASecondClickDuringAnActionDoesNothing) {
  int shown = 0;
  TfrmReference* hub = nullptr;
  referenceHubServices().ShowPatient = [&](std::int32_t recNo, bool canUpdate) {
    ++shown;
    EXPECT_EQ(recNo, 1);
    EXPECT_TRUE(canUpdate);
    // Three ways into an action: the same button, Enter in the grid and a launcher of another
    // page. None may start, so shown stays at 1 and launched at 0.
    hub->cmdPatientUpdate->click();
    hub->GridEnter(ReferencePage::Patient);
    hub->cmdHCPCS->click();
  };
  int launched = 0;
  referenceHubServices().Launch = [&](const std::string&) { ++launched; };
  Drive([&](TfrmReference& f) {
    hub = &f;
    f.cmdPatientUpdate->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(launched, 0);
    EXPECT_FALSE(f.Guard().Busy());
    // The launcher works now, which shows that it was the guard that held it back before.
    f.cmdHCPCS->click();
    EXPECT_EQ(launched, 1);
    // While the patient list report runs the window stays and a second
    // start does nothing.
    int reports = 0;
    referenceHubServices().RunPatientListReport = [&](QWidget*) {
      ++reports;
      EXPECT_TRUE(f.ReportRunning);
      f.PatientList2->trigger();
      // reject ends in done(), which refuses while ReportRunning is set, so the window is still
      // visible inside the report.
      f.reject();
      EXPECT_TRUE(f.isVisible());
    };
    f.PatientList2->trigger();
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(f.ReportRunning);
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
}

// With both settings on, the eligibility request is offered on the patient page and hidden on the
// professional providers. Ctrl+Alt+F9 shows the debug menu and, pressed again, hides it.
TEST_F(ReferenceHubGui, DebugMenuAndEligibilityRequest) {
  core::settings().ShowMedicareHETSFeature = true;
  core::settings().EnableMedicareHETSSupport = true;
  RecordedNeighbours neighbours;
  SetHubNeighbours(&neighbours);
  Drive([&](TfrmReference& f) {
    EXPECT_TRUE(f.RequestMedicareEligibilityDataHETS1->isVisible());
    EXPECT_TRUE(f.RequestMedicareEligibilityDataHETS1->isEnabled());
    // Acts on the current patient, the first row, hence the single recorded call "HETS ADAMS01".
    f.RequestMedicareEligibilityDataHETS1->trigger();
    EXPECT_FALSE(f.Debug1->menuAction()->isVisible());
    f.ShowPage(ReferencePage::Provider1500);
    EXPECT_FALSE(f.RequestMedicareEligibilityDataHETS1->isVisible());
    TypeKey(f.Provider1500Grid, Qt::Key_F9, "", Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(f.Debug1->menuAction()->isVisible());
    // Called directly, as no menu is opened here; the state of the reunite action is checked after
    // it.
    f.DebugMenuClick();
    EXPECT_TRUE(f.ReuniteGroupWithMembers1->isEnabled());  // on the group row
    TypeKey(f.Provider1500Grid, Qt::Key_F9, "", Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(f.Debug1->menuAction()->isVisible());
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
  EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"HETS ADAMS01"}));
}

// DATA COMM opens the program's data communication list, with the right only.
TEST_F(ReferenceHubGui, DataCommOpensTheProgramsListWithTheRightOnly) {
  RecordedNeighbours neighbours;
  SetHubNeighbours(&neighbours);
  core::core().SessionRights[core::kRightMaintainDataCommunications] = false;
  // The launcher is run by name without a hub window. Lacking the right, it must show a message
  // and leave the neighbours uncalled.
  RunHubLauncher("cmdDataComm");
  EXPECT_TRUE(neighbours.calls.empty());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Data Communications Maintenance"), std::string::npos) << ui.texts().back();
  core::core().SessionRights[core::kRightMaintainDataCommunications] = true;
  RunHubLauncher("cmdDataComm");
  EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"data communications"}));
  // The session's rights are process-wide, so the right is taken away again and does not carry
  // over into other tests.
  core::core().SessionRights[core::kRightMaintainDataCommunications] = false;
}

TEST_F(ReferenceHubGui, ScreenshotsOfThePagesAndTheSelectionDialogs) {
  Drive([](TfrmReference& f) {
    const char* names[] = {"patient", "payer", "provider_inst", "provider_prof", "codes_misc"};
    // The index is cast to ReferencePage, so the names must stand in the order of its values.
    for (int i = 0; i < 5; ++i) {
      f.ShowPage(static_cast<ReferencePage>(i));
      SaveShot(f, std::string("reference_hub_") + names[i] + ".png");
    }
    return QDialog::Rejected;
  });
  MaintainReferenceFiles();
  // Only installs the loop that takes the picture; the Select call after each shoot opens the
  // dialog. The results are of no interest, as each dialog is cancelled.
  auto shoot = [](const char* name) {
    Drive([name](TfrmReference& f) {
      SaveShot(f, name);
      return QDialog::Rejected;
    });
  };
  shoot("reference_select_patient.png");
  TPatientSelection patient;
  SelectPatient(true, {}, patient);
  shoot("reference_select_payer.png");
  TPayerSelection payer;
  SelectReferencePayer({}, payer);
  shoot("reference_select_provider_inst.png");
  TProviderSelection provider;
  SelectProviderUB92({}, provider);
  shoot("reference_select_provider_prof.png");
  TProvider1500Selection prof;
  SelectProvider1500({}, prof);
}

}  // namespace
}  // namespace reference::parties::hub
