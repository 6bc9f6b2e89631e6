// Diagnosis pointers of a professional claim and an eligibility request,
// the effective-diagnosis rule over dated lines, repeated payers over the
// session's payer slots and the form's payer table, and repeated roster
// numbers.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// The fixture leaves the claim open on its first record and the eligibility request on its own,
// while the line tables stay unpublished. A function that needs lines fails until a test calls
// PublishDocumentTable, so the tests can check the answer before and after that call.
class DiagnosisPointers : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    // RosterDuplicates adds rows to the two roster tables, so they must exist before its first
    // AddRow.
    CreateTables({"Professional Rosters", "Professional Roster Lines"});
    // I10 is the diagnosis with an early end, 20240630, which the late line dates below are
    // measured against. J45 gets no row at all, which gives the case of a diagnosis without known
    // dates.
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "I10"}, {"ICD_EFF_DT", "20150101"}, {"ICD_TRM_DT", "20240630"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "E119"}, {"ICD_EFF_DT", "20240101"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "K21"}, {"ICD_EFF_DT", "20240301"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "R51"}, {"ICD_EFF_DT", "20240101"}, {"ICD_TRM_DT", "20241231"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "Z00"}, {"ICD_EFF_DT", "20000101"}});
    // Diagnoses 1-3, 9-12 filled; 4-8 empty.
    AddRow("BSCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MCB"}, {"C_DIAG1", "I10"}, {"C_DIAG2", "E119"}, {"C_DIAG3", "J45"},
                       {"C_DIAG9", "Z00"}, {"C_DIAG10", "J45"}, {"C_DIAG11", "K21"}, {"C_DIAG12", "R51"},
                       {"C_DIAGVS", "000000000000"}});
    // The second claim has a single diagnosis, the same I10 as the first claim, so a different
    // answer for it can come only from its lines.
    AddRow("BSCLAIM", {{"CLAIM", "2"}, {"C_DIAG1", "I10"}, {"C_DIAGVS", "0"}});
    // These five lines belong to claim 1. Their dates fall on both sides of the ICD10 date ranges,
    // so an answer depends on whether a line points at the diagnosis or merely belongs to the
    // claim.
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "1,2"}, {"L_FROM", "20240201"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "3"}, {"L_FROM", "20231201"}});    // before E119, R51
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "10,"}, {"L_FROM", "20240801"}});  // after I10
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "1"}});                            // no date
    AddRow("BSLINES", {{"CLAIM", "1"}, {"L_DIAG", "11,1"}, {"L_FROM", "20240215"}});  // before K21
    AddRow("BSLINES", {{"CLAIM", "2"}, {"L_DIAG", "1"}, {"L_FROM", "20250101"}});
    AddRow("BCELGRQ", {{"E_REQNUM", "5"}, {"E_SBDIAG1", "I10"}, {"E_SBDIAG2", "E119"}, {"E_SBDIAG3", "J45"},
                       {"E_SBDIAG4", "K21"}, {"E_SBDIAG5", "R51"}, {"E_SBDIAGVS", "00000"}});
    // Request 5 has this one line, whose pointer 12 means positions 1 and 2. The next row points
    // at position 3 but belongs to request 6, so it must not make E_SBDIAG3 of request 5
    // referenced.
    AddRow("BCELGRQL", {{"EL_REQNUM", "5"}, {"EL_DGPTR", "12"}, {"EL_ELDTFR", "20240201"}});
    AddRow("BCELGRQL", {{"EL_REQNUM", "6"}, {"EL_DGPTR", "3"}, {"EL_ELDTFR", "20240201"}});
    // The functions work on the current record of the handle they are given, so both tables are
    // put on their first row before a test starts.
    claim = &OpenTable("BSCLAIM");
    claim->GoTop();
    request = &OpenTable("BCELGRQ");
    request->GoTop();
  }
  dbaccess::TCBTable* claim = nullptr;
  dbaccess::TCBTable* request = nullptr;
};

