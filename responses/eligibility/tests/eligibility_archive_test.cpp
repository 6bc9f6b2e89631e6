// The 271 member over real request tables, the real ELGRPT71 and
// hand-written 271 files: the load's links and log lines, the report
// operations, the HETS report and the purge.
#include "responses/eligibility/eligibility_archive.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/sharedtables/shared_tables.h"
#include "common/text_util.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_table.h"
#include "platform/testing/test_paths.h"
#include "platform/process/command_line.h"
#include "responses/archives/tests/archive_fixture.h"

namespace responses::testing {
namespace {

namespace fs = std::filesystem;

// A 271 reply with one subscriber loop per trace (TRN01 "2"), dated.
std::string Reply(const std::vector<std::string>& traces, const std::string& date = "20240606") {
  // hl starts at 2 because the fixed header already uses HL 1 and HL 2, so the first trace becomes
  // HL 3. segments starts at 4 so that SE can add 3: the six segments from ST to the second NM1,
  // plus SE itself, make 7. Each trace adds five more, so a reply with one trace ends in SE*12.
  std::string body;
  int hl = 2, segments = 4;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    // Each loop carries two TRN segments, and only the TRN*2 one holds a trace under test. The
    // TRN*1 numbers, PAYER0 and so on, match no request added by these tests, so a reader that
    // took the wrong TRN would link nothing.
    body += "HL*" + std::to_string(++hl) + "*2*22*0~\nTRN*2*" + traces[i] + "*9KESTRDEMO~\nTRN*1*PAYER" +
            std::to_string(i) + "*9PAYER~\nNM1*IL*1*PATIENT" + std::to_string(i) + "*ANN****MI*W" +
            std::to_string(100 + i) + "~\nEB*1**30**PLAN" + std::to_string(i) + "~\n";
    segments += 5;
  }
  // The date argument reaches only the GS segment; ISA and BHT stay at 2024-06-06. ISA elements
  // have fixed widths, so the padding spaces must survive any edit.
  return "ISA*00*          *00*          *ZZ*PAYERABC       *ZZ*KESTRDEMO      *240606*1100*U*00401*000000501*0*P*:~\n"
         "GS*HB*PAYERABC*KESTRDEMO*" + date + "*1100*501*X*004010X092A1~\nST*271*0001~\n"
         "BHT*0022*11*ELG0001*20240606*1100~\nHL*1**20*1~\nNM1*PR*2*MEDICARE*****PI*CMS~\n"
         "HL*2*1*21*1~\nNM1*1P*2*DEMO CLINIC*****XX*1234567893~\n" + body +
         "SE*" + std::to_string(segments + 3) + "*0001~\nGE*1*501~\nIEA*1*000000501~\n";
}

// Runs the eligibility operations on the fixture's own core with the institutional flag on, and
// reads the outcome back from the request table, the folders, the log and the report file.
class EligibilityArchive : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    CreateTables({"Institutional Eligibility Requests", "Professional Eligibility Requests"});
    for (const char* folder : {"ansi271/eligub92", "ansi271/elig1500"})
      fs::create_directories(server + folder + "/archive");
    // The process-wide core gets the same folders as the fixture's core, so code that goes through
    // core::core() works on the same files as code that is handed *c.
    core::core().folders = c->folders;
  }
  void TearDown() override {
    // Cleared before the base teardown, so the process-wide core does not carry this test's
    // folders into the next one.
    core::core().folders = {};
    ArchiveTest::TearDown();
  }
  // Appends one institutional request. The ASSERT_TRUE inside returns from this helper alone: a
  // failed append marks the test as failed, but the caller still goes on.
  void AddRequest(int number, const std::string& trace, const std::string& link = "") {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("E_REQNUM", number);
    t.ReplaceString("E_LOCATION", "TR");
    t.ReplaceString("E_TRACENO", trace);
    t.ReplaceString("E_RESPRPT", link);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // E_RESPRPT of each request by number.
  std::map<int, std::string> Links() {
    std::map<int, std::string> links;
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCELGRQ");
    t.Open();
    // Trimming makes an unlinked request read as an empty string, which the expectations rely on.
    // Two requests with one number would share an entry, and the last one read would win.
    for (t.GoTop(); !t.Eof(); t.Skip(1))
      links[t.FieldAsInteger("E_REQNUM")] = common::Trim(t.FieldAsString("E_RESPRPT"));
    t.Close();
    return links;
  }
  bool Load() { return LoadEligibilityResponseArchive(*c, ui, services, true); }
  std::string Staging() { return Archive(ResponseKind::Eligibility271).StagingFolder(); }
  std::string ArchiveDir() { return Archive(ResponseKind::Eligibility271).ArchiveFolder(); }
  bool Report(const std::string& name, const std::string& trace, bool interactive, bool& gone) {
    return ReportEligibilityResponseFile(*c, ui, services, true, name, trace, interactive, gone);
  }
  std::string ReportText() { return ReadText(c->folders.PrivateDir + kEligibilityReportFile); }
};

