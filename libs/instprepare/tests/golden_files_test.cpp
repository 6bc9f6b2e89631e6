// Whole prepared files compared byte for byte with the files kept beside
// this test: small installations made from the structure dictionary, with
// the fixture's fixed run date and program version. Run with
// KESTR_UPDATE_GOLDEN=1 to write the files anew after a deliberate change
// (and read the difference before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/site_credentials.h"
#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/instprepare/tests/institutional_fixture.h"
#include "platform/testing/test_paths.h"

namespace instprepare::testing {
namespace {

// Golden files lie in the source tree, so a run that writes them anew changes the files the next
// ordinary run compares with. The name comes without its extension: "neic_remarks" becomes
// golden/neic_remarks.txt.
std::string goldenPath(const std::string& name) {
  return std::string(kestr::testing::kSourceDir) + "/libs/instprepare/tests/golden/" + name + ".txt";
}

// Claim numbers are doubles in these helpers, and std::to_string of a double would give
// "1.000000". The cast drops the fraction first, so 1.0 becomes "1".
std::string number(double n) { return std::to_string(static_cast<long long>(n)); }

// Each test makes its process rows first and then fills the claim rows behind them with the
// helpers below. It ends in run(), which prepares the file and compares it. The order matters:
// update() only changes rows that already exist, while line() and code() append new ones.
class GoldenFiles : public InstitutionalSite {
 public:
  // Sets fields of every row of the table that `match` takes.
  void update(const char* table, const std::function<bool(DATA4)>& match, const FieldValues& values) {
    // A table that does not open ends only this helper: ASSERT returns from update(), and the
    // calling test goes on with the failure recorded. A match that takes no row is no failure and
    // changes nothing.
    const DATA4 d = openTable(table);
    ASSERT_NE(d, 0u) << table;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      if (!match(d)) continue;
      for (const auto& [field, value] : values) {
        // An unknown field name is reported with its table and the other values are still
        // assigned, so one run shows every misspelt field. Memo fields need their own call because
        // their text is kept outside the record.
        const FIELD4 f = d4field(d, field);
        if (f == 0) ADD_FAILURE() << table << "." << field;
        else if (f4type(f) == 'M') f4memoAssign(f, value.c_str());
        else f4assign(f, value.c_str());
      }
    }
    // Skipping writes a changed row out before moving on, and closing does the same for a row
    // still pending, so the run that follows reads the new values.
    d4close(d);
  }
  // Builds the row test for update(). Without seqField it takes every row of the claim; with it,
  // just the rows whose sequence text is equal too, so keyIs("CP_CLAIM", 1, "CP_PAYSEQ", "01")
  // takes the first payer and leaves the second alone. The lambda copies its captures, but the two
  // field names stay pointers, so pass literals.
  static std::function<bool(DATA4)> keyIs(const char* field, double claim, const char* seqField = nullptr,
                                          std::string seq = {}) {
    return [=](DATA4 d) {
      if (f4double(d4field(d, field)) != claim) return false;
      return seqField == nullptr || prepcore::GetFieldText(d4field(d, seqField)) == seq;
    };
  }

