// The code-set checks over small code tables, with the reference tables kept
// open and without (the scratch table), and the revenue-code rule lookup.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/functions/function_support.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

class CodeSetChecks : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddRow("TOB", {{"TOB_LOB", "MA"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    AddRow("CTOB", {{"TOB_LOB", "MA"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "01"}});
    AddRow("REVCODE", {{"REV_CODE", "0100"}, {"REV_DETAIL", "F"}});
    AddRow("REVCODE", {{"REV_CODE", "0200"}, {"REV_DETAIL", "T"}});
    AddRow("REVCODE", {{"REV_CODE", "0300"}, {"REV_DETAIL", "T"}});
    AddRow("REVL", {{"REVL_LOB", "MA"}, {"REVL_REVCD", "0200"}, {"REVL_TOB", "11"}, {"REVL_VALID", "F"}});
    AddRow("HCPCS", {{"HCPCS_CODE", "99201"}});
    AddRow("HCPCSL", {{"HCPCS_CODE", "A0001"}});
    AddRow("MODL", {{"MODL_LOB", "MA"}, {"MODL_MOD", "25"}, {"MODL_UB92", "T"}, {"MODL_1500", "F"}});
    AddRow("MODL", {{"MODL_LOB", "MA"}, {"MODL_MOD", "GA"}, {"MODL_UB92", "F"}, {"MODL_1500", "T"}});
    AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "4011"}});
    AddRow("ICD", {{"ICD_TYPE", "2"}, {"ICD_CODE", "8154"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "I10"}});
    AddRow("HHTRTMT", {{"HHDISC", "SN"}, {"HHCODE", "001"}});
    AddRow("POS", {{"POS_CODE", "11"}});
    AddRow("POSL", {{"POSL_LOB", "MA"}, {"POSL_CODE", "12"}});
    AddRow("BSPRSPEC", {{"SP_CODE", "001"}});
    AddRow("TAXONOMY", {{"TX_CODE", "207Q00000X"}});
    AddRow("ELSRVTP", {{"ELSV_CODE", "1"}});
    AddRow("CAREASON", {{"CARC_CODE", "45"}});
    AddRow("REMITREM", {{"RARC_CODE", "N130"}});
    claim = &OpenWithRow("BCCLAIM", {{"CLAIM", "1"},
                                     {"C_LOB", "MA"},
                                     {"C_TOB", "111"},
                                     {"C_PDIAG", "4011"},
                                     {"C_ODIAG1", "I10"},
                                     {"C_ODIAG2", "4011"},
                                     {"C_ODIAGVS", "00"},
                                     {"C_PPROCCD", "8154"}});
  }
  dbaccess::TCBTable* claim = nullptr;
};