TEST_F(EligibilityArchive, LoadLinksTheRequestsItCanAndWaitsForTheOthers) {
  // A case states the whole outcome of one load: whether the file left staging, which requests
  // carry its archive name and what the log says. links lists only the linked requests; the others
  // are expected to be blank.
  struct Case {
    const char* name;
    std::vector<std::string> traces;
    bool lockedByAnother = false;
    bool moveFails = false;
    bool archived;
    std::map<int, std::string> links;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty trace list", {}, false, false, true, {}, {"No trace numbers found in response file ... nothing to post."}},
      {"one of three unknown",
       {"TRACE000000000000001", "NOSUCHTRACE", "TRACE000000000000002"},
       false, false, true,
       {{1, "RU240606.001"}, {2, "RU240606.001"}},
       {"Unable to locate eligibility benefit request record ... skipping single response. [Trace No = NOSUCHTRACE",
        "Loaded eligibility benefit response file to archive."}},
      {"a request locked elsewhere",
       {"TRACE000000000000001", "TRACE000000000000002"},
       true, false, false, {},
       {"Unable to lock eligibility benefit request record. [Trace No = TRACE000000000000002]",
        "Skipping response file: R.X12", "Please attempt this response posting operation at a later time."}},
      {"a trace of 21 characters", {"TRACE000000000000005X"}, false, false, true, {},
       {"Unable to locate eligibility benefit request record ... skipping single response. [Trace No = "
        "TRACE000000000000005X]"}},
      {"the move fails", {"TRACE000000000000001"}, false, true, false, {},
       {"Unable to load eligibility benefit response file."}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // All cases run in one fixture, so folders, log and request table are reset each time.
    // Otherwise a second archived file would not get the number .001, and log lines of an earlier
    // case could satisfy the searches below.
    for (const auto& dir : {Staging(), ArchiveDir()})
      for (const std::string& f : FilesIn(dir)) fs::remove(dir + f);
    fs::remove(install + "BCCLMACT.LOG");
    // The table goes together with its index file, since an index left from the old rows would not
    // fit the new, empty table.
    fs::remove(data + "BCELGRQ.DBF");
    fs::remove(data + "BCELGRQ.MDX");
    CreateTables({"Institutional Eligibility Requests"});
    AddRequest(1, "TRACE000000000000001");
    AddRequest(2, "TRACE000000000000002");
    // This trace is 20 characters long and equals the start of TRACE000000000000005X, the
    // 21-character trace of one case. Request 5 must stay unlinked there, which fails if the
    // lookup compares a shortened value.
    AddRequest(5, "TRACE000000000000005");
    Stage(ResponseKind::Eligibility271, "R.X12", Reply(k.traces));
    // ready carries one byte from the child once it has tried the lock; done carries one byte back
    // when it may exit. Both are made in each case, even without a child, so the closing loop
    // below can treat the cases alike.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = -1;
    if (k.lockedByAnother) {
      // Another process holds request 2, as its entry form would.
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child opens the table through an engine and database of its own, under other names,
        // rather than through the objects it inherited from the parent by fork.
        dbaccess::TCBEngine otherEngine{"cbeOther"};
        dbaccess::TCBDataBase otherDb{"cdbOther"};
        otherDb.SetCBEngine(&otherEngine);
        otherDb.SetDataPath(data);
        dbaccess::TCBTable t;
        t.DataBaseName = "cdbOther";
        t.SetFileAlias("BCELGRQ");
        t.Open();
        t.SetTag("E_REQNUM");
        // The key is the number right-aligned to ten characters. Seek comes first because the lock
        // applies to the current record; a failed seek or lock sends '0', which fails the parent's
        // check.
        char byte = t.Seek("         2") && t.RecordLock() ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        (void)!read(done[0], &byte, 1);
        // _exit ends the child here, without running the exit handlers and static destructors
        // copied from the parent. Without it the child would carry on with the test as a second
        // copy.
        _exit(0);
      }
      // The load may start only after this byte: until then request 2 might not be locked yet, and
      // the case would pass or fail by timing.
      char byte = 0;
      ASSERT_EQ(read(ready[0], &byte, 1), 1);
      ASSERT_EQ(byte, '1');
    }
    const auto realMove = services.moveNoReplace;
    // Any nonzero error number stands for a failed move. The real function is put back right after
    // the load, so the next case moves files normally.
    if (k.moveFails) services.moveNoReplace = [](const std::string&, const std::string&) { return EACCES; };
    // Load returns true in every case, also when the file was skipped or could not be moved.
    // Whether a file was archived shows only in the folders and the log.
    EXPECT_TRUE(Load());
    services.moveNoReplace = realMove;
    // The child has held its lock during the whole load. Waiting for its end makes sure the lock
    // is gone before the table is read below and deleted by the next case.
    if (child > 0) {
      char byte = 0;
      (void)!write(done[1], &byte, 1);
      int status = 0;
      waitpid(child, &status, 0);
    }
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    // A file that could not be fully handled stays in staging under its own name, so a later load
    // can take it up again.
    EXPECT_EQ(FilesIn(Staging()), k.archived ? std::vector<std::string>{} : std::vector<std::string>{"R.X12"});
    EXPECT_EQ(FilesIn(ArchiveDir()), k.archived ? std::vector<std::string>{"RU240606.001"} : std::vector<std::string>{});
    // Links are all or nothing per file when a lock or the move fails. In the locked case request
    // 1 is free and its trace comes first in the file, yet its link must still be blank
    // afterwards.
    std::map<int, std::string> expected{{1, ""}, {2, ""}, {5, ""}};
    for (const auto& [n, link] : k.links) expected[n] = link;
    EXPECT_EQ(Links(), expected);
    const std::string log = Log();
    EXPECT_NE(log.find("Starting Institutional eligibility benefit response archive load operation"), std::string::npos);
    EXPECT_NE(log.find("Processing eligibility benefit response file: R.X12"), std::string::npos);
    for (const std::string& line : k.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("Eligibility benefit response archive load operation completed."), std::string::npos);
    // The success line must appear exactly when the file was archived. That includes the empty
    // trace list and the unknown trace, where the file is archived although no request was linked.
    EXPECT_EQ(log.find("Loaded eligibility") != std::string::npos, k.archived) << log;
  }
}