  // The claim's header fields most records carry.
  void claimFields(double claim, const FieldValues& extra = {}) {
    FieldValues values{{"C_PATLNAME", "HARPER"},    {"C_PATFNAME", "LUCY"},       {"C_PATINIT", "M"},
                       {"C_PATSEX", "F"},           {"C_PATDOB", "19480312"},    {"C_PATMSTAT", "M"},
                       {"C_PATADDR1", "14 ELM ST"}, {"C_PATCITY", "TAMPA"},      {"C_PATSTATE", "FL"},
                       {"C_PATZIP", "33602"},       {"C_ADMDATE", "20251201"},   {"C_ADMHOUR", "08"},
                       {"C_ADMTYPE", "1"},          {"C_ADMSRCE", "7"},          {"C_SERVFROM", "20251201"},
                       {"C_SERVTHRU", "20251204"},  {"C_PATSTAT", "01"},         {"C_DISHOUR", "11"},
                       {"C_MEDREC", "MR" + number(claim)}, {"C_PDIAG", "4280   Y"}, {"C_ODIAG1", "4019   N"},
                       {"C_ODIAG2", "25000"},       {"C_ADIAG", "7865"},         {"C_PPROCCD", "8872"},
                       {"C_PPROCDT", "20251202"},   {"C_ATTENDLN", "BAKER"},     {"C_ATTENDFN", "OMAR"},
                       {"C_OPERPLN", "CHEN"},       {"C_OPERPFN", "LI"}};
    // The extras go behind the defaults and update() assigns in list order, so an extra that names
    // a default field wins.
    for (const auto& v : extra) values.push_back(v);
    update("BCCLAIM", keyIs("CLAIM", claim), values);
    // This reaches every payer row the claim has at this moment. A second payer with values of its
    // own must therefore be appended after this call, or its name and certificate would be
    // overwritten here.
    update("BCCPAYER", keyIs("CP_CLAIM", claim),
           {{"CP_PAYNAME", "FIRST COAST MEDICARE"}, {"CP_CERT", "123456789A"}, {"CP_LNAME", "HARPER"},
            {"CP_FNAME", "LUCY"}, {"CP_PATREL", "01"}, {"CP_PAYSRCE", "C"}, {"CP_PROVID", "MCA4417"},
            {"CP_RELINFO", "Y"}, {"CP_ASNBEN", "Y"}});
    // These rows are appended, not updated, so claimFields() may run only once for a claim; a
    // second call would double its identifiers and names.
    appendRow("BCRECID", {{"ID_CLAIM", number(claim)}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "1"},
                          {"ID_ID", "1234567893"}, {"ID_IDTP", "XX"}});
    appendRow("BCRECID", {{"ID_CLAIM", number(claim)}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "2"},
                          {"ID_ID", "B44120"}, {"ID_IDTP", "1G"}});
    appendRow("BCRECNM", {{"NM_CLAIM", number(claim)}, {"NM_TYPE", "REFC"}, {"NM_LNAME", "DIAZ"},
                          {"NM_FNAME", "ROSA"}});
  }

  // The default date is the C_SERVFROM date that claimFields() sets, so a line lies within the
  // claim's service period unless the caller says otherwise.
  void line(double claim, int n, const char* revenue, const char* hcpcs, const char* units, const char* charges,
            const char* date = "20251201") {
    appendRow("BCLINES", {{"CLAIM", number(claim)}, {"LINE", std::to_string(n)}, {"L_REVCD", revenue},
                          {"L_HCPCS", hcpcs}, {"L_UNITS", units}, {"L_TOTCHGS", charges}, {"L_SERVDATE", date},
                          {"L_RATE", n == 1 ? "450" : "0"}});
  }

  // One table holds several lists of codes, told apart by the type letter. In the calls here V
  // rows carry an amount and no date, O rows one date, and S rows a from and a through date.
  void code(double claim, const char* type, const char* seq, const char* value, const char* date,
            const char* amount = "0", const char* date2 = "") {
    appendRow("BCCCODES", {{"CD_CLAIM", number(claim)}, {"CD_TYPE", type}, {"CD_SEQ", seq}, {"CD_CODE", value},
                           {"CD_DATE", date}, {"CD_DATE2", date2}, {"CD_AMOUNT", amount}});
  }

  // Three days in a semi-private room, pharmacy and lab; the writers add
  // the total line.
  void inpatientClaim(double claim, const FieldValues& extra = {}) {
    claimFields(claim, extra);
    // The charges come to 1350 + 212.40 + 96 = 1658.40. Changing one of them changes the line
    // records as well as the sums in the trailers of each golden file made from this claim.
    line(claim, 1, "0120", "", "3", "1350");
    line(claim, 2, "0250", "", "6", "212.4");
    line(claim, 3, "0300", "80053", "1", "96");
    code(claim, "V", "01", "80", "", "3");
    code(claim, "V", "02", "01", "", "450");
    code(claim, "O", "01", "11", "20251130");
    // The amount stands before the second date in the parameter list, so it has to be given as "0"
    // for the through date to be reached.
    code(claim, "S", "01", "70", "20251101", "0", "20251105");
  }

  // An emergency visit of eleven lines.
  void outpatientClaim(double claim) {
    claimFields(claim);
    // The two arrays run in parallel and the loop reads eleven entries of each, so a line must be
    // added to or taken from both, together with the loop's limit. An empty procedure code belongs
    // to a line billed by revenue code alone.
    const char* revenues[] = {"0450", "0300", "0301", "0305", "0320", "0324", "0250", "0636", "0730", "0270", "0260"};
    const char* hcpcs[] = {"99284", "80053", "82550", "85025", "71045", "71046", "", "J1885", "93005", "", "96365"};
    // Equal charges keep the sum easy to check by hand: 11 lines of 275 make 3025.
    for (int n = 1; n <= 11; ++n) line(claim, n, revenues[n - 1], hcpcs[n - 1], "1", "275");
    code(claim, "O", "01", "11", "20251201");
    code(claim, "V", "01", "A1", "", "250");
  }

  // Compares the file at outputPath() with the golden file, or replaces the golden file in update
  // mode. It uses request_.OutputFormat to choose the layouts for the message, so the format must
  // still be that of the run.
  void compare(const std::string& name) {
    const std::string actual = readFile(outputPath());
    // The counts and sums are checked apart from the bytes, so a golden file taken from an
    // inconsistent run still fails. EXPECT does not return: in update mode the file is written and
    // the test fails all the same.
    EXPECT_TRUE(lastCheck.errors.empty());
    const std::string path = goldenPath(name);
    // Only the presence of the variable counts, not its value, so setting it to 0 also writes the
    // files.
    if (std::getenv("KESTR_UPDATE_GOLDEN") != nullptr) {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      writeFile(path, actual);
      return;
    }
    // A missing golden file is a failure and not a reason to create one; otherwise a new test
    // would pass without anyone having read its output.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; KESTR_UPDATE_GOLDEN=1 writes it";
    const std::string expected = readFile(path);
    if (expected == actual) return;
    // The whole actual file is kept in the test output directory, so it can be compared with the
    // golden one after the failure.
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    writeFile(std::string(kestr::testing::kTestOutputDir) + "/golden-inst-" + name + ".txt", actual);
    // The first record that differs, field by field.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // Everything before the differing byte is equal, so the record starts at the same place in
    // both files. With 192-character records and CR LF, a difference at byte 200 finds the line
    // feed at 193 and gives start 194; in the first record no line feed is found and start is 0.
    const std::size_t start = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    const std::string want = expected.substr(start, expected.find('\r', start) - start);
    // If the actual file ends before this record, there is nothing to cut out and the record is
    // compared with an empty string.
    const std::string got = actual.size() > start ? actual.substr(start, actual.find('\r', start) - start) : "";
    const OutputKind kind = request_.OutputFormat == 'A' ? OutputKind::Ansi : OutputKind::Nsf;
    const std::string id = InstitutionalRecordId(want, false);
    // This plain text remains the message when no layout has the record's id and output kind;
    // otherwise the name of the first differing field replaces it.
    std::string difference = "record " + id;
    for (const RecordLayout& layout : InstitutionalLayouts())
      if (layout.recordId == id && layout.kind == kind)
        difference = prepcore::testing::FirstFieldDifference(layout, want, got);
    ADD_FAILURE() << name << " differs from its golden file: " << difference;
  }

  // The format is stored in request_ before prepare() because the run and compare() both read it.
  // A failed run returns here, so no leftover output is compared.
  void run(const std::string& name, char format = 'E') {
    request_.OutputFormat = format;
    ASSERT_EQ(prepare(), 0);
    compare(name);
  }
};