const testing::FunctionCase kCodeSetCases[] = {
    {0, "RWT_IS_VALID_LOB(BCCLAIM->C_LOB)", ".T."},
    {0, "RWT_IS_VALID_LOB('mb')", ".T."},
    {0, "RWT_IS_VALID_LOB('MCB')", ".F."},
    {1, "RWT_IS_VALID_LOB('MCB')", ".T."},
    {2, "RWT_IS_VALID_LOB('GAP')", ".T."},
    {3, "RWT_IS_VALID_LOB('GAP')", ".T."},
    {1, "RWT_IS_VALID_LOB('GAP')", ".F."},
    {0, "RWT_IS_VALID_LOB( )", "fails"},
    {0, "RWT_GET_LOBS()", "'|MA|MA |MB|MB |HMO|BC|BC |'"},
    {1, "RWT_GET_LOBS(ignored)", "'|MCB|BS|BS |HMO|COM|'"},
    {20, "RWT_GET_LOBS()", "''"},
    {20, "RWT_IS_VALID_LOB('MA')", ".F."},
    {0, "RWT_IS_VALID_TOB(BCCLAIM->C_LOB, '1111')", ".T."},
    {0, "RWT_IS_VALID_TOB('MB', '111')", ".F."},
    {0, "RWT_IS_VALID_TOB('MA')", "fails"},
    {0, "RWT_IS_VALID_CODE('MA', 'C', '111', '01')", ".T."},
    {0, "RWT_IS_VALID_CODE('MA', 'O', '111', '01')", ".F."},
    {0, "RWT_IS_VALID_CODE('MA', 'c', '111', '01')", "fails"},
    {0, "RWT_IS_VALID_CODE('MA', 'C', '111')", "fails"},
    {0, "RWT_IS_VALID_REVCODE('0100')", ".T."},
    {0, "RWT_IS_VALID_REVCODE('0999')", ".F."},
    {0, "RWT_IS_VALID_REVCODE('MA', '0100')", "fails"},
    {0, "RWT_IS_VALID_REVCODE('MA',,)", ".F."},  // neither bill type nor code: none on file
    {0, "RWT_IS_VALID_REVCODE('MA', , '0100')", "fails"},
    {0, "RWT_IS_VALID_REVCODE('MA', '111', '0100')", ".T."},  // REV_DETAIL off: no rule read
    {0, "RWT_IS_VALID_REVCODE('MA', '111', '0200')", ".F."},  // the rule says not valid
    {0, "RWT_IS_VALID_REVCODE('MA', '131', '0200')", ".T."},  // no rule for this bill type: the default
    {0, "RWT_IS_VALID_REVCODE('MA', '111', '0300')", ".T."},  // no REVL rows at all
    {0, "RWT_IS_VALID_REVCODE('', '111', '0200')", ".T."},    // an empty line of business
    {0, "RWT_IS_VALID_HCPCS('99201')", ".T."},
    {0, "RWT_IS_VALID_HCPCS('A0001')", ".T."},
    {0, "RWT_IS_VALID_HCPCS('992011')", ".F."},
    {0, "RWT_IS_VALID_HCPCS('X9999')", ".F."},
    {0, "RWT_IS_VALID_MODIFIER(UB92, 'MA', '25')", ".T."},
    {0, "RWT_IS_VALID_MODIFIER(UB92, 'MA', 'GA')", ".F."},
    {0, "RWT_IS_VALID_MODIFIER(1500, 'MA', 'GA')", ".T."},
    {0, "RWT_IS_VALID_MODIFIER(all, 'MA', 'GA')", ".T."},
    {0, "RWT_IS_VALID_MODIFIER('UB92', 'MA', '25')", ".T."},
    {0, "RWT_IS_VALID_MODIFIER(XX, 'MA', '25')", "fails"},
    {0, "RWT_IS_VALID_ICD(D, BCCLAIM->C_PDIAG)", ".T."},   // no version character: ICD-9
    {0, "RWT_IS_VALID_ICD(D, BCCLAIM->C_ODIAG1)", ".T."},  // "0": ICD-10 only
    {0, "RWT_IS_VALID_ICD(D, BCCLAIM->C_ODIAG2)", ".F."},  // an ICD-9 code marked ICD-10
    {0, "RWT_IS_VALID_ICD(D, TRIM(BCCLAIM->C_ODIAG2))", ".T."},  // wrapped: no version, ICD-9
    {0, "RWT_IS_VALID_ICD(D, UPPER(BCCLAIM->C_ODIAG1))", ".F."},
    {0, "RWT_IS_VALID_ICD(P, BCCLAIM->C_PPROCCD)", ".T."},
    {0, "RWT_IS_VALID_ICD(P, BCCLAIM->C_PDIAG)", ".F."},
    {0, "RWT_IS_VALID_ICD(X, BCCLAIM->C_PDIAG)", "fails"},
    {0, "RWT_IS_VALID_POC_TREATMENT('SN', '001')", ".T."},
    {0, "RWT_IS_VALID_POC_TREATMENT('SN', '002')", ".F."},
    {0, "RWT_IS_VALID_POS('11')", ".T."},
    {0, "RWT_IS_VALID_POS('MA', '11')", ".F."},  // no fall-back to POS
    {0, "RWT_IS_VALID_POS('MA', '12')", ".T."},
    {0, "RWT_IS_VALID_SPECIALTY('001')", ".T."},
    {0, "RWT_IS_VALID_SPECIALTY('002')", ".F."},
    {0, "RWT_IS_VALID_TAXONOMY('207Q00000X')", ".T."},
    {0, "RWT_IS_VALID_TAXONOMY('207Q00000Y')", ".F."},
    {0, "RWT_IS_VALID_ELIG_SERV_TYPE('1')", ".T."},
    {0, "RWT_IS_VALID_ADJ_REASON_CODE('45')", ".T."},
    {0, "RWT_IS_VALID_REMIT_REMARK_CODE('N130')", ".T."},
    {0, "RWT_IS_VALID_REMIT_REMARK_CODE('N131')", ".F."},
    {0, "RWT_IS_VALID_REMIT_REMARK_CODE(SUBSTR()", "fails"},
};