TEST_F(EligibilityArchive, ALaterFileWithTheSameTraceTakesTheLink) {
  AddRequest(1, "TRACE000000000000001");
  Stage(ResponseKind::Eligibility271, "A.X12", Reply({"TRACE000000000000001"}));
  ASSERT_TRUE(Load());
  EXPECT_EQ(Links()[1], "RU240606.001");
  // The first trace belongs to no request, so the link must come from the second one. The archive
  // already holds RU240606.001, so this file becomes .002 and request 1 moves from the old name to
  // the new one.
  Stage(ResponseKind::Eligibility271, "B.X12", Reply({"trace000000000000009", "TRACE000000000000001"}));
  ASSERT_TRUE(Load());
  EXPECT_EQ(Links()[1], "RU240606.002");
  EXPECT_EQ(FilesIn(ArchiveDir()), (std::vector<std::string>{"RU240606.001", "RU240606.002"}));
  // The listing was rebuilt with both.
  std::vector<ListingEntry> entries;
  ASSERT_TRUE(Archive(ResponseKind::Eligibility271).ReadArchiveListing(entries));
  EXPECT_EQ(entries.size(), 2u);
}

TEST_F(EligibilityArchive, ReportOperations) {
  // The second trace contains quotes and ends in a backslash, the characters most easily damaged
  // when arguments are joined into a command line and split again.
  WriteText(ArchiveDir() + "RU240606.001", Reply({"TRACE A", "TRACE \"B\" \\"}));
  // Holds only OTHER, so asking it for TRACE A plays the case of an archive name that was reused
  // for a different response.
  WriteText(ArchiveDir() + "RU240606.002", Reply({"OTHER"}));
  struct Case {
    const char* name;
    std::string archive, trace;
    bool interactive = true;
    std::function<void()> setUp = {};
    bool result;
    // True where a trace was given but its response is no longer under that archive name. It stays
    // false without a trace, as no request is concerned, and when the report program fails, as the
    // file is still there.
    bool gone;
    // Compared as a prefix of the text shown, so a case may give just the opening words.
    std::string message;  // "" none
    platform::MessageKind kind = platform::MessageKind::error;
    std::vector<std::string> inReport = {};
    std::vector<std::string> notInReport = {};
  } cases[] = {
      {"purged", "RU240601.001", "TRACE A", true, {}, false, true,
       "Unable to locate the ANSI-271 eligibility benefit response file associated with the selected request. The "
       "file has either been manually deleted or automatically purged from the archive. The selected request will "
       "be updated to reflect this result.",
       platform::MessageKind::warning},
      {"no plain name", "../eligub92/RU240606.001", "TRACE A", true, {}, false, true,
       "Unable to locate the ANSI-271 eligibility benefit response file associated", platform::MessageKind::warning},
      {"missing without a trace", "RU240601.001", "", true, {}, false, false,
       "Unable to locate the selected ANSI-271 eligibility benefit response file. Perform a refresh on the "
       "eligibility benefit response log to insure that you are viewing an accurate listing of the archived files. "},
      {"name reused", "RU240606.002", "TRACE A", true, {}, false, true,
       "An eligibility benefit response for the selected request was not present in the expected archive file. The "
       "archive filename may have been reused for a subsequent ANSI-271  response file. The selected request will "
       "be updated to reflect this result."},
      {"one trace, any case, quotes and all", "RU240606.001", "trace \"b\" \\", true, {}, true, false, "",
       platform::MessageKind::error, {"PATIENT1"}, {"PATIENT0"}},
      {"no trace: the whole file", "RU240606.001", "", true, {}, true, false, "", platform::MessageKind::error,
       {"PATIENT0", "PATIENT1"}},
      {"trace list fails", "RU240606.001", "TRACE A", true,
       [this] { fs::remove(install + "ELGRPT71"); }, false, false,
       "Unable to retrieve the trace number list for the selected ANSI-271 eligibility benefit response file. The "
       "selected ANSI-271 file may be corrupted. [Error Code = 98]"},
      {"report fails", "RU240606.001", "TRACE A", true,
       [this] {
         // The wrapper fails only the /REPORT_ONE run and passes the others to the real function.
         // The trace list therefore succeeds first, and code 97 can come only from the report
         // step.
         const auto real = services.run;
         services.run = [real](const core::Core& core, const std::string& line, std::uint32_t wait,
                               std::uint32_t& code) {
           if (line.find("/REPORT_ONE") == std::string::npos) return real(core, line, wait, code);
           code = 97;
           return false;
         };
       },
       false, false,
       "Unable to generate report for the selected ANSI-271 eligibility benefit response file. The selected "
       "ANSI-271 file may be corrupted. [Error Code = 97]"},
      {"not interactive", "RU240601.001", "TRACE A", false, {}, false, true, ""},
  };
  const auto realRun = services.run;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui.clear();
    fs::remove(install + "BCCLMACT.LOG");
    if (k.setUp) k.setUp();
    // Starts as the opposite of the expected value, so an operation that never sets the flag fails
    // the case.
    bool gone = !k.gone;
    EXPECT_EQ(Report(k.archive, k.trace, k.interactive, gone), k.result);
    EXPECT_EQ(gone, k.gone);
    if (k.message.empty()) {
      EXPECT_TRUE(ui.texts().empty());
    } else {
      ASSERT_EQ(ui.texts().size(), 1u);
      EXPECT_EQ(ui.texts().front().rfind(k.message, 0), 0u) << ui.texts().front();
      EXPECT_EQ(ui.calls().front().kind, k.kind);
      EXPECT_NE(Log().find(k.message), std::string::npos) << "logged";
    }
    // Without interaction the message is not shown, but it must still reach the log.
    if (!k.interactive) {
      EXPECT_NE(Log().find("Unable to locate the ANSI-271"), std::string::npos);
    }
    for (const std::string& s : k.inReport) EXPECT_NE(ReportText().find(s), std::string::npos) << s;
    for (const std::string& s : k.notInReport) EXPECT_EQ(ReportText().find(s), std::string::npos) << s;
    services.run = realRun;
    // One case removes this link to the report program, so it is made again for the next.
    // symlink_status looks at the link itself, so a link with a missing target counts as present
    // and create_symlink does not run into an existing name.
    if (!fs::exists(fs::symlink_status(install + "ELGRPT71")))
      fs::create_symlink(std::string(kestr::testing::kBinFolder) + "ELGRPT71", install + "ELGRPT71");
  }
  // The trace travels as one element of the argument vector.
  const std::vector<std::string> reportOne{install + "ELGRPT71.EXE", ArchiveDir() + "RU240606.001",
                                          c->folders.PrivateDir + kEligibilityReportFile, "/REPORT_ONE",
                                          "trace \"b\" \\"};
  // The trace is expected in the caller's lower case, although the file has it in capitals: it is
  // matched without regard to case but handed on unchanged.
  EXPECT_NE(std::find(runs.begin(), runs.end(), reportOne), runs.end());
  // The program itself refuses a trace the file lacks.
  std::uint32_t code = 0;
  const std::string lacking = "NOPE";
  // RunReport returns true although the program ends with code 2, so a caller has to look at both
  // the result and the code.
  EXPECT_TRUE(Archive(ResponseKind::Eligibility271)
                  .RunReport(ArchiveDir() + "RU240606.001", c->folders.PrivateDir + "X.TXT", "/REPORT_ONE", &lacking,
                             code));
  EXPECT_EQ(code, 2u);
}

