/*
 * Exercises CleanUpClaimTables, which drops empty rows, closes gaps in the numbering and keeps the
 * references between tables in step. A typical test adds rows through the helpers, calls open() to
 * lock and load the claim, runs the clean-up and reads the result back over the fixture's second
 * connection. Rows have to be stored before open(), because the clean-up works with what was
 * loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "claims/institutional/document/tests/document_fixture.h"

namespace claims::institutional::document {
namespace {

using core::testing::FieldValues;
using testing_support::DocumentTest;

constexpr long kClaim = 52;
std::string S(long n) { return std::to_string(n); }

// The row helpers return record numbers, not keys. The clean-up changes line and sequence numbers,
// but a row keeps its record number, so a test can still find it after it was renumbered or marked
// deleted.
class CleanUp : public DocumentTest {
 protected:
  long payer(const char* seq, const char* id) {
    return addRow("BCCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", seq}, {"CP_PAYID", id}});
  }
  long line(int n, const char* revcd, const char* servdate = "20240301", const char* hcpcs = "") {
    return addRow("BCLINES", {{"CLAIM", S(kClaim)}, {"LINE", S(n)}, {"L_REVCD", revcd}, {"L_SERVDATE", servdate},
                              {"L_HCPCS", hcpcs}});
  }
  long svd(int line, int n, const char* lnref = "") {
    return addRow("BCLINESC", {{"LC_CLAIM", S(kClaim)}, {"LC_LINE", S(line)}, {"LC_SVDLN", S(n)},
                               {"LC_PAYTP", "P"}, {"LC_LNREF", lnref}});
  }
  // In a CL row, a is the line, b the adjudication within that line and c the row's own number.
  // The CP and MS rows used here leave a and b at 0 and count in c alone.
  long cob(const char* type, int a, int b, int c, const char* amount = "5") {
    return addRow("BCCOB", {{"CO_CLAIM", S(kClaim)}, {"CO_TYPE", type}, {"CO_LNSEQA", S(a)}, {"CO_LNSEQB", S(b)},
                            {"CO_LNSEQC", S(c)}, {"CO_AMOUNT", amount}});
  }
  long code(const char* type, const char* seq, const char* value) {
    return addRow("BCCCODES", {{"CD_CLAIM", S(kClaim)}, {"CD_TYPE", type}, {"CD_SEQ", seq}, {"CD_CODE", value}});
  }
  // Stores the header last, then locks and loads the claim. The header's record number stays in
  // hdr for tests that read header fields back.
  void open(const FieldValues& header = {}) {
    hdr = addClaim(kClaim, header);
    openDocument(kClaim);
    ASSERT_TRUE(load());
  }
  long hdr = 0;
};

// A payer row without an ID counts as empty: 02 is deleted and 03 takes its number, while 01 stays
// untouched.
TEST_F(CleanUp, BlankSecondPayerLetsTheThirdMoveUp) {
  const long p1 = payer("01", "P1"), p2 = payer("02", ""), p3 = payer("03", "P3");
  open();
  doc->CleanUpClaimTables(false);
  EXPECT_FALSE(deletedElsewhere("BCCPAYER", p1));
  EXPECT_TRUE(deletedElsewhere("BCCPAYER", p2));
  EXPECT_EQ(stored("BCCPAYER", p3, "CP_PAYSEQ"), "02");
}

TEST_F(CleanUp, CobShownThenHiddenDropsEveryCobRow) {
  payer("01", "P1");
  payer("02", "P2");
  line(1, "0250");
  const long s = svd(1, 1);
  const long rows[] = {cob("CP", 0, 0, 1), cob("MS", 0, 0, 1), cob("CL", 1, 1, 1)};
  // The claim is loaded with COB on, so the rows are in the working copy before the next line
  // switches COB off. The clean-up must then delete the stored adjudication and the adjustments of
  // all three types.
  open({{"C_COBIND", "Y"}});
  doc->SetClaimCobActive(false);
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BCLINESC", s));
  for (long r : rows) EXPECT_TRUE(deletedElsewhere("BCCOB", r)) << r;
}

// Follows two levels of numbering at once. The CP row with amount 0 goes, so the second one
// becomes 1. Adjudication 2 goes, so 3 becomes 2, and the CL row below it changes both its parent
// number from 3 to 2 and its own number from 2 to 1.
TEST_F(CleanUp, CobRowsThatStayAreNumberedWithoutGaps) {
  payer("01", "P1");
  line(1, "0250");
  const long s1 = svd(1, 1), s2 = svd(1, 2), s3 = svd(1, 3);
  const long cp1 = cob("CP", 0, 0, 1, "0"), cp2 = cob("CP", 0, 0, 2);
  const long cl = cob("CL", 1, 3, 2);
  open({{"C_COBIND", "Y"}});
  // Index 1 is adjudication 2 of the first line. Only the working copy is changed; the stored row
  // still has its payer type until the clean-up deletes it.
  SvdRow& blanked = doc->copy.lines[0].svd[1];  // the user emptied it
  blanked.paytp.clear();
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BCCOB", cp1));
  EXPECT_EQ(stored("BCCOB", cp2, "CO_LNSEQC"), "1");
  EXPECT_FALSE(deletedElsewhere("BCLINESC", s1));
  EXPECT_TRUE(deletedElsewhere("BCLINESC", s2));
  EXPECT_EQ(stored("BCLINESC", s3, "LC_SVDLN"), "2");
  EXPECT_EQ(stored("BCCOB", cl, "CO_LNSEQB"), "2");
  EXPECT_EQ(stored("BCCOB", cl, "CO_LNSEQC"), "1");
}

// Revenue code decides first and the date breaks ties: both 0250 lines come before 0450, and March
// 1 comes before March 5. The order 1, 2, 3 thus becomes c, b, a.
TEST_F(CleanUp, LinesAreSortedByRevenueCodeAndDate) {
  const long a = line(1, "0450", "20240302"), b = line(2, "0250", "20240305"), c = line(3, "0250", "20240301");
  const long name = addRow("BCRECNM", {{"NM_CLAIM", S(kClaim)}, {"NM_TYPE", "RNDL"}, {"NM_SEQB", "1"},
                                       {"NM_LNAME", "X"}});
  open();
  doc->CleanUpClaimTables(false);
  EXPECT_EQ(stored("BCLINES", c, "LINE"), "1");
  EXPECT_EQ(stored("BCLINES", b, "LINE"), "2");
  EXPECT_EQ(stored("BCLINES", a, "LINE"), "3");
  EXPECT_EQ(stored("BCRECNM", name, "NM_SEQB"), "3");  // follows its line
}

TEST_F(CleanUp, SortSwitchedOffKeepsTheKeyedOrder) {
  const long a = line(1, "0450"), b = line(3, "0250");
  open();
  // The setting is read when the clean-up runs, so changing it after the load is early enough.
  c->settings.SortClaimLinesByRevCode = false;
  doc->CleanUpClaimTables(false);
  EXPECT_EQ(stored("BCLINES", a, "LINE"), "1");
  EXPECT_EQ(stored("BCLINES", b, "LINE"), "2");  // the gap closes all the same
}

TEST_F(CleanUp, DeletedMarkerDropsTheLineWithItsRows) {
  line(1, "0250");
  // The marker stands in the HCPCS field and outweighs the rest: the line has a revenue code and a
  // date and would otherwise stay. The supplemental row is tied to it by RE_SEQB 2.
  const long gone = line(2, "0300", "20240301", "*DEL*");
  const long pwk = addRow("BCRECRN", {{"RE_CLAIM", S(kClaim)}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "2"},
                                      {"RE_SEQC", "1"}, {"RE_PWRTC", "03"}});
  open();
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(deletedElsewhere("BCLINES", gone));
  EXPECT_TRUE(deletedElsewhere("BCRECRN", pwk));
}

// Blank codes are deleted and the later ones move up within their type, so A3 goes from 03 to 02
// and A4 from 04 to 03. The X row goes although it holds a code.
TEST_F(CleanUp, CodeRowsCloseTheirGaps) {
  const long c1 = code("C", "01", "A1"), c2 = code("C", "02", ""), c3 = code("C", "03", "A3"),
             c4 = code("C", "04", "A4");
  const long v1 = code("V", "01", "");  // no code and no amount
  const long x = code("X", "01", "ZZ");
  open();
  doc->CleanUpClaimTables(true);  // the codes are put in order in both modes
  EXPECT_TRUE(deletedElsewhere("BCCCODES", c2));
  EXPECT_TRUE(deletedElsewhere("BCCCODES", v1));
  EXPECT_TRUE(deletedElsewhere("BCCCODES", x));
  EXPECT_EQ(stored("BCCCODES", c1, "CD_SEQ"), "01");
  EXPECT_EQ(stored("BCCCODES", c3, "CD_SEQ"), "02");
  EXPECT_EQ(stored("BCCCODES", c4, "CD_SEQ"), "03");
  // Code that uses the table after the clean-up finds it on this tag.
  EXPECT_EQ(doc->tables.codes.GetTagName(), "BY_TYPESEQ");
}

TEST_F(CleanUp, DiagnosisMovesWithItsVersionIndicator) {
  // The version string holds one character per diagnosis position, blanks included: 9 belongs to
  // position 1, 0 to position 3 and 9 to position 5. When the diagnoses close up to 1, 2 and 3,
  // their characters must move along, which gives 909. A procedure takes its date with it in the
  // same way.
  open({{"C_ODIAG1", "A01"}, {"C_ODIAG3", "B02"}, {"C_ODIAG5", "C03"}, {"C_ODIAGVS", "9 0 9"},
        {"C_OPROCCD2", "0DB"}, {"C_OPROCDT2", "20240301"}, {"C_OPROCCVS", " 0"}});
  doc->CleanUpClaimTables(false);
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_ODIAG2"), "B02");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_ODIAG3"), "C03");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_ODIAG5"), "");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_ODIAGVS"), "909");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_OPROCCD1"), "0DB");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_OPROCDT1"), "20240301");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_OPROCDT2"), "");
  EXPECT_EQ(stored("BCCLAIM", hdr, "C_OPROCCVS"), "0");
}

struct RefCase {
  const char* name;
  const char* first;
  const char* third;
  const char* firstAfter;
  const char* thirdAfter;
};
// GoogleTest finds this overload by argument type and prints the case name in messages instead of
// the raw bytes.
void PrintTo(const RefCase& c, std::ostream* os) { *os << c.name; }

class CleanUpSvdReferences : public CleanUp, public ::testing::WithParamInterface<RefCase> {};

// Lines 1 and 3 stay, empty line 2 goes: the references follow the new numbers.
TEST_P(CleanUpSvdReferences, FollowTheLineNumbers) {
  const RefCase& k = GetParam();
  payer("01", "P1");
  line(1, "0250");
  line(2, "", "");
  line(3, "0300");
  const long s1 = svd(1, 1, k.first), s3 = svd(3, 1, k.third);
  open({{"C_COBIND", "Y"}});
  doc->CleanUpClaimTables(false);
  EXPECT_EQ(stored("BCLINESC", s1, "LC_LNREF"), k.firstAfter);
  EXPECT_EQ(stored("BCLINESC", s3, "LC_LNREF"), k.thirdAfter);
  EXPECT_EQ(stored("BCLINESC", s3, "LC_LINE"), "2");
}

INSTANTIATE_TEST_SUITE_P(Refs, CleanUpSvdReferences,
                         ::testing::Values(RefCase{"Padded", "01", "03", "01", "02"},
                                           RefCase{"Plain", "1", "3", "1", "2"},
                                           RefCase{"NotANumber", "01", "3A", "01", "3A"}),
                         [](const auto& i) { return std::string(i.param.name); });

// The data gives the first run work in every area: a payer gap, an empty line, unsorted revenue
// codes, and numbering that starts above 1. After that the files must match byte for byte, so a
// clean-up that rewrites rows already in order fails here if any byte changes.
TEST_F(CleanUp, SecondCleanUpWritesNothing) {
  payer("01", "P1");
  payer("02", "");
  payer("03", "P3");
  line(1, "0450");
  line(2, "", "");
  line(3, "0250");
  svd(3, 2, "03");
  cob("CL", 3, 2, 4);
  code("O", "02", "11");
  open({{"C_COBIND", "Y"}, {"C_ODIAG4", "Z99"}});
  doc->CleanUpClaimTables(false);
  const auto before = snapshot();
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(before == snapshot());
}

TEST_F(CleanUp, ReadOnlyOpenAndCloseChangesNoByte) {
  payer("01", "");
  line(2, "", "");
  code("C", "03", "");
  // The claim is added and opened by hand because open() loads at once, while the gate has to be
  // set to read-only between opening and loading. The rows have gaps and blanks that a writable
  // clean-up would remove.
  addClaim(kClaim, {{"C_ODIAG2", "A1"}});
  const auto before = snapshot();
  openDocument(kClaim);
  doc->gate.Open(true, false);
  doc->lobMenu = {"MCR Medicare"};
  ASSERT_TRUE(load());
  doc->CleanUpClaimTables(true);
  doc->CleanUpClaimTables(false);
  EXPECT_TRUE(before == snapshot());
}

}  // namespace
}  // namespace claims::institutional::document

#include <filesystem>
#include <fstream>
#include <sstream>

namespace claims::institutional::document {
namespace {

// Debug mode traces the load and the clean-up with the codes table's checks.
TEST_F(CleanUp, DebugModeTracesLoadAndCleanUp) {
  // Has to be on before open(), since the trace of the load is checked too.
  c->settings.EnableDatabaseDebugMode = true;
  line(1, "0250");
  open();
  doc->CleanUpClaimTables(false);
  std::string log;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.path().filename() == "BCCLMACT.LOG") {
      std::ifstream in(e.path());
      std::ostringstream text;
      text << in.rdbuf();
      log += text.str();
    }
  // Each search starts where the previous text was found, so the entries must appear in this
  // order, not merely somewhere in the log.
  std::size_t at = 0;
  for (const char* line : {"TfrmClaimEntryUB92.LoadClaim: Enter", "CheckOpen D", "CheckOpen E",
                           "TfrmClaimEntryUB92.LoadClaim: Exit",
                           "TfrmClaimEntryUB92.CleanUpClaimTables: Enter [AutoAllocateOnly", "= False]", "CheckOpen G",
                           "CheckOpen H", "CheckOpen I", "CheckOpen J", "TfrmClaimEntryUB92.CleanUpClaimTables: Exit"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
  }
}

}  // namespace
}  // namespace claims::institutional::document
