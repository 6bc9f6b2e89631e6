// Posting 277 responses over real tables built from the structure
// dictionary and the real STARPT77, with failures and kills at each write.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "responses/archives/tests/archive_fixture.h"
#include "responses/posting/claim_status_posting.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;
using platform::delphi::EncodeDate;

// One claim-level status loop of a hand-made 277.
struct Response {
  // Only the trace has to be given. The other defaults describe a response that posts when a claim
  // carries that trace.
  explicit Response(std::string t) : trace(std::move(t)) {}
  std::string trace;
  std::string subscriber = "SMITH";  // "" leaves the subscriber's name out
  std::string patient;               // a dependent's last name, or ""
  std::string status = "F1:65";
  std::string date = "D8*20240501";
};

// Builds an interchange with one payer, submitter and provider, and below them a subscriber loop
// for each response. The ISA elements have fixed widths, so their padding blanks must stay. The
// date, time and control numbers written here come back in the error texts the tests expect.
std::string Make277(const std::vector<Response>& responses) {
  std::string x = "ISA*00*          *00*          *ZZ*PAYERABC       *ZZ*KESTRDEMO      *240604*0800*^*00501*000000777*"
                  "0*P*:~\nGS*HN*PAYERABC*KESTRDEMO*20240604*0800*77*X*005010X212~\nST*277*0001*005010X212~\n"
                  "BHT*0010*08*R1*20240604*0800*DG~\nHL*1**20*1~\nNM1*PR*2*DEMO HEALTH PLAN*****PI*PAYERABC~\n"
                  "HL*2*1*21*1~\nNM1*41*2*SUBMITTER*****46*KESTRDEMO~\nHL*3*2*19*1~\n"
                  "NM1*1P*2*DEMO CLINIC*****XX*1234567893~\n";
  // The fixed loops above use numbers 1 to 3.
  int hl = 4;
  for (const Response& r : responses) {
    // The last element says whether a dependent's loop follows below this one.
    x += "HL*" + std::to_string(hl++) + "*3*22*" + (r.patient.empty() ? "0" : "1") + "~\n";
    if (!r.subscriber.empty()) x += "NM1*IL*1*" + r.subscriber + "*JOHN****MI*W1~\n";
    if (!r.patient.empty()) {
      // hl has already moved past the subscriber, so hl - 1 is its number. For a first response
      // with a patient the subscriber is 4, the dependent 5 with parent 4, and the next response
      // starts at 6.
      const int parent = hl - 1, own = hl++;
      x += "HL*" + std::to_string(own) + "*" + std::to_string(parent) + "*23*0~\nNM1*QC*1*" + r.patient + "*ANN~\n";
    }
    // These segments belong to the loop written last: the dependent's when there is a patient,
    // otherwise the subscriber's.
    x += "TRN*2*" + r.trace + "~\nSTC*" + r.status + "*20240603**150.00*120.00~\nDTP*472*" + r.date + "~\n";
  }
  return x + "SE*99*0001~\nGE*1*77~\nIEA*1*000000777~\n";
}

// SetUp gives claims to the first two only; a test that wants a claim for kTrace3 adds it itself.
const std::string kTrace1 = "20240601000000001U", kTrace2 = "20240601000000002U", kTrace3 = "20240601000000003U";

