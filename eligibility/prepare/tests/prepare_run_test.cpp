/*
 * Drives eligibility request prepare runs from table selection to the finished request file, and
 * checks what is left after success, refusal, cancel, failure and a kill. A test fills a test
 * installation with submitters and requests, starts a run over its tables, then reads back the
 * request rows, the file and what the host recorded. The host plays the user: a preset answer
 * replies to questions, and two hooks let a test step in while the run is going. Settings are
 * changed before the run object is made. Location "EL" marks a waiting request here and "TR" a
 * sent one.
 */
#include "eligibility/prepare/eligibility_prepare_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "common/request_file_journal.h"
#include "eligibility/library/process_table.h"
#include "platform/engine/include/engine4_testing.h"
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

namespace eligibility {
namespace {

using rwtbxelg::testing::EligibilityInstallation;
using rwtbxelg::testing::Fields;

// Owns a copy of the text, because the host is handed only a view that need not outlive the call.
struct Shown {
  std::string text;
  platform::MessageKind kind;
};

// Keeps what the run reports and answers at once, so no test waits for a user. Shown and asked
// texts also go into log, which therefore holds them in order among the plain log lines, while
// status keeps only the latest text. Nothing is reset between runs: a test that starts a second
// run clears the lists it is going to check.
class RecordingHost : public EligibilityPrepareHost {
 public:
  void Log(std::string_view text) override { log.emplace_back(text); }
  void Show(std::string_view text, platform::MessageKind kind) override {
    log.emplace_back(text);
    shown.push_back({std::string(text), kind});
  }
  // The answer is true unless a test changes it, so a run that asks whether to replace a file goes
  // ahead by default.
  bool AskYesNo(std::string_view text) override {
    log.emplace_back(text);
    asked.emplace_back(text);
    return answer;
  }
  void Status(std::string_view text) override { status = std::string(text); }
  // The hook runs inside the run's own call, so whatever it does to a table or to the process
  // happens at that very point of the work.
  void Progress(const TEligibilityPrepareStatus& s) override {
    ++progressCalls;
    if (onProgress) onProgress(s);
  }
  void Breathe() override {
    if (onBreathe) onBreathe();
  }
  void ArmLibraryCancel(bool armed) override { this->armed = armed; }
  void MarkDatabaseError() override { databaseError = true; }

  std::vector<std::string> log, asked;
  std::vector<Shown> shown;
  std::string status;
  bool answer = true, armed = false, databaseError = false;
  int progressCalls = 0;
  std::function<void(const TEligibilityPrepareStatus&)> onProgress;
  std::function<void()> onBreathe;
};

class PrepareRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.supportSentence = "Call support.";
    settings_.consistencySentence = "Consistency.";
    settings_.exitAdvice = "Exit.";
    site_.AddSubmitter({{"S_TYPE", "U"}, {"S_ID", "SUB"}});
  }

