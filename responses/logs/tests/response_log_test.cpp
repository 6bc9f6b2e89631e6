// The log controllers over a scratch installation with the real report
// program stand-ins and real work tables in the private folder.
#include "responses/logs/response_log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/access_lock.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/datasets/ww_sets.h"
#include "responses/archives/tests/archive_fixture.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using logs::AckLogController;
using logs::StatusLogController;
using platform::ModalResult;

// Checks the acknowledgment and claim status controllers through the table rows, button states,
// message texts and files they leave behind. The view records report requests and can run a hook
// while a report is shown; the fixture replaces the report manager and the posting with recorders.
// Tests either stage files and call Load, copy files straight into the archive and call Fill, or
// append rows by hand, depending on how much of the path they need. Create comes first wherever a
// work table is used.
struct FakeView : logs::ResponseLogView {
  int changes = 0;
  bool printer = true;
  std::function<void()> whileShown;
  std::vector<logs::ResponseReportRequest> reports;
  std::vector<std::string> postReports;
  void RowsChanged() override { ++changes; }
  bool CheckDefaultPrinter() override { return printer; }
  void RestorePreviewGeometry() override {}
  void SavePreviewGeometry() override {}
  void ShowResponseReport(const logs::ResponseReportRequest& r) override {
    // Called before the request is recorded and while the controller is still inside its view
    // step, so a test can sample the busy state there.
    if (whileShown) whileShown();
    reports.push_back(r);
  }
  bool ShowPostReport(bool, const std::string& name, const std::string&, const std::string&, int mode) override {
    // Name and mode are joined into one text, as in "RU240604.001:2", so one comparison covers
    // both.
    postReports.push_back(name + ":" + std::to_string(mode));
    return true;
  }
};

class ResponseLogs : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(c->folders.PrivateDir);
    log.core = c.get();
    log.interaction = &ui;
    log.archive = &services;
    // Keeps only the program, so the size of silentRuns is the number of runs.
    log.runSilentReportArchive = [this](const std::string& program, bool, bool) { silentRuns.push_back(program); };
    // Stands in for the posting and leaves a detail file, because the controller tells a posted
    // file by its detail; a recorder alone would leave PostedText at "NO".
    log.post = [this](bool, const std::string& name) {
      posted.push_back(name);
      WriteText(Archive(ResponseKind::ClaimStatus277).DetailFolder() + PostingDetailName(name), "detail");
      return true;
    };
  }
  void TearDown() override {
    privateDb.SetCBEngine(nullptr);
    ArchiveTest::TearDown();
  }
  // Takes the prefix in either case and counts files, not tables; one open work table accounts for
  // two of them.
  std::vector<std::string> WorkTables() const {
    std::vector<std::string> out;
    for (const std::string& f : FilesIn(c->folders.PrivateDir))
      if (f.rfind("dyna", 0) == 0 || f.rfind("DYNA", 0) == 0) out.push_back(f);
    return out;
  }
  // Gives -1 for a table that is not open, so a disabled kind cannot be mistaken for an empty
  // archive.
  static int Rows(logs::LogWorkTable& t) {
    if (!t.IsOpen()) return -1;
    // Deleted rows stay in the file until the table goes; the set skips them.
    dbaccess::TwwCBTSet& set = t.Set();
    const std::int32_t at = set.GetBookmark();
    int n = 0;
    for (set.First(); !set.Eof() && set.IsValidRecord(); set.Next()) ++n;
    // Puts the current row back after the walk, since Text, Buttons and Delete work on whichever
    // row is current.
    if (at > 0) set.GoToRecNo(at);
    return n;
  }
  // Adds up the counts of all rows of the type, so the result does not depend on whether uses
  // share a row or have one each.
  static int Statistic(const char* type) {
    dbaccess::TCBTable stats;
    stats.DataBaseName = core::kMainDataBaseName;
    stats.SetFileAlias("STATDATA");
    stats.Open();
    int n = 0;
    for (stats.GoTop(); !stats.Eof(); stats.Skip(1))
      if (stats.FieldAsString("SD_TYPE") == type) n += stats.FieldAsInteger("SD_COUNT1");
    return n;
  }
  std::string AckArchive() { return Archive(ResponseKind::Ack997).ArchiveFolder(); }
  std::string StatusArchive() { return Archive(ResponseKind::ClaimStatus277).ArchiveFolder(); }

  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
  logs::LogServices log;
  FakeView view;
  std::vector<std::string> silentRuns, posted;
};