TEST_F(CodeSetChecks, AnswerAlikeWithAndWithoutKeptTables) {
  RunCases(claim->DataHandle(), kCodeSetCases);  // the scratch table
  OpenEditReferenceTables();
  RunCases(claim->DataHandle(), kCodeSetCases);
  // Inside a session the bill-type classes come from the session's lists.
  BeginClaimEditSession(true, 1, "MA", "111", "", "N", "", 0, 0, 0);
  RunCases(claim->DataHandle(), kCodeSetCases);
}

TEST_F(CodeSetChecks, TaxonomyLastPositionYNX) {
  core::settings().AllowTaxonomyLastPositionYNX = true;
  const testing::FunctionCase cases[] = {
      {0, "RWT_IS_VALID_TAXONOMY('207Q00000Y')", ".T."},
      {0, "RWT_IS_VALID_TAXONOMY('207Q00000N')", ".T."},
      {0, "RWT_IS_VALID_TAXONOMY('207Q00000Z')", ".F."},
      {0, "RWT_IS_VALID_TAXONOMY('207Q00001Y')", ".F."},
  };
  RunCases(claim->DataHandle(), cases);
}

// One revenue code per winning key: each has the rows from the most general
// key up to the one that must win, and only the winner's flag is set.
TEST_F(CodeSetChecks, RevenueRuleTheMostSpecificKeyWins) {
  struct Row {
    const char* lob;
    const char* tob;
  };
  const Row rows[] = {{"", ""}, {"", "IP"}, {"", "11"}, {"MA", ""}, {"MA", "IP"}, {"MA", "11"}};
  for (int winner = 0; winner < 6; ++winner) {
    for (int i = 0; i <= winner; ++i)
      AddRow("REVL", {{"REVL_LOB", rows[i].lob}, {"REVL_REVCD", "011" + std::to_string(winner)},
                      {"REVL_TOB", rows[i].tob}, {"REVL_UNIT", i == winner ? "T" : "F"}});
  }
  for (bool session : {false, true}) {
    if (session) BeginClaimEditSession(true, 1, "MA", "111", "", "N", "", 0, 0, 0);
    for (int winner = 0; winner < 6; ++winner) {
      SCOPED_TRACE(winner);
      const std::string code = "011" + std::to_string(winner);
      ReferenceLookup rules(kRefRevl, "BY_REVLKEY");
      EXPECT_TRUE(LookupRevenueCodeFlag(*rules, "MA", "111", code, "REVL_UNIT", false));
      // Another line of business without classes reaches the rows for every
      // line by exact bill type or for every bill type.
      EXPECT_EQ(LookupRevenueCodeFlag(*rules, "MB", "111", code, "REVL_UNIT", false), winner == 0 || winner == 2);
    }
    ReferenceLookup rules(kRefRevl, "BY_REVLKEY");
    EXPECT_TRUE(LookupRevenueCodeFlag(*rules, "MA", "111", "0999", "REVL_UNIT", true));  // no row: the default
  }
}

}  // namespace
}  // namespace edits