// Gives each test an empty history and claims 1 and 2. A test archives a 277, calls Post, then
// reads the outcome back from the tables, the log and the ui texts through the helpers below,
// which open their own table handles. Failures and kills are injected through the posting member
// before Post is called.
class ClaimStatusPosting : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    CreateTables({"Institutional Claims", "Institutional Claim Status History"});
    AddClaim(1, kTrace1);
    AddClaim(2, kTrace2);
    // Taken anew for each test, so a replaced run or beforeWrite does not reach the next one.
    posting = DefaultPostingServices();
  }

  static void Open(dbaccess::TCBTable& t, const char* alias) {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
  }

  void AddClaim(std::int32_t claim, const std::string& trace) {
    dbaccess::TCBTable t;
    Open(t, "BCCLAIM");
    t.AppendStart();
    t.ReplaceInteger("CLAIM", claim);
    t.ReplaceString("C_TRACENO", trace);
    t.ReplaceString("LOCATION", "TR");
    // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
    ASSERT_TRUE(t.AppendEnd());
  }

  // Puts the file straight into the archive folder, without the archive's own load. The default
  // name is shared with Post, and Detail names the detail file that belongs to it.
  void Archive277(const std::string& text, const std::string& name = "RU240604.001") {
    WriteText(Archive(ResponseKind::ClaimStatus277).ArchiveFolder() + name, text);
  }

  // Returns whether the operation completed, not whether a response was posted: it is also true
  // when each response was refused. With interactive false the tests look for messages in the log
  // instead of in ui.
  bool Post(const std::string& name = "RU240604.001", bool interactive = true) {
    return PostClaimStatusResponseFile(*c, ui, posting, true, name, interactive);
  }

  // A type of "S" is expected for a posted response, "A" for a trace that occurs twice in the
  // file.
  struct HistoryRow {
    std::int32_t claim;
    std::string type, category, file;
    double charges;
  };
  // Reads the rows without selecting a tag; tests that index the result expect them in the order
  // they were posted.
  std::vector<HistoryRow> History() {
    std::vector<HistoryRow> rows;
    dbaccess::TCBTable t;
    Open(t, "BCRSPNS");
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      rows.push_back({t.FieldAsInteger("CR_CLAIM"), t.FieldAsString("CR_TYPE"), t.FieldAsString("CR_CATGRY1"),
                      t.FieldAsString("CR_FILENM"), t.FieldAsFloat("CR_TOTCHG")});
    return rows;
  }

  // The request mark as one text: "A today" after a posting, "" for a claim without a mark, and
  // "?" when the claim does not exist.
  std::string ClaimMark(std::int32_t claim) {
    dbaccess::TCBTable t;
    Open(t, "BCCLAIM");
    // The seek by claim number needs this tag selected first.
    t.SetTag("C_CLAIM");
    if (!t.Seek(std::to_string(claim))) return "?";
    const double date = t.FieldAsDate("C_STREQDT");
    return t.FieldAsString("C_STREQIND") + (date == platform::delphi::Date() ? " today" : date == 0 ? "" : " other");
  }

  // The posting table's rows: ERRCODE, POSTED and ERRTEXT.
  std::vector<std::string> PostingRows() {
    // ERRTEXT follows a blank even when it is empty, so a posted row reads "0 posted " with the
    // blank at its end.
    std::vector<std::string> rows;
    dbaccess::TCBTable t;
    Open(t, "BCA277PR");
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      rows.push_back(std::to_string(t.FieldAsInteger("ERRCODE")) + (t.FieldAsBoolean("POSTED") ? " posted " : " ") +
                     t.FieldAsString("ERRTEXT"));
    return rows;
  }

  // Claims as a posting finds them: no request mark.
  void ClearMarks() {
    dbaccess::TCBTable t;
    Open(t, "BCCLAIM");
    for (t.GoTop(); !t.Eof(); t.Skip(1)) {
      // Each record is locked for the change and flushed before the lock is given up.
      ASSERT_TRUE(t.RecordLock());
      t.ReplaceString("C_STREQIND", " ");
      t.ReplaceBlank("C_STREQDT");
      t.FlushRecord();
      t.Unlock();
    }
  }

  std::string Detail() { return Archive(ResponseKind::ClaimStatus277).DetailFolder() + "RU240604.D01"; }
  // As before the first posting: no detail file, an empty history table and
  // no claim marked.
  void Unpost() {
    // Removing a file that is not there is no error, so this also works before the first posting.
    // The posting table of the last run is left in place, and the next posting has to replace it.
    fs::remove(Detail());
    fs::remove(data + "BCRSPNS.DBF");
    // The index file goes together with its table, so that the new table does not meet the old
    // index.
    fs::remove(data + "BCRSPNS.MDX");
    CreateTables({"Institutional Claim Status History"});
    ClearMarks();
  }

  // run produces the import file. beforeWrite, when set, is called ahead of each write with the
  // name of the step, such as "claim", "history" or "detail"; throwing or killing there stops the
  // posting just before that write.
  PostingServices posting;
};