// With both kinds on, 997 is checked first and the panel offers the choice; with one on, that kind
// is selected without a panel; with none, Current gives nullptr.
TEST_F(ResponseLogs, TheEnabledKindsDecideTablesPanelAndButtons) {
  struct Case {
    bool on997, on824;
    bool panel, selected997, table997, table824, current;
  } cases[] = {
      {true, true, true, true, true, true, true},
      {true, false, false, true, true, false, true},
      {false, true, false, false, false, true, true},
      {false, false, false, false, false, false, false},
  };
  for (const Case& k : cases) {
    c->settings.EnableAnsi997FileArchiveSupport = k.on997;
    c->settings.EnableAnsi824FileArchiveSupport = k.on824;
    {
      // Lives in an inner block so that its destructor has removed the work tables before the
      // folder is checked for leftovers.
      AckLogController log997(log, true, view);
      log997.Create();
      log997.Load();
      EXPECT_EQ(log997.PanelVisible(), k.panel);
      EXPECT_EQ(log997.Ack997Selected(), k.selected997);
      EXPECT_EQ(log997.Table997().IsOpen(), k.table997);
      EXPECT_EQ(log997.Table824().IsOpen(), k.table824);
      EXPECT_EQ(log997.Current() != nullptr, k.current);
      EXPECT_EQ(log997.Buttons(), logs::AckLogButtons{});  // an empty archive
      // Two files for each open table: both kinds give 4, one gives 2, none gives 0.
      EXPECT_EQ(WorkTables().size(), static_cast<std::size_t>(k.table997) * 2 + static_cast<std::size_t>(k.table824) * 2);
      EXPECT_EQ(silentRuns.size(), static_cast<std::size_t>(k.on997) + static_cast<std::size_t>(k.on824));
    }
    EXPECT_TRUE(WorkTables().empty()) << "removed with the window";
    // The fixture outlives the cases; uncleared, the second case would count the first one's two
    // runs as well as its own.
    silentRuns.clear();
  }
}

// Follows one row from load to deletion; the later checks depend on the counts and the current row
// left by the earlier ones.
TEST_F(ResponseLogs, AcknowledgmentRowsViewAndDeleteTheLastRow) {
  core::settings().EnableAdvancedStatistics = true;
  Stage(ResponseKind::Ack997, "A.X12", WithGroupDate("ACK997A.X12", "20240601"));
  AckLogController ack(log, true, view);
  ack.Create();
  ack.Load();
  ASSERT_EQ(Rows(ack.Table997()), 1);
  logs::LogWorkTable& t = ack.Table997();
  EXPECT_EQ(t.Text("A_FILE"), "AU240601.001");
  EXPECT_EQ(t.Text("A_DATE"), "20240601");
  EXPECT_EQ(ack.Buttons(), (logs::AckLogButtons{true, true}));

  // Closing is refused while the report is built; the statistic counts once.
  bool closable = true;
  // Samples CanClose from inside the report display, the only moment it should be false; the check
  // after the views shows that the flag was dropped again.
  view.whileShown = [&] { closable = ack.CanClose(); };
  ack.ViewReport();
  // Takes the same way as ViewReport while the View button is on, hence two reports and a
  // statistic of 2.
  ack.GridEnter();
  ASSERT_EQ(view.reports.size(), 2u);
  EXPECT_FALSE(closable);
  EXPECT_TRUE(ack.CanClose());
  const logs::ResponseReportRequest& r = view.reports[0];
  EXPECT_EQ(r.kind, ResponseKind::Ack997);
  EXPECT_EQ(r.reportFile, c->folders.PrivateDir + "AR997TMP.TXT");
  // Only the date is compared, as the time is not fixed here; the length of 19 is 10 for the date,
  // a blank and 8 for "hh:mm:00".
  EXPECT_EQ(r.fileDateTime.substr(0, 11), "06/01/2024 ");
  EXPECT_EQ(r.fileDateTime.size(), 19u);
  EXPECT_EQ(r.serialNumber, t.Text("A_SERIAL"));
  EXPECT_EQ(Statistic("RAK"), 2);

  // No printer: nothing is built.
  view.printer = false;
  // The printer check comes before any building, so the report count stays at 2.
  ack.ViewReport();
  EXPECT_EQ(view.reports.size(), 2u);

  // Kept to show that Delete removes the file and the row but does not rewrite the listing.
  const std::string listing = ReadText(Archive(ResponseKind::Ack997).ListingFile());
  ui.answerNext(ModalResult::cancel);
  ack.Delete();
  EXPECT_EQ(Rows(t), 1);
  ui.answerNext(ModalResult::ok);
  ack.Delete();
  EXPECT_EQ(ui.texts().back(),
            "Deleted acknowledgment files cannot be recovered. Ready to permanantly delete the selected acknowledgment "
            "file [AU240601.001]?");
  EXPECT_EQ(Rows(t), 0);
  EXPECT_FALSE(fs::exists(AckArchive() + "AU240601.001"));
  EXPECT_EQ(ack.Buttons(), logs::AckLogButtons{});
  EXPECT_EQ(ReadText(Archive(ResponseKind::Ack997).ListingFile()), listing) << "left to the next fill";
  // The listing still names the deleted file at this point; the fill must not bring its row back.
  ack.Fill(true);
  EXPECT_EQ(Rows(t), 0);
}

