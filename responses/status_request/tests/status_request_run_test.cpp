/*
 * Drives the institutional claim status request from queue to request file and checks that claim
 * marks, history rows, queue and server folder agree afterwards. The tests start from four queued
 * claims, three of which can be requested, and then disturb the run through filters, settings,
 * record locks, injected failures or a kill. Settings and window callbacks have to be in place
 * before the run starts, because the callbacks are how a test steps in midway. After a kill,
 * recovery comes first and the results are read only then.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/request_file_journal.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/engine/include/engine4_testing.h"
#include "core/sharedtables/global_lists.h"
#include "platform/delphi/clock.h"
#include "responses/status_request/status_request_run.h"
#include "responses/status_request/tests/status_request_fixture.h"
#include "responses/status_request/tests/status_request_run_fixture.h"

namespace responses::status_request {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;
using testing::RecordingWindow;

// The institutional run alone.
class StatusRequestRun : public testing::KindRunFixture {
 protected:
  void SetUp() override {
    KindRunFixture::SetUp();
    // Without a translator command of its own a test uses this one, the translator built next to
    // the libraries in the program folder.
    c->settings.DefaultUB92ClaimStatusRequestAnsiCommand = std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276";
    messages = {};
  }

  // Hides the base method of the same name and does less: it only adds and queues the claims.
  // Tables, settings, files and window are left alone, so tests that loop must clear them first.
  void FourClaims() { AddFourClaims(InstitutionalStatusRequest()); }
  bool RunIt(std::string programFolder = KESTR_PROGRAM_FOLDER) {
    // The base name is spelled out because this method hides it. The family is fixed here, so the
    // tests below need not pass it.
    return KindRunFixture::RunIt(InstitutionalStatusRequest(), std::move(programFolder));
  }
  std::vector<std::string> ClaimMarks() { return KindRunFixture::ClaimMarks(InstitutionalStatusRequest()); }
  std::vector<std::string> HistoryRows() { return KindRunFixture::HistoryRows(InstitutionalStatusRequest()); }
};

// Indicator, date and trace number of each claim, joined by slashes, before any run; claim 2 has
// its trace number from the start.
const std::vector<std::string> kUnmarked = {"//", "//OLDTRACE2", "//", "//"};

TEST_F(StatusRequestRun, ARunMarksTheRequestedClaimsAndLeavesTheOthersQueued) {
  FourClaims();
  ASSERT_TRUE(RunIt()) << LastMessage();
  EXPECT_EQ(ClaimMarks(), (std::vector<std::string>{"R/20250104/202501040000000001U", "R/20250104/OLDTRACE2",
                                                    "R/20250104/202501040000000003U", "//"}));
  EXPECT_EQ(HistoryRows(), (std::vector<std::string>{"1 R 20250104", "2 R 20250104", "3 R 20250104"}));
  // Claim 4 is still in the claim list, so it is not requested and its entry is the only one left.
  EXPECT_EQ(core::globalLists().UB92ClaimStatusRequestQueue, (std::vector<std::string>{"4|12/10/2024"}));
  EXPECT_EQ(ReadFile(server + "BCREQ276.DAT").substr(0, 3), "ISA");      // translated
  EXPECT_EQ(ReadFile(server + "SAVE276U.DAT").substr(0, 3), "HDR");      // the library's own file kept
  // The translator's input and output are working files in the install folder and must be gone
  // after the run.
  EXPECT_FALSE(fs::exists(install + "XLATE276.REQ"));
  EXPECT_FALSE(fs::exists(install + "XLATE276.DAT"));
  EXPECT_TRUE(fs::exists(install + "private/BCSTATPR.DBF"));  // kept for the result reports
  EXPECT_EQ(window.progress.back(), "Claim status request complete (3 claims processed)");
  // One update for each of the three rows; claim 4 never reaches the process table.
  EXPECT_EQ(window.updates, 3);
  EXPECT_TRUE(window.cancelDisabled);
  EXPECT_EQ(LastMessage(),
            "The claim status request prepare operation has completed successfully. However, not all claims in the "
            "request queue were processed. Some of the claims did not meet the specified filter criteria. The "
            "unprocessed claims have been left in the claim status request queue.");
  const std::vector<std::string> expectedLog = {"",
                                                "Starting Institutional claim status request prepare operation",
                                                "  Status: PRODUCTION",
                                                "  LOB/Payer: INCLUDE ALL",
                                                "Creating Institutional claim status request process table"};
  ASSERT_GE(messages.logs.size(), expectedLog.size());
  // Only the first five entries are compared in order; the later ones are looked up one by one,
  // wherever they stand.
  EXPECT_EQ(std::vector<std::string>(messages.logs.begin(), messages.logs.begin() + 5), expectedLog);
  EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(),
                      "  Requested status for 3 claims valued at $301.50"),
            messages.logs.end());
  // Skipped counts rows of the process table, so claim 4, which has no row, does not add to it.
  EXPECT_NE(std::find(messages.logs.begin(), messages.logs.end(), "  Skipped 0 claims valued at $0.00"),
            messages.logs.end());
  // The shared claim table is closed again and holds no lock.
  EXPECT_FALSE(core::SharedTable(core::kSharedBCClaim)->IsOpen());
}

// Each case sets one thing apart from a normal run and states the result, the marks, the start of
// the last message and whether a request file remains. Finding no matching claim counts as
// success, while a cancel or a failed step returns false.
TEST_F(StatusRequestRun, TheRunsEdgeCases) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool result;
    std::vector<std::string> marks;
    std::string message;    // the start of the last message
    bool requestFile;       // a request file is left in the server folder
  };
  const Case cases[] = {
      {"nothing qualifies",
       [this] { request.LobFilter.Set("XYZ"); },
       true, kUnmarked, "None of the claims for which status has been requested meet the specified matching", false},
      {"the library requests nothing",
       [this] {
         // The LOB matches this time, but the claims carry payer 12345, so the payer filter alone
         // rules them out.
         request.LobFilter.Set("COM");
         request.PayerFilter.Set("99999");
       },
       true, kUnmarked, "None of the claims", false},
      {"native in lower case",
       [this] { c->settings.DefaultUB92ClaimStatusRequestAnsiCommand = "native"; }, true,
       {"R/20250104/202501040000000001U", "R/20250104/OLDTRACE2", "R/20250104/202501040000000003U", "//"},
       "The claim status request prepare operation has completed successfully.", true},
      {"a translator that is not there",
       [this] { c->settings.DefaultUB92ClaimStatusRequestAnsiCommand = "NOSUCHXLATE"; }, false,
       kUnmarked, "Unable to generate the ANSI-276 format claim status request file (Exit Code = 98).", false},
      {"a library that is not there", [] {}, false, kUnmarked,
       "Unable to load claim status request prepare library. The claim status request file has not been created.",
       false},
      {"a library without the kind's exports",
       [this] {
         // Copies the professional library under the institutional one's file name. It loads, but
         // the functions the institutional run looks up are not in it, so the run gets past
         // loading and fails at the next step.
         fs::create_directories(root + "/wronglib/");
         fs::copy_file(std::string(KESTR_PROGRAM_FOLDER) + "/RWTBSREQ.so", root + "/wronglib/RWTBCREQ.so",
                       fs::copy_options::overwrite_existing);
       },
       false, kUnmarked,
       "Unable to retrieve function addresses from claim status request prepare library. The claim status request "
       "file has not been created.",
       false},
      {"a library error with its text", [this] { request.RequestFileName.Set("../BCREQ276.DAT"); }, false, kUnmarked,
       "Error during claim status request file preparation [The claim status request file name is not a plain file "
       "name.]. The claim status request file has not been created.",
       false},
      {"a translator that cannot write its output",
       [this] {
         c->settings.DefaultUB92ClaimStatusRequestAnsiCommand =
             std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276 XLATE276.REQ nofolder/XLATE276.DAT";
       },
       false, kUnmarked, "Unable to generate the ANSI-276 format claim status request file (Exit Code = 3).", false},
      {"a translator that does not end in time",
       [this] {
         c->settings.DefaultUB92ClaimStatusRequestAnsiCommand = "/bin/sleep 5";
         c->settings.MaxWaitXlate276 = 200;
       },
       false, kUnmarked, "Unable to generate the ANSI-276 format claim status request file (Exit Code = 97).", false},
      {"a cancel in the progress method",
       [this] {
         // Fires on the first row the library reports, after the process table has been built.
         window.onUpdate = [this](const TClaimStatusPrepareStatus&) { run->RequestCancel(); };
       },
       false, kUnmarked, "The claim status request prepare operation has been cancelled at the user's request.",
       false},
      {"a cancel while the process table is built, when nothing qualifies",
       [this] {
         // No claim matches, so onUpdate would have nothing to report; the cancel has to come from
         // the progress text instead. It must win over the "None of the claims" ending, which
         // would return true.
         request.LobFilter.Set("XYZ");
         window.onProgress = [this](std::string_view text) {
           if (text == "Building claim status request process table ...") run->RequestCancel();
         };
       },
       false, kUnmarked, "The claim status request prepare operation has been cancelled at the user's request.",
       false},
      {"a restricted combination",
       [this] { c->settings.PrepareUB92RestrictedLOBsAndPayers = "|COM|12345|A|"; }, false,
       kUnmarked, "Claims for LOB = \"COM\" and Payer = \"12345\" are currently included in the claim status", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Undoes what the case before left in tables, files, settings, filters and window; any of it
    // left over would change the next result.
    Empty("BCCLAIM");
    Empty("BCRSPNS");
    fs::remove(server + "BCREQ276.DAT");
    fs::remove(server + "SAVE276U.DAT");
    c->settings = core::Settings();
    c->settings.DefaultUB92ClaimStatusRequestAnsiCommand = std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276";
    request.LobFilter.Set("");
    request.PayerFilter.Set("");
    window = {};
    messages = {};
    FourClaims();
    const std::string name = test.name;
    // The folder is picked by the case's name, so renaming either of these two cases sends it to
    // the normal program folder.
    const std::string folder = name == "a library that is not there"         ? root + "/"
                               : name == "a library without the kind's exports" ? root + "/wronglib/"
                                                                                : std::string(KESTR_PROGRAM_FOLDER);
    // Set again before setUp, because one case replaces it with a name the library refuses.
    request.RequestFileName.Set("BCREQ276.DAT");
    test.setUp();
    EXPECT_EQ(RunIt(folder), test.result) << LastMessage();
    EXPECT_EQ(ClaimMarks(), test.marks);
    EXPECT_EQ(LastMessage().rfind(test.message, 0), 0u) << LastMessage();
    EXPECT_EQ(fs::exists(server + "BCREQ276.DAT"), test.requestFile);
    // The queue is checked only for runs that fail: none of their four entries may be lost.
    if (!test.result) {
      EXPECT_EQ(core::globalLists().UB92ClaimStatusRequestQueue.size(), 4u);
    }
    // A history row goes with each requested claim, so there are three with a request file and
    // none without.
    EXPECT_TRUE(HistoryRows().size() == (test.requestFile ? 3u : 0u));
  }
}

// Locks records 1 to 3, the only claims that could be requested. The run still succeeds, but with
// every row skipped it must leave no request file and must say that nothing was processed.
TEST_F(StatusRequestRun, AClaimLockedElsewhereIsSkippedAndAllRowsSkippedLeaveNoFile) {
  FourClaims();
  const CODE4 elsewhere = code4initP();
  const DATA4 other = d4open(elsewhere, (data + "BCCLAIM").c_str());
  for (long rec : {1L, 2L, 3L}) ASSERT_EQ(d4lock(other, rec), 0);
  ASSERT_TRUE(RunIt()) << LastMessage();
  // Drops the other engine's locks before the claims are read back.
  code4initUndo(elsewhere);
  EXPECT_EQ(ClaimMarks(), kUnmarked);
  EXPECT_FALSE(fs::exists(server + "BCREQ276.DAT"));
  EXPECT_EQ(window.progress.back(), "Claim status request complete (no claims processed)");
  EXPECT_NE(LastMessage().find("Review the error report for information on any rejected claims."), std::string::npos);
}

// Kept outside the test because the hook lambdas capture nothing. A g_killAtStep of 0 lets the run
// finish, which is how the steps are counted.
long g_killAtStep = 0, g_lastStep = 0;

// Killed at every step, the next run finds the claims' marks, their history
// rows and the request file as before the run or as after it, never
// between: once over the journal's steps and the library's progress, once
// over the translation's file steps and the update's row changes.
TEST_F(StatusRequestRun, AKilledRunIsFoundWholeOrNotAtAll) {
  const std::vector<std::string> marked = {"R/20250104/202501040000000001U", "R/20250104/OLDTRACE2",
                                           "R/20250104/202501040000000003U", "//"};
  const std::vector<std::string> history = {"1 R 20250104", "2 R 20250104", "3 R 20250104"};
  const std::string journal = ClaimStatusRequestJournalPath(*c, InstitutionalStatusRequest());
  for (const bool journalSteps : {true, false}) {
    SCOPED_TRACE(journalSteps ? "journal steps" : "file and row steps");
    long steps = 0;
    // The first round, with killAt 0, only counts the steps; the rounds after it kill at 1, 2 and
    // so on up to that count. With 6 steps that makes seven children.
    for (long killAt = 0; killAt == 0 || killAt <= steps; ++killAt) {
      SCOPED_TRACE(killAt);
      request.RequestFileName.Set("BCREQ276.DAT");
      // Calls the full base version, since the shorter one in this class would not empty the
      // tables between rounds.
      KindRunFixture::FourClaims(InstitutionalStatusRequest());
      { std::ofstream(server + "BCREQ276.DAT") << "OLD"; }
      // The child opens what it locks: its locks go with it.
      core::FreeSharedTables();
      // The run is killed in a child process, so the parent survives to look at the files. Hooks
      // and callbacks set in the child do not exist in the parent.
      const pid_t child = fork();
      if (child == 0) {
        g_killAtStep = killAt;
        if (journalSteps) {
          common::testing::SetJournalStepHook([](long step) {
            g_lastStep = step;
            if (step == g_killAtStep) raise(SIGKILL);
          });
          // Makes each row the library reports a step of its own, so a kill can also fall between
          // two rows.
          window.onUpdate = [](const TClaimStatusPrepareStatus&) { common::JournalStep(); };
          // Every flush of a table, the library's own among them.
          code4flushHook([](DATA4) { common::JournalStep(); });
        } else {
          window.onUpdate = [](const TClaimStatusPrepareStatus& status) {
            // Counting begins at the third and last row, so the kills of this pass fall in the
            // translation and the update.
            if (status.RequestedCount + status.SkippedCount == 3) core::recordsets::testing::KillAfter(g_killAtStep);
          };
        }
        const bool done = RunIt();
        // Reached only if the child was not killed. The stream is a temporary, so it is written
        // and closed at the end of this statement, before _exit, which would flush nothing.
        std::ofstream(root + "/steps") << (journalSteps ? g_lastStep : core::recordsets::testing::CountedChanges());
        // Ends the child without running the test's teardown or exit handlers, which would
        // otherwise work on files the parent still uses.
        _exit(done ? 0 : 1);
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (killAt == 0) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream(root + "/steps") >> steps;
        // A count near zero would mean the hooks saw nothing, and the kill rounds would then prove
        // nothing.
        ASSERT_GE(steps, 6);
        continue;
      }
      // The child must have died by the signal; a normal exit means the step was never reached and
      // this round tested nothing.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before the step";

      // The tables are opened afresh, so recovery works on what the dead child left on disk. The
      // shared claim table must be open while it runs.
      core::FreeSharedTables();
      core::OpenSharedTable(core::kSharedBCClaim);
      const auto recovery = RecoverInterruptedClaimStatusRequest(*c, InstitutionalStatusRequest());
      core::CloseSharedTable(core::kSharedBCClaim);
      // Either there was nothing to recover or the changes were rolled back; any other outcome
      // fails.
      EXPECT_TRUE(recovery == common::DeadRunRecovery::none || recovery == common::DeadRunRecovery::rolledBack);
      EXPECT_FALSE(fs::exists(journal));
      // Nothing else of the run in the server folder: no part of a file under another name.
      for (const auto& e : fs::directory_iterator(server)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "BCREQ276.DAT" || name == "SAVE276U.DAT" || fs::is_directory(e.path()) ||
                    name.ends_with(".INI") || name.ends_with(".CTL") || name.ends_with(".TXT"))
            << name;
      }
      const bool file = fs::exists(server + "BCREQ276.DAT");
      const std::string bytes = file ? ReadFile(server + "BCREQ276.DAT") : std::string();
      // The marks decide which state is expected, and history and file must then agree with it:
      // marked claims with history and a translated file, or unmarked ones without history.
      if (ClaimMarks() == marked) {
        EXPECT_EQ(HistoryRows(), history);
        EXPECT_EQ(bytes.substr(0, 3), "ISA");
      } else {
        EXPECT_EQ(ClaimMarks(), kUnmarked);
        EXPECT_TRUE(HistoryRows().empty());
        // In the earlier state the old file may be intact or gone, but it must not hold part of a
        // new one.
        EXPECT_TRUE(!file || bytes == "OLD") << bytes.substr(0, 20);
        // The claims wait again: the next run requests each once.
        window = {};
        // The child's changes to the queue in memory died with it, so the parent can run the same
        // claims again. Exactly three history rows afterwards show that no claim was requested
        // twice.
        ASSERT_TRUE(RunIt()) << LastMessage();
        EXPECT_EQ(ClaimMarks(), marked);
        EXPECT_EQ(HistoryRows(), history);
        EXPECT_EQ(ReadFile(server + "BCREQ276.DAT").substr(0, 3), "ISA");
      }
    }
  }
}

TEST_F(StatusRequestRun, AFailedUpdatePutsEverythingBackAndLeavesNoFile) {
  // Every row change and file step of the update in turn fails.
  int failures = 0;
  // Goes up one step at a time, fourteen runs in all, so two neighbouring steps are both tried.
  for (long n = 0; n < 14; ++n) {
    SCOPED_TRACE(n);
    Empty("BCCLAIM");
    Empty("BCRSPNS");
    fs::remove(server + "BCREQ276.DAT");
    messages = {};
    window = {};
    FourClaims();
    // Built after the tables are emptied and filled again, and before the callback below is set,
    // which only Run will call.
    run = std::make_unique<ClaimStatusRequestRun>(*c, InstitutionalStatusRequest(), messages, window,
                                                  KESTR_PROGRAM_FOLDER);
    // The update's own steps: build, library and translation first.
    window.onUpdate = [n](const TClaimStatusPrepareStatus& status) {
      if (status.RequestedCount + status.SkippedCount == 3) core::recordsets::testing::FailAfter(n);
    };
    const bool ok = run->Run(request);
    // Disarms the failure at once; left armed, it could strike the reads or the clearing for the
    // next round.
    core::recordsets::testing::FailAfter(-1);
    if (ok) {
      // The update needed fewer steps than n allows, so the run must be complete, with a row for
      // each requested claim.
      EXPECT_EQ(HistoryRows().size(), 3u);
      continue;
    }
    ++failures;
    EXPECT_EQ(ClaimMarks(), kUnmarked);
    EXPECT_TRUE(HistoryRows().empty());
    EXPECT_EQ(core::globalLists().UB92ClaimStatusRequestQueue.size(), 4u);
    EXPECT_FALSE(fs::exists(server + "BCREQ276.DAT"));
  }
  // Makes sure that at least four of the fourteen runs really failed and were checked.
  EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace responses::status_request

namespace responses::status_request {
namespace {

// A library may request a row whose claim the build could not lock: the
// update takes the lock first and, when another process holds it, writes nothing.
TEST_F(StatusRequestRun, TheUpdateNeverWritesAClaimWithoutItsLock) {
  FourClaims();
  const CODE4 elsewhere = code4initP();
  const DATA4 other = d4open(elsewhere, (data + "BCCLAIM").c_str());
  // Claim 3 is record 3. Claims 1 and 2 stay free, so an update that went row by row could write
  // them before it met the lock.
  ASSERT_EQ(d4lock(other, 3), 0);
  // Opened by hand because Run, which is left out here, is not there to do it.
  core::OpenSharedTable(core::kSharedBCClaim);
  ASSERT_TRUE(Build(InstitutionalStatusRequest()));
  {
    dbaccess::TCBTable t;
    t.DataBaseName = kPrivateDataBaseName;
    t.SetFileAlias("BCSTATPR");
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    // Overrides the build's choice and requests every row, the locked claim's among them.
    for (t.GoTop(); !t.Eof(); t.Skip(1)) t.ReplaceBoolean("REQUESTED", true);
    t.Close();
  }
  run = std::make_unique<ClaimStatusRequestRun>(*c, InstitutionalStatusRequest(), messages, window,
                                                KESTR_PROGRAM_FOLDER);
  // Called on its own, so neither the library nor the translator runs; a false result can come
  // only from the update.
  EXPECT_FALSE(run->UpdateRequestDetails(request));
  code4initUndo(elsewhere);
  // Claims 1 and 2 must be unmarked as well: one lock that cannot be had stops the whole update,
  // not just its own row.
  EXPECT_EQ(ClaimMarks(), kUnmarked);
  EXPECT_TRUE(HistoryRows().empty());
  EXPECT_EQ(core::globalLists().UB92ClaimStatusRequestQueue.size(), 4u);
}

}  // namespace
}  // namespace responses::status_request
