// Type-of-bill classes, the submission payer over the session's payer slots
// and over the form's payer table, and the line count by context.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// The row order matters: the tests move the header with Go(1) and Go(2) and take record 1 for
// claim 1 and record 2 for claim 2.
class ClaimPredicates : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    // The table holds two characters where a bill type has three, so 111 falls under 11 and 131
    // under 13. 121 has no row and must come out as neither class.
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    // 1: submitted to the second payer by sequence; 2: by ID and line of
    // business; 3: a payer sequence outside 1 to 3.
    AddRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_TOB", "111"}, {"C_PAYER_S", "02"}, {"C_PAYER_I", "P2"}});
    // No payer row carries sequence 99, so claim 2 can only be matched by payer ID P9 together
    // with line of business MA.
    AddRow("BCCLAIM", {{"CLAIM", "2"}, {"C_LOB", "MA"}, {"C_TOB", "131"}, {"C_PAYER_S", "99"}, {"C_PAYER_I", "P9"}});
    for (const char* claim : {"1", "2"}) {
      AddRow("BCCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MA"}});
      AddRow("BCCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P9"}, {"CP_PAYLOB", "MA"}});
    }
    // Shares ID P9 with the payer in sequence 02, so only the line of business MB keeps it from
    // being taken for the submission payer.
    AddRow("BCCPAYER", {{"CP_CLAIM", "2"}, {"CP_PAYSEQ", "03"}, {"CP_PAYID", "P9"}, {"CP_PAYLOB", "MB"}});
    // Of claim 1's four lines three count, those with a revenue code, a rate and a service date;
    // claim 2's line must not be added to them.
    AddRow("BCLINES", {{"CLAIM", "1"}, {"L_REVCD", "0450"}});
    AddRow("BCLINES", {{"CLAIM", "1"}, {"L_RATE", "12.5"}});       // only a rate: counts
    AddRow("BCLINES", {{"CLAIM", "1"}, {"L_MOD3", "59"}});         // only a third modifier: does not
    AddRow("BCLINES", {{"CLAIM", "1"}, {"L_SERVDATE", "20240101"}});
    AddRow("BCLINES", {{"CLAIM", "2"}, {"L_REVCD", "0300"}});
    AddRow("BSCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MCB"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "1"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_MOD4", "25"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_CHARGES", "0"}});
    AddRow("BCELGRQ", {{"E_REQNUM", "5"}});
    // Request 5 has two counted lines: here a fourth modifier alone is data, unlike on the
    // professional lines above. The blank line and the line of request 6 stay out.
    AddRow("BCELGRQL", {{"EL_REQNUM", "5"}, {"EL_SVTYPE", "30"}});
    AddRow("BCELGRQL", {{"EL_REQNUM", "5"}, {"EL_PRMOD4", "GT"}});
    AddRow("BCELGRQL", {{"EL_REQNUM", "5"}});
    AddRow("BCELGRQL", {{"EL_REQNUM", "6"}, {"EL_SVTYPE", "30"}});
    claim = &OpenTable("BCCLAIM");
    payers = &OpenTable("BCCPAYER");
    payers->SetTag("CP_CLAIM");
  }
  // The payer table on the row of the claim and sequence.
  void StandOnPayer(int claimNo, const char* sequence) {
    // Leaves the table on the row found. FAIL ends only this helper, so after a miss the calling
    // test runs on with the table past its last row.
    for (payers->GoTop(); !payers->Eof(); payers->Skip(1))
      if (payers->FieldAsInteger("CP_CLAIM") == claimNo && payers->FieldAsString("CP_PAYSEQ") == sequence) return;
    FAIL() << "no payer row";
  }
  dbaccess::TCBTable* claim = nullptr;
  dbaccess::TCBTable* payers = nullptr;
};

TEST_F(ClaimPredicates, TypeOfBillClasses) {
  claim->Go(1);
  const testing::FunctionCase cases[] = {
      {0, "RWT_IS_INPATIENT(BCCLAIM->C_LOB, BCCLAIM->C_TOB)", ".T."},
      {0, "RWT_IS_OUTPATIENT(BCCLAIM->C_LOB, BCCLAIM->C_TOB)", ".F."},
      {2, "RWT_IS_OUTPATIENT('MA', '131')", ".T."},
      {0, "RWT_IS_INPATIENT('MA', '121')", ".F."},  // not in the table
      {0, "RWT_IS_OUTPATIENT('MA', '121')", ".F."},
      {0, "RWT_IS_INPATIENT('MB', '111')", ".F."},
      {0, "RWT_IS_INPATIENT('MA')", "fails"},
      {0, "RWT_IS_INPATIENT(, '111')", "fails"},
      {0, "RWT_IS_INPATIENT('MA', )", "fails"},
      {0, "RWT_IS_INPATIENT('MA', NO_FIELD)", "fails"},
  };
  RunCases(claim->DataHandle(), cases);
}

// The session keeps its first answer: the type is turned from IP to OP behind its back, and the
// old answer must hold until the session ends.
TEST_F(ClaimPredicates, SecondInpatientQuestionOfASessionReadsNoTable) {
  claim->Go(1);
  SetContext(0);
  BeginClaimEditSession(true, 1, "MA", "111", "P2", "N", "", 0, 0, 0);
  EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_IS_INPATIENT('MA', '111')"), ".T.");
  dbaccess::TCBTable& types = OpenTable("TOB");
  types.GoTop();
  types.RecordLock();
  types.ReplaceString("TOB_USE", "OP");
  types.Flush();
  EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_IS_INPATIENT('MA', '111')"), ".T.");
  EndClaimEditSession();
  // With the session gone the table is read again, and its row for 11 now says OP.
  EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_IS_INPATIENT('MA', '111')"), ".F.");
}