  // Each call gives a new run, but on the same session, request table and host, so rows, files and
  // recorded messages of an earlier run in the test are still there.
  EligibilityPrepareRun makeRun() {
    EligibilityPrepareFolders folders{site_.dataDir(), site_.serverDir(), site_.installDir(), site_.programDir()};
    return EligibilityPrepareRun(EligibilityPrepareKindOf(true), settings_, host_, site_.session(), site_.requests(),
                                 folders);
  }
  // An empty LOB or payer sets no limit: the "clean only" case below gives neither and gets
  // requests of more than one LOB and payer.
  TEligibilityPrepareRequest request(const char* lob = "", const char* payer = "", bool errors = false) const {
    TEligibilityPrepareRequest r = site_.PrepareRequest();
    r.Lob.Set(lob);
    r.PayerID.Set(payer);
    r.IncludeErrors = errors ? 1 : 0;
    return r;
  }
  // The request numbers of the process table built for the request.
  std::set<long> built(const TEligibilityPrepareRequest& given) {
    // Building writes ProcessRowCount into the request, so it works on a copy and the caller's
    // request stays as it was.
    TEligibilityPrepareRequest r = given;
    auto run = makeRun();
    bool multiple = false;
    TRestrictedPrepareViolationInfo violation;
    TSeparateFilePrepareAnsiVersionInfo choice;
    EXPECT_TRUE(run.BuildEligibilityProcessTable(r, multiple, violation, choice));
    std::set<long> numbers;
    for (const Fields& row : site_.ProcessRows()) numbers.insert(std::stol(row.at("E_REQNUM")));
    // Comparing the row count with the size of a set also catches a request listed twice: two rows
    // for number 1 would count 2 against a set of 1.
    EXPECT_EQ(r.ProcessRowCount, static_cast<std::int32_t>(numbers.size()));
    run.FinishEligibilityProcessTable(r, true);
    return numbers;
  }
  // Gives the fields of a request by name, without trailing blanks. An unknown number gives an
  // empty map, on which at() throws and so fails the test. The refresh comes first so that rows
  // are read as they now stand in the file and not from the session's buffers.
  Fields requestRow(long number) const {
    Fields row;
    const DATA4 d = site_.requests();
    d4refresh(d);
    // The scan does not stop at a match, so with two rows of the same number the later one would
    // overwrite the earlier one in the result.
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      if (static_cast<long>(f4double(d4field(d, "E_REQNUM"))) != number) continue;
      for (int j = 1; j <= d4numFields(d); ++j) {
        // Table fields are padded with blanks to their width; without the trimming a blank trace
        // number would not compare equal to "".
        std::string text = f4str(d4fieldJ(d, j));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        row[f4name(d4fieldJ(d, j))] = text;
      }
    }
    return row;
  }
  // Matches the start of a message only, so the punctuation given matters: "...completed
  // successfully" fits a run with skipped requests and one without, while "...completed
  // successfully." and "...completed successfully, however" tell them apart.
  bool shownText(const std::string& start) const {
    for (const Shown& s : host_.shown)
      if (s.text.rfind(start, 0) == 0) return true;
    return false;
  }
  std::string requestFile() const { return site_.serverDir() + "BCREQ270.DAT"; }

  // The test framework makes a new fixture object for each test, so each one begins with its own
  // installation, settings and host.
  EligibilityInstallation site_;
  EligibilityPrepareSettings settings_;
  RecordingHost host_;
};