TEST_F(GoldenFiles, InpatientInBothRecordVersions) {
  for (const char* version : {"50", "60"}) {
    SCOPED_TRACE(version);
    // Each pass starts from a new installation. Otherwise the second version would find the rows
    // of the first and bill claim 1 with doubled lines and codes.
    Fresh();
    clearSubmit();
    addSubmit({.fields = {{"S_EMCVER", version}}});
    makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "111"}});
    inpatientClaim(1, {{"C_REMARKS", "PATIENT TRANSFERRED FROM GENERAL HOSPITAL AFTER FALL AT HOME; "
                                     "FOLLOW-UP WITH CARDIOLOGY WITHIN SEVEN DAYS OF DISCHARGE PER ATTENDING"}});
    // Each version has its own golden file, inpatient_ub92_v50 and inpatient_ub92_v60, made from
    // the same claim.
    run(std::string("inpatient_ub92_v") + version);
  }
}

TEST_F(GoldenFiles, InpatientAnsiWithAndWithoutTheAccommodationList) {
  for (const bool list : {false, true}) {
    SCOPED_TRACE(list);
    Fresh();
    // The setting is the only input that differs between the passes, so whatever differs between
    // the two golden files comes from it. The LOB in the list is that of the process row below.
    if (list) writeFile(data() + "BCPREP.CTL", "Ansi_Report_Accommodations_In_50_Record_List=|MCA||\r\n");
    makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "111"}});
    // The room line's revenue code is an accommodation of every LOB.
    appendRow("REVCODE", {{"REV_CODE", "0120"}, {"REV_DETAIL", "T"}});
    // Both tables are filled in both passes, so the pass without the setting shows that these rows
    // alone do not bring the accommodations into the file.
    appendRow("REVL", {{"REVL_LOB", ""}, {"REVL_REVCD", "0120"}, {"REVL_TOB", ""}, {"REVL_ACCM", "T"}});
    inpatientClaim(1, {{"C_FL57", "NOTICE GIVEN 12/01"}});
    run(list ? "inpatient_ansi_accommodations" : "inpatient_ansi", 'A');
  }
}