TEST_F(ClaimStatusPosting, PostsMatchedResponsesAndSkipsTheOthers) {
  Archive277(ReadText(TestDataFile("STAT277.X12")));  // claims 1U, 2U, 3U; no claim has 3U
  ASSERT_TRUE(Post());
  const auto history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].claim, 1);
  EXPECT_EQ(history[0].type, "S");
  EXPECT_EQ(history[0].category, "F1");
  EXPECT_EQ(history[0].file, "RU240604.001");
  EXPECT_EQ(history[0].charges, 150);
  EXPECT_EQ(history[1].category, "A7");
  EXPECT_EQ(ClaimMark(1), "A today");
  EXPECT_EQ(ClaimMark(2), "A today");
  // The third response has no claim: it keeps its row in the posting table with code 3, but gets
  // no history row.
  EXPECT_EQ(PostingRows(), (std::vector<std::string>{"0 posted ", "0 posted ",
                                                     "3 Unable to locate claim record for status response."}));
  EXPECT_TRUE(fs::exists(Detail()));
  EXPECT_EQ(ui.texts().back(),
            "The claim status response posting operation has completed successfully. However, only 2 of the total 3 "
            "responses could be posted to claims. Refer to the post report for more information.");
  // Each text is searched in the whole log, so their order is not checked.
  for (const char* line : {"Starting Institutional claim status response posting operation",
                           "Generating claim status response import file", "Posting status responses to claims",
                           "Archiving response posting process table", "Posted 2 claim status responses",
                           "Skipped 1 claim status responses",
                           "Claim status response posting operation has completed successfully."})
    EXPECT_NE(Log().find(line), std::string::npos) << line;
  // The service dates and the names as the posting table keeps them.
  dbaccess::TCBTable t;
  Open(t, "BCA277PR");
  t.GoTop();
  EXPECT_EQ(t.FieldAsString("R_SERVDT"), "05/01/2024-05/03/2024");
  EXPECT_EQ(t.FieldAsString("R_PATNAME"), "SMITH, JOHN");
  EXPECT_EQ(t.FieldAsString("R_PROVNM"), "DEMO CLINIC");
  EXPECT_EQ(t.FieldAsDate("R_CREATDT"), EncodeDate(2024, 6, 4));
}

// A paid claim with one service line, as payers send it: the claim's own
// status, amounts and service date are posted, the line's are not.
TEST_F(ClaimStatusPosting, AServiceLineStaysOffItsClaim) {
  AddClaim(3, "20100801000000011U");
  Archive277(ReadText(TestDataFile("STAT277S.X12")));
  ASSERT_TRUE(Post());
  dbaccess::TCBTable t;
  Open(t, "BCA277PR");
  ASSERT_EQ(t.RecCount(), 1);
  t.GoTop();
  // The empty values matter as much as the filled ones: the service line's status must not turn up
  // in the second status of the claim (R_CATGRY2, R_STATCD2) or in the first further set
  // (R_CATGR04).
  const std::pair<const char*, const char*> posted[] = {
      {"R_TRACENO", "20100801000000011U"}, {"R_SERVDT", "07/29/2010"}, {"R_CATGRY1", "F1"}, {"R_STATCD1", "65"},
      {"R_ENTITY1", "PR"}, {"R_CHECKNO", "0044123"}, {"R_CATGRY2", ""}, {"R_STATCD2", ""}, {"R_CATGR04", ""},
  };
  for (const auto& [field, value] : posted) EXPECT_EQ(common::Trim(t.FieldAsString(field)), value) << field;
  EXPECT_DOUBLE_EQ(t.FieldAsFloat("R_TOTCHG"), 524.49);
  EXPECT_DOUBLE_EQ(t.FieldAsFloat("R_PAYMNT"), 389.73);
  t.Close();
  const auto history = History();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].claim, 3);
  EXPECT_EQ(history[0].category, "F1");
}

