// The request list window over a real request table: the rows it lists and
// their order, checks and the commands' states, hold and reactivate.
#include "eligibility/list/qt/elig_list_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/printer_selection.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/grids/rwt_grid.h"
#include "eligibility/entry/entry_points.h"
#include "eligibility/entry/headless_request_form.h"
#include "eligibility/list/elig_list_columns.h"
#include "platform/qtgui/test_app.h"

namespace eligibility::list::qt {
namespace {

// Six requests are added for each test: 3, 5 and 42 are what the EL list should show, and the
// others are there to be left out. The backup -3 fails the number test, 9 belongs to the TR
// location and 11 is deleted. By patient name the EL rows run ADAMS 3, BROWN 5, O'BRIEN 42, which
// is why {3, 5, 42} recurs in the tests.
class EligListWindowTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // The Qt application has to exist before a test builds a widget.
    platform::testing::testApp();
    MainDatabase::SetUp();
    // The folders are process-wide state, so they are kept here for TearDown before the fixture's
    // own are put in.
    saved_ = core::core().folders;
    core::core().folders = c->folders;
    // With all rights granted, the row and the checks alone decide which commands are enabled.
    core::core().SessionRights.fill(true);
    CreateTables({"Institutional Eligibility Requests", "Institutional Eligibility Request Lines"});
    Add(5, "EL", "UNP", "BROWN", "20260105");
    Add(3, "EL", "HLD", "ADAMS", "20260103");
    Add(-3, "EL", "HLD", "ADAMS", "20260103");  // the backup of request 3 under edit
    Add(9, "TR", "CLN", "ABLE", "20260109", "R9.271");
    Add(42, "EL", "CLN", "O'BRIEN", "20260102");
    Add(11, "EL", "UNP", "ZED", "20260111");
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.SetTag("E_REQNUM");
    // Seek leaves the table on request 11, so d4recNo below names that record for the lock.
    // d4delete only marks the record, so it stays in the file and the list has to pass over it.
    ASSERT_TRUE(t.Seek("11"));
    d4lock(t.DataHandle(), d4recNo(t.DataHandle()));
    d4delete(t.DataHandle());
    d4unlock(t.DataHandle());
    t.Close();
  }
  void TearDown() override {
    core::core().folders = saved_;
    MainDatabase::TearDown();
  }
  // Appends one request straight through the engine, bypassing the window. The patient number
  // comes from the absolute request number, so backup -3 carries P3 just like request 3.
  void Add(long n, const char* loc, const char* status, const char* last, const char* added,
           const char* response = "") {
    const std::vector<std::pair<const char*, std::string>> values{
        {"E_REQNUM", std::to_string(n)}, {"E_LOCATION", loc},    {"E_STATUS", status},
        {"E_PTLNAME", last},             {"E_PTFNAME", "PAT"},   {"E_PCN", "P" + std::to_string(n < 0 ? -n : n)},
        {"E_LOB", "MCA"},                {"E_DTADD", added},     {"E_ISID01", "00450"},
        {"E_ISORGNM", "ACME"},           {"E_RESPRPT", response}};
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    const DATA4 d = t.DataHandle();
    ASSERT_EQ(d4appendStart(d, 0), 0);
    // The new record starts from the buffer's old contents, so it is blanked before the fields are
    // assigned. Fields that are not named in the values then stay empty.
    d4blank(d);
    for (const auto& [field, value] : values) f4assign(d4field(d, field), value.c_str());
    ASSERT_EQ(d4append(d), 0);
    d4unlock(d);
    t.Close();
  }
  // Gives the request numbers in row order. The model loads rows in pages and rowCount covers only
  // those loaded, so everything is fetched first; afterwards the whole list is in memory.
  static std::vector<int> Listed(TfrmEligReqList& w) {
    std::vector<int> out;
    auto* model = w.Grid()->model();
    while (model->canFetchMore({})) model->fetchMore({});
    for (int r = 0; r < model->rowCount(); ++r)
      out.push_back(w.GridModel().data(w.GridModel().index(r, 0)).toString().trimmed().toInt());
    return out;
  }
  core::Folders saved_;
};