TEST_F(ClaimPredicates, SubmissionPayerOverSlotsAndTable) {
  struct Case {
    int claim;
    const char* sequence;
    const char* expected;
  };
  const Case cases[] = {
      {1, "01", ".F."}, {1, "02", ".T."},  // by sequence
      {2, "01", ".F."}, {2, "02", ".T."},  // by ID and line of business
      {2, "03", ".F."},                    // same ID, another line of business
  };
  SetContext(0);
  claim->Go(1);
  StandOnPayer(1, "02");
  // With neither a session nor a published payer table the call still answers from the payer row
  // it is given.
  EXPECT_EQ(Call(payers->DataHandle(), claim->DataHandle(), "RWT_IS_SUBMISSION_PAYER()"), ".T.");
  PublishDocumentTable("BCCPAYER", payers->DataHandle());
  // Has to be on before a session begins, or the payer slots are not loaded and the slots pass
  // would fail its assertion.
  core::settings().EnableEditPreClaimSaveOptimization = true;
  for (const bool slots : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.claim) + " " + c.sequence + (slots ? " slots" : " table"));
      claim->Go(c.claim);
      // Both claims get the same literals, so claim 2's answers must follow its own row, which
      // names P9 and not P2.
      if (slots) BeginClaimEditSession(true, c.claim, "MA", "111", "P2", "N", "", 0, 0, 0);
      // Proves which road the case takes; without it the slots pass could quietly read the table
      // and still succeed.
      ASSERT_EQ(claimEditSession().PayersLoaded, slots);
      StandOnPayer(c.claim, c.sequence);
      // Remembered before the call, because finding the submission payer must not move the form's
      // payer table.
      const int record = payers->RecNo();
      SetContext(0);
      EXPECT_EQ(Call(payers->DataHandle(), claim->DataHandle(), "RWT_IS_SUBMISSION_PAYER()"), c.expected);
      EXPECT_EQ(payers->RecNo(), record);
      SetContext(2);
      EXPECT_EQ(Call(payers->DataHandle(), claim->DataHandle(), "RWT_IS_SUBMISSION_PAYER()"), "fails");
      // Runs in the table pass too, and clears the slots so that the next case starts without
      // them.
      EndClaimEditSession();
    }
  }
  // The slots without the form's table: the row cannot be known.
  claim->Go(1);
  BeginClaimEditSession(true, 1, "MA", "111", "P2", "N", "", 0, 0, 0);
  // Withdrawn only after the session has begun, so the slots are what is left to answer from.
  WithdrawDocumentTable("BCCPAYER");
  SetContext(0);
  EXPECT_EQ(Call(payers->DataHandle(), claim->DataHandle(), "RWT_IS_SUBMISSION_PAYER()"), "fails");
}

TEST_F(ClaimPredicates, LineCountByContext) {
  claim->Go(1);
  dbaccess::TCBTable& professional = OpenTable("BSCLAIM");
  professional.GoTop();
  dbaccess::TCBTable& request = OpenTable("BCELGRQ");
  // Context 11 counts the lines of request 5, a number the BCCLAIM row passed to the cases does
  // not hold, so this table must stand on its row.
  request.GoTop();
  SetContext(0);
  EXPECT_EQ(Call(claim->DataHandle(), claim->DataHandle(), "RWT_LINE_COUNT()"), "fails");  // no line table
  dbaccess::TCBTable& lines = OpenTable("BCLINES");
  // The tag and the last row are set on purpose, so that a count that switches the tag or moves
  // the table shows in the checks at the end.
  lines.SetTag("L_CLAIM");
  lines.GoBottom();
  const int record = lines.RecNo();
  PublishDocumentTable("BCLINES", lines.DataHandle());
  PublishDocumentTable("BSLINES", OpenTable("BSLINES").DataHandle());
  PublishDocumentTable("BCELGRQL", OpenTable("BCELGRQL").DataHandle());
  core::settings().EnableEditPreClaimSaveOptimization = true;
  const testing::FunctionCase cases[] = {
      {0, "RWT_LINE_COUNT()", "3"},
      {1, "RWT_LINE_COUNT()", "1"},  // a fourth modifier or a zero charge alone is no data
      {11, "RWT_LINE_COUNT()", "2"},
      {12, "RWT_LINE_COUNT()", "fails"},  // no table published
      {13, "RWT_LINE_COUNT()", "fails"},
      {14, "RWT_LINE_COUNT()", "fails"},
      {2, "RWT_LINE_COUNT()", "fails"},
  };
  // The counts must be the same on both passes. The session is for institutional claim 1, so
  // contexts 1 and 11 also show that its count of 3 is not handed to other forms.
  for (const bool session : {false, true}) {
    if (session) BeginClaimEditSession(true, 1, "MA", "111", "P2", "N", "", 0, 0, 0);
    RunCases(claim->DataHandle(), cases);
    EndClaimEditSession();
  }
  EXPECT_EQ(lines.RecNo(), record);
  EXPECT_EQ(lines.GetTagName(), "L_CLAIM");
}

}  // namespace
}  // namespace edits
