// Occurrences, counts and duplicates of claim codes, service-line codes and
// header diagnoses, over the session caches and over the forms' tables.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Claims are added in number order, because RunOnBothRoads uses one number both as the header's
// record number and as the claim number of the session.
class CodeOccurrences : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    // Three header diagnoses with I10 twice: a count over all gives 3, and I10 is the one
    // duplicate.
    AddRow("BCCLAIM", {{"CLAIM", "1"}, {"C_PDIAG", "I10"}, {"C_ODIAG1", "E119"}, {"C_ODIAG2", "I10"}});
    // Code 01 occurs twice for type C. The V row without a code is there because the table and the
    // session cache treat it differently.
    for (const auto& [type, code] : std::vector<std::pair<const char*, const char*>>{
             {"O", "11"}, {"O", "42"}, {"C", "01"}, {"C", "01"}, {"V", "A1"}, {"V", ""}})
      AddRow("BCCCODES", {{"CD_CLAIM", "1"}, {"CD_TYPE", type}, {"CD_CODE", code}});
    // Belongs to claim 2, so a count for claim 1 that forgot to filter by claim would find it.
    AddRow("BCCCODES", {{"CD_CLAIM", "2"}, {"CD_TYPE", "S"}, {"CD_CODE", "70"}});
    // Both modifiers sit on one line, so the expected count of 2 shows that positions are counted
    // and not lines.
    AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_REVCD", "0456"}, {"L_HCPCS", "99203"}, {"L_MOD1", "25"},
                       {"L_MOD2", "25"}});
    AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_REVCD", "0300"}});
    AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", "3"}, {"L_REVCD", "0460"}});
    AddRow("BCLINES", {{"CLAIM", "2"}, {"LINE", "1"}, {"L_REVCD", "0300"}});
    AddRow("BSCLAIM", {{"CLAIM", "1"}, {"C_DIAG1", "J45"}});
    AddRow("BSCLAIM", {{"CLAIM", "2"}});
    // Has no lines, which gives the cases for an empty list: not found, 0 and an empty string of
    // duplicates.
    AddRow("BSCLAIM", {{"CLAIM", "3"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_HCPCS", "99203"}, {"L_MOD1", "25"}, {"L_MOD3", "25"},
                       {"L_POS", "11"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "2"}, {"L_HCPCS", "99203"}, {"L_POS", "11"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "3"}, {"L_HCPCS", "99211"}, {"L_POS", "22"}});
    // Three equal codes show how duplicates are listed: each occurrence after the first adds one
    // entry, so 99203 appears twice.
    for (const char* line : {"1", "2", "3"})
      AddRow("BSLINES", {{"CLAIM", "2"}, {"LINE", line}, {"L_HCPCS", "99203"}});
    AddRow("BSELGRQ", {{"E_REQNUM", "7"}, {"E_SBDIAG1", "I10"}});
    AddRow("BSELGRQL", {{"EL_REQNUM", "7"}, {"EL_PRSVID", "99203"}, {"EL_PRMOD1", "25"}});
    institutional = &OpenTable("BCCLAIM");
    professional = &OpenTable("BSCLAIM");
    request = &OpenTable("BSELGRQ");
    request->GoTop();
  }

  void PublishChildTables() {
    for (const char* alias : {"BCCCODES", "BCLINES", "BSLINES", "BSELGRQL"}) {
      dbaccess::TCBTable& table = OpenTable(alias);
      // Stands the tables on their last row, so that a scan which does not put the table back can
      // be noticed.
      table.GoBottom();
      PublishDocumentTable(alias, table.DataHandle());
    }
  }

  // The cases on both roads: the forms' tables and the session caches.
  void RunOnBothRoads(dbaccess::TCBTable& claim, int number, bool isInstitutional,
                      std::span<const testing::FunctionCase> cases) {
    claim.Go(number);
    // On for both passes; here it is the session, begun only in the second pass, that separates
    // the two roads.
    core::settings().EnableEditPreClaimSaveOptimization = true;
    for (const bool caches : {false, true}) {
      SCOPED_TRACE(caches ? "caches" : "tables");
      if (caches) {
        BeginClaimEditSession(isInstitutional, number, isInstitutional ? "MA" : "MCB", "131", "P1", "N", "", 0, 0, 0);
        // Makes sure the second pass really has the line cache and does not fall back to the
        // tables unnoticed.
        ASSERT_TRUE(claimEditSession().Lines.Loaded);
      }
      RunCases(claim.DataHandle(), cases);
      // Also called when no session was begun. It keeps the caches from reaching the next table of
      // cases or the calls made after this helper.
      EndClaimEditSession();
    }
  }

  dbaccess::TCBTable* institutional = nullptr;
  dbaccess::TCBTable* professional = nullptr;
  dbaccess::TCBTable* request = nullptr;
};