TEST_F(EligListWindowTest, ListsPassingRowsInSortOrderAndFollowsTheFilters) {
  TfrmEligReqList w(true);
  w.show();
  EXPECT_EQ(w.windowTitle().toStdString(), "Institutional Eligibility Benefit Request List");
  EXPECT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
  EXPECT_TRUE(w.Grid()->isColumnHidden(kReplyColumn));
  // Row 0 is request 3. Its cell joins E_ISID01 and E_ISORGNM, and the date cell below turns
  // 20260103 into 01/03/2026.
  EXPECT_EQ(w.Grid()->model()->data(w.Grid()->model()->index(0, 10)).toString().toStdString(), "00450 - ACME");
  EXPECT_EQ(w.Grid()->model()->data(w.Grid()->model()->index(0, 11)).toString().toStdString(), "01/03/2026");
  w.rbPCN->setChecked(true);
  // Patient numbers sort as text: P3, P42, P5, so 42 comes before 5.
  EXPECT_EQ(Listed(w), (std::vector<int>{3, 42, 5}));
  // The same name at both ends asks for exactly that name. Setting the values does not query by
  // itself; the status change on the next line does. The apostrophe also shows that the name is
  // quoted properly.
  w.Advanced().fromName = w.Advanced().thruName = "O'BRIEN";
  w.cbStatus->setCurrentIndex(w.cbStatus->findText("CLN -- clean/ready"));
  EXPECT_EQ(Listed(w), (std::vector<int>{42}));
  w.ClearFilters();
  EXPECT_EQ(Listed(w), (std::vector<int>{3, 42, 5})) << "the PCN order stays";
  // Index 1 is the TR location, where request 9 is the only row. Its response name gives the reply
  // column its Yes.
  w.cbLocation->setCurrentIndex(1);
  EXPECT_EQ(Listed(w), (std::vector<int>{9}));
  EXPECT_FALSE(w.Grid()->isColumnHidden(kReplyColumn));
  EXPECT_EQ(w.Grid()->model()->data(w.Grid()->model()->index(0, kReplyColumn)).toString().toStdString(), "Yes");
  // isVisibleTo asks about the button relative to the window, whether or not the window itself is
  // on screen.
  EXPECT_TRUE(w.rbSubmitDate->isVisibleTo(&w));
  const QString out = QString::fromLatin1(kestr::testing::kTestOutputDir);
  QDir().mkpath(out);
  EXPECT_TRUE(w.grab().save(out + "/elig_request_list_tr.png"));
  w.cbLocation->setCurrentIndex(0);
  EXPECT_TRUE(w.grab().save(out + "/elig_request_list_el.png"));
}

TEST_F(EligListWindowTest, ChecksHoldAndReactivate) {
  TfrmEligReqList w(true);
  w.show();
  ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
  w.CheckAllRequests();
  // Requests 3, 5 and 42 are HLD, UNP and CLN, so neither holding nor releasing fits all of them.
  EXPECT_EQ(w.Checked().Count(), 3);
  EXPECT_EQ(w.lblCheckedCount->text().toStdString(), "Checked request count: 3");
  EXPECT_FALSE(w.HoldAllChecked1->isEnabled()) << "a mix of held and unheld";
  w.UnCheckAllRequests();
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(0, 1));  // request 3, held
  w.UpdateActions();
  EXPECT_EQ(w.Hold1->text().toStdString(), "Release Selected Request");
  // The answer must be queued before the call that asks, because the question is put and answered
  // inside HoldRequests.
  ui.answerNext(platform::ModalResult::ok);
  // False means the selected request rather than the checked ones. The direction comes from the
  // request's status: 3 is HLD, so it is released to UNP and then passes the UNP filter below.
  w.HoldRequests(false);
  EXPECT_EQ(ui.texts().back(), "Ready to release the selected eligibility request?");
  EXPECT_EQ(w.CurrentRequest(), 3);
  EXPECT_EQ(w.Hold1->text().toStdString(), "Hold Selected Request") << "the released row read again";
  w.cbStatus->setCurrentIndex(w.cbStatus->findText("UNP -- unprocessed"));
  EXPECT_EQ(Listed(w), (std::vector<int>{3, 5}));
  w.CheckAllRequests();
  ui.answerNext(platform::ModalResult::ok);
  w.HoldRequests(true);
  EXPECT_EQ(ui.texts().back(), "Ready to hold all checked eligibility requests?");
  // Both checked requests went from UNP to HLD, so the UNP filter no longer passes either.
  EXPECT_EQ(Listed(w), (std::vector<int>{}));
  w.cbLocation->setCurrentIndex(1);
  // Request 9 is CLN, so it can appear only because the location change also dropped the UNP
  // status filter.
  ASSERT_EQ(Listed(w), (std::vector<int>{9}));
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(0, 1));
  w.UpdateActions();
  EXPECT_TRUE(w.Reactivate1->isEnabled());
  ui.answerNext(platform::ModalResult::ok);
  w.ReactivateRequests(false);
  // Reactivating moves the request to EL, which takes it off the TR list.
  EXPECT_EQ(Listed(w), (std::vector<int>{}));
  w.cbLocation->setCurrentIndex(0);
  EXPECT_EQ(Listed(w), (std::vector<int>{9, 3, 5, 42})) << "ABLE, reactivated, first by name";
}

