// The institutional prepare run through the loaded RWTBCPRE.so over small
// fixture tables, followed by the file's record sequence (the stub writers'
// record types, each claim shown as its PCN) and the process rows' fields.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <tuple>

#include "libs/instprepare/tests/institutional_fixture.h"
#include "libs/prepcore/testing/prepare_run_cases.h"

namespace instprepare::testing {
namespace {

using PrepareRun = InstitutionalSite;

using RunCase = prepcore::testing::RunCase<PrepareRun, Submitter, Row>;

// A case gives its name, the control file text, submitter rows, process rows, the expected record
// sequence, expected row fields as claim, field and value, and an optional setup step. In the
// sequences 01 and 99 enclose a file group, and 10 and 95 a batch. A provider break thus adds 95
// 10, while a payer break adds 95 99 01 10 and takes a new serial number.
TEST_F(PrepareRun, BreakRulesAndRowWriteBack) {
  const RunCase cases[] = {
      {"a second identical claim joins the batch",
       "",
       {},
       {{"1"}, {"2"}},
       "01 10 C=1 C=2 95 99",
       {{"1", "SUBBRK", "1"}, {"2", "SUBBRK", "1"}, {"1", "PRVBRK", "1"}, {"2", "PRVBRK", "1"},
        {"1", "BATCH", "1"}, {"2", "BATCH", "1"}, {"1", "SERIAL", "000100"}, {"2", "PREPARED", "T"},
        {"1", "IP_OP", "IP"}},
       {}},
      {"a payer break closes the group: 95 99 01 10",
       "",
       {},
       {{"1"}, {"2", "MCA", "P2"}},
       "01 10 C=1 95 99 01 10 C=2 95 99",
       {{"2", "SUBBRK", "2"}, {"2", "PRVBRK", "2"}, {"1", "SERIAL", "000100"}, {"2", "SERIAL", "000101"},
        {"2", "BATCH", "1"}},
       {}},
      {"the LOB break",
       "",
       {},
       {{"1"}, {"2", "COM"}},
       "01 10 C=2 95 99 01 10 C=1 95 99",
       {},
       {}},
      {"payer break off: a new batch of the LOB entry",
       "Create_01_on_Payer_Break=NO\r\nCreate_01_on_LOB_Break=NO\r\n",
       {},
       {{"1"}, {"2", "MCA", "P2"}},
       "01 10 C=1 95 10 C=2 95 99",
       {{"2", "BATCH", "2"}},
       {}},
      {"payer extension ignored",
       "Ignore_Payer_Extension_On_Breaks=YES\r\n",
       {},
       {{"1", "MCA", "12345A"}, {"2", "MCA", "12345B"}},
       "01 10 C=1 C=2 95 99",
       {},
       {}},
      {"provider break",
       "",
       {},
       {{"1"}, {"2", "MCA", "P1", "PR2"}},
       "01 10 C=1 95 10 C=2 95 99",
       {},
       {}},
      {"provider record sequence off: zeroed, no break",
       "Break_On_Provider_Record_Sequence=NO\r\n",
       {},
       {{"1"}, {"2", "MCA", "P1", "PR1", 2}},
       "01 10 C=1 C=2 95 99",
       {{"2", "C_PROVID", "0"}},
       {}},
      {"type-of-bill break",
       "",
       {},
       {{"1"}, {"2", "MCA", "P1", "PR1", 1, "131"}},
       "01 10 C=1 95 10 C=2 95 99",
       {{"2", "IP_OP", "OP"}},
       {}},
      {"type-of-bill break off: one batch, an attachment starts its own",
       "Create_10_on_Type_of_Bill_Break_MCA=NO\r\n",
       {},
       {{"1"}, {"2", "MCA", "P1", "PR1", 1, "131"}, {"3", "MCA", "P1", "PR1", 1, "3M", "E", "03"}},
       "01 10 C=1 C=2 95 10 A=3 95 99",
       {{"2", "BATCH", "1"}, {"3", "BATCH", "2"}, {"3", "IP_OP", "03"}},
       [](PrepareRun& t) { writeFile(t.data() + "BCPREP.CTL", "Create_10_on_Type_of_Bill_Break_MCA=NO\r\n"); }},
      {"paper rows only",
       "",
       {},
       {{"1", "MCA", "P1", "PR1", 1, "111", "P"}, {"2", "COM", "P1", "PR1", 1, "111", "P"}},
       "",
       {{"1", "PREPARED", "T"}, {"2", "PREPARED", "T"}, {"1", "SERIAL", ""}, {"1", "SUBBRK", "0"}},
       {}},
      {"an unknown LOB and a type of bill of no entry",
       "",
       {},
       {{"1", "XXX"}, {"2", "MCA", "P1", "PR1", 1, "991"}, {"3"}},
       "01 10 C=3 95 99",
       {{"1", "ERRCODE", "6"}, {"1", "ERRTEXT", "CLAIM TO BE PREPARED HAS INVALID LOB."}, {"2", "ERRCODE", "7"},
        {"2", "PREPARED", ""}, {"3", "PREPARED", "T"}},
       {}},
      {"an LOB keyed by its second code",
       "",
       {},
       {{"1", "MEA"}},
       "01 10 C=1 95 99",
       {{"1", "PREPARED", "T"}},
       [](PrepareRun& t) { writeFile(t.data() + "bclob.ctl", "MEAMCA\r\n"); }},
      {"rows not locked",
       "",
       {},
       {{"1", "MCA", "P1", "PR1", 1, "111", "E", "", false}, {"2"}},
       "01 10 C=2 95 99",
       {{"1", "PREPARED", ""}, {"1", "SUBBRK", ""}, {"1", "ERRCODE", ""}},
       {}},
      {"versions presorted: 4010 before 5010",
       "",
       {{"MCA", "", "", "005010A1"}},
       {{"1"}, {"2", "COM"}},
       "01 10 C=2 95 99 01 10 C=1 95 99",
       {{"2", "C_SORT", "AAB"}, {"1", "C_SORT", "AAC"}},
       {}},
      {"receiver 00180 in flat-file output: one file group",
       "",
       {},
       {{"1"}, {"2", "COM"}, {"3", "COM", "P2"}},
       "01 10 C=2 95 10 C=3 95 10 C=1 95 99",
       {},
       [](PrepareRun& t) {
         // The rows on file are removed first so that receiver 00180 serves all three claims. The
         // LOB changes from COM to MCA and the payer from P1 to P2, yet one 01 and one 99 enclose
         // everything; only batches are split.
         t.clearSubmit();
         t.addSubmit({"", "", "00180"});
       }},
      {"receiver 00140: COM batches restart at a new type of bill",
       "Create_01_on_Payer_Break=NO\r\nCreate_01_on_LOB_Break=NO\r\n",
       {},
       {{"1", "COM"}, {"2", "COM", "P1", "PR1", 1, "131"}, {"3", "COM", "P1", "PR2", 1, "131"}},
       "01 10 C=1 95 10 C=2 95 10 C=3 95 99",
       {{"1", "BATCH", "1"}, {"2", "BATCH", "1"}, {"3", "BATCH", "2"}},
       [](PrepareRun& t) {
         // Claim 2 brings a new type of bill and starts again at batch 1, although a batch was
         // just closed. Claim 3 has the same type of bill but another provider, and counts on to
         // 2.
         t.clearSubmit();
         t.addSubmit({"", "", "00140"});
       }},
  };
  prepcore::testing::RunCases<PrepareRun, RunCase>(*this, cases, "BCPREP.CTL");
}

// Lists the record types one by one, where the break cases fold each claim into its PCN.
// Accommodation lines go to 50 in UB-92 output, and in ANSI output only if the claim's LOB is on
// the option's list; otherwise they are written as 60 like the ancillary ones.
TEST_F(PrepareRun, RecordOrderOfClaimsAndAttachments) {
  struct Case {
    Row row;
    char format;
    std::string options;
    std::string records;
  } cases[] = {
      // An accommodation line and an ancillary one: 50 carries the first,
      // 60 the second with the total line.
      {{"1"}, 'E', "", "01 10 20 30 40 41 50 60 70 80 90 95 99"},
      // ANSI output: the contact records (0201, 0202), record 11, and the
      // claim's 2201, 25, 31 and 32, which ANSI output always carries; each
      // line and the total line in its own 60 with its 63 and 66.
      {{"1"}, 'A', "", "01 02 02 10 11 20 22 25 30 31 32 40 41 60 63 66 60 63 66 60 63 66 70 80 90 95 99"},
      {{"1"}, 'A', "Ansi_Report_Accommodations_In_50_Record_List=|MCA||\r\n",
       "01 02 02 10 11 20 22 25 30 31 32 40 41 50 53 60 63 66 60 63 66 70 80 90 95 99"},
      {{"1", "MCA", "P1", "PR1", 1, "131"}, 'E', "", "01 10 20 30 40 41 61 70 80 90 95 99"},
      // Attachments without lines or narratives: the therapy plan's 77 "A"
      // and "R", the two ambulance records, and no lab or medication record.
      {{"1", "MCA", "P1", "PR1", 1, "3M", "E", "01"}, 'E', "", "01 10 74 77 77 90 95 99"},
      {{"1", "MCA", "P1", "PR1", 1, "3M", "E", "03"}, 'E', "", "01 10 74 75 75 90 95 99"},
      {{"1", "MCA", "P1", "PR1", 1, "3M", "E", "04"}, 'E', "", "01 10 74 90 95 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    Fresh();
    writeFile(data() + "BCPREP.CTL", c.options);
    makeProcessRows({c.row});
    // Rows with an attachment code are run without lines, so the tables for them are filled for
    // claims alone.
    if (c.row.ipOp.empty()) {
      appendRow("REVCODE", {{"REV_CODE", "0110"}, {"REV_DETAIL", "T"}});
      // The T in REVL_ACCM goes with revenue code 0110 and separates it from 0250, which has no
      // entry. The first line can therefore go to a 50 and the second to a 60. The outpatient bill
      // 131 uses the same lines but puts them in a 61.
      appendRow("REVL", {{"REVL_LOB", ""}, {"REVL_REVCD", "0110"}, {"REVL_TOB", ""}, {"REVL_ACCM", "T"}});
      for (const auto& [line, revenue] : {std::pair{"1", "0110"}, std::pair{"2", "0250"}})
        appendRow("BCLINES", {{"CLAIM", "1"}, {"LINE", line}, {"L_REVCD", revenue}, {"L_UNITS", "1"},
                              {"L_TOTCHGS", "5"}});
    }
    request_.OutputFormat = c.format;
    ASSERT_EQ(prepare(), 0);
    // The argument turns the folding of claims off; the default call, used for the gap test below,
    // returns C=1 in place of the claim's records.
    EXPECT_EQ(recordSequence(false), c.records);
  }
}

// A provider of its own puts each of the 101 claims in a batch of its own. The batch number keeps
// two digits, so it goes from 99 to 0 and then 1, while the provider break number is not cut and
// reaches 101.
TEST_F(PrepareRun, TheHundredthBatchIsNumberedZero) {
  std::vector<Row> rows;
  for (int i = 1; i <= 101; ++i) {
    char pcn[16];
    // Leading zeros make the order of the text the order of the numbers. With plain numbers, 10
    // would sort before 2 and the batch numbers would not follow the claim numbers.
    std::snprintf(pcn, sizeof pcn, "%03d", i);
    rows.push_back({pcn, "MCA", "P1", std::string("PR") + pcn});
  }
  makeProcessRows(rows);
  ASSERT_EQ(prepare(), 0);
  EXPECT_EQ(rowField("099", "BATCH"), "99");
  EXPECT_EQ(rowField("100", "BATCH"), "0");
  EXPECT_EQ(rowField("101", "BATCH"), "1");
  EXPECT_EQ(rowField("101", "PRVBRK"), "101");
}

// Two LOBs make two file groups. A serial of 0 starts at 1, and 999999 is used and followed by 1,
// so the next free number is 2. With receiver 00370 both groups carry 120000 whatever was
// requested, and only one number is used up.
TEST_F(PrepareRun, SerialNumbersOfFileGroups) {
  struct Case {
    std::int32_t serial;
    const char* inter;
    std::string first, second;
    std::int32_t next, used;
  } cases[] = {{0, "", "000001", "000002", 3, 1},
               {999999, "", "999999", "000001", 2, 999999},
               {5, "00370", "120000", "120000", 120001, 120000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    Fresh();
    clearSubmit();
    addSubmit({"", "", c.inter});
    makeProcessRows({{"1"}, {"2", "COM"}});
    request_.SerialNumber = c.serial;
    ASSERT_EQ(prepare(), 0);
    // Claim 2 is the COM claim, and COM is written before MCA, so its row shows the first group's
    // serial although it is the second row.
    EXPECT_EQ(rowField("2", "SERIAL"), c.first);
    EXPECT_EQ(rowField("1", "SERIAL"), c.second);
    EXPECT_EQ(request_.SerialNumber, c.next);
    EXPECT_EQ(request_.FirstSerialNumber, c.used);
  }
}

// The checked value is the one left for the next run, not the one used. Reel 4 on the same day is
// used and leaves 5; 9 wraps and leaves 1. On a new day, or from 12, reel 1 is used and 2 is left.
// With the option off, 1 is left.
TEST_F(PrepareRun, ReelSequence) {
  struct Case {
    const char* name;
    std::int32_t reel;
    bool increment;
    double lastDay;
    std::int32_t left;
  } cases[] = {
      {"9 incremented leaves 1", 9, true, kRunDay, 1},
      {"4 incremented leaves 5", 4, true, kRunDay, 5},
      {"switch off leaves 1", 4, false, kRunDay, 1},
      {"a new day uses 1", 6, true, kRunDay - 1, 2},
      {"out of range uses 1", 12, true, kRunDay, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // The setting holds a whole day number, so the fraction type is cut to an integer before it is
    // turned into text.
    serverSetting("LastUB92PrepareDate", std::to_string(static_cast<int>(c.lastDay)));
    if (c.increment) writeFile(data() + "BCPREP.CTL", "Increment_Reel_Sequence_Number=YES\r\n");
    makeProcessRows({{"1"}});
    request_.FileSequence = c.reel;
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(request_.FileSequence, c.left);
  }
}

// The prepare run writes the day to the server's copy after each run; the
// install copy is refreshed only when the program starts.
TEST_F(PrepareRun, TwoPreparesOfOneDayWithoutARestartCarryReelsOneAndTwo) {
  // This copy keeps the old day through both runs. If the second run read it instead of the
  // server's, it would see a new day again, use reel 1 and leave 2, not 3.
  writeFile(install() + "KESTR32.INI", "[Claim]\r\nLastUB92PrepareDate=45999\r\n");
  serverSetting("LastUB92PrepareDate", "45999");
  writeFile(data() + "BCPREP.CTL", "Increment_Reel_Sequence_Number=YES\r\n");
  makeProcessRows({{"1"}});
  // The 7 is a leftover from an earlier day. It must be discarded by the first run, which is why
  // that run leaves 2 and not 8.
  request_.FileSequence = 7;
  ASSERT_EQ(prepare(), 0);
  EXPECT_EQ(request_.FileSequence, 2);  // reel 1 used
  serverSetting("LastUB92PrepareDate", std::to_string(static_cast<int>(kRunDay)));
  // The fraction is the time of day, so this run is later on the same day; only the whole part may
  // be compared with the saved day.
  request_.RunDateTime = kRunDay + 0.75;
  ASSERT_EQ(prepare(), 0);
  EXPECT_EQ(request_.FileSequence, 3);  // reel 2 used
}

// Lets a test pass a capturing lambda through an interface that takes a plain function and a void
// pointer. The object itself is that pointer, so it must live until the prepare call returns. An
// empty function is allowed and does nothing.
struct Calls {
  std::function<void()> onCall;
  static void Callback(void* user, common::TPrepareStatusInfo*) {
    auto& self = *static_cast<Calls*>(user);
    if (self.onCall) self.onCall();
  }
};

TEST_F(PrepareRun, CancelAfterTheLastRowWritesTheTrailersThenErasesTheFile) {
  std::vector<Row> rows;
  for (int i = 1; i <= 5; ++i) rows.push_back({std::to_string(i), "MCA", "P1", "PR1", 1, "111", i == 5 ? "P" : "E"});
  rows.push_back({"6", "MCA", "P1", "PR1", 1, "111", "E", "", false});
  makeProcessRows({rows.begin(), rows.begin() + 5});
  Calls calls;
  int call = 0;
  calls.onCall = [&] {
    // The cancel is requested from inside the second status call, while the run is still active.
    // The five prepared claims and the amount of 50, ten for each, show that the rows were done by
    // then, so the result 1 and the missing file come from the cancel alone.
    if (++call == 2) cancel_();
  };
  EXPECT_EQ(prepare(&Calls::Callback, &calls), 1);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(request_.PreparedCount, 5);
  EXPECT_EQ(static_cast<double>(request_.PreparedAmount), 50.0);
  EXPECT_EQ(request_.SkippedCount, 0);
  // The serial number stays advanced although the file is gone, so the number used by the
  // cancelled run is not handed out again.
  EXPECT_EQ(request_.SerialNumber, 101);  // the 99 of the open group was written
  EXPECT_EQ(request_.FileSequence, 1);
}

TEST_F(PrepareRun, SessionWithoutOptionalTablesAndWithTheCallersClaimTable) {
  for (const char* name : kOptionalTables)
    for (const char* ext : {".DBF", ".MDX"}) std::filesystem::remove(data() + name + ext);
  makeProcessRows({{"1"}, {"2", "XXX"}});
  const DATA4 claims = openTable("BCCLAIM");
  d4appendStart(claims, 0);
  d4blank(claims);
  ASSERT_EQ(d4append(claims), 0);
  const long locked = d4recNo(claims);
  // The append may leave locks of its own. They are released first, so that the lock checked after
  // the run is just the one taken on the next line for this record.
  d4unlock(claims);
  ASSERT_EQ(d4lock(claims, locked), 0);
  // Counted after the caller's own table was opened. An equal count afterwards means the run
  // closed what it opened and left the caller's table open.
  const int before = prepcore::testing::OpenTableFileCount();
  EXPECT_EQ(prepare(), 0);
  EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
  EXPECT_EQ(d4lockTest(claims, locked), 1);
  EXPECT_EQ(d4recCount(claims), locked);
  std::filesystem::remove(install() + "KESTR32");
  // The first run left a file here. It has to go before the failing run, or its presence could not
  // be told from a file the failing run created.
  std::filesystem::remove(outputPath());
  EXPECT_EQ(prepare(), 16);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(d4lockTest(claims, locked), 1);
  d4close(claims);
}

TEST_F(PrepareRun, SetUpFailuresCloseEverythingAndCreateNoFile) {
  for (const char* table : kSessionTables) {
    const std::string name(table);
    // Optional tables are left out because a run must succeed without them, as the test above
    // shows. Any other session table has to stop the run when either its data file or its index is
    // missing.
    if (std::find(std::begin(kOptionalTables), std::end(kOptionalTables), name) != std::end(kOptionalTables)) continue;
    for (const char* ext : {".DBF", ".MDX"}) {
      SCOPED_TRACE(name + ext);
      Fresh();
      makeProcessRows({{"1"}});
      std::filesystem::remove(data() + name + ext);
      const int before = prepcore::testing::OpenTableFileCount();
      EXPECT_EQ(prepare(), 2);
      EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
      EXPECT_FALSE(std::filesystem::exists(outputPath()));
    }
  }
  Fresh();
  // Replaces the submitter rows with two that do not serve as the default. The tables open this
  // time, so the failure comes later in the set-up; it must still close them and create no file.
  clearSubmit();
  addSubmit({"", "", "", "", "PROF", "1"});
  addSubmit({"MCA", "", "", "", "MCA"});
  makeProcessRows({{"1"}});
  const int before = prepcore::testing::OpenTableFileCount();
  EXPECT_EQ(prepare(), 10);
  EXPECT_STREQ(message_(10), "No default Submitter information on file.");
  EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
}

// A deleted line leaves a gap: every line of the claim is written, in line
// order, and the total line sums the lines written.
TEST_F(PrepareRun, LinesAfterAGapAreWrittenAndSumInTheTotalLine) {
  addSubmit({});
  for (const auto& [n, revenue, charges] : {std::tuple{1, "0300", "10"}, std::tuple{3, "0450", "20"}})
    appendRow("BCLINES", {{"CLAIM", "1"}, {"LINE", std::to_string(n)}, {"L_REVCD", revenue}, {"L_UNITS", "1"},
                          {"L_TOTCHGS", charges}});
  makeProcessRows({{"1"}});
  ASSERT_EQ(prepare(), 0);
  EXPECT_EQ(rowField("1", "ERRCODE"), "");
  EXPECT_EQ(recordSequence(), "01 10 C=1 95 99");
  std::istringstream in(readFile(outputPath()));
  std::string record;
  // The loop reads on to the first 60 and has no work of its own. It also ends when the file has
  // no such record, so the type is checked before the columns are read.
  while (std::getline(in, record) && record.rfind("60", 0) != 0) {
  }
  ASSERT_EQ(record.substr(0, 2), "60");
  EXPECT_EQ(record.substr(27, 4), "0300");
  EXPECT_EQ(record.substr(82, 4), "0450") << "line 3 follows line 1";
  // The slots of a 60 are 55 characters apart, with the revenue codes at 27, 82 and 137. This part
  // starts 13 after the code and reads as seven digits of units, 0000001, ten digits of charges in
  // cents, 0000002000 for 20.00, and ten zeros.
  EXPECT_EQ(record.substr(95, 27), "000000100000020000000000000");
  // The third slot is the total line: revenue code 0001, units 2, charges 30.
  EXPECT_EQ(record.substr(137, 4), "0001");
  EXPECT_EQ(record.substr(150, 27), "000000200000030000000000000");
}

// A run killed half-way leaves its partial file under a temporary name of
// its own beside the earlier file; the next run removes it, but not the
// temporary of a writer still at work.
TEST_F(PrepareRun, AKilledRunsPartialFileGoesAtTheNextRun) {
  addSubmit({});
  std::vector<Row> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({std::to_string(i)});
  makeProcessRows(rows);
  // The helper is given the next run as a function, so it can set up the leftover file first,
  // start the run at the right moment and look for the leftover afterwards.
  expectAKilledRunsPartialFileGoneAfter([this] { prepare(); });
  EXPECT_EQ(readFile(outputPath()).rfind("01", 0), 0u) << "the next run's file is in place";
}

}  // namespace
}  // namespace instprepare::testing