TEST_F(ResponseLogs, ARefreshLoadsOnlyTheCheckedKind) {
  c->settings.EnableAnsi824FileArchiveSupport = true;
  AckLogController ack(log, true, view);
  ack.Create();
  ack.Load();
  // Staged after Load, so both files are still waiting when Refresh runs and it shows which kind
  // was taken.
  Stage(ResponseKind::Ack997, "A.X12", WithGroupDate("ACK997A.X12", "20240601"));
  Stage(ResponseKind::Ack824, "B.X12", WithGroupDate("ADV824.X12", "20240602"));
  ack.SelectReportType(false);
  silentRuns.clear();
  ack.Refresh();
  EXPECT_EQ(silentRuns.size(), 1u);
  EXPECT_EQ(Rows(ack.Table824()), 1);
  EXPECT_EQ(Rows(ack.Table997()), 0);
  // The 997 file still lies in staging, so the refresh did not load it, beyond merely not showing
  // it.
  EXPECT_EQ(FilesIn(Archive(ResponseKind::Ack997).StagingFolder()), std::vector<std::string>{"A.X12"});
  ack.ViewReport();
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_EQ(view.reports[0].kind, ResponseKind::Ack824);
  // Each kind has its own report text in the private folder, AR824TMP.TXT here and AR997TMP.TXT
  // for 997.
  EXPECT_EQ(view.reports[0].reportFile, c->folders.PrivateDir + "AR824TMP.TXT");
}

TEST_F(ResponseLogs, ListingLinesThatDoNotParseAreLeftOut) {
  AckLogController ack(log, true, view);
  ack.Create();
  // Copied straight into the archive past staging and load, since Fill builds its rows from the
  // archive's listing.
  fs::copy(TestDataFile("ACK997A.X12"), AckArchive() + "AU240601.001");
  fs::copy(TestDataFile("ACK997R.X12"), AckArchive() + "AU240602.001");
  // This first fill also writes the listing file that is spoiled below.
  ack.Fill(true);
  ASSERT_EQ(Rows(ack.Table997()), 2);
  // A line with a bad name or too few fields in the cached listing.
  const std::string listingFile = Archive(ResponseKind::Ack997).ListingFile();
  std::string listing = ReadText(listingFile);
  WriteText(listingFile, listing + "20240603|1200|x\r\n");
  // Makes the listing an hour newer than the archive folder, so the fill reads it as it stands; a
  // rebuilt listing would lose the bad line before it was ever parsed.
  fs::last_write_time(listingFile, fs::last_write_time(AckArchive()) + std::chrono::hours(1));
  ack.Fill(true);
  EXPECT_EQ(Rows(ack.Table997()), 2);
  // Had the line dated 20240603 been accepted, it would be a third row and, being the newest, the
  // current one.
  EXPECT_EQ(ack.Table997().Text("A_FILE"), "AU240602.001") << "the grid ends on the newest row";
}