TEST_F(EligibilityArchive, TheHetsReport) {
  const std::string good = root + "/hets.x12";
  WriteText(good, Reply({"HETS1"}));
  EXPECT_TRUE(ReportMedicareHETSResponseFile(*c, ui, services, good, true));
  // The leading line break pins the text to the start of a report line. ANN is followed by three
  // bars where the segment has four asterisks, so the report has one field fewer there than the
  // file.
  EXPECT_NE(ReportText().find("\n2100CD|NM1|IL|1|PATIENT0|ANN|||MI|W100\r\n"), std::string::npos) << ReportText();
  EXPECT_NE(ReportText().find("\n2110CD|EB|1||30||PLAN0\r\n"), std::string::npos);
  EXPECT_TRUE(ui.texts().empty());

  EXPECT_FALSE(ReportMedicareHETSResponseFile(*c, ui, services, root + "/none.x12", false));
  EXPECT_TRUE(ui.texts().empty()) << "shown only with ShowErrors";
  EXPECT_NE(Log().find("Unable to locate the selected ANSI-271 (HETS) eligibility benefit response file. "),
            std::string::npos);
  WriteText(root + "/bad.x12", "not X12");
  EXPECT_FALSE(ReportMedicareHETSResponseFile(*c, ui, services, root + "/bad.x12", true));
  // Exactly one text, counted over the whole test: the good report and the silent failure before
  // it must have shown nothing.
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts().front(),
            "Unable to generate report for the selected ANSI-271 (HETS) eligibility benefit response file. The "
            "selected ANSI-271 file may be corrupted. [Error Code = 2]");
  EXPECT_NE(Log().find("[Error Code = 2]"), std::string::npos) << "the institutional log";
}