// A copy whose entry form is cancelled leaves no request behind, and its
// number is not handed out again.
TEST_F(EligListWindowTest, ACancelledCopyLeavesNoRequestAndItsNumberStaysUsed) {
  // Copying takes a new request number from the counters, so this test adds that table with a
  // single record whose fields are left unassigned.
  CreateTables({"System Counters"});
  {
    dbaccess::TCBTable counters;
    counters.DataBaseName = core::kMainDataBaseName;
    counters.SetFileAlias("UTILMAST");
    counters.Open();
    counters.AppendStart();
    ASSERT_TRUE(counters.AppendEnd());
    counters.Close();
  }
  // The shared request table is held open for the whole test, and it must be open before the next
  // line takes its engine handle.
  core::SharedTableUse header(document::RequestKindOf(true).SharedSlot);
  core::core().CodeBaseSession = core::SharedTable(core::kSharedBCElgRq)->EngineHandle();
  std::vector<long> opened;
  // The factory replaces the entry form with one that needs no screen. It captures locals of this
  // test by reference, so it has to be reset before they go out of scope.
  entry::SetRequestFormFactory([&](const document::RequestKind& kind) {
    auto f = std::make_unique<entry::HeadlessRequestForm>(kind, core::core(), ui);
    // Runs while the form is up: it notes the number given to the copy, queues the answer to the
    // abandon question and then closes the form.
    f->whileShown = [&](entry::RequestForm& form) {
      opened.push_back(form.opening().requestNumber);
      ui.answerNext(platform::ModalResult::yes);  // abandon the changes
      static_cast<entry::HeadlessRequestForm&>(form).click("BtnClose");
    };
    return f;
  });
  {
    TfrmEligReqList w(true);
    w.show();
    ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
    w.Grid()->setCurrentIndex(w.Grid()->model()->index(1, 1));  // request 5
    ui.answerNext(platform::ModalResult::ok);
    w.CopyRequest();
    EXPECT_EQ(ui.texts().front(), "Ready to copy the selected eligibility request?");
    ui.answerNext(platform::ModalResult::ok);
    w.CopyRequest();
    EXPECT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
  }
  // The window's block has ended, so the entry form can be freed before the factory and the
  // session handle are cleared.
  entry::ProgramEntryPoints().FreeForm();
  entry::SetRequestFormFactory({});
  core::core().CodeBaseSession = 0;
  ASSERT_EQ(opened.size(), 2u) << ::testing::PrintToString(ui.texts());
  EXPECT_GT(opened[0], 0);
  EXPECT_EQ(opened[1], opened[0] + 1) << "the first copy's number stays used";
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("BCELGRQ");
  t.Open();
  t.SetTag("ELREQ_ALL");
  // A request under edit has a backup under the negated number, so both signs must be absent.
  for (long n : opened) {
    EXPECT_FALSE(t.Seek(std::to_string(n))) << n;
    EXPECT_FALSE(t.Seek(std::to_string(-n))) << -n;
  }
  t.Close();
}

// The first screen reads a page of rows, and a page step one more, not the
// whole list.
TEST_F(EligListWindowTest, TheFirstScreenAndAPageStepReadAPageEach) {
  // Odd steps are EL, so 200 rows numbered 101 to 499 join the list. Their FILL names sort after
  // BROWN and before O'BRIEN, leaving request 3 first.
  for (int i = 0; i < 400; ++i)
    Add(100 + i, i % 2 ? "EL" : "TR", "UNP", ("FILL" + std::to_string(1000 + i)).c_str(), "20260110");
  TfrmEligReqList w(true);
  w.show();
  // Lets the work that showing the window queued finish before the rows read are counted.
  QApplication::processEvents();
  const auto page = static_cast<std::uint64_t>(w.GridModel().PageSize);
  EXPECT_LE(w.GridModel().RowsRead(), 2 * page);
  EXPECT_EQ(w.CurrentRequest(), 3);
  // Page on until the grid has gone past its first page of rows.
  for (int i = 0; i < 50 && w.Grid()->currentIndex().row() < static_cast<int>(page); ++i)
    w.Grid()->VScroll({dbaccess::grids::SB_PAGEDOWN, 0});
  QApplication::processEvents();
  ASSERT_GE(w.Grid()->currentIndex().row(), static_cast<int>(page));
  EXPECT_LE(w.GridModel().RowsRead(), 3 * page);
  // Past the first page the current row is a FILL row, and those numbers start at 101.
  EXPECT_GT(w.CurrentRequest(), 100);
}