// The requests mostly differ from request 1 in a single respect, so an expected set shows which
// field decided. HLD, ERF, location TR and the negative number are in no expected set, while ERR
// joins only when errors are asked for. Request 7 carries payer 12345 but another source code: it
// is taken when no payer is asked for and dropped as soon as one is.
TEST_F(PrepareRunTest, SelectionByStatusLobAndPayer) {
  site_.AddRequest(1);                                              // CLN, BC, 12345
  site_.AddRequest(2, {{"E_STATUS", "ERR"}});
  site_.AddRequest(3, {{"E_STATUS", "ERF"}});
  site_.AddRequest(4, {{"E_STATUS", "HLD"}});
  site_.AddRequest(5, {{"E_LOB", "MCA"}, {"E_ISID01", "12345A"}});
  site_.AddRequest(6, {{"E_ISID01", "67890"}});
  site_.AddRequest(7, {{"E_ISIDCD", "2B"}, {"E_ISID01", "12345"}});  // not a payer
  site_.AddRequest(8, {{"E_LOCATION", "TR"}});
  site_.AddRequest(-1, {{"E_PCN", "BACKUP"}});                      // a backup copy at -N
  // Traced for payer 12345: request 5 holds "12345A", whose first five characters are "12345", so
  // it is found with ignoreExtension true and missed with it false. Adding LOB MCA then leaves
  // only request 5 in the first case and nothing in the second.
  const struct {
    const char* name;
    const char* lob;
    const char* payer;
    bool errors, ignoreExtension;
    std::set<long> expected;
  } cases[] = {
      {"clean only", "", "", false, true, {1, 5, 6, 7}},
      {"with errors", "", "", true, true, {1, 2, 5, 6, 7}},
      {"one LOB", "MCA", "", false, true, {5}},
      {"payer exact, the source that is no payer left out", "", "12345", false, false, {1}},
      {"payer by its first 5", "", "12345", false, true, {1, 5}},
      {"payer by 5 and LOB", "MCA", "12345", false, true, {5}},
      {"payer by 5, the extension counting", "MCA", "12345", false, false, {}},
      {"other payer", "", "67890", false, true, {6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before built() makes its run, so that the run works with the value of this case.
    settings_.ignorePayerExtension = c.ignoreExtension;
    EXPECT_EQ(built(request(c.lob, c.payer, c.errors)), c.expected);
  }
}

// Three requests go in and the second has no E_SBID01, so two are written and one is skipped. A
// skip does not fail the run: it still returns true, and the user learns of it from the ",
// however" in the closing message.
TEST_F(PrepareRunTest, ACompleteRunMovesTheSentRequestsAndKeepsTheTable) {
  site_.AddRequest(1);
  site_.AddRequest(2, {{"E_SBID01", ""}});  // skipped by the library
  site_.AddRequest(3);
  auto r = request();
  auto run = makeRun();
  ASSERT_TRUE(run.RunEligibilityRequestPrepare(r));
  EXPECT_EQ(r.WrittenCount, 2);
  EXPECT_EQ(r.SkippedCount, 1);
  EXPECT_TRUE(std::filesystem::exists(requestFile()));
  EXPECT_TRUE(std::filesystem::exists(run.ProcessTablePath() + ".DBF"));
  for (long n : {1L, 3L}) {
    const Fields row = requestRow(n);
    EXPECT_EQ(row.at("E_LOCATION"), "TR");
    EXPECT_FALSE(row.at("E_TRACENO").empty());
    // Only the length is checked, which keeps the test independent of the day it runs on.
    EXPECT_EQ(row.at("E_PROCDATE").size(), 8u);
    EXPECT_EQ(row.at("E_STATUS"), "CLN");
  }
  // The skipped request stays at its old location and so remains open to a later run.
  EXPECT_EQ(requestRow(2).at("E_LOCATION"), "EL");
  EXPECT_TRUE(shownText("The eligibility/benefit request prepare operation has completed successfully, however"));
  EXPECT_EQ(host_.status, "Eligibility/benefit request complete (2 requests processed)");
  // Every lock of the run is gone: another session locks each request.
  const CODE4 other = code4initP();
  const DATA4 d = d4open(other, (site_.dataDir() + "BCELGRQ.DBF").c_str());
  // Locks belong to a session, so only a second session can show that the first has let go; the
  // first could lock its own records again in any case. d4lock gives 0 when the lock was obtained.
  for (long rec = 1; rec <= 3; ++rec) EXPECT_EQ(d4lock(d, rec), 0) << rec;
  code4initUndo(other);
}

// The payers "12345" and "12345A" are one payer while the extension is ignored and two when it
// counts, so multiple is expected to be the opposite of ignore.
TEST_F(PrepareRunTest, MedicarePayersWithAndWithoutTheExtension) {
  site_.AddRequest(1, {{"E_LOB", "MCA"}, {"E_ISID01", "12345"}});
  site_.AddRequest(2, {{"E_LOB", "MCA"}, {"E_ISID01", "12345A"}});
  for (const bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    settings_.ignorePayerExtension = ignore;
    auto r = request();
    auto run = makeRun();
    bool multiple = false;
    TRestrictedPrepareViolationInfo violation;
    TSeparateFilePrepareAnsiVersionInfo choice;
    ASSERT_TRUE(run.BuildEligibilityProcessTable(r, multiple, violation, choice));
    EXPECT_EQ(multiple, !ignore);
    run.FinishEligibilityProcessTable(r, false);
  }
  // The last pass of the loop left ignorePayerExtension false, and the run below depends on that:
  // it sees two Medicare payers and has to refuse before any file is made.
  host_.shown.clear();
  auto r = request();
  EXPECT_FALSE(makeRun().RunEligibilityRequestPrepare(r));
  EXPECT_TRUE(shownText("Requests from multiple Medicare payers are currently eligible"));
  EXPECT_FALSE(std::filesystem::exists(requestFile()));
}

// The MCA submitter row asks for version 005010A1, while request 1 goes out as 004010A1. Without
// the separate-file switch both share one file and WrittenCount is 2. With it only the 004010A1
// request is written, and the other keeps waiting at EL instead of being lost.
TEST_F(PrepareRunTest, MixedVersionsShareAFileUnlessAFlagSeparatesThem) {
  site_.AddSubmitter({{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_ANSIV270", "005010A1"}});
  site_.AddRequest(1);
  site_.AddRequest(2, {{"E_LOB", "MCA"}, {"E_ISID01", "00450"}});
  {
    auto r = request();
    ASSERT_TRUE(makeRun().RunEligibilityRequestPrepare(r));
    EXPECT_EQ(r.WrittenCount, 2);
    EXPECT_FALSE(shownText("The requests eligible for preparation represent multiple ANSI versions"));
  }
  // Reactivated, and now with the separate-file switch.
  for (long n : {1L, 2L}) {
    const DATA4 d = site_.requests();
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1))
      if (static_cast<long>(f4double(d4field(d, "E_REQNUM"))) == n) {
        // The record is locked for the change and unlocked right after it, so that the next run
        // can take the lock itself.
        d4lock(d, d4recNo(d));
        // Only the location goes back. Trace number and date of the first run stay in the row, and
        // the request is still expected to be picked up again.
        f4assign(d4field(d, "E_LOCATION"), "EL");
        d4write(d, d4recNo(d));
        d4unlock(d);
      }
  }
  settings_.separateFile = true;
  host_.shown.clear();
  // The first run's file may still stand under the same name; the host's default yes lets this run
  // replace it.
  auto r = request();
  ASSERT_TRUE(makeRun().RunEligibilityRequestPrepare(r));
  EXPECT_EQ(r.WrittenCount, 1);
  EXPECT_TRUE(shownText("The requests eligible for preparation represent multiple ANSI versions which cannot be "
                        "included in the same physical transmission file. Only requests to be prepared in ANSI "
                        "version 004010A1 will"));
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "TR");
  EXPECT_EQ(requestRow(2).at("E_LOCATION"), "EL");
}

// With direct sending on, a run over all LOBs is refused as a whole once one Medicare request is
// waiting: the BC request is not sent either and stays at EL. The same waiting requests are no
// hindrance when the run is limited to MCA.
TEST_F(PrepareRunTest, DirectToCmsStopsAnAllLobRunWithAMedicareRequest) {
  settings_.directToCms = true;
  settings_.lobCodes = {"MCA", "BC", "COM"};
  site_.AddRequest(1);
  site_.AddRequest(2, {{"E_LOB", "MCA"}, {"E_ISID01", "00450"}});
  auto r = request();
  EXPECT_FALSE(makeRun().RunEligibilityRequestPrepare(r));
  EXPECT_TRUE(shownText("Requests for LOB = \"MCA\" are currently eligible for preparation."));
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "EL");
  // The MCA run alone is allowed.
  host_.shown.clear();
  auto mca = request("MCA");
  EXPECT_TRUE(makeRun().RunEligibilityRequestPrepare(mca));
  EXPECT_EQ(requestRow(2).at("E_LOCATION"), "TR");
}

// The user is asked once about the old file and says yes by default. The run then counts as
// successful although its only request was skipped, and the old file is gone as well: agreeing to
// the replacement gives it up even when nothing new is written.
TEST_F(PrepareRunTest, EveryRequestSkippedOrNothingWritten) {
  site_.AddRequest(1, {{"E_SBID01", ""}});
  site_.WriteServerFile("BCREQ270.DAT", "SENT ALREADY");
  auto r = request();
  ASSERT_TRUE(makeRun().RunEligibilityRequestPrepare(r));
  EXPECT_EQ(host_.asked.size(), 1u);
  EXPECT_TRUE(shownText("None of the eligible requests could be prepared."));
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "EL");
  // Result 0 with nothing written deletes the file.
  EXPECT_FALSE(std::filesystem::exists(requestFile()));
}