TEST_F(DiagnosisPointers, ClaimPointers) {
  // Without a comma each digit is a position, so '13' means 1 and 3, both filled. With a comma the
  // parts are numbers up to 12, so '1,13' is refused. The second argument of
  // RWT_GET_DIAG_BY_POINTER picks one entry in pointer order, and 9 returns them all: '11,1' with
  // 1 gives K21 and with 2 gives I10. An entry past the end gives '||', but 5 fails.
  const testing::FunctionCase cases[] = {
      {1, "RWT_IS_VALID_DIAG_POINTER('1,10,12')", ".T."},
      {1, "RWT_IS_VALID_DIAG_POINTER('1012')", ".F."},  // 1, 0, 1, 2
      {1, "RWT_IS_VALID_DIAG_POINTER('11,1')", ".T."},
      {1, "RWT_IS_VALID_DIAG_POINTER('1,2,')", ".T."},
      {1, "RWT_IS_VALID_DIAG_POINTER('13')", ".T."},
      {1, "RWT_IS_VALID_DIAG_POINTER('134')", ".F."},  // 4 is empty
      {1, "RWT_IS_VALID_DIAG_POINTER('1,1')", ".F."},
      {1, "RWT_IS_VALID_DIAG_POINTER(' 1,2')", ".F."},
      {1, "RWT_IS_VALID_DIAG_POINTER('1,2,3,9,10')", ".F."},  // five positions
      {1, "RWT_IS_VALID_DIAG_POINTER('1,13')", ".F."},
      {1, "RWT_IS_VALID_DIAG_POINTER('')", ".T."},
      {1, "RWT_IS_VALID_DIAG_POINTER()", "fails"},
      {0, "RWT_IS_VALID_DIAG_POINTER('1')", "fails"},
      {1, "RWT_GET_DIAG_BY_POINTER('1,2', 9)", "'|I10|E119|'"},
      {1, "RWT_GET_DIAG_BY_POINTER('12', 2)", "'|E119|'"},
      {1, "RWT_GET_DIAG_BY_POINTER('11,1', 1)", "'|K21|'"},
      {1, "RWT_GET_DIAG_BY_POINTER('11,1', 2)", "'|I10|'"},
      {1, "RWT_GET_DIAG_BY_POINTER('1,2,', 9)", "'|I10|E119|'"},
      {1, "RWT_GET_DIAG_BY_POINTER('1,2', 3)", "'||'"},
      {1, "RWT_GET_DIAG_BY_POINTER('', 1)", "'||'"},
      {1, "RWT_GET_DIAG_BY_POINTER('1012', 9)", "'||'"},
      {1, "RWT_GET_DIAG_BY_POINTER('1,2', 5)", "fails"},
      {1, "RWT_GET_DIAG_BY_POINTER('1,2')", "fails"},
      {2, "RWT_GET_DIAG_BY_POINTER('1,2', 1)", "fails"},
  };
  RunCases(claim->DataHandle(), cases);
}

TEST_F(DiagnosisPointers, RequestPointers) {
  // The reference and effective-date cases below read the request's lines, so the table is
  // published first.
  PublishDocumentTable("BCELGRQL", OpenTable("BCELGRQL").DataHandle());
  // Request pointers use single digits in the order written, so '41' gives K21 and then I10. No
  // line of request 5 points at E_SBDIAG4, so its one line of 20240201 decides, and K21 starts on
  // 20240301.
  const testing::FunctionCase cases[] = {
      {11, "RWT_IS_VALID_DIAG_POINTER('1234')", ".T."},
      {11, "RWT_IS_VALID_DIAG_POINTER('12345')", ".F."},  // longer than four
      {11, "RWT_IS_VALID_DIAG_POINTER('1,2')", ".F."},    // a comma is a position there
      {11, "RWT_GET_DIAG_BY_POINTER('41', 9)", "'|K21|I10|'"},
      {11, "RWT_IS_REFERENCED_DIAG(BCELGRQ->E_SBDIAG2)", ".T."},
      {11, "RWT_IS_REFERENCED_DIAG(BCELGRQ->E_SBDIAG3)", ".F."},  // only another request points at it
      {11, "RWT_IS_REFERENCED_DIAG(BCELGRQ->E_SBDIAG6)", ".T."},  // empty
      {11, "RWT_IS_REFERENCED_DIAG(BCELGRQ->C_DIAG2)", "fails"},
      {11, "RWT_IS_EFFECTIVE_DIAG(BCELGRQ->E_SBDIAG2)", ".T."},
      {11, "RWT_IS_EFFECTIVE_DIAG(BCELGRQ->E_SBDIAG4)", ".F."},  // the only line is before K21
      {12, "RWT_IS_REFERENCED_DIAG(BSELGRQ->E_SBDIAG2)", "fails"},
  };
  RunCases(request->DataHandle(), cases);
}