const testing::FunctionCase kInstitutionalCases[] = {
    {0, "RWT_CODE_EXISTS(O, 11,42)", ".T."},
    {0, "RWT_CODE_EXISTS('O', '42', '99')", ".T."},
    {0, "RWT_CODE_EXISTS(OC, 01)", ".T."},  // the C is tested first
    {0, "RWT_CODE_EXISTS(O, 01)", ".F."},
    {0, "RWT_CODE_COUNT(C, 01)", "2"},
    {0, "RWT_CODE_COUNT(O, 10-12)", "1"},
    {0, "RWT_CODE_COUNT(S, 70)", "0"},  // another claim's code
    {0, "RWT_CODE_DUPLICATES(C)", "'|01|'"},
    {0, "RWT_CODE_DUPLICATES(O)", "''"},
    {0, "RWT_CODE_EXISTS(X, 01)", "fails"},
    {0, "RWT_CODE_EXISTS(O)", "fails"},
    {0, "RWT_CODE_EXISTS(, 11)", "fails"},
    {0, "RWT_CODE_DUPLICATES()", "fails"},
    {0, "RWT_REVCODE_EXISTS(045)", ".T."},
    {0, "RWT_REVCODE_EXISTS(0450,046)", ".F."},  // the first code's length counts
    {0, "RWT_REVCODE_COUNT(045-046)", "2"},
    {0, "RWT_REVCODE_COUNT(0450-0459)", "1"},
    {0, "RWT_REVCODE_COUNT(0001-9999)", "3"},
    {0, "RWT_REVCODE_COUNT(1-10)", "fails"},
    {0, "RWT_REVCODE_COUNT()", "fails"},
    {0, "RWT_REVCODE_DUPLICATES()", "''"},
    {0, "RWT_HCPCS_COUNT(9920)", "1"},
    {0, "RWT_HCPCS_EXISTS(A1-A9)", ".F."},
    {0, "RWT_HCPCS_EXISTS(A9-A1)", "fails"},
    {0, "RWT_MODIFIER_COUNT(25)", "2"},
    {0, "RWT_MODIFIER_DUPLICATES()", "'|25|'"},
    {0, "RWT_POS_EXISTS(11)", "fails"},
    {0, "RWT_ICD_EXISTS(D, I10)", ".T."},
    {0, "RWT_ICD_COUNT(D, 'I10', 'E119')", "3"},
    {0, "RWT_ICD_DUPLICATES(D)", "'|I10|'"},
    {0, "RWT_ICD_EXISTS(P, '')", ".F."},  // no procedures
    {0, "RWT_ICD_COUNT(D, '')", "3"},
    {0, "RWT_ICD_EXISTS(X, I10)", "fails"},
    {2, "RWT_REVCODE_EXISTS(045)", "fails"},
};

// The range 99201-99205 takes the two 99203 lines, and 99201-99299 takes 99211 as well. The
// shorter 992 matches all three by their beginning.
const testing::FunctionCase kProfessionalCases[] = {
    {1, "RWT_HCPCS_COUNT(99201-99205)", "2"},
    {1, "RWT_HCPCS_COUNT(99201-99299)", "3"},
    {1, "RWT_HCPCS_COUNT(992)", "3"},
    {1, "RWT_HCPCS_DUPLICATES()", "'|99203|'"},
    {1, "RWT_MODIFIER_COUNT(25)", "2"},  // first and third position
    {1, "RWT_MODIFIER_DUPLICATES()", "'|25|'"},
    {1, "RWT_POS_EXISTS(22)", ".T."},
    {1, "RWT_POS_COUNT(11)", "2"},
    {1, "RWT_POS_DUPLICATES()", "'|11|'"},
    {1, "RWT_REVCODE_EXISTS(045)", "fails"},
    {1, "RWT_ICD_EXISTS(P, 0010)", "fails"},
    {1, "RWT_ICD_EXISTS(D, J45)", ".T."},
};