// A no ends the run before anything has changed: the file keeps its bytes, the request stays at
// EL, and no process table is left in the private folder.
TEST_F(PrepareRunTest, AnUnsentFileIsReplacedOnlyWhenTheUserSaysSo) {
  site_.AddRequest(1);
  site_.WriteServerFile("BCREQ270.DAT", "NOT SENT YET");
  host_.answer = false;
  auto r = request();
  EXPECT_FALSE(makeRun().RunEligibilityRequestPrepare(r));
  ASSERT_EQ(host_.asked.size(), 1u);
  EXPECT_EQ(host_.asked[0].rfind("The eligibility/benefit request file [BCREQ270.DAT] already exists", 0), 0u);
  EXPECT_EQ(site_.ReadServerFile("BCREQ270.DAT"), "NOT SENT YET");
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "EL");
  EXPECT_FALSE(std::filesystem::exists(site_.installDir() + "private/BCELIGPR.DBF"));
}

TEST_F(PrepareRunTest, AReplacedFileIsANewFileForOwnerAndGroupAndALinkUnderItsNameIsLeftAlone) {
  namespace fs = std::filesystem;
  site_.AddRequest(1);
  const std::string mine = site_.dataDir() + "MINE.TXT";
  { std::ofstream(mine) << "MINE"; }
  // The mode differs on purpose from the 0660 expected of the request file, so a write or a change
  // of mode that went through the link would show up on this file.
  fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(mine, requestFile());
  auto r = request();
  EXPECT_TRUE(makeRun().RunEligibilityRequestPrepare(r));
  EXPECT_EQ(host_.asked.size(), 1u);
  EXPECT_EQ(fs::status(mine).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(mine);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "MINE");
  // The link itself must have been replaced by a regular file. This is checked before the mode
  // below, because status() follows links and would otherwise report on the target.
  ASSERT_FALSE(fs::is_symlink(requestFile()));
  EXPECT_EQ(site_.ReadServerFile("BCREQ270.DAT").rfind("ISA", 0), 0u);
  const fs::perms ownerAndGroup = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write;
  EXPECT_EQ(fs::status(requestFile()).permissions(), ownerAndGroup);
}