TEST_F(DiagnosisPointers, ReferencedAndEffectiveOverLines) {
  // An empty diagnosis is answered before the lines are needed, so C_DIAG4 succeeds where C_DIAG1
  // fails.
  const testing::FunctionCase unpublished[] = {
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG1)", "fails"},
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG4)", ".T."},  // empty: no line read
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG1)", "fails"},
  };
  RunCases(claim->DataHandle(), unpublished);
  dbaccess::TCBTable& lines = OpenTable("BSLINES");
  // The line table is parked on its last record, and the check at the end of the test shows that
  // the functions put it back there after reading through the lines.
  lines.GoBottom();
  const int record = lines.RecNo();
  PublishDocumentTable("BSLINES", lines.DataHandle());
  // When lines point at a diagnosis, those lines alone decide; otherwise all lines of the claim
  // do. C_DIAG1 has dated lines of 20240201 and 20240215 inside its range, so the unrelated line
  // of 20240801 does not count, nor does its undated line spoil the answer. Nothing points at
  // C_DIAG12, so the line of 20231201 makes R51 fail.
  const testing::FunctionCase cases[] = {
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG1)", ".T."},
      {1, "RWT_IS_REFERENCED_DIAG(C_DIAG11)", ".T."},
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG12)", ".F."},
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG4)", ".T."},
      {1, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_PDIAG)", "fails"},
      {1, "RWT_IS_REFERENCED_DIAG()", "fails"},
      {0, "RWT_IS_REFERENCED_DIAG(BSCLAIM->C_DIAG1)", "fails"},
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG1)", ".T."},   // its lines inside, another line outside
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG2)", ".T."},   // a line before it points elsewhere
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG11)", ".F."},  // its line is before it
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG12)", ".F."},  // pointed at by none, a line outside
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG9)", ".T."},   // pointed at by none, every line inside
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG3)", ".T."},   // no dates known
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG4)", ".T."},
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_PDIAG)", "fails"},
  };
  RunCases(claim->DataHandle(), cases);
  // The same handle now stands on claim 2. Its line of 20250101 is past the end of I10, while
  // claim 1 passed with the same code, so the lines must be matched to the current claim.
  claim->Go(2);
  const testing::FunctionCase second[] = {
      {1, "RWT_IS_EFFECTIVE_DIAG(BSCLAIM->C_DIAG1)", ".F."},  // the claim's own line is after I10
  };
  RunCases(claim->DataHandle(), second);
  EXPECT_EQ(lines.RecNo(), record);
}

