// The professional prepare run through the loaded RWTBSPRE.so over small
// fixture tables, followed by the file's record sequence (the stub writers'
// record IDs with each claim's PCN) and the process rows' fields.
#include <gtest/gtest.h>

#include <functional>

#include "libs/prepcore/testing/prepare_run_cases.h"
#include "libs/profprepare/tests/prepare_fixture.h"

namespace profprepare::testing {
namespace {

using PrepareRun = ProfessionalSite;

using RunCase = prepcore::testing::RunCase<PrepareRun, SubmitRow, ProcessRow>;

const std::string kOne = "AA0 BA0 BA1 ";

TEST_F(PrepareRun, BreakRulesAndRowWriteBack) {
  // A case gives its name, control file text, submitter rows, process rows, the expected record
  // sequence, expected fields as PCN, field and value, and an optional hook that alters the site.
  // In the first case the COM row 3 goes out ahead of the MCB rows, so it gets SUBBRK 1 and rows 1
  // and 2 share SUBBRK 2. A new section shows as ZA0 followed by AA0, a new batch as YA0 followed
  // by BA0. C_SORT values run from AAB upward, and an untouched "000" sorts before them, which
  // puts the dental section last.
  const RunCase cases[] = {
      {"LOB break",
       "",
       {},
       {{"1"}, {"2"}, {"3", "COM"}},
       "AA0 BA0 BA1 CA0=3 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 CA0=2 XA0 YA0 ZA0",
       {{"3", "SUBBRK", "1"}, {"1", "SUBBRK", "2"}, {"2", "SUBBRK", "2"}, {"1", "PREPARED", "T"}},
       {}},
      {"payer break of the LOB entry by default",
       "",
       {},
       {{"1"}, {"2", "MCB", "P2"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {},
       {}},
      {"payer break off for the LOB entry",
       "Create_AA0_on_Payer_Break_MCB=NO\r\nCreate_AA0_on_Payer_Break_All=YES\r\n",
       {},
       {{"1"}, {"2", "MCB", "P2"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {},
       {}},
      {"payer extension ignored",
       "Ignore_Payer_Extension_On_Breaks=YES\r\n",
       {},
       {{"1", "MCB", "12345A"}, {"2", "MCB", "12345B"}},
       "AA0 BA0 BA1 CA0=1 XA0 CA0=2 XA0 YA0 ZA0",
       {},
       {}},
      {"provider break: a new batch",
       "",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR2"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {{"1", "PRVBRK", "1"}, {"2", "PRVBRK", "2"}, {"1", "BATCH", "1"}, {"2", "BATCH", "2"},
        {"1", "SERIAL", "000100"}, {"2", "SERIAL", "000101"}},
       {}},
      {"provider break per LOB: a new section",
       "Create_AA0_on_Provider_Break_MCB=YES\r\n",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR2"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {},
       {}},
      {"record-sequence break",
       "",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR1", 2}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {},
       {}},
      {"record sequence off: zeroed, no break",
       "Break_On_Provider_Record_Sequence=NO\r\n",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR1", 2}},
       "AA0 BA0 BA1 CA0=1 XA0 CA0=2 XA0 YA0 ZA0",
       {{"2", "C_BILLSEQ", "0"}, {"1", "C_BILLSEQ", "0"}},
       {}},
      {"format break",
       "",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR1", 1, "E", true}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {{"2", "REPORT", ""}},
       {}},
      {"LOCKED false",
       "",
       {},
       {{"1", "MCB", "P1", "PR1", 1, "E", false, false}, {"2"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {{"1", "PREPARED", ""}, {"1", "SUBBRK", "77"}, {"1", "PRVBRK", "77"}, {"1", "ERRCODE", ""}},
       {}},
      {"paper row",
       "",
       {},
       {{"1"}, {"2", "MCB", "P1", "PR1", 1, "P"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"2", "PREPARED", "T"}, {"2", "SUBBRK", "1"}, {"2", "PRVBRK", "1"}},
       {}},
      {"payer not on file: 12",
       "",
       {},
       {{"1", "MCB", "NOPAYER"}, {"2"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {{"1", "ERRCODE", "12"}, {"1", "ERRTEXT", "CLAIM PREPARE SUBMISSION PAYER IS NOT ON FILE."},
        {"1", "PREPARED", ""}},
       {}},
      {"dental claims in their own section, last",
       "Dental_Claims_In_Separate_AA0=YES\r\n",
       {},
       {{"1", "MCB", "P1", "PR1", 1, "E", true}, {"2"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"1", "REPORT", "(DENTAL)"}, {"1", "C_SORT", "AAB"}, {"2", "REPORT", ""}, {"2", "C_SORT", "000"}},
       {}},
      {"two version keys",
       "",
       {{"MCB", "", "", "005010A1"}, {"COM", "", "", "004010A1"}},
       {{"1"}, {"2", "COM"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"2", "C_SORT", "AAB"}, {"1", "C_SORT", "AAC"}},
       {}},
      {"two version keys over three rows, the later key between",
       "",
       {{"MCB", "", "", "005010A1"}, {"COM", "", "", "004010A1"}},
       {{"1"}, {"2", "COM"}, {"3"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 CA0=3 XA0 YA0 ZA0",
       {{"2", "C_SORT", "AAB"}, {"1", "C_SORT", "AAC"}, {"3", "C_SORT", "AAC"}},
       {}},
      {"claim-number order",
       "Debug_Sort_Claims_By_Claim_Number=YES\r\nPresort_Claims_By_Ansi_Version=NO\r\n",
       {},
       {{"1", "MCB", "P1", "PR1", 1, "E", false, true, 30}, {"2", "MCB", "P1", "PR1", 1, "E", false, true, 20}},
       "AA0 BA0 BA1 CA0=2 XA0 CA0=1 XA0 YA0 ZA0",
       {{"2", "C_SORT", "AAB"}, {"1", "C_SORT", "AAC"}},
       {}},
      {"missing BSRECNM",
       "",
       {},
       {{"1"}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {},
       [](PrepareRun& t) {
         // Both the data file and its index go, so the table is wholly absent. The expected
         // sequence is that of a normal run, because this table is optional.
         std::filesystem::remove(t.data() + "BSRECNM.DBF");
         std::filesystem::remove(t.data() + "BSRECNM.MDX");
       }},
      {"lines 1, 2 and 4: all three written and counted",
       "",
       {},
       {{"1"}, {"2"}},
       "AA0 BA0 BA1 CA0=1 XA0 CA0=2 XA0 YA0 ZA0",
       {{"1", "ERRCODE", ""}, {"1", "PREPARED", "T"}},
       [](PrepareRun& t) {
         // 1001 is the first automatic claim number, so these lines belong to row 1. Row 2 is
         // claim 1002 and has no lines here.
         const DATA4 lines = t.openTable("BSLINES");
         // The gap at 3 must not count as an error: ERRCODE stays blank and the row is marked as
         // prepared.
         for (int line : {1, 2, 4}) {
           d4appendStart(lines, 0);
           d4blank(lines);
           f4assignDouble(d4field(lines, "CLAIM"), 1001);
           f4assignInt(d4field(lines, "LINE"), line);
           d4append(lines);
         }
         d4close(lines);
       }},
      {"a line numbered 501: refused with 9",
       "",
       {},
       {{"1"}, {"2"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0",
       {{"1", "ERRCODE", "9"}, {"1", "ERRTEXT", "INVALID CLAIM LINE ITEM SEQUENCE DURING PREPARE."}},
       [](PrepareRun& t) {
         const DATA4 lines = t.openTable("BSLINES");
         for (int line : {1, 501}) {
           d4appendStart(lines, 0);
           d4blank(lines);
           f4assignDouble(d4field(lines, "CLAIM"), 1001);
           f4assignInt(d4field(lines, "LINE"), line);
           d4append(lines);
         }
         d4close(lines);
       }},
      {"ABCBS: one clinic per file",
       "",
       {{"", "", "ABCBS", ""}},
       {{"1"}, {"2", "MCB", "P1", "PR2", 2}},
       "AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"2", "ERRCODE", "98"}, {"2", "ERRTEXT", "CLAIMS FOR ONLY ONE CLINIC ARE ALLOWED IN ANSI-837 FILE."}},
       [](PrepareRun& t) {
         // The default submitter is taken out so that the case's own row, with receiver ABCBS, is
         // the one that applies.
         t.clearSubmit();
         const DATA4 providers = t.openTable("BSPROV");
         // The two rows bill under sequences 1 and 2, which these records tie to different clinics
         // through P_LOCAL1. The first clinic met, NORTH, is the one the file keeps; the SOUTH row
         // is refused with 98 and leaves no batch behind.
         for (const auto& [sequence, clinic] : {std::pair{1, "NORTH"}, std::pair{2, "SOUTH"}}) {
           d4appendStart(providers, 0);
           d4blank(providers);
           f4assignInt(d4field(providers, "P_RECSEQ"), sequence);
           f4assign(d4field(providers, "P_LOCAL1"), clinic);
           d4append(providers);
         }
         d4close(providers);
       }},
      {"receiver 00430 numbers the next section's batches from 1",
       "",
       {{"", "", "00430", ""}},
       {{"1"}, {"2", "COM"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"2", "BATCH", "1"}, {"1", "BATCH", "1"}},
       [](PrepareRun& t) { t.clearSubmit(); }},
      {"other receivers number on",
       "",
       {},
       {{"1"}, {"2", "COM"}},
       "AA0 BA0 BA1 CA0=2 XA0 YA0 ZA0 AA0 BA0 BA1 CA0=1 XA0 YA0 ZA0",
       {{"2", "BATCH", "1"}, {"1", "BATCH", "2"}},
       {}},
  };
  // The last two cases form a pair. Both write the COM row first and the MCB row in a second
  // section, but with receiver 00430 the second section's batch is 1 again, while with the default
  // submitter it goes on to 2.
  prepcore::testing::RunCases<PrepareRun, RunCase>(*this, cases, "BSPREP.CTL");
}

// Lines numbered 1, 2 and 4 (line 3 deleted, the others not renumbered):
// all three go out, numbered 01 to 03 as the file numbers them, and the
// claim, batch and file trailers count and total the lines written, in
// both output kinds (the ANSI file is the translator's input).
TEST_F(PrepareRun, AClaimWithAGapInItsLineNumbersGoesOutWithEveryLine) {
  for (const char format : {'N', 'A'}) {
    SCOPED_TRACE(format);
    // A fresh site per format is needed because makeProcessRows() would otherwise add a second row
    // 1 with the same claim 1001, and the lines of the first pass would still be there.
    Fresh();
    request_.OutputFormat = format;
    makeProcessRows({{"1"}});
    const DATA4 lines = openTable("BSLINES");
    // The amounts differ so that a dropped line shows in the total: 10 + 20 + 40 = 70. The process
    // row keeps its default charges of 10, so a total of 70 can come from the lines alone.
    for (const auto& [line, procedure, charges] :
         {std::tuple{1, "11111", 10.0}, std::tuple{2, "22222", 20.0}, std::tuple{4, "44444", 40.0}}) {
      d4appendStart(lines, 0);
      d4blank(lines);
      f4assignDouble(d4field(lines, "CLAIM"), 1001);
      f4assignInt(d4field(lines, "LINE"), line);
      f4assign(d4field(lines, "L_HCPCS"), procedure);
      f4assignDouble(d4field(lines, "L_CHARGES"), charges);
      ASSERT_EQ(d4append(lines), 0);
    }
    d4close(lines);
    // prepare() also checks every count and total of the file against its records.
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(rowField("1", "PREPARED"), "T");
    std::vector<std::string> fa0;
    std::string xa0, ya0, za0;
    std::istringstream in(readFile(outputPath()));
    for (std::string record; std::getline(in, record);) {
      // One claim gives one trailer of each kind, so keeping the last one found is enough.
      if (record.rfind("FA0", 0) == 0) fa0.push_back(record);
      if (record.rfind("XA0", 0) == 0) xa0 = record;
      if (record.rfind("YA0", 0) == 0) ya0 = record;
      if (record.rfind("ZA0", 0) == 0) za0 = record;
    }
    // This has to be fatal, since the checks below index the third record.
    ASSERT_EQ(fa0.size(), 3u);
    for (std::size_t i = 0; i < fa0.size(); ++i) EXPECT_EQ(fa0[i].substr(3, 2), "0" + std::to_string(i + 1));
    EXPECT_NE(fa0[2].find("44444"), std::string::npos) << "the third line written is line 4";
    if (format == 'N') {
      // Amounts are seven digits in cents without a decimal point, so 40.00 reads 0004000 and the
      // claim total of 70.00 reads 0007000. The offsets count from zero and are checked for the
      // 'N' format alone.
      EXPECT_EQ(fa0[2].substr(70, 7), "0004000");
      EXPECT_EQ(xa0.substr(77, 7), "0007000");
    }
    // The batch and file trailers count lines here, not claims: one claim with three lines gives 3
    // in both.
    EXPECT_EQ(ya0.substr(46, 7), "0000003");
    EXPECT_EQ(za0.substr(44, 7), "0000003");
  }
}

// Serial numbers run from 1 to 999999 and then start over at 1. A starting value of 0 is taken as
// 1, so the batches get 000001 and 000002 and the request is left at 3. Starting at 999999, the
// second batch wraps to 000001 and the request is left at 2.
TEST_F(PrepareRun, SerialNumbersStayInTheirRange) {
  struct Case {
    std::int32_t serial;
    std::string first, second;
    std::int32_t next, firstReported;
  } cases[] = {{0, "000001", "000002", 3, 1}, {999999, "999999", "000001", 2, 999999}};
  for (const Case& c : cases) {
    Fresh();
    // A serial number goes to a batch, so the second row needs another provider to draw a second
    // number.
    makeProcessRows({{"1"}, {"2", "MCB", "P1", "PR2"}});
    request_.SerialNumber = c.serial;
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(rowField("1", "SERIAL"), c.first);
    EXPECT_EQ(rowField("2", "SERIAL"), c.second);
    // The run hands back the next free number in the same request field that supplied the first
    // one, and reports the first number used separately.
    EXPECT_EQ(request_.SerialNumber, c.next);
    EXPECT_EQ(request_.FirstSerialNumber, c.firstReported);
  }
}

// Order keys begin at AAB, as the claim-number case above shows, so the 17576 combinations of
// three letters give 17575 usable keys. With claims ordered one by one, 17576 rows need one key
// more than there is.
TEST_F(PrepareRun, OrderKeysPastZZZEndTheRunBeforeAnyRecord) {
  // One more row than three letters order (26^3), each with its claim, its
  // first payer and its provider as makeProcessRows writes them. The rows
  // are many: the tables stay open and locked over all of them, so that
  // the appends gather in memory and go out at the close.
  constexpr int kRows = 17576;
  const DATA4 claims = openTable("BSCLAIM"), payers = openTable("BSCPAYER"), providers = openTable("BSPROV"),
              process = openTable("BSPREPPR");
  for (const DATA4 d : {claims, payers, providers, process}) ASSERT_EQ(d4lockAll(d), 0);
  // The tag is selected once, because the table stays open for the whole loop; addClaim() has to
  // select it again at each opening.
  d4tagSelect(providers, d4tag(providers, "P_RECSEQ"));
  using Texts = std::vector<std::pair<const char*, std::string>>;
  using Counts = std::vector<std::pair<const char*, int>>;
  // The lambda returns the result of d4append instead of asserting on it, since gtest's fatal
  // assertions need a function returning void. The test body does the asserting.
  auto append = [](DATA4 d, const Texts& texts, const std::vector<std::pair<const char*, double>>& amounts,
                   const Counts& counts) {
    d4appendStart(d, 0);
    d4blank(d);
    for (const auto& [field, text] : texts) f4assign(d4field(d, field), text.c_str());
    for (const auto& [field, amount] : amounts) f4assignDouble(d4field(d, field), amount);
    for (const auto& [field, count] : counts) f4assignInt(d4field(d, field), count);
    return d4append(d);
  };
  long next = 1000;
  for (int i = 0; i < kRows; ++i) {
    const ProcessRow r{"P" + std::to_string(i), "MCB", "P1", "PR1", 1, "E", false, true, i};
    const double claim = static_cast<double>(r.claim != 0 ? r.claim : ++next);
    ASSERT_EQ(append(claims,
                     {{"LOCATION", "CL"}, {"C_LOB", r.lob}, {"C_PAYER_I", r.payer}, {"C_BILLPROV", r.provider},
                      {"C_COBIND", "N"}},
                     {{"CLAIM", claim}}, {{"C_BILLSEQ", r.sequence}}),
              0);
    ASSERT_EQ(append(payers, {{"CP_PAYSEQ", "01"}, {"CP_PAYID", r.payer}, {"CP_PAYLOB", r.lob}}, {{"CP_CLAIM", claim}}, {}),
              0);
    char key[16];
    // This must be the same eight-place key that addClaim() builds, or the seek would miss the
    // record and add a provider for each row.
    std::snprintf(key, sizeof key, "%8d", r.sequence);
    if (d4seek(providers, key) != 0) {
      ASSERT_EQ(append(providers, {{"P_ID", r.provider}}, {}, {{"P_RECSEQ", r.sequence}, {"P_PROVSEQ", r.sequence}}), 0);
    }
    ASSERT_EQ(append(process,
                     {{"C_SORT", "000"}, {"C_PCN", r.pcn}, {"C_LOB", r.lob}, {"C_PAYER_I", r.payer},
                      {"C_BILLPROV", r.provider}, {"C_MEDIA", r.media}, {"C_DENTAL", r.dental ? "Y" : "N"},
                      {"LOCKED", r.locked ? "T" : "F"}},
                     {{"C_CLAIM", claim}, {"C_TOTCHGS", r.charges}},
                     {{"C_BILLSEQ", r.sequence}, {"SUBBRK", 77}, {"PRVBRK", 77}}),
              0);
  }
  // The gathered appends are written here, so a write that fails shows up in this result rather
  // than in the loop.
  for (const DATA4 d : {claims, payers, providers, process}) ASSERT_EQ(d4close(d), 0);
  // The rows did not go through makeProcessRows(), so the count has to be set by hand.
  request_.ProcessRowCount = kRows;
  writeFile(data() + "BSPREP.CTL", "Debug_Sort_Claims_By_Claim_Number=YES\r\n");
  // Here 98 is the result of the whole run. The ABCBS case above stores the same number as the
  // error code of a single row, in a run that carries on.
  EXPECT_EQ(prepare(), 98);
  EXPECT_STREQ(message_(98), "Too many claims to order in one prepare run.");
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  // The first row still holds its starting key, so the run stopped before it wrote back even the
  // keys that would have fitted.
  EXPECT_EQ(rowField("P0", "C_SORT"), "000");
}

TEST_F(PrepareRun, SetUpFailuresCloseEverythingAndCreateNoFile) {
  for (const char* table : kRunTables) {
    SCOPED_TRACE(table);
    const std::string name(table);
    // These five tables may be missing without stopping a run; the case without BSRECNM above
    // shows it for one of them. The other names in kRunTables must all lead to result 2.
    const bool optional = name == "BSCOB" || name == "BSLINESC" || name == "BSRECRN" || name == "BSRECNM" ||
                          name == "BSRECID";
    if (optional) continue;
    // The data file and the index are removed in separate rounds, each on a fresh site, because
    // the loss of either one has to be enough to fail the set-up.
    for (const char* ext : {".DBF", ".MDX"}) {
      Fresh();
      makeProcessRows({{"1"}});
      std::filesystem::remove(data() + name + ext);
      // The count is taken after the rows are made and just before the run, so an equal count
      // afterwards means that the run closed whatever it had opened before it failed.
      const int before = prepcore::testing::OpenTableFileCount();
      EXPECT_EQ(prepare(), 2) << ext;
      EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
      EXPECT_FALSE(std::filesystem::exists(outputPath()));
    }
  }
  // The second part fails later in the set-up, with all tables present. The one submitter left is
  // for MCB, the LOB of the row, yet the run ends with 10 because no default submitter exists.
  Fresh();
  clearSubmit();
  addSubmit({"MCB", "", "", ""});
  makeProcessRows({{"1"}});
  const int before = prepcore::testing::OpenTableFileCount();
  EXPECT_EQ(prepare(), 10);
  EXPECT_EQ(prepcore::testing::OpenTableFileCount(), before);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
}

TEST_F(PrepareRun, MissingTriggerFileOrProgramVersionEndBeforeTheFile) {
  makeProcessRows({{"1"}});
  std::filesystem::remove(data() + "BSPRCCTL.CTL");
  EXPECT_EQ(prepare(), 15);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  // The trigger file is put back so that the second result can come from the program version
  // alone.
  writeFile(data() + "BSPRCCTL.CTL", "");
  // The file exists but holds no version text, which gives 16. The lock test below removes the
  // file and expects the same result.
  writeFile(install() + "KESTR32", "no version here");
  EXPECT_EQ(prepare(), 16);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
}

TEST_F(PrepareRun, TheCallersRecordLocksOutliveTheRun) {
  makeProcessRows({{"1"}, {"2", "MCB", "NOPAYER"}});
  const DATA4 claims = openTable("BSCLAIM");
  d4appendStart(claims, 0);
  d4blank(claims);
  ASSERT_EQ(d4append(claims), 0);
  // Appending leaves a lock of its own. Releasing it first means that the lock on record 1, taken
  // next, is the one lock this handle holds.
  d4unlock(claims);
  ASSERT_EQ(d4lock(claims, 1), 0);
  // A refused payer does not fail the run: the result is 0 although the second row gets an error.
  // The caller's lock is then tested after this complete run and again after one that ends early
  // with 16, since both ways out have to leave it in place.
  EXPECT_EQ(prepare(), 0);
  EXPECT_EQ(d4lockTest(claims, 1), 1);
  std::filesystem::remove(install() + "KESTR32");
  EXPECT_EQ(prepare(), 16);
  EXPECT_EQ(d4lockTest(claims, 1), 1);
  d4close(claims);
}

// Records what the status callback reports, as two lists that grow in step: messages[i] and
// prepared[i] come from the same call. The object travels through the run as the user pointer, so
// it must outlive the call to prepare().
struct Calls {
  std::vector<std::string> messages;
  std::vector<std::int32_t> prepared;
  std::function<void()> onCall;
  static void Callback(void* user, common::TPrepareStatusInfo* status) {
    auto& self = *static_cast<Calls*>(user);
    self.messages.push_back(status->Message.Get());
    self.prepared.push_back(status->PreparedCount);
    // The hook runs after both lists are extended, so it can look at messages.back() for the
    // current call. An empty std::function would throw if called, hence the test.
    if (self.onCall) self.onCall();
  }
};

TEST_F(PrepareRun, CallbacksOfEmptyAndTwelveRowRuns) {
  makeProcessRows({});
  Calls empty;
  EXPECT_EQ(prepare(&Calls::Callback, &empty), 0);
  EXPECT_EQ(empty.messages, (std::vector<std::string>{"Performing claim prepare setup ...", "Claim prepare complete"}));
  // A run without rows still creates its output file, with nothing in it, not even an AA0 and ZA0
  // pair.
  EXPECT_EQ(readFile(outputPath()), "");
  EXPECT_TRUE(std::filesystem::exists(outputPath()));
  EXPECT_EQ(request_.PreparedCount, 0);
  EXPECT_EQ(request_.SkippedCount, 0);
  EXPECT_EQ(static_cast<double>(request_.PreparedAmount), 0.0);
  EXPECT_EQ(request_.FirstSerialNumber, -7);

  std::vector<ProcessRow> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back({std::to_string(i)});
  // This can use the same site because the empty call above added no rows.
  makeProcessRows(rows);
  Calls twelve;
  EXPECT_EQ(prepare(&Calls::Callback, &twelve), 0);
  // Progress is reported after each fifth row, so twelve rows give calls at 5 and 10. The last two
  // rows appear first in the closing call, whose prepared count is 12.
  EXPECT_EQ(twelve.messages,
            (std::vector<std::string>{"Performing claim prepare setup ...", "Preparing claims  (5 of 12 processed)",
                                      "Preparing claims  (10 of 12 processed)", "Claim prepare complete"}));
  EXPECT_EQ(twelve.prepared, (std::vector<std::int32_t>{0, 5, 10, 12}));
  EXPECT_EQ(request_.FirstSerialNumber, 100);
  // A run without a callback is allowed and must succeed as well.
  EXPECT_EQ(prepare(nullptr, nullptr), 0);
}

TEST_F(PrepareRun, CancelAfterTheFifthRow) {
  std::vector<ProcessRow> rows;
  // The PCNs are 101 to 112, so 105 is the fifth row and 106 the sixth.
  for (int i = 1; i <= 12; ++i) rows.push_back({std::to_string(100 + i)});
  makeProcessRows(rows);
  std::string error;
  // The cancel function is taken from the same loaded library that runs the prepare, so that it
  // reaches the run in progress.
  auto* cancel = library_.function<std::int32_t()>("CancelPrepare1500Claims", error);
  ASSERT_NE(cancel, nullptr);
  Calls calls;
  calls.onCall = [&] {
    // Cancelling from inside the callback fixes the moment exactly. The text "(5 of" occurs in the
    // first progress message and not in "(10 of 12 processed)".
    if (calls.messages.back().find("(5 of") != std::string::npos) cancel();
  };
  EXPECT_EQ(prepare(&Calls::Callback, &calls), 1);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
  // Cancelling removes the output but does not undo the rows already handled: the fifth stays
  // marked as prepared, and the sixth was never reached.
  EXPECT_EQ(rowField("105", "PREPARED"), "T");
  EXPECT_EQ(rowField("106", "PREPARED"), "");
}

// A run killed half-way leaves its partial file under a temporary name of
// its own beside the earlier file; the next run removes it, but not the
// temporary of a writer still at work.
TEST_F(PrepareRun, AKilledRunsPartialFileGoesAtTheNextRun) {
  std::vector<ProcessRow> rows;
  for (int i = 1; i <= 12; ++i) rows.push_back({std::to_string(100 + i)});
  makeProcessRows(rows);
  // The shared check is given the follow-up run as a function, so that it can set up the leftover
  // file first and look for it after that run.
  expectAKilledRunsPartialFileGoneAfter([this] { prepare(); });
  // rfind with position 0 can match at the start alone, so this asks that the file begin with AA0.
  EXPECT_NE(readFile(outputPath()).rfind("AA0", 0), std::string::npos) << "the next run's file is in place";
}

}  // namespace
}  // namespace profprepare::testing