TEST_F(ClaimStatusPosting, ResponsesThatCannotBePostedAsTheyStand) {
  struct Case {
    std::vector<Response> responses;
    std::vector<std::string> rows;
    std::vector<std::string> history;  // claim and type
    const char* summary;
  };
  // The report date and the control numbers are those Make277 writes into its header segments.
  const std::string see = " ... see report dated 06/04/2024 08:00 (ISA: 000000777 ; GS: 77 ; ST: 0001)";
  Response noName("");
  // Without a name and a trace the row gets a different text from the case where only the trace is
  // empty, though the code is 2 for both.
  noName.subscriber = "";
  Response dependent(kTrace2);
  dependent.patient = "ROE";
  // Code 2 stands for responses that cannot be tied to one claim, code 3 for a trace no claim has.
  // With a repeated trace both rows are refused, yet claim 1 gets a single history row of type
  // "A". The dependent must stay last, because the checks after the loop read the posting table of
  // the last case.
  const Case cases[] = {
      {{Response{""}}, {"2 Unable to uniquely identify the claim" + see}, {}, "none of the responses"},
      {{noName}, {"2 No claim responses (error at higher level)" + see}, {}, "none of the responses"},
      {{Response{kTrace1}, Response{kTrace1}},
       {"2 Unable to uniquely identify the claim" + see, "2 Unable to uniquely identify the claim" + see},
       {"1 A"},
       "none of the responses"},
      {{Response{kTrace1 + "X"}}, {"3 Unable to locate claim record for status response."}, {}, "none of the responses"},
      {{dependent}, {"0 posted "}, {"2 S"}, "All responses were posted"},
  };
  for (const Case& k : cases) {
    // Each case starts with an empty history, otherwise rows of the case before would be counted
    // too. The claims' marks are not cleared, and the cases do not check them.
    fs::remove(data + "BCRSPNS.DBF");
    fs::remove(data + "BCRSPNS.MDX");
    CreateTables({"Institutional Claim Status History"});
    ui.clear();
    Archive277(Make277(k.responses));
    ASSERT_TRUE(Post()) << k.summary;
    EXPECT_EQ(PostingRows(), k.rows) << k.summary;
    std::vector<std::string> history;
    for (const HistoryRow& h : History()) history.push_back(std::to_string(h.claim) + " " + h.type);
    EXPECT_EQ(history, k.history) << k.summary;
    EXPECT_NE(ui.texts().back().find(k.summary), std::string::npos) << ui.texts().back();
  }
  // The dependent's own name is the patient's.
  dbaccess::TCBTable t;
  Open(t, "BCA277PR");
  t.GoTop();
  EXPECT_EQ(t.FieldAsString("R_PATNAME"), "ROE, ANN");
  EXPECT_EQ(t.FieldAsString("R_SUBSCNM"), "SMITH, JOHN");
}

TEST_F(ClaimStatusPosting, AClaimLockedElsewherePostsNothing) {
  Archive277(ReadText(TestDataFile("STAT277.X12")));
  dbaccess::TCBTable held;
  Open(held, "BCCLAIM");
  held.SetTag("C_CLAIM");
  ASSERT_TRUE(held.Seek("2"));
  // The lock is on the second claim, while the first one is free. That claim 1 stays unmarked and
  // the history empty shows that a single locked claim holds back the whole file.
  ASSERT_TRUE(held.RecordLock());
  EXPECT_FALSE(Post());
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(fs::exists(Detail()));
  EXPECT_EQ(ClaimMark(1), "");
  EXPECT_NE(ui.texts().back().find("Please attempt this response posting operation at later time."),
            std::string::npos);
  // A lock held elsewhere is a reason to try again later and must not be flagged as a database
  // error.
  EXPECT_FALSE(c->DatabaseErrorOccurred);
  held.Unlock();
}

TEST_F(ClaimStatusPosting, AMissingHistoryTableIsADatabaseError) {
  fs::remove(data + "BCRSPNS.DBF");
  fs::remove(data + "BCRSPNS.MDX");
  Archive277(ReadText(TestDataFile("STAT277.X12")));
  // The file itself is good here; only the history table is gone.
  EXPECT_FALSE(Post("RU240604.001", false));
  EXPECT_TRUE(c->DatabaseErrorOccurred);
  EXPECT_TRUE(ui.texts().empty());  // not interactive: logged only
  EXPECT_NE(Log().find("Unable to open the claim status response support table."), std::string::npos);
  EXPECT_FALSE(fs::exists(Detail()));
}