TEST_F(DiagnosisPointers, PayerDuplicatesOverSlotsAndTable) {
  struct Payer {
    const char *seq, *id, *lob;
  };
  const std::vector<std::vector<Payer>> claims = {
      {{"01", "P1", "MA"}, {"02", "P2", "MA"}, {"03", "P1", "MA"}},  // 1: first and third
      {{"01", "P1", "MA"}, {"02", "P1", "MB"}},                      // 2: other line of business
      {{"01", "999991", "MA"}, {"02", "999991", "MA"}},              // 3: placeholder IDs
      {{"01", "P1", "MA"}, {"02", "P2", "MA"}, {"03", "P2", "MA"}},  // 4: second and third
      {{"01", "P1", "MA"}, {"02", "P2", "MA"}, {"07", "P1", "MA"}},  // 5: a sequence outside 1-3
      {{"01", "P1", "MA"}, {"0A", "P1", "MA"}},                      // 6: a sequence that is no number
  };
  // From the table, and from the slots (which take only numbered rows).
  const char* expected[][2] = {{"'P1'", "'P1'"}, {"''", "''"}, {"''", "''"},
                               {"'P2'", "'P2'"}, {"''", "''"}, {"fails", "''"}};
  // Claims are numbered from 1 in the order added, so the later Go(i + 1) reaches the claim whose
  // payers are in claims[i].
  for (std::size_t i = 0; i < claims.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    AddRow("BCCLAIM", {{"CLAIM", number}, {"C_LOB", "MA"}});
    for (const Payer& p : claims[i])
      AddRow("BCCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", p.seq}, {"CP_PAYID", p.id}, {"CP_PAYLOB", p.lob}});
  }
  dbaccess::TCBTable& institutional = OpenTable("BCCLAIM");
  institutional.Go(1);
  SetContext(0);
  // With neither a session nor a published payer table there is nothing to compare, and the call
  // fails.
  EXPECT_EQ(Call(institutional.DataHandle(), institutional.DataHandle(), "RWT_PAYER_DUPLICATES()"), "fails");
  PublishDocumentTable("BCCPAYER", OpenTable("BCCPAYER").DataHandle());
  // This must be set before the sessions begin. The assertion on PayersLoaded then proves that the
  // second pass really answers from the slots and not from the table.
  core::settings().EnableEditPreClaimSaveOptimization = true;
  // Both sources run over the same claims. They differ for claim 6: sequence 0A makes the table
  // pass fail, but that row never enters a slot, so the slot pass finds no repetition.
  for (const bool slots : {false, true}) {
    for (std::size_t i = 0; i < claims.size(); ++i) {
      SCOPED_TRACE(std::to_string(i + 1) + (slots ? " slots" : " table"));
      institutional.Go(static_cast<int>(i + 1));
      if (slots) BeginClaimEditSession(true, static_cast<int>(i + 1), "MA", "111", "P1", "N", "", 0, 0, 0);
      ASSERT_EQ(claimEditSession().PayersLoaded, slots);
      SetContext(0);
      EXPECT_EQ(Call(institutional.DataHandle(), institutional.DataHandle(), "RWT_PAYER_DUPLICATES()"),
                expected[i][slots ? 1 : 0]);
      SetContext(2);
      EXPECT_EQ(Call(institutional.DataHandle(), institutional.DataHandle(), "RWT_PAYER_DUPLICATES()"), "fails");
      // Ending the session here keeps one claim's payer slots from answering for the next claim.
      EndClaimEditSession();
    }
  }
}

TEST_F(DiagnosisPointers, RosterDuplicates) {
  AddRow("BSROSTER", {{"R_ROSTER", "1"}});
  // Numbers are compared without regard to case and reported as spelled in the repeating row: A1,
  // a1, A1 gives a1 and then A1. Empty numbers are not reported although they repeat.
  for (const auto& [pcn, hic] : std::vector<std::pair<const char*, const char*>>{
           {"A1", "H1"}, {"a1", "H2"}, {"A1", "H1"}, {"B2", ""}, {"", ""}, {"", "h2"}})
    AddRow("BSROSTLN", {{"RL_ROSTER", "1"}, {"RL_PCN", pcn}, {"RL_HIC", hic}});
  // This B2 repeats one on roster 1 but belongs to roster 2, so it must not appear in the result.
  AddRow("BSROSTLN", {{"RL_ROSTER", "2"}, {"RL_PCN", "B2"}});
  dbaccess::TCBTable& roster = OpenTable("BSROSTER");
  roster.GoTop();
  SetContext(7);
  EXPECT_EQ(Call(roster.DataHandle(), roster.DataHandle(), "RWT_PCN_DUPLICATES()"), "fails");
  PublishDocumentTable("BSROSTLN", OpenTable("BSROSTLN").DataHandle());
  const testing::FunctionCase cases[] = {
      {7, "RWT_PCN_DUPLICATES()", "'|a1|A1|'"},  // once per repetition
      {7, "RWT_HIC_DUPLICATES()", "'|H1|h2|'"},
      {1, "RWT_HIC_DUPLICATES()", "fails"},
  };
  RunCases(roster.DataHandle(), cases);
}

}  // namespace
}  // namespace edits