TEST_F(GoldenFiles, AnOutpatientClaimOfElevenLines) {
  makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "131"}});
  outpatientClaim(1);
  run("outpatient_11_lines");
}

TEST_F(GoldenFiles, TheMedicareHospiceNoticeWithoutLines) {
  addTob("MCA", "81", "OP");
  makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "81A"}});
  // No line() call follows: the claim has its header fields and a single occurrence code, and
  // BCLINES gets no row from this test.
  claimFields(1);
  code(1, "O", "01", "27", "20251201");
  run("mca_hospice_notice");
}

TEST_F(GoldenFiles, OneAttachmentOfEachKind) {
  // The updates below find the attachments by M_MEDNUM 1 to 4, which goes with the order of these
  // rows: kind 01 is number 1, kind 04 is number 4. A kind put in between shifts the numbers after
  // it.
  std::vector<Row> rows;
  for (const char* kind : {"01", "02", "03", "04"})
    rows.push_back({std::string("A") + kind, "MCA", "P1", "PR1", 1, "3M", "E", kind});
  makeProcessRows(rows);
  const FieldValues patient{{"M_HIC", "123456789A"}, {"M_MEDREC", "MR77"},    {"M_PTLNAME", "HARPER"},
                            {"M_PTFNAME", "LUCY"},   {"M_PTDOB", "19480312"}, {"M_PTSEX", "F"},
                            {"M_PDIAG", "4280"},     {"M_SRVFRDT", "20251201"}, {"M_SRVTODT", "20251231"},
                            {"M_PROVID", "MCA4417"}};
  const FieldValues therapy{{"M_DISCPLN", "PT"},      {"M_PYUPIN", "B44120"},     {"M_PYSIGDT", "20251202"},
                            {"M_THUPIN", "T9001"},    {"M_THLNAME", "NGUYEN"},    {"M_THFNAME", "KIM"},
                            {"M_THDESIG", "PT"},      {"M_ONSETDT", "20251115"},  {"M_SOCDT", "20251201"},
                            {"M_VISITS", "12"},       {"M_TRDIAG", "7194"},       {"M_FREQDUR", "3W4"},
                            {"M_SERVSTAT", "C"},      {"M_CERTSTAT", "C"},        {"M_DRGNARR", "IBUPROFEN"},
                            {"M_PTNARR", "GAIT TRAINING AND STRENGTHENING; PATIENT TOLERATES 20 MINUTES."}};
  // Only numbers 1 and 2 take the therapy fields; 3 and 4 get the same patient and then fields of
  // their own kind.
  for (double n = 1; n <= 2; ++n) {
    update("BCMEDAT", keyIs("M_MEDNUM", n), patient);
    update("BCMEDAT", keyIs("M_MEDNUM", n), therapy);
  }
  update("BCMEDAT", keyIs("M_MEDNUM", 1), {{"M_SBNARR", std::string(153, 'S')}});
  update("BCMEDAT", keyIs("M_MEDNUM", 3), patient);
  // The mileage charge fits the distance: 12 miles for 96 is 8 a mile, beside a base charge of
  // 450.
  update("BCMEDAT", keyIs("M_MEDNUM", 3),
         {{"M_AMBRSN1", "A"}, {"M_TRIPS", "1"}, {"M_PICKUP", "R"}, {"M_DESTIN", "H"}, {"M_BASECHG", "450"},
          {"M_MILES", "12"}, {"M_COSTMS", "96"}, {"M_PUADDR", "14 ELM ST"}, {"M_PUCITY", "TAMPA"},
          {"M_PUST", "FL"}, {"M_PUZIP", "33602"}, {"M_DSTNM", "GENERAL HOSPITAL"}, {"M_DSTCITY", "TAMPA"},
          {"M_DSTST", "FL"}, {"M_DSTZIP", "336061234"}, {"M_AMBNARR", "PATIENT FOUND ON FLOOR, UNABLE TO STAND"}});
  update("BCMEDAT", keyIs("M_MEDNUM", 4), patient);
  update("BCMEDAT", keyIs("M_MEDNUM", 4), {{"M_PTWEIGHT", "142"}});
  // The five tests share their values and dates and differ only in the procedure code, so a record
  // that repeats or drops a test shows by its code.
  const char* tests[] = {"82947", "83036", "80061", "84443", "85025"};
  for (int n = 1; n <= 5; ++n)
    appendRow("BCMEDATL", {{"ML_MEDNUM", "4"}, {"ML_TYPE", "LT"}, {"ML_LINE", std::to_string(n)},
                           {"ML_HCPCS", tests[n - 1]}, {"ML_PRVLB", "6.4"}, {"ML_PRVLBDT", "20251001"},
                           {"ML_CURLB", "7.1"}, {"ML_CURLBDT", "20251201"}});
  // ML_LINE starts again at 1 for the RX rows. The line number is therefore unique only together
  // with ML_TYPE.
  for (int n = 1; n <= 2; ++n)
    appendRow("BCMEDATL", {{"ML_MEDNUM", "4"}, {"ML_TYPE", "RX"}, {"ML_LINE", std::to_string(n)},
                           {"ML_NDC", n == 1 ? "00002143380" : "00093505601"}, {"ML_UNITS", "30"},
                           {"ML_PLACE", "1"}, {"ML_ROUTE", "2"}, {"ML_FREQ", "QD"}});
  run("attachments_01_to_04");
}