// The last run's posting table is replaced through the engine: while a
// handle still has it open, the posting is refused and the table stays whole.
TEST_F(ClaimStatusPosting, APostingTableStillOpenElsewhereIsNotPulledAway) {
  Archive277(ReadText(TestDataFile("STAT277.X12")));
  // Creates the posting table that the handle below then keeps open.
  ASSERT_TRUE(Post());
  dbaccess::TCBTable open;
  Open(open, "BCA277PR");
  EXPECT_FALSE(Post());
  EXPECT_TRUE(fs::exists(data + "BCA277PR.DBF"));
  // The row is read through the handle that was open during the refused posting, which shows that
  // its table is still usable.
  open.GoTop();
  EXPECT_EQ(open.FieldAsString("R_PATNAME"), "SMITH, JOHN");
  open.Close();
  EXPECT_TRUE(Post()) << "once it is closed, the next posting replaces it";
}

TEST_F(ClaimStatusPosting, MissingFileAndFailingProgram) {
  // Nothing has been archived yet, so the file is missing. The second half archives a text the
  // report program cannot read, which fails at a later step with a different message.
  EXPECT_FALSE(Post("RU240604.009"));
  EXPECT_NE(ui.texts().back().find("Unable to locate the selected ANSI-277 claim status response file."),
            std::string::npos);
  Archive277("not an interchange");
  EXPECT_FALSE(Post());
  EXPECT_EQ(ui.texts().back(), "Unable to generate import file for the selected ANSI-277 claim status response file. "
                               "The selected ANSI-277 file may be corrupted. [Error Code = 2]");
}

// Two responses of one file for claim 1, their traces differing only by a
// trailing blank ("T1", "T1 "): each is unique in the file and seeks claim
// 1, and each reaches the claim's history once, also when a posting stopped
// between their rows is completed; both count as posted.
TEST_F(ClaimStatusPosting, EachResponseForOneClaimReachesTheHistoryOnce) {
  Response first(kTrace1), second(kTrace1);
  // The different status tells the two history rows apart, since claim and type are the same in
  // both.
  second.status = "A7:21";
  Archive277(Make277({first, second}));
  // The import as the report program writes it, the second trace with a
  // trailing blank.
  const auto run = posting.run;
  posting.run = [&](const core::Core& core, const std::string& command, std::uint32_t timeout, std::uint32_t& code) {
    if (!run(core, command, timeout, code)) return false;
    const std::string import = core.folders.PrivateDir + "AI277TMP.TXT";
    std::string text = ReadText(import);
    // Without a line break find gives npos, and npos + 1 is 0; the check below takes 0 as "no
    // second line".
    const std::size_t secondLine = text.find('\n') + 1;
    const std::size_t trace = text.find("|" + kTrace1 + "|", secondLine);
    if (secondLine == 0 || trace == std::string::npos) return false;
    // Skips the "|" and the trace, so the blank lands before the closing "|". TakeResponseField
    // trims only the rest of the line, so the blank stays part of the field.
    text.insert(trace + 1 + kTrace1.size(), " ");
    WriteText(import, text);
    return true;
  };
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "completed after a stop" : "in one posting");
    Unpost();
    if (stopped) {
      int seen = 0;
      // Throws ahead of the second history write, which leaves exactly one of the two rows in the
      // history.
      posting.beforeWrite = [&](const char* s) {
        if (std::string(s) == "history" && ++seen == 2) throw std::runtime_error("injected");
      };
      EXPECT_FALSE(Post("RU240604.001", false));
      // The hook refers to seen, which ends with this block, so it has to be removed here; it
      // would also stop the posting that is meant to complete the file.
      posting.beforeWrite = nullptr;
      ASSERT_EQ(History().size(), 1u);
    }
    ASSERT_TRUE(Post("RU240604.001", false));
    EXPECT_EQ(PostingRows(), (std::vector<std::string>{"0 posted ", "0 posted "}));
    const auto history = History();
    ASSERT_EQ(history.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(history[i].claim, 1);
      EXPECT_EQ(history[i].type, "S") << i;
    }
    EXPECT_EQ(history[0].category, "F1");
    EXPECT_EQ(history[1].category, "A7");
    const std::string log = Log();
    // The log still holds the earlier postings. Searching from the last start text checks only the
    // posting just made, which must count both responses even if one row was written before the
    // stop.
    const std::size_t last = log.rfind("Posting status responses to claims");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(log.find("Posted 2 claim status responses", last), std::string::npos);
  }
}