// The third case has both supports on but production off and reads like responses alone:
// acknowledgments show only with the production setting too.
TEST_F(ResponseLogs, ClaimStatusCaptionsAndColumnsFollowTheSettings) {
  struct Case {
    bool status276, ack277, production;
    const char *caption, *refresh;
    bool responses, acks;
  } cases[] = {
      {false, true, true, "Claim Acknowledgment Log", "Refresh Claim Acknowledgment File Log", false, true},
      {true, false, true, "Claim Status Response Log", "Refresh Claim Status Response File Log", true, false},
      {true, true, false, "Claim Status Response Log", "Refresh Claim Status Response File Log", true, false},
      {true, true, true, "Claim Status Response & Acknowledgment Log",
       "Refresh Claim Status Response && Acknowledgment File Log", true, true},
  };
  for (const Case& k : cases) {
    c->settings.EnableAnsi276ClaimStatusSupport = k.status276;
    c->settings.EnableAnsi277ClaimAcknowledgmentSupport = k.ack277;
    c->settings.AllowUB92Ansi5010Production = k.production;
    // No Create here: caption, refresh item and columns come from the settings and need no table.
    StatusLogController status(log, true, view);
    EXPECT_EQ(status.Caption(), k.caption);
    // The refresh item doubles the ampersand where the caption has one, because a menu text takes
    // a single "&" as the mark of its shortcut letter.
    EXPECT_EQ(status.RefreshItem(), k.refresh);
    EXPECT_EQ(status.ResponsesColumnVisible(), k.responses);
    EXPECT_EQ(status.AcksColumnVisible(), k.acks);
  }
}

TEST_F(ResponseLogs, PostingTurnsNoIntoYesAndTheButtonIntoThePostReport) {
  // Keeps Load from posting by itself, so the row starts at "NO" and the button still offers the
  // posting.
  c->settings.AutoPostAnsi277ToClaimsOnLoad = false;
  Stage(ResponseKind::ClaimStatus277, "S.X12", WithGroupDate("STAT277.X12", "20240604"));
  StatusLogController status(log, true, view);
  status.Create();
  status.Load();
  ASSERT_EQ(Rows(status.Table()), 1);
  EXPECT_EQ(status.PostedText(), "NO");
  logs::StatusLogButtons b = status.Buttons();
  EXPECT_EQ(b.PostCaption, "&Post Response File");
  EXPECT_EQ(b.PostItem, "Post Claim Status Response File");
  EXPECT_FALSE(b.FilteredItemsVisible);
  EXPECT_TRUE(b.Post && b.PostItems);
  EXPECT_EQ(b.ViewCaption, "&View Response Report");

  ui.answerNext(ModalResult::cancel);
  // The button asks before it posts; on cancel the posting function is not called and the row
  // stays unposted.
  status.Post(logs::PostChoice::button);
  EXPECT_TRUE(posted.empty());
  ui.answerNext(ModalResult::ok);
  status.Post(logs::PostChoice::button);
  EXPECT_EQ(ui.texts().back(), "Ready to post all responses from the selected ANSI-277 claim status response file?");
  EXPECT_EQ(posted, std::vector<std::string>{"RU240604.001"});
  EXPECT_EQ(status.PostedText(), "YES");
  // Buttons returns a snapshot, so it has to be read again after the posting.
  b = status.Buttons();
  EXPECT_EQ(b.PostCaption, "View &Post Report");
  EXPECT_EQ(b.PostItem, "View Claim Status Response Post Report");
  EXPECT_TRUE(b.FilteredItemsVisible);

  // Once the file is posted, each choice opens the post report instead of posting: button and all
  // pass mode 2, posted passes 0 and skipped passes 1.
  for (auto [choice, mode] : {std::pair{logs::PostChoice::button, 2}, {logs::PostChoice::all, 2},
                              {logs::PostChoice::posted, 0}, {logs::PostChoice::skipped, 1}})
  {
    status.Post(choice);
    EXPECT_EQ(view.postReports.back(), "RU240604.001:" + std::to_string(mode));
  }
  EXPECT_EQ(view.postReports.size(), 4u);

  // No acknowledgments: no rejects-only question.
  core::settings().EnableAdvancedStatistics = true;
  // The count of dialogs before the view; an equal count afterwards means no question was asked.
  const std::size_t asked = ui.calls().size();
  status.ViewReport();
  EXPECT_EQ(ui.calls().size(), asked);
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_EQ(view.reports[0].kind, ResponseKind::ClaimStatus277);
  EXPECT_TRUE(view.reports[0].hasResponses);
  EXPECT_FALSE(view.reports[0].hasAcknowledgments);
  EXPECT_EQ(Statistic("RCA"), 1);

  // Delete takes the posting detail too.
  const std::string detail = Archive(ResponseKind::ClaimStatus277).DetailFolder() + "RU240604.D01";
  ASSERT_TRUE(fs::exists(detail));
  ui.answerNext(ModalResult::ok);
  status.Delete();
  EXPECT_FALSE(fs::exists(detail));
  EXPECT_FALSE(fs::exists(StatusArchive() + "RU240604.001"));
  EXPECT_EQ(Rows(status.Table()), 0);
  // An empty table gives the default structure, so the captions fall back to their initial texts
  // as well as the flags.
  EXPECT_EQ(status.Buttons(), logs::StatusLogButtons{});
}