TEST_F(GoldenFiles, ACoordinatedClaimWithAdjudications) {
  makeProcessRows({{"G1", "COM", "P2", "PR1", 1, "131"}});
  outpatientClaim(1);
  // Medicare paid first; the commercial payer is billed second.
  update("BCCPAYER", keyIs("CP_CLAIM", 1, "CP_PAYSEQ", "01"),
         {{"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCA"}, {"CP_PAYREC", "1980"}, {"CP_ADJDT", "20251215"},
          {"CP_OREMRK1", "MA01"}});
  // Appended after outpatientClaim(), whose payer update would otherwise have given this row the
  // first payer's name and certificate.
  appendRow("BCCPAYER", {{"CP_CLAIM", "1"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P2"}, {"CP_PAYLOB", "COM"},
                         {"CP_PAYNAME", "SUNSHINE HEALTH"}, {"CP_CERT", "XJ440021"}, {"CP_LNAME", "HARPER"},
                         {"CP_FNAME", "LUCY"}, {"CP_PATREL", "01"}, {"CP_PAYSRCE", "I"}});
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"},
                      {"CO_RSNCD", "45"}, {"CO_AMOUNT", "550"}});
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", "2"}, {"CO_GRPCD", "PR"},
                      {"CO_RSNCD", "1"}, {"CO_AMOUNT", "220"}});
  // The MP row repeats the 1980 that CP_PAYREC holds for the first payer; change both together.
  appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "MP"}, {"CO_LNSEQC", "1"}, {"CO_AMTCD", "D"},
                      {"CO_AMOUNT", "1980"}});
  for (int n = 1; n <= 2; ++n) {
    appendRow("BCLINESC", {{"LC_CLAIM", "1"}, {"LC_LINE", std::to_string(n)}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"},
                           {"LC_REVCD", n == 1 ? "0450" : "0300"}, {"LC_PROC", n == 1 ? "99284" : "80053"},
                           {"LC_PROCTP", "HC"}, {"LC_PAIDAMT", "198"}, {"LC_PDUNITS", "1"},
                           {"LC_PAYDT", "20251215"}});
    // CO_LNSEQA repeats the LC_LINE of the row above, so each adjustment belongs to its own line.
    // The line balances: 198 paid and 77 adjusted make the 275 charged.
    appendRow("BCCOB", {{"CO_CLAIM", "1"}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", std::to_string(n)}, {"CO_LNSEQB", "1"},
                        {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"}, {"CO_AMOUNT", "77"}});
  }
  run("cob_adjudications", 'A');
}

TEST_F(GoldenFiles, NeicRemarksOfACommercialClaim) {
  writeFile(data() + "BCPREP.CTL", "Enforce_NEIC_Rules_For_COM_Claims=YES\r\n");
  makeProcessRows({{"G1", "COM", "P2", "PR1", 1, "131"}});
  outpatientClaim(1);
  // outpatientClaim() takes no extra fields, so the remark is set afterwards on the finished
  // claim.
  update("BCCLAIM", keyIs("CLAIM", 1),
         {{"C_REMARKS", "CLAIM RESUBMITTED WITH CORRECTED REVENUE CODES FOR LINES 3 AND 4 AS REQUESTED BY "
                        "THE PAYER IN ITS LETTER OF 12/10; ORIGINAL CLAIM NUMBER 8841-0021 TO BE VOIDED"}});
  run("neic_remarks");
}

TEST_F(GoldenFiles, TwoFileGroupsAndTwoBatches) {
  // A provider break opens the second batch; a payer break the second group.
  makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "131"}, {"G2", "MCA", "P1", "PR2", 2, "131"},
                   {"G3", "MCA", "P2", "PR1", 1, "131"}});
  // The claims are numbered 1 to 3 through the whole run, not within a batch or group.
  for (double n = 1; n <= 3; ++n) outpatientClaim(n);
  run("two_groups_two_batches");
  // Sections count the 01 records and batches the 10 records. G1 and G2 give two batches in the
  // first group and G3 one in the second: 2 groups, 3 batches.
  EXPECT_EQ(lastCheck.sections, 2);
  EXPECT_EQ(lastCheck.batches, 3);
}