TEST_F(EligibilityArchive, PurgeKeeps180Days) {
  // The two dates lie 183 days apart, so a limit of 180 days can fall between them. File name and
  // GS date agree in both files, so the test does not depend on which of them the purge reads.
  WriteText(ArchiveDir() + "RU231201.001", Reply({"OLD"}, "20231201"));
  WriteText(ArchiveDir() + "RU240601.001", Reply({"NEW"}, "20240601"));
  EXPECT_TRUE(PurgeEligibilityResponseArchive(*c, ui, services, true));
  EXPECT_EQ(FilesIn(ArchiveDir()), std::vector<std::string>{"RU240601.001"});
  EXPECT_NE(Log().find("Purging eligibility benefit response file: RU231201.001"), std::string::npos);
  EXPECT_NE(Log().find("Eligibility benefit response archive purge operation has completed successfully."),
            std::string::npos);
  fs::remove(install + "BCCLMACT.LOG");
  // The second run finds only the file that was kept. Having nothing to purge still counts as
  // success, and the log was removed first so that its line comes from this run.
  EXPECT_TRUE(PurgeEligibilityResponseArchive(*c, ui, services, true));
  EXPECT_NE(Log().find("No eligibility benefit response files have been purged"), std::string::npos) << Log();
}

}  // namespace
}  // namespace responses::testing
