// The eligibility benefit response log window: its rows, columns, popup
// menu, help context and size, the view from the grid, the lock held by
// another process; with a screenshot.
#include "responses/logs/qt/eligibility_log_window.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <filesystem>

#include "core/access_lock.h"
#include "dbaccess/cb_database.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "responses/archives/tests/archive_fixture.h"
#include "responses/logs/qt/response_report_forms.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using namespace responses::logs::qt;

// Pending events are processed first so that layout and painting are finished before the widget is
// grabbed.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Adds to the archive fixture what a log window needs: a private database on the test engine, the
// global core's folders pointed at the test's own, and a filled LogServices.
class EligibilityLogWindow : public ArchiveTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is built.
    platform::testing::testApp();
    ArchiveTest::SetUp();
    CreateTables({"Institutional Eligibility Requests"});
    fs::create_directories(server + "ansi271/eligub92/archive");
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(c->folders.PrivateDir);
    // The process-wide core is a different object from c, so its folders are saved here and put
    // back in TearDown; otherwise later tests would inherit this test's paths.
    savedFolders = core::core().folders;
    core::core().folders = c->folders;
    log.core = c.get();
    log.interaction = &ui;
    log.archive = &services;
    // An empty function, so a silent report archive does nothing here.
    log.runSilentReportArchive = [](const std::string&, bool, bool) {};
  }
  void TearDown() override {
    core::core().folders = savedFolders;
    // The database lets go of the engine before the base fixture is torn down, the reverse of the
    // order in SetUp.
    privateDb.SetCBEngine(nullptr);
    ArchiveTest::TearDown();
  }
  static QString Cell(QTableView* grid, int row, int column) {
    return grid->model()->data(grid->model()->index(row, column)).toString();
  }
  core::Folders savedFolders;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  logs::LogServices log;
};

TEST_F(EligibilityLogWindow, RowsColumnsMenuAndTheView) {
  // The two group dates make the rows distinguishable: 20240605 shows as 06/05/2024 with archive
  // file RU240605.001, and 20240606 gives RU240606.001 in the second row.
  Stage(ResponseKind::Eligibility271, "A.X12", WithGroupDate("ELIG271.X12", "20240605"));
  Stage(ResponseKind::Eligibility271, "B.X12", WithGroupDate("ELIG271.X12", "20240606"));
  TfrmAnsi271Archive w(log, true);
  // Nothing is loaded yet, so there is no entry to view; the same button is expected to be enabled
  // once the rows are in.
  EXPECT_FALSE(w.BtnViewResponseReport->isEnabled());
  w.Controller().Load();
  EXPECT_EQ(w.windowTitle(), "Institutional Eligibility Benefit Response Log");
  EXPECT_EQ(w.property("HelpContext").toInt(), 8);
  EXPECT_GE(w.minimumWidth(), 560);
  EXPECT_GE(w.minimumHeight(), 260);
  QAbstractItemModel* m = w.DynaGrid->model();
  ASSERT_EQ(m->rowCount(), 2);
  // Nine titled columns and a last one with an empty title make the ten checked below.
  const char* titles[] = {"Date",       "Time",        "Sender",      "Receiver",     "# Resp",
                          "ISA Ctl. #", "Group Ctl #", "Trans Set #", "Archive File", ""};
  ASSERT_EQ(m->columnCount(), 10);
  for (int col = 0; col < 10; ++col) EXPECT_EQ(m->headerData(col, Qt::Horizontal).toString(), titles[col]);
  EXPECT_EQ(Cell(w.DynaGrid, 0, 0), "06/05/2024");
  EXPECT_EQ(Cell(w.DynaGrid, 0, 1), "11:00");
  EXPECT_EQ(Cell(w.DynaGrid, 0, 4), "2");
  EXPECT_EQ(Cell(w.DynaGrid, 1, 8), "RU240606.001");
  std::vector<QString> items;
  for (QAction* a : w.PopupMenu->actions()) items.push_back(a->text());
  EXPECT_EQ(items, (std::vector<QString>{"View Eligibility Benefit Response Report",
                                         "Delete Selected Eligibility Benefit Response Entry",
                                         "Refresh Eligibility Benefit Response File Log"}));
  EXPECT_TRUE(w.BtnViewResponseReport->isEnabled());
  EXPECT_TRUE(w.DeleteEntry1->isEnabled());

  // A row change moves the table: the view reports that row's file.
  w.DynaGrid->setCurrentIndex(m->index(0, 0));
  EXPECT_EQ(w.Controller().Table().Text("A_FILE"), "RU240605.001");
  // Lets the view go ahead on a machine without a default printer; the flag is global and is
  // cleared again below.
  core::core().settings.BypassDefaultPrinterAssignmentCheck = true;
  std::vector<std::string> shown;
  const auto savedPreview = ResponseReportPreview();
  ResponseReportPreview() = [&](TrepResponseText& form) { shown.push_back(form.ReportTitle); };
  // Double click and menu command should each show one report, hence the two titles expected.
  emit w.DynaGrid->doubleClicked(w.DynaGrid->currentIndex());
  w.ViewResponseReport1->trigger();
  ResponseReportPreview() = savedPreview;
  core::core().settings.BypassDefaultPrinterAssignmentCheck = false;
  EXPECT_EQ(shown.size(), 2u);
  // "RU240605.001" has 12 characters, so comparing the tail checks the file name without depending
  // on the folder before it.
  EXPECT_EQ(runs.back()[1].substr(runs.back()[1].size() - 12), "RU240605.001");

  w.show();
  SaveShot(w, "eligibility-benefit-response-log.png");
  // Each reported text becomes its own non-fatal failure, so one run lists them all.
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  // popup returns at once, unlike exec, which would wait for a choice; the events then let the
  // menu paint.
  w.PopupMenu->popup(w.mapToGlobal(QPoint(40, 60)));
  QApplication::processEvents();
  SaveShot(*w.PopupMenu, "eligibility-benefit-response-log-menu.png");
  w.PopupMenu->hide();
}