TEST_F(GoldenFiles, AClaimRefusedForAnOverflowBetweenTwoWrittenOnes) {
  writeFile(data() + "BCPREP.CTL", "Enforce_NEIC_Rules_For_COM_Claims=YES\r\n");
  makeProcessRows({{"G1", "COM", "P2", "PR1", 1, "111"}, {"G2", "COM", "P2", "PR1", 1, "111"},
                   {"G3", "COM", "P2", "PR1", 1, "111"}});
  // The three claims are alike, so the amount set for claim 2 below is the only thing that can
  // have it refused.
  for (double n = 1; n <= 3; ++n) inpatientClaim(n);
  // Under the NEIC rules record 30 has seven digits for the amount due.
  update("BCCPAYER", keyIs("CP_CLAIM", 2), {{"CP_EAMTDUE", "12000000"}});
  // run() expects prepare() to return 0, so a refused claim does not fail the run. Its check of
  // the counts and sums also shows that nothing of the refused claim is left in the trailers.
  run("overflow_between_written");
  EXPECT_EQ(lastCheck.claims, 2);
  // The refused group keeps an empty PREPARED, while G3 after it is marked. This shows that the
  // run went on past the refusal.
  EXPECT_EQ(rowField("G2", "PREPARED"), "");
  EXPECT_EQ(rowField("G3", "PREPARED"), "T");
}