TEST_F(CodeOccurrences, InstitutionalClaim) {
  PublishChildTables();
  // Leaves no session open, so the first call below reads the table and the second, after a
  // session has begun, reads the cache.
  RunOnBothRoads(*institutional, 1, true, kInstitutionalCases);
  // An empty list counts every value code; the table's blank-code row too.
  institutional->Go(1);
  // Call takes no context of its own, so it must be set here; RunCases leaves the one of its last
  // case, which was 2.
  SetContext(0);
  EXPECT_EQ(Call(institutional->DataHandle(), institutional->DataHandle(), "RWT_CODE_COUNT(V, '')"), "2");
  BeginClaimEditSession(true, 1, "MA", "131", "P1", "N", "", 0, 0, 0);
  // The cache does not hold the row with the blank code, so only A1 is left, where the table gave
  // 2.
  EXPECT_EQ(Call(institutional->DataHandle(), institutional->DataHandle(), "RWT_CODE_COUNT(V, '')"), "1");
}

TEST_F(CodeOccurrences, ProfessionalClaim) {
  PublishChildTables();
  RunOnBothRoads(*professional, 1, false, kProfessionalCases);
  const testing::FunctionCase threeTimes[] = {{1, "RWT_HCPCS_DUPLICATES()", "'|99203|99203|'"}};
  // The arguments name record 2 and claim 2 at once, the claim whose three lines are all alike.
  RunOnBothRoads(*professional, 2, false, threeTimes);
  const testing::FunctionCase noLines[] = {
      {1, "RWT_HCPCS_EXISTS(99203)", ".F."},
      {1, "RWT_HCPCS_COUNT(99203)", "0"},
      {1, "RWT_HCPCS_DUPLICATES()", "''"},
  };
  RunOnBothRoads(*professional, 3, false, noLines);
}

// The first two calls come before PublishChildTables on purpose: the rows exist, but with no
// published table and no session the functions must fail and not answer .F. or 0.
TEST_F(CodeOccurrences, EligibilityRequestAndMissingTables) {
  professional->Go(1);
  SetContext(1);
  EXPECT_EQ(Call(professional->DataHandle(), professional->DataHandle(), "RWT_HCPCS_EXISTS(99203)"), "fails");
  institutional->Go(1);
  SetContext(0);
  EXPECT_EQ(Call(institutional->DataHandle(), institutional->DataHandle(), "RWT_CODE_EXISTS(O, 11)"), "fails");
  PublishChildTables();
  // Contexts 12 and 14 both read the request's lines, but only 12 has header diagnoses. Revenue
  // codes and places of service fail in 12, since they are not offered for a request.
  const testing::FunctionCase cases[] = {
      {12, "RWT_HCPCS_EXISTS(99203)", ".T."},
      {12, "RWT_HCPCS_EXISTS(9920)", ".F."},  // compared whole
      {14, "RWT_HCPCS_EXISTS(99203)", ".T."},
      {12, "RWT_MODIFIER_COUNT(25)", "1"},
      {12, "RWT_REVCODE_EXISTS(0450)", "fails"},
      {12, "RWT_POS_EXISTS(11)", "fails"},
      {12, "RWT_ICD_EXISTS(D, I10)", ".T."},
      {14, "RWT_ICD_EXISTS(D, I10)", "fails"},
      {2, "RWT_HCPCS_EXISTS(99203)", "fails"},
  };
  RunCases(request->DataHandle(), cases);
  // The forms' tables stay where they were.
  const DATA4 lines = DocumentTableHandle("BSELGRQL");
  // The table has one row, so both numbers are 1; a scan that ended past the last row would leave
  // the record number at 2.
  EXPECT_EQ(d4recNo(lines), d4recCount(lines));
}

}  // namespace
}  // namespace edits
