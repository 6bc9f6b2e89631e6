// The eligibility benefit response log's controller over a scratch
// installation with the real ELGRPT71 and real request tables.
#include "responses/logs/eligibility_log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/text_util.h"
#include "core/access_lock.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_table.h"
#include "responses/archives/tests/archive_fixture.h"
#include "responses/eligibility/eligibility_archive.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using logs::EligibilityLogController;

// Runs the eligibility log's controller over real tables and archive files and checks what its
// window would show. The view only counts changes and keeps the report requests, while the fixture
// replaces the silent report manager with a recorder. The first test takes one staged response
// through load, view, delete and refresh, watching both the work table and the link kept in the
// request table. The second forks a process that holds the eligibility lock, so that the refusal
// comes from real contention.
struct View : logs::ResponseLogView {
  int changes = 0;
  std::vector<logs::ResponseReportRequest> reports;
  void RowsChanged() override { ++changes; }
  bool CheckDefaultPrinter() override { return true; }
  void RestorePreviewGeometry() override {}
  void SavePreviewGeometry() override {}
  void ShowResponseReport(const logs::ResponseReportRequest& r) override { reports.push_back(r); }
  bool ShowPostReport(bool, const std::string&, const std::string&, const std::string&, int) override {
    return false;
  }
};

class EligibilityLog : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    CreateTables({"Institutional Eligibility Requests"});
    fs::create_directories(server + "ansi271/eligub92/archive");
    // The controller's work table goes into the private folder, so this database needs its engine
    // and path before a test calls Create.
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(c->folders.PrivateDir);
    log.core = c.get();
    log.interaction = &ui;
    log.archive = &services;
    // The skip flag is folded into the recorded text, so one string comparison checks both the
    // program and the flag.
    log.runSilentReportArchive = [this](const std::string& program, bool skip, bool) {
      silentRuns.push_back(program + (skip ? " skip" : ""));
    };
    // The seeded request leaves E_RESPRPT unset, so a file name found there later was put there by
    // a load.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("E_REQNUM", 1);
    t.ReplaceString("E_TRACENO", "ELGTRACE0000000001");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its request
    // row.
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  void TearDown() override {
    // Undoes SetUp in reverse: privateDb lets go of the engine before the base fixture takes its
    // own parts down.
    privateDb.SetCBEngine(nullptr);
    ArchiveTest::TearDown();
  }
  // Opens the table anew on each call to read what is stored; the first row is the one SetUp
  // seeded.
  std::string Link() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.GoTop();
    const std::string link = common::Trim(t.FieldAsString("E_RESPRPT"));
    t.Close();
    return link;
  }

  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  logs::LogServices log;
  std::vector<std::string> silentRuns;
};

TEST_F(EligibilityLog, RowsButtonsViewDeleteAndRefresh) {
  c->settings.ReportManagerLaunchPathUB92 = "RPTVIEWR.EXE";
  c->settings.SkipRunReportManagerSilentEmptyMailboxAnsi271 = false;
  Stage(ResponseKind::Eligibility271, "E.X12", WithGroupDate("ELIG271.X12", "20240606"));
  View view;
  EligibilityLogController ctl(log, true, view);
  ctl.Create();
  // Create opens the table but lists nothing, so both buttons stay off until Load.
  EXPECT_EQ(ctl.Buttons(), (logs::EligibilityLogButtons{false, false}));
  ctl.Load();
  EXPECT_EQ(silentRuns, std::vector<std::string>{"RPTVIEWR.EXE"});
  EXPECT_EQ(Link(), "RU240606.001") << "the load linked the request";
  ASSERT_TRUE(ctl.Table().HasRow());
  // The group date 20240606 returns as 240606 in the archive name, which tells this file from the
  // one staged for the refresh.
  EXPECT_EQ(ctl.Table().Text("A_FILE"), "RU240606.001");
  EXPECT_EQ(ctl.Table().Text("A_SUBMIT"), "PAYERABC");
  EXPECT_EQ(ctl.Table().Number("A_RSPCNT"), 2);
  EXPECT_EQ(ctl.Buttons(), (logs::EligibilityLogButtons{true, true}));

  // The view reports the whole file, with no header values.
  ctl.GridEnter();
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_EQ(view.reports[0].kind, ResponseKind::Eligibility271);
  EXPECT_EQ(view.reports[0].fileDateTime, "");
  const std::string text = ReadText(view.reports[0].reportFile);
  EXPECT_NE(text.find("SMITH"), std::string::npos);
  EXPECT_NE(text.find("DOE"), std::string::npos);
  EXPECT_EQ(runs.back().size(), 3u) << "no trace, no option";

  // Delete asks, removes file and row, and leaves the request's link.
  ui.answerNext(platform::ModalResult::ok);
  // The answer is queued before the call because Delete asks its question inside it.
  ctl.Delete();
  EXPECT_EQ(ui.texts().back(),
            "Deleted ANSI-271 eligibility benefit response files cannot be recovered. Ready to permanantly delete "
            "the selected ANSI-271 eligibility benefit response file [RU240606.001]?");
  EXPECT_TRUE(FilesIn(server + "ansi271/eligub92/archive").empty());
  EXPECT_EQ(ctl.Buttons(), (logs::EligibilityLogButtons{false, false}));
  EXPECT_EQ(Link(), "RU240606.001");

  // Refresh: the report manager with the 271 skip setting, then load and fill.
  c->settings.SkipRunReportManagerSilentEmptyMailboxAnsi271 = true;
  Stage(ResponseKind::Eligibility271, "F.X12", WithGroupDate("ELIG271.X12", "20240607"));
  ctl.Refresh();
  EXPECT_EQ(silentRuns.back(), "RPTVIEWR.EXE skip");
  EXPECT_EQ(ctl.Table().Text("A_FILE"), "RU240607.001");
  EXPECT_EQ(Link(), "RU240607.001");
  c->settings.RunReportManagerSilentAnsi271 = false;
  ctl.Refresh();
  // Two runs stand, one from Load and one from the first Refresh; with the setting off, the second
  // Refresh adds none.
  EXPECT_EQ(silentRuns.size(), 2u);
}

TEST_F(EligibilityLog, ASecondProcessHoldingTheEligibilityLockKeepsTheWindowShut) {
  int ready[2], done[2];
  // The child reports over ready whether it holds the lock; done keeps it alive until the parent
  // has been refused.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    core::UserAccessControl other(*c);
    // The result travels as a byte because a gtest failure in the child would not reach the
    // parent's results.
    char byte = other.RegisterUserSession() && other.AcquireEligibilityLock(false) >= 0 ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    // Leaves without unwinding, so the copied fixture is not torn down a second time on the shared
    // scratch files.
    _exit(0);
  }
  char byte = 0;
  // Blocks until the child has tried for the lock; without this wait the parent could get there
  // first.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  core::UserAccessControl mine(*c);
  ASSERT_TRUE(mine.RegisterUserSession());
  bool shown = false;
  EXPECT_FALSE(logs::RunUnderOperationLock(mine, core::kEligibilityLock, logs::kEligibilityLockedText,
                                           [&] { shown = true; }));
  EXPECT_FALSE(shown);
  EXPECT_EQ(ui.texts().back(),
            "Another user is currently accessing the ANSI-271 eligibility benefit response archive. Please perform "
            "this archive operation at a later time.");
  (void)!write(done[1], &byte, 1);
  int status = 0;
  // Must follow the write to done, or the child would wait for its byte and the parent for the
  // child.
  waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
}  // namespace responses::testing