TEST_F(ClaimStatusPosting, AFailedPostingIsCompletedWithoutDoubles) {
  Archive277(ReadText(TestDataFile("STAT277.X12")));
  // Six passes: each step is stopped at its first and at its second write, and the next posting
  // has to finish the work.
  for (const char* step : {"claim", "history", "detail"}) {
    for (int occurrence = 1; occurrence <= 2; ++occurrence) {
      SCOPED_TRACE(std::string(step) + " #" + std::to_string(occurrence));
      Unpost();
      int seen = 0;
      posting.beforeWrite = [&](const char* s) {
        if (std::string(s) == step && ++seen == occurrence) throw std::runtime_error("injected");
      };
      const bool first = Post("RU240604.001", false);
      // A posting writes its detail once, so "detail" #2 does not fire and the first posting may
      // succeed. The pass then posts a finished file again, which must not add history rows
      // either.
      if (std::string(step) != "detail" || occurrence == 1) {
        EXPECT_FALSE(first);
        EXPECT_FALSE(fs::exists(Detail()));
      }
      posting.beforeWrite = nullptr;
      ASSERT_TRUE(Post("RU240604.001", false));
      const auto history = History();
      ASSERT_EQ(history.size(), 2u);
      EXPECT_EQ(history[0].claim, 1);
      EXPECT_EQ(history[1].claim, 2);
      EXPECT_EQ(ClaimMark(1), "A today");
      EXPECT_EQ(ClaimMark(2), "A today");
      EXPECT_TRUE(fs::exists(Detail()));
      EXPECT_NE(Log().rfind("Posted 2 claim status responses"), std::string::npos);
    }
  }
}

TEST_F(ClaimStatusPosting, AKilledPostingIsCompletedWithoutDoubles) {
  Archive277(ReadText(TestDataFile("STAT277.X12")));
  for (const char* step : {"claim", "history", "detail"}) {
    for (int occurrence = 1; occurrence <= 2; ++occurrence) {
      if (std::string(step) == "detail" && occurrence == 2) continue;  // one detail per posting
      SCOPED_TRACE(std::string(step) + " #" + std::to_string(occurrence));
      // Done before the files are removed and the process forks, so that the child does not start
      // with shared tables the parent had opened.
      core::FreeSharedTables();
      Unpost();
      // The hook is set in the child alone. The parent's posting object is a separate copy, so its
      // own posting below runs without interruption.
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int seen = 0;
        posting.beforeWrite = [&](const char* s) {
          // SIGKILL cannot be caught and runs no destructors, so unlike the thrown error above it
          // leaves no chance to clean up.
          if (std::string(s) == step && ++seen == occurrence) raise(SIGKILL);
        };
        Post("RU240604.001", false);
        // Reached only when the kill did not happen; the parent then fails at WIFSIGNALED. _exit
        // keeps the child from running the test program's exit handlers.
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_FALSE(fs::exists(Detail()));
      ASSERT_TRUE(Post("RU240604.001", false));
      const auto history = History();
      EXPECT_EQ(history.size(), 2u);
      EXPECT_EQ(ClaimMark(1), "A today");
      EXPECT_EQ(ClaimMark(2), "A today");
      EXPECT_TRUE(fs::exists(Detail()));
    }
  }
}

// Changed only in the forked children. The parent's values stay 0, so each child counts its writes
// from the start.
long g_killAtWrite = 0, g_writes = 0;

