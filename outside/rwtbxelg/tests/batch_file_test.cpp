/*
 * Runs the batch prepare against a temporary installation and checks the request file, the counts
 * and the process table rows it leaves. Each test adds request rows, builds a process table from
 * their record numbers and then calls the library through runPrepare or directly. The process
 * table must be built after the requests it names. The tests cover grouping into envelopes, the
 * mapping of fields to elements, trace numbers, skipped rows, and cancelled or failed runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "eligibility/library/eligibility_library.h"
#include "outside/rwtbxelg/eligibility_library.h"
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

namespace rwtbxelg::testing {
namespace {

using eligibility::CallPrepareEligibilityRequest;
using eligibility::EligibilityLibraryFailure;
using eligibility::EligibilityStatusCallback;

// Keeps the request beside the result because the library reports WrittenCount and SkippedCount in
// the request itself.
struct PrepareRun {
  eligibility::EligibilityLibraryResult result;
  eligibility::TEligibilityPrepareRequest request{};
  int progressCalls = 0;
};

// A cancelAtCall of 0 means no cancel: the counter is raised before it is compared, so it is at
// least 1 by then.
PrepareRun runPrepare(const EligibilityInstallation& site, int cancelAtCall = 0) {
  PrepareRun run;
  run.request = site.PrepareRequest();
  struct State {
    PrepareRun* run;
    int cancelAt;
  } state{&run, cancelAtCall};
  EligibilityStatusCallback progress;
  progress.user = &state;
  // The callback is a plain function pointer and cannot capture, so the run and the cancel point
  // travel through user. Both are locals here and stay alive for the whole call.
  progress.code = [](void* user, eligibility::TEligibilityPrepareStatus* status) {
    auto* s = static_cast<State*>(user);
    ++s->run->progressCalls;
    // Rows dealt with so far, written or skipped, may not exceed the total at any callback.
    EXPECT_LE(status->WrittenCount + status->SkippedCount, status->TotalRows);
    if (s->run->progressCalls == s->cancelAt) eligibility::CancelRunningEligibilityPrepare();
  };
  run.result = CallPrepareEligibilityRequest(run.request, progress);
  return run;
}

class BatchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default submitter, and one that sends MCA requests in 5010.
    site_.AddSubmitter({{"S_TYPE", "U"}, {"S_ID", "SUBMITTER01"}, {"S_270ISA08", "CLEARINGHOUSE"}});
    // The line of business picks the version: cases that set E_LOB to MCA come out in 5010, the
    // others in 4010.
    site_.AddSubmitter({{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_ANSIV270", "005010A1"}});
  }
  std::string file() const { return site_.serverDir() + "BCREQ270.DAT"; }

  EligibilityInstallation site_;
};

// Four requests cover each kind of split: two share source and receiver, one has another line of
// business and source, and one has another receiver. Request 3 is added before 4 but belongs to
// another envelope, so the file's order differs from the order of the rows.
TEST_F(BatchFileTest, OneTransactionPerLobAndSourceAndOneGroupPerVersion) {
  const long r1 = site_.AddRequest(1);
  const long r2 = site_.AddRequest(2, {{"E_SBPTREL", "19"}, {"E_PTFNAME", "JIMMY"}, {"E_PTDOB", "20100101"}});
  const long r3 = site_.AddRequest(3, {{"E_LOB", "MCA"}, {"E_ISID01", "00450"}, {"E_SBID01", "123456789A"}});
  site_.AddLine(3, 1, {{"EL_SVTYPE", "30"}});
  site_.AddLine(3, 2, {{"EL_SVTYPE", "AL"}, {"EL_ELDTQ", "291"}, {"EL_ELDTFR", "20231001"}, {"EL_ELDTTH", "20231031"}});
  // Differs from the first two in its receiver alone, so it gets a receiver loop of its own inside
  // the same transaction.
  const long r4 = site_.AddRequest(4, {{"E_IRID01", "1999999984"}, {"E_IRORGNM", "OTHER CLINIC"}});
  site_.BuildProcessTable({{r1}, {r2}, {r3}, {r4}});

  const PrepareRun run = runPrepare(site_);
  ASSERT_EQ(run.result.failure, EligibilityLibraryFailure::None);
  ASSERT_EQ(run.result.code, 0) << run.result.message;
  EXPECT_EQ(run.request.WrittenCount, 4);
  EXPECT_EQ(run.request.SkippedCount, 0);
  // At least one progress call per row; the exact number is left open.
  EXPECT_GE(run.progressCalls, 4);

  ExpectEnvelopeConsistent(site_.ReadServerFile("BCREQ270.DAT"));
  const auto loops = ParseX12(file());
  // BC / 12345 in 4010: two receivers, the second request with its dependent;
  // then MCA / 00450 in its own 5010 group, under a 5010 envelope of its own.
  EXPECT_EQ(LoopTree(loops),
            "ISA/1 GS/1 ST/1 2000A/1 2100A/2 "
            "2000B/1 2100B/2 2000C/1 2100C/2 2110C/3 2000C/1 2100C/2 2000D/1 2100D/2 2110D/3 "
            "2000B/1 2100B/2 2000C/1 2100C/2 2110C/3 SE/1 GE/1 IEA/1 "
            "ISA/1 GS/1 ST/1 2000A/1 2100A/2 2000B/1 2100B/2 2000C/1 2100C/2 2110C/3 2110C/3 SE/1 GE/1 IEA/1");
  const std::string text = site_.ReadServerFile("BCREQ270.DAT");
  // One interchange per version, each with its own control number (the
  // envelope check above holds each ISA to the version of its groups).
  std::vector<std::string> envelopes;
  // ISA elements have fixed widths, so position 82 is where ISA11 starts. The 17 characters are
  // one for ISA11, five for the version, nine for the control number and the two separators
  // between them.
  for (const std::string& segment : Segments(text))
    if (segment.rfind("ISA*", 0) == 0) envelopes.push_back(segment.substr(82, 17));
  ASSERT_EQ(envelopes.size(), 2u);
  EXPECT_EQ(envelopes[0].substr(0, 8), "U*00401*");
  EXPECT_EQ(envelopes[1].substr(0, 8), "^*00501*");
  // Skips the eight characters compared above and leaves the nine-digit control number.
  EXPECT_NE(envelopes[0].substr(8, 9), envelopes[1].substr(8, 9));
  EXPECT_NE(text.find("GS*HS*SUBMITTER01*CLEARINGHOUSE*20231001*0600*"), std::string::npos);
  EXPECT_NE(text.find("*X*004010X092A1~"), std::string::npos);
  EXPECT_NE(text.find("*X*005010X279A1~"), std::string::npos);
  // In 5010 the version also stands in the ST segment, not just in the GS.
  EXPECT_NE(text.find("ST*270*0001*005010X279A1~"), std::string::npos);
  EXPECT_NE(text.find("DTP*291*RD8*20231001-20231031~"), std::string::npos);

  const auto rows = site_.ProcessRows();
  ASSERT_EQ(rows.size(), 4u);
  std::set<std::string> subscriberBreaks;
  for (const Fields& row : rows) {
    EXPECT_EQ(row.at("REQUESTED"), "T") << row.at("E_REQNUM");
    EXPECT_EQ(row.at("ERRCODE"), "0");
    EXPECT_LE(row.at("E_TRACENO").size(), 20u);
    EXPECT_EQ(row.at("SERIAL").size(), 6u);
    // Exactly one TRN per row: request 2 has both a subscriber and a dependent loop, and the trace
    // may stand in only one of them.
    EXPECT_EQ(TraceCount(text, row.at("E_TRACENO")), 1) << row.at("E_TRACENO");
    subscriberBreaks.insert(row.at("SUBBRK"));
  }
  // Being a set, this shows that 1 and 2 both occur and nothing else does, not which row has
  // which.
  EXPECT_EQ(subscriberBreaks, (std::set<std::string>{"1", "2"}));
}

TEST_F(BatchFileTest, RequestFieldsBecomeTheirElements) {
  // Each case gives only the fields that differ from the fixture's defaults. The expected texts
  // are searched for as pieces of the file, so their order is not checked, and the closing tilde
  // proves that no further elements follow.
  const struct Case {
    const char* name;
    Fields header;
    std::vector<Fields> lines;
    std::vector<std::string> expected;
  } cases[] = {
      {"organisation source", {}, {}, {"NM1*PR*2*BLUE PLAN*****PI*12345~", "EQ*30~"}},
      {"person source",
       {{"E_ISIDCD", "2B"}, {"E_ISENTY", "1"}, {"E_ISLNAME", "SMITH"}, {"E_ISFNAME", "ANN"}, {"E_ISIDQ01", "46"},
        {"E_ISID01", "777"}},
       {},
       {"NM1*2B*1*SMITH*ANN****46*777~"}},
      {"receiver by NPI with address and taxonomy",
       {{"E_IRADD1", "1 MAIN ST"}, {"E_IRCITY", "SPRINGFIELD"}, {"E_IRST", "IL"}, {"E_IRZIP", "62701"},
        {"E_IRPVCD", "BI"}, {"E_IRPVSPC", "207Q00000X"}, {"E_IRID02", "A1234"}, {"E_IRIDQ02", "1D"}},
       {},
       {"NM1*1P*2*GENERAL CLINIC*****XX*1234567893~", "REF*1D*A1234~", "N3*1 MAIN ST~",
        "N4*SPRINGFIELD*IL*62701~", "PRV*BI*ZZ*207Q00000X~"}},
      {"zips saved with the mask's hyphen",
       {{"E_IRADD1", "1 MAIN ST"}, {"E_IRCITY", "SPRINGFIELD"}, {"E_IRST", "IL"}, {"E_IRZIP", "62701-"},
        {"E_SBADD1", "2 ELM ST"}, {"E_SBCITY", "AUSTIN"}, {"E_SBST", "TX"}, {"E_SBZIP", "     -"}},
       {},
       {"N4*SPRINGFIELD*IL*62701~", "N4*AUSTIN*TX~"}},
      {"receiver by tax ID", {{"E_IRIDQ01", "FI"}, {"E_IRID01", "361234567"}}, {}, {"*FI*361234567~"}},
      {"dependent patient",
       {{"E_SBPTREL", "19"}, {"E_PTFNAME", "JIMMY"}, {"E_PTDOB", "20100101"}, {"E_PTGEN", "M"}},
       {},
       {"NM1*IL*1*DOE*JANE****MI*W123456~", "DMG*D8*19700315*F~", "NM1*03*1*DOE*JIMMY~", "DMG*D8*20100101*M~",
        "INS*N*19~"}},
      {"procedure with modifiers and pointers in 5010",
       {{"E_LOB", "MCA"}, {"E_SBDIAG1", "E11.9"}, {"E_SBDIAG2", "I10"}},
       {{{"EL_PRSVID", "99213"}, {"EL_PRMOD1", "25"}, {"EL_PRMOD2", "GT"}, {"EL_DGPTR", "12"}}},
       {"HI*ABK:E119*ABF:I10~", "EQ**HC:99213:25:GT***1:2~"}},
      {"procedure in 4010 keeps no pointers",
       {},
       {{{"EL_PRSVIDQ", "AD"}, {"EL_PRSVID", "D0120"}, {"EL_DGPTR", "1"}, {"EL_COVLVL", "IND"}}},
       {"EQ**AD:D0120*IND~"}},
      {"spend-down and authorisation",
       {},
       {{{"EL_SVTYPE", "30"}, {"EL_SPNDDN", "150.00"}, {"EL_PRAUTH", "AUTH9"}}},
       {"EQ*30~", "AMT*R*150~", "REF*9F*AUTH9~"}},
      {"facility type", {}, {{{"EL_SVTYPE", "30"}, {"EL_AICD01", "21"}, {"EL_AICDQ01", "ZZ"}}}, {"III*ZZ*21~"}},
  };
  // Every case takes the next request number, from 101 up, because all share one installation and
  // the lines of an earlier case would otherwise be read again.
  long number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    const long rec = site_.AddRequest(number, c.header);
    int line = 0;
    for (const Fields& l : c.lines) site_.AddLine(number, ++line, l);
    // The process table is rebuilt with this one row, so requests of earlier cases stay out of the
    // file and the written count is 1.
    site_.BuildProcessTable({{rec}});
    const PrepareRun run = runPrepare(site_);
    ASSERT_EQ(run.result.code, 0) << run.result.message;
    ASSERT_EQ(run.request.WrittenCount, 1);
    const std::string text = site_.ReadServerFile("BCREQ270.DAT");
    ExpectEnvelopeConsistent(text);
    EXPECT_FALSE(ParseX12(file()).empty());
    for (const std::string& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
  }
}

TEST_F(BatchFileTest, TwoRunsNeverShareATraceNumber) {
  const long r1 = site_.AddRequest(1), r2 = site_.AddRequest(2);
  std::set<std::string> traces;
  // The same two requests are prepared twice, so a trace built from the request number alone would
  // repeat in the second round.
  for (int runNumber = 0; runNumber < 2; ++runNumber) {
    site_.BuildProcessTable({{r1}, {r2}});
    ASSERT_EQ(runPrepare(site_).result.code, 0);
    // insert reports false for a trace already in the set, which catches repeats within a run as
    // well as between runs.
    for (const Fields& row : site_.ProcessRows()) EXPECT_TRUE(traces.insert(row.at("E_TRACENO")).second);
  }
  EXPECT_EQ(traces.size(), 4u);
}

TEST_F(BatchFileTest, RowsThatCannotBeSentAreSkippedWithTheirTexts) {
  const long sent = site_.AddRequest(1);
  const long inUse = site_.AddRequest(2);
  const long noId = site_.AddRequest(3, {{"E_SBID01", ""}});
  const long separator = site_.AddRequest(4, {{"E_SBFNAME", "JA~NE"}});
  const long lineSeparator = site_.AddRequest(5);
  site_.AddLine(5, 1, {{"EL_SVTYPE", "30"}, {"EL_PRAUTH", "A*1"}});
  const long noReceiver = site_.AddRequest(6, {{"E_IRID01", ""}});
  // The false on the second request makes the library report it as in use. Of the six rows only
  // the first can be sent, hence one written and five skipped.
  site_.BuildProcessTable({{sent}, {inUse, false}, {noId}, {separator}, {lineSeparator}, {noReceiver}});

  const PrepareRun run = runPrepare(site_);
  ASSERT_EQ(run.result.code, 0);
  EXPECT_EQ(run.request.WrittenCount, 1);
  EXPECT_EQ(run.request.SkippedCount, 5);
  // Keyed by request number, so the checks do not depend on the order of the process rows.
  std::map<std::string, std::pair<std::string, std::string>> byNumber;
  for (const Fields& row : site_.ProcessRows())
    byNumber[row.at("E_REQNUM")] = {row.at("REQUESTED") + " " + row.at("ERRCODE"), row.at("ERRTEXT")};
  EXPECT_EQ(byNumber["1"].first, "T 0");
  EXPECT_EQ(byNumber["2"], std::make_pair(std::string("F 101"), std::string("Request is in use elsewhere and could not be prepared")));
  EXPECT_EQ(byNumber["3"], std::make_pair(std::string("F 105"), std::string("Missing subscriber ID")));
  // The separator sits in a header field here and in a line field for request 5. Both end in code
  // 107, and the text names the field.
  EXPECT_EQ(byNumber["4"], std::make_pair(std::string("F 107"), std::string("Field E_SBFNAME holds a separator character")));
  EXPECT_EQ(byNumber["5"], std::make_pair(std::string("F 107"), std::string("Field EL_PRAUTH holds a separator character")));
  EXPECT_EQ(byNumber["6"], std::make_pair(std::string("F 104"), std::string("Missing information receiver ID")));
  const std::string text = site_.ReadServerFile("BCREQ270.DAT");
  ExpectEnvelopeConsistent(text);
  // A skipped request must leave no trace of its values in the file.
  EXPECT_EQ(text.find("JA~NE"), std::string::npos);
}

// A request stored with a line break or a tab in a name (a paste before the
// forms kept to one line) is skipped with its reason: a reader of the file
// takes a line break as a segment's end.
TEST_F(BatchFileTest, ARequestStoredWithALineBreakIsSkippedWithItsReason) {
  const long sent = site_.AddRequest(1);
  // One bad value is in the header and one in a line, so both ways of reading through Values are
  // covered. The code is 107 as for a separator; only the text differs.
  const long broken = site_.AddRequest(2, {{"E_SBLNAME", "O\r\nBRIEN"}});
  const long tabbed = site_.AddRequest(3);
  site_.AddLine(3, 1, {{"EL_SVTYPE", "30"}, {"EL_PRAUTH", "A\t1"}});
  site_.BuildProcessTable({{sent}, {broken}, {tabbed}});

  const PrepareRun run = runPrepare(site_);
  ASSERT_EQ(run.result.code, 0);
  EXPECT_EQ(run.request.WrittenCount, 1);
  EXPECT_EQ(run.request.SkippedCount, 2);
  std::map<std::string, std::pair<std::string, std::string>> byNumber;
  for (const Fields& row : site_.ProcessRows())
    byNumber[row.at("E_REQNUM")] = {row.at("REQUESTED") + " " + row.at("ERRCODE"), row.at("ERRTEXT")};
  EXPECT_EQ(byNumber["1"].first, "T 0");
  EXPECT_EQ(byNumber["2"], std::make_pair(std::string("F 107"),
                                          std::string("Field E_SBLNAME holds a line break or other control character")));
  EXPECT_EQ(byNumber["3"], std::make_pair(std::string("F 107"),
                                          std::string("Field EL_PRAUTH holds a line break or other control character")));
  const std::string text = site_.ReadServerFile("BCREQ270.DAT");
  ExpectEnvelopeConsistent(text);
  // The piece after the line break is searched for, since that would stand at the start of a false
  // segment.
  EXPECT_EQ(text.find("BRIEN"), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);
}

// The file from an earlier run serves as a marker: its content must be unchanged after every run
// that writes no request.
TEST_F(BatchFileTest, CancelOrFailureLeavesAnEarlierFileAndTheRowsAlone) {
  const long r1 = site_.AddRequest(1), r2 = site_.AddRequest(2);
  site_.BuildProcessTable({{r1}, {r2}});
  site_.WriteServerFile("BCREQ270.DAT", "EARLIER");

  // Cancels from inside the first progress call, so the flag is raised while the run is under way.
  const PrepareRun cancelled = runPrepare(site_, 1);
  EXPECT_EQ(cancelled.result.code, 1);
  EXPECT_EQ(site_.ReadServerFile("BCREQ270.DAT"), "EARLIER");
  // No row may be marked as requested when its file was not delivered, or it would look sent.
  for (const Fields& row : site_.ProcessRows()) EXPECT_EQ(row.at("REQUESTED"), "F");

  // Every row skipped: nothing is written, the run deletes the file itself.
  site_.BuildProcessTable({{r1, false}});
  // Skipping everything is not an error: the code is 0 with a count of 0.
  const PrepareRun none = runPrepare(site_);
  EXPECT_EQ(none.result.code, 0);
  EXPECT_EQ(none.request.WrittenCount, 0);
  EXPECT_EQ(site_.ReadServerFile("BCREQ270.DAT"), "EARLIER");

  const struct {
    const char* name;
    const char* fileName;
    bool dropTable;
    std::int32_t code;
  } failures[] = {{"a path for a name", "../BCREQ270.DAT", false, kPrepareBadFileName},
                  {"a folder name", "sub/BCREQ270.DAT", false, kPrepareBadFileName},
                  {"no process table", "BCREQ270.DAT", true, kPrepareNoProcessTable}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    site_.BuildProcessTable({{r1}});
    // Removed after the build above, which would otherwise create it again.
    if (f.dropTable) std::filesystem::remove(site_.installDir() + "private/BCELIGPR.DBF");
    auto request = site_.PrepareRequest();
    request.RequestFileName.Set(f.fileName);
    // The empty callback shows that a run works without progress reports.
    const auto result = CallPrepareEligibilityRequest(request, {});
    EXPECT_EQ(result.code, f.code);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(site_.ReadServerFile("BCREQ270.DAT"), "EARLIER");
  }
  // The name with ../ would have landed in the folder above the server folder, so nothing may be
  // there.
  EXPECT_FALSE(std::filesystem::exists(site_.root() + "BCREQ270.DAT"));

  // A server folder that is not there.
  site_.BuildProcessTable({{r1}});
  auto request = site_.PrepareRequest();
  // The file name is good here and only the folder is absent, so the failure comes from writing
  // and not from the name check.
  request.Head.Head.ServerDir.Set(site_.root() + "missing/");
  EXPECT_EQ(CallPrepareEligibilityRequest(request, {}).code, kPrepareFileNotWritten);
  for (const Fields& row : site_.ProcessRows()) EXPECT_EQ(row.at("REQUESTED"), "F");
}

// The false passed to the fixture selects the professional set, which has its own file name,
// BSREQ270.DAT.
TEST(ProfessionalBatchTest, TheProfessionalTablesAndFile) {
  EligibilityInstallation site(false);
  const long r1 = site.AddRequest(7);
  site.BuildProcessTable({{r1}});
  const PrepareRun run = runPrepare(site);
  ASSERT_EQ(run.result.code, 0) << run.result.message;
  const std::string text = site.ReadServerFile("BSREQ270.DAT");
  ExpectEnvelopeConsistent(text);
  EXPECT_EQ(TraceCount(text, site.ProcessRows().at(0).at("E_TRACENO")), 1);
  // rfind from position 0 tests the start only: the trace of request 7 must begin with P7-.
  EXPECT_EQ(site.ProcessRows().at(0).at("E_TRACENO").rfind("P7-", 0), 0u);
}

}  // namespace
}  // namespace rwtbxelg::testing
