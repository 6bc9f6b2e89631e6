// Paperwork, notes, tooth status, reference identifiers, names, line
// attachments and line flags of the claims, on header, line, payer and
// supplemental rows, with the session caches and over the forms' tables.
#include "edits/tests/claim_rows_fixture.h"

namespace edits {
namespace {

using testing::RowCase;

// Asks about repeated claim details from different rows of a claim and checks how far each answer
// reaches. A case names the context, the table and record the rule stands on, the call and its
// expected text, and some add the line on which the form's line table stands. The two large case
// tables go through RunOnBothRoads, so each case has one expected value for both roads. The last
// two tests leave that pattern: one writes to the form's lines between counts, the other withholds
// the tables and expects failure.
class RecurringGroups : public testing::ClaimRowsTest {};

const RowCase kInstitutionalCases[] = {
    // Paperwork: level C claim-wide, level L narrowed to the rule's line.
    {0, "BCCLAIM", 1, "RWT_PWK_EXISTS(C, OZ, BM)", ".T."},
    {0, "BCCLAIM", 1, "RWT_PWK_EXISTS(c, OZ, EL)", ".F."},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT(L, 77, '')", "2"},
    {0, "BCLINES", 1, "RWT_PWK_COUNT(L, 77, '')", "1"},
    {0, "BCLINES", 2, "RWT_PWK_COUNT(L, '77,B2', '')", "2"},
    {0, "BCLINES", 2, "RWT_PWK_COUNT(L, '77,B2', EL)", "0"},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT(L, '', BM)", "2"},
    {0, "BCRECRN", 2, "RWT_PWK_EXISTS(L, B2, '')", ".F.", 1},  // the form's line table stands on line 1
    {0, "BCRECRN", 2, "RWT_PWK_EXISTS(L, B2, '')", ".T.", 2},
    {0, "BCCPAYER", 1, "RWT_PWK_COUNT(L, 77, '')", "2"},  // a payer row is no row of one line
    {0, "BCCLAIM", 1, "RWT_PWK_DUPLICATES(L)", "'|77|'"},
    {0, "BCLINES", 2, "RWT_PWK_DUPLICATES(L)", "''"},
    {0, "BCCLAIM", 1, "RWT_PWK_DUPLICATES(L, EL)", "''"},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT('L', 77, '')", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT(L, 77, )", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT(L, 77)", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_COUNT(X, 77, '')", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_EXISTS(L, 70-79, '')", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_EXISTS(L, 77, 'B,M')", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_DUPLICATES(L, B-M)", "fails"},
    {0, "BCCLAIM", 1, "RWT_PWK_DUPLICATES()", "fails"},
    {2, "BCCLAIM", 1, "RWT_PWK_EXISTS(C, OZ, BM)", "fails"},
    // Note references.
    {0, "BCCLAIM", 1, "RWT_NTE_EXISTS(C, 'ADD')", ".T."},
    {0, "BCCLAIM", 1, "RWT_NTE_COUNT(L, TPO)", "2"},
    {0, "BCLINES", 1, "RWT_NTE_COUNT(L, TPO, ADD)", "1"},
    {0, "BCCLAIM", 1, "RWT_NTE_DUPLICATES(L)", "'|TPO|'"},
    {0, "BCLINES", 1, "RWT_NTE_DUPLICATES(L)", "''"},
    {0, "BCCLAIM", 1, "RWT_NTE_EXISTS(L, A-Z)", "fails"},
    {0, "BCCLAIM", 1, "RWT_NTE_EXISTS(L)", "fails"},
    {0, "BCCLAIM", 1, "RWT_DN2_EXISTS(1, E)", "fails"},
    // Reference identifiers: blank rows skipped, XX rows of EXEMPT or SMALL
    // only with the identifier asked for.
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(ATTC, G2)", ".F."},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(OPRL, G2)", "2"},
    {0, "BCLINES", 1, "RWT_REF_COUNT(OPRL, G2)", "1"},
    {0, "BCRECID", 2, "RWT_REF_COUNT(OPRL, G2)", "1"},
    {0, "BCLINES", 1, "RWT_REF_COUNT(OPRL, G2, '', CLAIM)", "2"},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(REFC, XX)", "1"},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(REFC, XX, EXEMPT)", "1"},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(REFC, XX, 'exempt')", "1"},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(REFC, '')", "2"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(REFC, 'XX,G2', BCCLAIM->C_LOB)", ".T."},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(REFC, XX, BCCLAIM->C_LOB)", ".F."},
    {0, "BCCLAIM", 1, "RWT_REF_DUPLICATES(OPRL)", "'|G2|'"},
    {0, "BCLINES", 1, "RWT_REF_DUPLICATES(OPRL)", "''"},
    {0, "BCLINES", 1, "RWT_REF_DUPLICATES(OPRL, CLAIM)", "'|G2|'"},
    {0, "BCCLAIM", 1, "RWT_REF_DUPLICATES(OPRL, LINE)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(RF2C, 1G)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(OPRL, G2-G5)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(OPRL)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(ZZZZ, G2)", "fails"},
    // MSCP of an institutional claim: the payers' treatment authorisations.
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(MSCP, G1)", "2"},
    {0, "BCCLAIM", 1, "RWT_REF_COUNT(MSCP, '')", "3"},
    {0, "BCCPAYER", 2, "RWT_REF_COUNT(MSCP, '')", "1"},
    {0, "BCCPAYER", 2, "RWT_REF_COUNT(MSCP, '', '', CLAIM)", "3"},
    {0, "BCCLAIM", 1, "RWT_REF_EXISTS(MSCP, G1, AUTH2)", ".T."},
    {0, "BCCLAIM", 1, "RWT_REF_DUPLICATES(MSCP)", "'|G1|'"},
    // Names.
    {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS(OPRL)", ".T."},
    {0, "BCLINES", 1, "RWT_REC_NAME_EXISTS(OPRL)", ".F."},
    {0, "BCLINES", 2, "RWT_REC_NAME_EXISTS(OPRL)", ".T.", 2},
    {0, "BCLINES", 1, "RWT_REC_NAME_EXISTS('oprl', CLAIM)", ".T."},
    {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS(RNDC)", ".F."},  // four blank name fields
    {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS(ATTC)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS(OPRL, LINE)", "fails"},
    {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS()", "fails"},
    {0, "BCCLAIM", 1, "RWT_ATTACHMENT_EXISTS(CMN)", "fails"},
    {0, "BCCLAIM", 1, "RWT_LINE_FLAG_EXISTS(EMR)", "fails"},
};

// Tooth duplicates are judged on number and status together, hence '|1-E|' for the two rows that
// RWT_DN2_COUNT(1, E) finds. MSCP with G1 is 2 from the header, 1 from payer record 2 and 0 from
// record 3, where CLAIM brings back the 2. A line flag of N counts only when N is asked for, so
// EPS, holding N and blank, is .F. while EMR with N gives 1. The last case stands on the second
// claim and must not see the first claim's flags.
const RowCase kProfessionalCases[] = {
    {1, "BSCLAIM", 1, "RWT_DN2_EXISTS('1,12', E)", ".T."},
    {1, "BSCLAIM", 1, "RWT_DN2_COUNT(1, E)", "2"},
    {1, "BSCLAIM", 1, "RWT_DN2_COUNT('', '')", "4"},
    {1, "BSCLAIM", 1, "RWT_DN2_COUNT(12, M)", "0"},
    {1, "BSCLAIM", 1, "RWT_DN2_DUPLICATES()", "'|1-E|'"},
    {1, "BSCLAIM", 1, "RWT_DN2_DUPLICATES(M)", "''"},
    {1, "BSLINES", 2, "RWT_DN2_COUNT(1, E)", "2"},  // never narrowed
    {1, "BSCLAIM", 1, "RWT_DN2_EXISTS(1)", "fails"},
    {1, "BSCLAIM", 1, "RWT_DN2_EXISTS(1-3, E)", "fails"},
    {1, "BSCLAIM", 1, "RWT_DN2_EXISTS(1, 'E,M')", "fails"},
    {1, "BSLINES", 2, "RWT_PWK_EXISTS(L, OZ, FX)", ".T."},
    {1, "BSLINES", 1, "RWT_PWK_EXISTS(L, OZ, FX)", ".F."},
    {1, "BSLINESA", 2, "RWT_PWK_EXISTS(L, OZ, FX)", ".T.", 2},
    {1, "BSCLAIM", 1, "RWT_REF_EXISTS(ATTC, G2)", "fails"},
    {1, "BSCLAIM", 1, "RWT_REF_COUNT(REFL, 0B)", "2"},
    {1, "BSLINES", 1, "RWT_REF_COUNT(REFL, 0B)", "1"},
    {1, "BSLINES", 1, "RWT_REF_COUNT(REFL, 0B, '', CLAIM)", "2"},
    {1, "BSCLAIM", 1, "RWT_REF_COUNT(RF2C, 1G, RF)", "1"},
    // MSCP of a professional claim: the rows of the payer the form stands on.
    {1, "BSCLAIM", 1, "RWT_REF_COUNT(MSCP, G1)", "2"},
    {1, "BSCPAYER", 2, "RWT_REF_COUNT(MSCP, G1)", "1"},
    {1, "BSCPAYER", 3, "RWT_REF_COUNT(MSCP, G1)", "0"},
    {1, "BSCPAYER", 3, "RWT_REF_COUNT(MSCP, G1, '', CLAIM)", "2"},
    {1, "BSCLAIM", 1, "RWT_REC_NAME_EXISTS(RF2C)", ".T."},
    {1, "BSCLAIM", 1, "RWT_REC_NAME_EXISTS(PSSL)", ".F."},
    {1, "BSCLAIM", 1, "RWT_REC_NAME_EXISTS(OPRL)", "fails"},
    // Line attachments and flags: every line of the claim.
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_COUNT(CMN)", "2"},
    {1, "BSLINES", 2, "RWT_ATTACHMENT_COUNT(CMN)", "2"},
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_EXISTS(AMB)", ".T."},
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_EXISTS(HSP)", ".T."},
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_COUNT(DEN)", "0"},
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_COUNT('cli')", "1"},
    {1, "BSCLAIM", 1, "RWT_ATTACHMENT_EXISTS(XYZ)", "fails"},
    {1, "BSCLAIM", 1, "RWT_LINE_FLAG_EXISTS(EMR)", ".T."},
    {1, "BSCLAIM", 1, "RWT_LINE_FLAG_COUNT(EMR, N)", "1"},
    {1, "BSCLAIM", 1, "RWT_LINE_FLAG_EXISTS(EPS)", ".F."},  // N and blank
    {1, "BSCLAIM", 1, "RWT_LINE_FLAG_COUNT(FAM, 'y')", "1"},
    {1, "BSCLAIM", 1, "RWT_LINE_FLAG_EXISTS(XYZ)", "fails"},
    {1, "BSCLAIM", 2, "RWT_LINE_FLAG_EXISTS(EMR)", ".F."},
};

// Context 0 throughout, apart from one call in context 2 that must fail.
TEST_F(RecurringGroups, InstitutionalClaim) { RunOnBothRoads(kInstitutionalCases); }

TEST_F(RecurringGroups, ProfessionalClaim) { RunOnBothRoads(kProfessionalCases); }

// The line counts read the lines as the form holds them at each call: a line
// changed and a line added since the last count are counted.
TEST_F(RecurringGroups, LineCountsSeeWhatTheFormWroteSinceTheLastCount) {
  // The attachment functions fail in an institutional context, so the professional one is set
  // before any count.
  SetContext(1);
  dbaccess::TCBTable& header = *headers_["BSCLAIM"];
  // This is the published table itself, not a second opening of BSLINES, so the writes below go
  // through the form's own cursor.
  dbaccess::TCBTable& lines = *published_["BSLINES"];
  header.Go(1);
  // One session spans all three counts, so a result kept from the first would show up as a wrong
  // second or third value.
  BeginClaimEditSession(false, 1, "MCB", "111", "P1", "Y", "", 0, 0, 0);
  // The call is evaluated anew each time, with the header as its row, so moving the line cursor
  // does not change which claim is counted.
  const auto count = [&] { return Call(header.DataHandle(), header.DataHandle(), "RWT_ATTACHMENT_COUNT(CMN)"); };
  EXPECT_EQ(count(), "2");
  lines.Go(2);
  ASSERT_TRUE(lines.RecordLock());
  lines.ReplaceString("L_ATT_CPO", "C");  // left in the form's buffer
  EXPECT_EQ(count(), "3");
  lines.AppendStart();
  // The claim number ties the new row to the claim being counted; AppendEnd must succeed before
  // the last count means anything.
  lines.ReplaceInteger("CLAIM", 1);
  lines.ReplaceInteger("LINE", 4);
  lines.ReplaceString("L_ATT_CPO", "Y");
  ASSERT_TRUE(lines.AppendEnd());
  EXPECT_EQ(count(), "4");
  EndClaimEditSession();
}

// When a table is not held by a form, the functions must fail and not answer .F., 0 or an empty
// list, which a rule could not tell from a claim without such rows.
TEST_F(RecurringGroups, TablesNoFormHoldsFail) {
  const RowCase cases[] = {
      {0, "BCCLAIM", 1, "RWT_PWK_EXISTS(C, OZ, BM)", "fails"},
      {0, "BCCLAIM", 1, "RWT_NTE_DUPLICATES(C)", "fails"},
      {0, "BCCLAIM", 1, "RWT_REF_EXISTS(OPRL, G2)", "fails"},
      {0, "BCCLAIM", 1, "RWT_REF_EXISTS(MSCP, G1)", "fails"},
      {0, "BCCLAIM", 1, "RWT_REC_NAME_EXISTS(OPRL)", "fails"},
      {1, "BSCLAIM", 1, "RWT_DN2_DUPLICATES()", "fails"},
      {1, "BSCLAIM", 1, "RWT_ATTACHMENT_EXISTS(HSP)", "fails"},
      {1, "BSCLAIM", 1, "RWT_LINE_FLAG_COUNT(EMR)", "fails"},
  };
  // The headers BCCLAIM and BSCLAIM are not in this list, so the rule still has a row to stand on
  // and the failures come from the withheld tables.
  RunWithoutTables({"BCRECRN", "BCRECID", "BCRECNM", "BCCPAYER", "BSLINES", "BSLINESA", "BSRECRN"}, cases);
}

}  // namespace
}  // namespace edits