// Once the library's file is in place a cancel comes too late: the run goes on, moves the request
// and does not even count as cancelled.
TEST_F(PrepareRunTest, ACancelAfterTheLibraryHasWrittenChangesNothing) {
  site_.AddRequest(1);
  auto run = makeRun();
  bool libraryDone = false;
  // The library's last word: its file is in place.
  host_.onProgress = [&](const TEligibilityPrepareStatus& s) {
    // The text must equal the library's final message exactly, since Cancel is called only while
    // that message is the latest one.
    libraryDone = s.Message.Get() == "Eligibility/benefit request file prepared";
  };
  host_.onBreathe = [&] {
    if (libraryDone) run.Cancel();
  };
  auto r = request();
  EXPECT_TRUE(run.RunEligibilityRequestPrepare(r));
  EXPECT_FALSE(run.Cancelled());
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "TR");
  EXPECT_TRUE(shownText("The eligibility/benefit request prepare operation has completed successfully."));
}

// Request 2 is spoiled in the middle of the run, so the update of the request table fails part of
// the way. Requests 1 and 3 must then both be back at EL with blank trace number and date,
// whichever of them had been updated by then. The file is removed, while the process table is
// kept.
TEST_F(PrepareRunTest, AFailedUpdatePutsTheRequestsBackAndLeavesNoFile) {
  site_.AddRequest(1);
  site_.AddRequest(2);
  site_.AddRequest(3);
  // While the library writes, request 2 leaves location "EL": the update cannot find it.
  host_.onProgress = [this](const TEligibilityPrepareStatus& s) {
    // The sum reaches 3 when the library has dealt with all three requests, so the row changes
    // after the writing and before the update.
    if (s.WrittenCount + s.SkippedCount != 3) return;
    const DATA4 d = site_.requests();
    // This is the same table handle that the run uses, so its record position moves here too.
    if (d4go(d, 2) == 0) {
      f4assign(d4field(d, "E_LOCATION"), "XX");
      d4write(d, 2);
    }
  };
  auto r = request();
  auto run = makeRun();
  EXPECT_FALSE(run.RunEligibilityRequestPrepare(r));
  EXPECT_TRUE(shownText("An error has occurred during eligibility/benefit request processing."));
  // Without closing punctuation this start rules out both forms of the success message.
  EXPECT_FALSE(shownText("The eligibility/benefit request prepare operation has completed successfully"));
  EXPECT_FALSE(std::filesystem::exists(requestFile()));
  EXPECT_TRUE(std::filesystem::exists(run.ProcessTablePath() + ".DBF"));
  for (long n : {1L, 3L}) {
    const Fields row = requestRow(n);
    EXPECT_EQ(row.at("E_LOCATION"), "EL") << n;
    EXPECT_EQ(row.at("E_TRACENO"), "") << n;
    EXPECT_EQ(row.at("E_PROCDATE"), "") << n;
  }
  bool logged = false;
  for (const std::string& line : host_.log)
    logged = logged || line == "ERROR: Unable to locate Institutional eligibility/benefit record [Request = 2].";
  EXPECT_TRUE(logged);
}