// The file holds acknowledgments and no responses, so there is nothing to post and "N/A" stands in
// place of "NO".
TEST_F(ResponseLogs, AcknowledgmentFilesAskForRejectsOnlyAndKeepThePostReportOfADetail) {
  fs::copy(TestDataFile("STA277CA.X12"), StatusArchive() + "RU240605.001");
  StatusLogController status(log, true, view);
  status.Create();
  // Fill without Load, so neither the report manager nor an automatic posting takes part.
  status.Fill();
  ASSERT_EQ(Rows(status.Table()), 1);
  EXPECT_EQ(status.PostedText(), "N/A");
  logs::StatusLogButtons b = status.Buttons();
  EXPECT_FALSE(b.Post);
  EXPECT_EQ(b.ViewCaption, "&View Ack Report");
  // A detail of a file without responses still offers its post report.
  WriteText(Archive(ResponseKind::ClaimStatus277).DetailFolder() + "RU240605.D01", "detail");
  b = status.Buttons();
  EXPECT_TRUE(b.Post);
  // The detail brings back only the button; the separate post items stay off for a file without
  // responses.
  EXPECT_FALSE(b.PostItems);
  EXPECT_EQ(b.PostCaption, "View &Post Report");
  EXPECT_EQ(status.PostedText(), "YES");

  ui.answerNext(ModalResult::yes);
  status.ViewReport();
  EXPECT_EQ(ui.texts().back(), "Do you want the Claim Acknowledgment report to include only rejected claims?");
  // Yes adds the option as the last argument of the report program's run.
  EXPECT_EQ(runs.back().back(), "/ERR_ONLY");
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_TRUE(view.reports[0].hasAcknowledgments);
  c->settings.EnablePromptForClaimAckRejectsOnlyReport = false;
  const std::size_t asked = ui.calls().size();
  status.ViewReport();
  // With the prompt setting off the report is built without asking, even for a file with
  // acknowledgments.
  EXPECT_EQ(ui.calls().size(), asked);
}

// The wording follows which of the two totals is above zero; with both or neither, the neutral
// ANSI-277 texts are used.
TEST_F(ResponseLogs, TheViewCaptionsFollowTheHiddenTotals) {
  StatusLogController status(log, true, view);
  status.Create();
  struct Case {
    int responses, acks;
    const char *view, *item, *remove;
  } cases[] = {
      {3, 0, "&View Response Report", "View Claim Status Response Report", "Delete Selected Claim Status Response Entry"},
      {0, 2, "&View Ack Report", "View Claim Acknowledgment Report", "Delete Selected Claim Acknowledgment Entry"},
      {3, 2, "&View Report", "View ANSI-277 Claim Report", "Delete Selected ANSI-277 Claim Entry"},
      {0, 0, "&View Report", "View ANSI-277 Claim Report", "Delete Selected ANSI-277 Claim Entry"},
  };
  dbaccess::TwwCBTSet& set = status.Table().Set();
  for (const Case& k : cases) {
    // Rows go straight into the work table, without archive files; the one just posted is current,
    // so Buttons judges that row.
    set.Append();
    set.ReplaceString("A_FILE", "RU240601.001");
    set.ReplaceInteger("A_TRSPCNT", k.responses);
    set.ReplaceInteger("A_TACKCNT", k.acks);
    set.Post();
    const logs::StatusLogButtons b = status.Buttons();
    EXPECT_EQ(b.ViewCaption, k.view);
    EXPECT_EQ(b.ViewItem, k.item);
    EXPECT_EQ(b.DeleteItem, k.remove);
  }
}