// Long moves show the hourglass while the grid moves and leave none behind;
// a move that goes nowhere shows none.
TEST_F(EligListWindowTest, LongMovesRunUnderTheHourglass) {
  TfrmEligReqList w(true);
  w.show();
  ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
  w.Grid()->setCurrentIndex(w.Grid()->model()->index(0, 1));
  std::vector<bool> waiting;
  // The signal fires in the middle of a move, so the slot sees the cursor as it is while the grid
  // is moving. A move that changes no row adds no entry.
  QObject::connect(w.Grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w, [&] {
    const QCursor* cursor = QApplication::overrideCursor();
    waiting.push_back(cursor && cursor->shape() == Qt::WaitCursor);
  });
  w.Grid()->setFocus();
  QTest::keyClick(w.Grid(), Qt::Key_PageDown);
  EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
  QTest::keyClick(w.Grid(), Qt::Key_PageDown);  // at the last row: nowhere to go
  QTest::keyClick(w.Grid(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(w.Grid()->currentIndex().row(), 0);
  w.Grid()->VScroll({dbaccess::grids::SB_BOTTOM, 0});
  EXPECT_EQ(w.Grid()->currentIndex().row(), 2);
  w.Grid()->VScroll({dbaccess::grids::SB_LINEUP, 0});
  // The entries are Page Down, Ctrl+Home, SB_BOTTOM and SB_LINEUP. The second Page Down is missing
  // because the row stayed at 2, and a single line step shows no hourglass.
  EXPECT_EQ(waiting, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w.CurrentRequest(), 5);
}

// Printer Setup's choice lasts while the list is open; one made before it
// opened stays when the list's setup is cancelled.
TEST_F(EligListWindowTest, PrinterSetupIsUndoneAtClose) {
  // These take the place of running the dialog and return its result at once.
  const auto accept = [](QDialog&) { return int(QDialog::Accepted); };
  const auto cancel = [](QDialog&) { return int(QDialog::Rejected); };
  {
    TfrmEligReqList w(true);
    w.show();
    w.PrinterSetup(accept);
    EXPECT_TRUE(core::ReportPrinter::Chosen());
    w.close();
    EXPECT_FALSE(core::ReportPrinter::Chosen());
  }
  ASSERT_TRUE(core::ReportPrinter::Setup(nullptr, accept));
  {
    TfrmEligReqList w(true);
    w.show();
    w.PrinterSetup(cancel);
    w.close();
    EXPECT_TRUE(core::ReportPrinter::Chosen());
  }
  // The chosen printer is kept outside the window, so it would carry over into later tests.
  core::ReportPrinter::Reset();
}

// A query the engine refuses: its text goes to the activity log, the box
// is shown and the list runs on the basic filter alone, never on the whole
// table with its backups.
TEST_F(EligListWindowTest, AFailedQueryIsLoggedAndTheListRunsOnTheBasicFilter) {
  TfrmEligReqList w(true);
  w.show();
  ASSERT_EQ(Listed(w), (std::vector<int>{3, 5, 42}));
  // Text past a NUL never reaches the engine: the literal is left open.
  w.Advanced().payerId = std::string("004\0" "50", 6);
  w.cbStatus->setCurrentIndex(w.cbStatus->findText("CLN -- clean/ready"));
  EXPECT_EQ(ui.texts().back(), kCompileFailure);
  // The location, number and status terms stay and the payer term is gone. Request 42 is the one
  // CLN row in EL.
  EXPECT_EQ(w.FilterExpression(), "E_LOCATION='EL'.AND.E_REQNUM>0.AND.E_STATUS='CLN'");
  EXPECT_EQ(Listed(w), (std::vector<int>{42}));
  // The advanced values are cleared too, so the next query does not fail on the same text.
  EXPECT_FALSE(w.Advanced().Active());
  std::ifstream in(install + core::kInstitutionalActivityLog);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Eligibility Request List Query Error: QueryStr = 'E_LOCATION='EL'"), std::string::npos) << log;
  EXPECT_NE(log.find("E_ISID01='004"), std::string::npos) << log;
  EXPECT_NE(log.find("; SortStr = 'E_PTLNAME+E_PTFNAME+DTOS(E_DTADD)'"), std::string::npos) << log;
}

}  // namespace
}  // namespace eligibility::list::qt