// Globals, because the step hook captures nothing. The child process changes its own copies only,
// so the parent never sees these values and gets the step count through a file instead.
long g_killAtStep = 0, g_lastStep = 0;

// Reads the record the table stands on, so a d4go to the wanted row has to come first.
std::string trimmed(DATA4 d, const char* name) {
  std::string text = f4str(d4field(d, name));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Goes on one character after each hit, so that hits sharing a separator both count: "*7*" occurs
// twice in "*7*7*".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Killed at every step from the journal's first write to its removal, and at
// every progress call of the library in between, the run is found by the
// next one as it was or as it ended, never between; the next run then sends
// every request exactly once.
TEST_F(PrepareRunTest, AKilledRunIsFoundWholeOrNotAtAllAndEveryRequestIsSentOnce) {
  namespace fs = std::filesystem;
  const EligibilityPrepareKind& kind = EligibilityPrepareKindOf(true);
  // Takes session and table as arguments, because the child and the next run use handles other
  // than the site's own. The request must name that same session, hence the changed handle.
  const auto runIn = [&](EligibilityInstallation& site, CODE4 session, DATA4 requests, RecordingHost& host) {
    TEligibilityPrepareRequest r = site.PrepareRequest();
    r.Head.Head.CodeBaseHandle = static_cast<std::int32_t>(session);
    EligibilityPrepareRun run(kind, settings_, host, session, requests,
                              {site.dataDir(), site.serverDir(), site.installDir(), site.programDir()});
    return run.RunEligibilityRequestPrepare(r);
  };
  // Forks, so that the kill ends only the child and the test lives on to look at what it left. The
  // raw wait status is returned, which lets the caller tell a kill from an ordinary exit.
  const auto killedRun = [&](EligibilityInstallation& site, long killAt) {
    const pid_t child = fork();
    if (child == 0) {
      g_killAtStep = killAt;
      common::testing::SetJournalStepHook([](long step) {
        g_lastStep = step;
        // SIGKILL cannot be caught: no destructor, handler or buffer flush runs, and the system
        // drops the locks of the process.
        if (step == g_killAtStep) raise(SIGKILL);
      });
      RecordingHost host;
      // Progress calls go through the same counter as the journal's steps, which gives kill points
      // inside the library's work as well.
      host.onProgress = [](const TEligibilityPrepareStatus&) { common::JournalStep(); };
      // Every flush of a table, the library's own among them.
      code4flushHook([](DATA4) { common::JournalStep(); });
      // Handles of its own: what it locks goes with it.
      const CODE4 own = code4initP();
      const bool done = runIn(site, own, d4open(own, (site.dataDir() + "BCELGRQ.DBF").c_str()), host);
      // The temporary stream is closed at the end of this statement. That matters, since _exit
      // below flushes no streams.
      std::ofstream(site.root() + "/steps") << g_lastStep;
      // Leaves without exit handlers and without flushing output buffers copied from the parent,
      // which would otherwise be printed a second time.
      _exit(done ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  };
  long steps = 0;
  // Pass 0 runs to the end and sets steps, and the passes after it kill at 1, 2 and so on up to
  // steps. With 8 steps that makes nine passes, eight of them with a kill.
  for (long killAt = 0; killAt == 0 || killAt <= steps; ++killAt) {
    SCOPED_TRACE(killAt);
    // Each pass has its own installation, so what one kill leaves behind cannot affect the next.
    EligibilityInstallation site;
    site.AddSubmitter({{"S_TYPE", "U"}, {"S_ID", "SUB"}});
    site.AddRequest(1);
    site.AddRequest(2, {{"E_SBID01", ""}});  // skipped by the library
    site.AddRequest(3);
    site.WriteServerFile("BCREQ270.DAT", "OLD UNSENT");
    const int status = killedRun(site, killAt == 0 ? -1 : killAt);
    if (killAt == 0) {
      // A whole run counts the steps.
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      std::ifstream(site.root() + "/steps") >> steps;
      // Guards the test itself: if the hooks stopped firing, the loop would have next to nothing
      // to kill and would pass without showing anything.
      ASSERT_GE(steps, 8);
      continue;
    }
    // The kill must really have happened, which needs the same number of steps in each run over
    // the same data.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before step " << killAt;

    // A session opened only after the kill reads what reached the files, not something buffered
    // before the fork.
    const CODE4 session = code4initP();
    const DATA4 requests = d4open(session, (site.dataDir() + "BCELGRQ.DBF").c_str());
    ASSERT_NE(requests, 0);
    std::vector<std::string> logged;
    const auto recovery = RecoverInterruptedEligibilityPrepare(
        kind, session, requests, site.dataDir(), site.serverDir(), [&](std::string_view t) { logged.emplace_back(t); });
    EXPECT_TRUE(recovery == common::DeadRunRecovery::none || recovery == common::DeadRunRecovery::rolledBack);
    EXPECT_FALSE(fs::exists(EligibilityPrepareJournalPath(kind, site.dataDir())));
    std::map<long, std::pair<std::string, std::string>> rows;  // location, trace
    d4refresh(requests);
    for (long rec = 1; rec <= 3; ++rec) {
      d4go(requests, rec);
      rows[rec] = {trimmed(requests, "E_LOCATION"), trimmed(requests, "E_TRACENO")};
      if (rows[rec].first == "EL") EXPECT_EQ(trimmed(requests, "E_PROCDATE"), "") << rec;
    }
    // The library skips request 2, so it must look untouched whichever way the killed run came
    // out.
    EXPECT_EQ(rows[2], std::make_pair(std::string("EL"), std::string()));
    // Nothing else of the run in the server folder: no part of a file under another name.
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(site.serverDir())) files.insert(e.path().filename().string());
    // This file may stay in the folder and does not count as a leftover; erasing a name that is
    // not in the set does nothing.
    files.erase("RWTBXELG.ICN");
    // The set is read for the message only on failure, and then it cannot be empty.
    EXPECT_TRUE(files.empty() || files == std::set<std::string>{"BCREQ270.DAT"}) << *files.begin();
    const bool file = fs::exists(site.serverDir() + "BCREQ270.DAT");
    const std::string bytes = file ? site.ReadServerFile("BCREQ270.DAT") : std::string();
    // Request 1 decides which of the two outcomes is checked; request 3, the file and the log must
    // then agree with it.
    if (rows[1].first == "TR") {
      // As after: both moved, and the file holds them.
      EXPECT_EQ(rows[3].first, "TR");
      // The separators around the trace number keep it from matching inside a longer one: "*12*"
      // is not found in "*123*".
      for (long rec : {1L, 3L}) EXPECT_EQ(occurrences(bytes, "*" + rows[rec].second + "*"), 1u) << rec;
      EXPECT_TRUE(logged.empty());
    } else {
      // As before: none moved, and no file of the run's.
      EXPECT_EQ(rows[1], std::make_pair(std::string("EL"), std::string()));
      EXPECT_EQ(rows[3], std::make_pair(std::string("EL"), std::string()));
      EXPECT_TRUE(!file || bytes == "OLD UNSENT") << bytes.substr(0, 40);
    }

    // The next run sends what waits, so each request goes exactly once.
    RecordingHost next;
    runIn(site, session, requests, next);
    d4refresh(requests);
    const std::string sent = site.ReadServerFile("BCREQ270.DAT");
    for (long rec : {1L, 3L}) {
      d4go(requests, rec);
      EXPECT_EQ(trimmed(requests, "E_LOCATION"), "TR") << rec;
      EXPECT_EQ(occurrences(sent, "*" + trimmed(requests, "E_TRACENO") + "*"), 1u) << rec;
    }
    code4initUndo(session);
  }
}

// A run still going on another workstation holds its journal: this run
// leaves it alone and prepares nothing.
TEST_F(PrepareRunTest, ARunStillGoingElsewhereIsLeftAloneAndNothingIsPrepared) {
  site_.AddRequest(1);
  // The two pipes fix the order without any sleeping: a byte on ready says that the child holds
  // the journal, and a byte on go lets it end once the parent's run has been refused.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  if (child == 0) {
    common::RequestFileJournal journal;
    if (!journal.Begin(EligibilityPrepareJournalPath(EligibilityPrepareKindOf(true), site_.dataDir()), requestFile()))
      _exit(2);
    (void)!write(ready[1], "x", 1);
    char byte;
    (void)!read(go[0], &byte, 1);
    _exit(0);
  }
  char byte = 0;
  // The run may start only after this byte has come; any earlier it could find the journal not yet
  // taken.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  auto r = request();
  EXPECT_FALSE(makeRun().RunEligibilityRequestPrepare(r));
  (void)!write(go[1], "x", 1);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(shownText("Another eligibility/benefit request prepare operation is still in progress."));
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "EL");
  EXPECT_FALSE(std::filesystem::exists(requestFile()));
}