TEST_F(ResponseLogs, DateTimeAndTitleTexts) {
  EXPECT_EQ(logs::LogDateText("20240604"), "06/04/2024");
  // Seven digits instead of eight: a wrong length gives an empty text rather than a shifted date,
  // and the three-digit time below is treated alike.
  EXPECT_EQ(logs::LogDateText("2024064"), "");
  EXPECT_EQ(logs::LogTimeText("0815"), "08:15");
  EXPECT_EQ(logs::LogTimeText("815"), "");
  // The stored time has no seconds, so the text ends in ":00".
  EXPECT_EQ(logs::ResponseFileDateTime("20240604", "0815"), "06/04/2024 08:15:00");
  struct Case {
    bool responses, acks;
    const char* title;
  } cases[] = {{true, false, " ANSI-277 CLAIM STATUS RESPONSE REPORT"},
               {false, true, " ANSI-277 CLAIM ACKNOWLEDGMENT REPORT"},
               {true, true, " ANSI-277 CLAIM REPORT"},
               {false, false, " ANSI-277 CLAIM REPORT"}};
  // With neither flag set the title is the same as with both, the general claim report.
  for (const Case& k : cases) {
    logs::ResponseReportRequest r;
    r.kind = ResponseKind::ClaimStatus277;
    r.hasResponses = k.responses;
    r.hasAcknowledgments = k.acks;
    EXPECT_EQ(logs::ResponseReportTitle(r), k.title);
  }
}

// Goes through the lock twice for each type: refused while the child holds it, then granted once
// the child has ended.
TEST_F(ResponseLogs, ALockHeldByAnotherProcessShowsTheErrorAndLoadsNothing) {
  for (auto [type, text] : {std::pair{core::kAnsi997ArchiveLock, logs::kAckArchiveLockedText},
                            {core::kClaimStatusLock, logs::kClaimStatusLockedText}}) {
    // New pipes for each lock type, closed at the end of the round, so no byte of one child can
    // reach the next.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      core::UserAccessControl other(*c);
      // The session is registered first, and the lock is tried only if that succeeds; a result
      // below 0 means it was not obtained.
      const bool held = other.RegisterUserSession() &&
                        other.AcquireOperationLock(static_cast<core::AccessLockType>(type), false) >= 0;
      char byte = held ? '1' : '0';
      (void)!write(ready[1], &byte, 1);
      (void)!read(done[0], &byte, 1);
      _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    core::UserAccessControl mine(*c);
    ASSERT_TRUE(mine.RegisterUserSession());
    bool shown = false;
    EXPECT_FALSE(logs::RunUnderOperationLock(mine, type, text, [&] { shown = true; }));
    EXPECT_FALSE(shown);
    // The box must show the text passed in for this lock type, not one fixed message for both.
    EXPECT_EQ(ui.texts().back(), text);
    (void)!write(done[1], &byte, 1);
    int status = 0;
    // The child releases nothing itself; its lock goes when the process ends, so the second
    // attempt has to wait for that.
    waitpid(child, &status, 0);
    // Free again: the window runs and the lock is given back afterwards.
    EXPECT_TRUE(logs::RunUnderOperationLock(mine, type, text, [&] { shown = true; }));
    EXPECT_TRUE(shown);
    // Taking the lock by hand shows that the finished run gave it back; it is released at once so
    // that nothing stays held after the round.
    EXPECT_GE(mine.AcquireOperationLock(static_cast<core::AccessLockType>(type), false), 0);
    mine.ReleaseOperationLock(static_cast<core::AccessLockType>(type));
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  }
}

}  // namespace
}  // namespace responses::testing