TEST_F(EligibilityLogWindow, AnotherProcessHoldingTheLockLoadsNothing) {
  Stage(ResponseKind::Eligibility271, "A.X12", WithGroupDate("ELIG271.X12", "20240605"));
  // The child writes to ready once it has tried for the lock, then blocks reading done, which
  // keeps the lock held until the parent writes there.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    core::UserAccessControl other(*c);
    // '1' only if the session registers and the lock call returns zero or more; the parent stops
    // the test on anything else.
    char byte = other.RegisterUserSession() && other.AcquireEligibilityLock(false) >= 0 ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    // Leaves without running destructors or exit handlers, which belong to the test process the
    // child was copied from.
    _exit(0);
  }
  char byte = 0;
  // Waiting for the byte rules out a race in which the parent asks for the lock before the child
  // has it.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  core::UserAccessControl mine(*c);
  ASSERT_TRUE(mine.RegisterUserSession());
  bool opened = false;
  // Answers in place of the modal loop, which would otherwise block the test. It captures a local,
  // so it is cleared after the last opening.
  LogWindowShown() = [&](TfrmResponseLog&) { opened = true; };
  ShowEligibilityResponseLog(log, mine, true);
  EXPECT_FALSE(opened);
  EXPECT_EQ(ui.texts().back(),
            "Another user is currently accessing the ANSI-271 eligibility benefit response archive. Please perform "
            "this archive operation at a later time.");
  // Loading takes staged files out of this folder, so A.X12 still lying here shows the refusal
  // came before the load. The final check expects the folder empty after the successful opening.
  EXPECT_EQ(FilesIn(server + "ansi271/eligub92"), std::vector<std::string>{"A.X12"}) << "nothing loaded";
  (void)!write(done[1], &byte, 1);
  int status = 0;
  // The second opening must not start until the child has ended and its lock is gone.
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  // Free again: the window opens over the loaded archive.
  ShowEligibilityResponseLog(log, mine, true);
  LogWindowShown() = nullptr;
  EXPECT_TRUE(opened);
  EXPECT_TRUE(FilesIn(server + "ansi271/eligub92").empty());
}

}  // namespace
}  // namespace responses::testing