// A file of several claims, one response matching no claim among them,
// killed before each of its writes in turn: the next posting completes it
// and every response is posted exactly once.
TEST_F(ClaimStatusPosting, KilledBeforeAnyWriteTheNextPostingPostsEachResponseOnce) {
  AddClaim(3, kTrace3);
  // The unknown trace stands between known ones, so kills also fall before and after the row of a
  // response that is not posted.
  Archive277(Make277({Response(kTrace1), Response(kTrace2), Response("20240601000000099U"), Response(kTrace3)}));
  // Carries the number of writes from the child to the parent, which share no memory.
  const std::string counted = data + "WRITES.TXT";
  long writes = 0;
  // Pass 0 kills nothing, because the count is raised to 1 before it is first compared. It finds
  // the number of writes, and the passes after it kill before write 1, 2 and so on up to that
  // number. The first half of the condition lets pass 0 in while writes is still 0.
  for (long killAt = 0; killAt == 0 || killAt <= writes; ++killAt) {
    SCOPED_TRACE(killAt);
    core::FreeSharedTables();
    Unpost();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killAtWrite = killAt;
      posting.beforeWrite = [](const char*) {
        if (++g_writes == g_killAtWrite) raise(SIGKILL);
      };
      const bool posted = Post("RU240604.001", false);
      // A killed child does not get this far, so the file keeps the count of pass 0.
      std::ofstream(counted) << g_writes;
      _exit(posted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killAt == 0) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      std::ifstream(counted) >> writes;
      ASSERT_GE(writes, 10);  // four posting rows, three claims with their history rows, the detail
      continue;
    }
    // A child that ends by itself made fewer writes than pass 0 did, and the kill point was not
    // tested.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the posting ended before write " << killAt;
    EXPECT_FALSE(fs::exists(Detail()));
    ASSERT_TRUE(Post("RU240604.001", false));
    std::vector<std::int32_t> claims;
    for (const HistoryRow& row : History()) {
      claims.push_back(row.claim);
      EXPECT_EQ(common::Trim(row.file), "RU240604.001");
    }
    // The order in which a completed posting adds its rows does not matter here. A doubled
    // response would still show as a fourth entry, a lost one as a missing number.
    std::sort(claims.begin(), claims.end());
    EXPECT_EQ(claims, (std::vector<std::int32_t>{1, 2, 3}));
    for (std::int32_t claim : {1, 2, 3}) EXPECT_EQ(ClaimMark(claim), "A today") << claim;
    EXPECT_TRUE(fs::exists(Detail()));
    EXPECT_NE(Log().rfind("Posted 3 claim status responses"), std::string::npos);
  }
}

TEST_F(ClaimStatusPosting, TheArchiveLoadPostsThroughTheInstalledHook) {
  InstallClaimStatusPosting();
  // The hook is global, so it is replaced by an empty one when the test ends, also when an ASSERT
  // leaves early.
  struct Restore {
    ~Restore() { archiveServices().postClaimStatusResponseFile = [](bool, const std::string&) {}; }
  } restore;
  // The hook receives only a flag and a file name, no core. The global core therefore borrows the
  // folders and program path of the fixture, so that the posting works on the test's tables.
  core::Core& global = core::core();
  const core::Folders saved = global.folders;
  const std::string savedProgram = global.environment.programPath;
  global.folders = c->folders;
  global.environment.programPath = c->environment.programPath;
  // The fixture's archive uses its own services, so the installed hook has to be copied into them.
  services.postClaimStatusResponseFile = archiveServices().postClaimStatusResponseFile;
  Stage(ResponseKind::ClaimStatus277, "S.X12", ReadText(TestDataFile("STAT277.X12")));
  // Post is not called in this test; the rows and the detail file can come only from the hook that
  // Load runs.
  ASSERT_TRUE(Archive(ResponseKind::ClaimStatus277).Load(true));
  global.folders = saved;
  global.environment.programPath = savedProgram;
  EXPECT_EQ(History().size(), 2u);
  EXPECT_TRUE(fs::exists(Detail()));
}

}  // namespace
}  // namespace responses::testing