// The submitter's passwords kept protected in SUBMIT reach the file as
// typed, exactly as an older release's clear values do.
TEST_F(GoldenFiles, ProtectedPasswordsAreWrittenAsTyped) {
  // Makes one whole run and returns its file. Both variants differ only in how the two passwords
  // are stored, which is what allows the byte comparison below.
  const auto write = [&](bool sealed) {
    Fresh();
    // The key comes first, because the credentials made next work with the one stored in the
    // server directory.
    common::EnsureSiteKey(server());
    const common::SiteCredentials site(server());
    const std::string authorization = sealed ? site.Protect("AUTHOR10") : "AUTHOR10";
    const std::string security = sealed ? site.Protect("SECUR9") : "SECUR9";
    clearSubmit();
    addSubmit({.fields = {{"S_AUTHINF", authorization.c_str()}, {"S_SECINFO", security.c_str()}}});
    makeProcessRows({{"G1", "MCA", "P1", "PR1", 1, "111"}});
    inpatientClaim(1, {});
    request_.OutputFormat = 'A';
    // EXPECT is needed here: ASSERT returns without a value, which a lambda returning the file's
    // text does not allow.
    EXPECT_EQ(prepare(), 0);
    return readFile(outputPath());
  };
  const std::string sealed = write(true);
  EXPECT_EQ(sealed.find("KC1:"), std::string::npos);
  // AUTHOR10 has eight characters in a field of ten, hence the two blanks before SECUR9, which
  // follows directly in the next field.
  EXPECT_NE(sealed.find("AUTHOR10  SECUR9"), std::string::npos);
  EXPECT_EQ(sealed, write(false));

  // Without the key the run stops and says why: never a wrong password.
  write(true);
  // The key is removed after write(true) has stored protected values again; write(false) had left
  // clear ones in SUBMIT, which need no key.
  std::filesystem::remove(server() + std::string(common::kSiteKeyFileName));
  // write(true) left a file at this path. It has to go first, or the last check could not tell it
  // from one made by the run without a key.
  std::filesystem::remove(outputPath());
  EXPECT_EQ(prepare(), 98);
  EXPECT_NE(std::string(message_(98)).find("site key"), std::string::npos) << message_(98);
  EXPECT_FALSE(std::filesystem::exists(outputPath()));
}

}  // namespace
}  // namespace instprepare::testing