// Two runs over one waiting request, with the library file removed throughout. The first gets as
// far as loading the library, reports that and leaves the request unlocked at EL. The second is
// cancelled beforehand, so the user must read of the cancel and not of the missing library.
TEST_F(PrepareRunTest, AMissingLibraryKeepsTheTableAndACancelBeforeTheCallSkipsIt) {
  site_.AddRequest(1);
  std::filesystem::remove(site_.programDir() + "RWTBXELG.so");
  auto r = request();
  auto run = makeRun();
  EXPECT_FALSE(run.RunEligibilityRequestPrepare(r));
  EXPECT_TRUE(shownText("Unable to load eligibility/benefit request prepare library. The request file has not been "
                        "created. Call support."));
  EXPECT_TRUE(std::filesystem::exists(run.ProcessTablePath() + ".DBF"));
  EXPECT_EQ(requestRow(1).at("E_LOCATION"), "EL");
  {
    const CODE4 other = code4initP();
    const DATA4 d = d4open(other, (site_.dataDir() + "BCELGRQ.DBF").c_str());
    EXPECT_EQ(d4lock(d, 1), 0);  // the run's lock is gone
    code4initUndo(other);
  }

  host_.shown.clear();
  // The search for a "Calling " line below is about the second run only, so lines of the first
  // must not be in the log.
  host_.log.clear();
  auto cancelled = makeRun();
  // Cancels at the first chance the run gives its host, which is expected to come before the
  // library is called.
  host_.onBreathe = [&] { cancelled.Cancel(); };
  auto again = request();
  EXPECT_FALSE(cancelled.RunEligibilityRequestPrepare(again));
  EXPECT_TRUE(shownText("The eligibility/benefit request prepare operation has been cancelled at the user's "
                        "request."));
  EXPECT_EQ(host_.status, "Eligibility/benefit request operation cancelled");
  bool called = false;
  for (const std::string& line : host_.log) called = called || line.rfind("Calling ", 0) == 0;
  EXPECT_FALSE(called);
  // Whatever way the run ends, the library cancel must not be left armed.
  EXPECT_FALSE(host_.armed);
}

}  // namespace
}  // namespace eligibility
