// The effective and termination dates of reference codes, the
// present-on-admission exemption and the revenue-code flags.
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Seeds one or two rows in each reference table and asks for their dates and flags through rule
// calls written as text. Each case gives an edit context, a call and the expected answer, where
// "fails" stands for a call that must not produce a value. The rows are built so that the answer
// shows which table was read. The claim row supplies the codes that are passed as field
// references.
class ReferenceDates : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("REVCODE", {{"REV_CODE", "0100"}, {"REV_EFF_DT", "20200101"}});
    // The calls pass bill type '111' and still reach this row, whose REVL_TOB is 11. Its REVL_UNIT
    // of T makes the unit flag .T., while RATE is left unset and answers .F.
    AddRow("REVL", {{"REVL_LOB", "MA"}, {"REVL_REVCD", "0100"}, {"REVL_TOB", "11"}, {"REVL_UNIT", "T"}});
    // 99201 sits in both HCPCS tables with different dates, so '20210101' proves that HCPCSL won
    // over the 20190101 of HCPCS. 99202 is only in HCPCS and tests the fall-through.
    AddRow("HCPCSL", {{"HCPCS_CODE", "99201"}, {"EFF_DATE", "20210101"}});
    AddRow("HCPCS", {{"HCPCS_CODE", "99201"}, {"EFF_DATE", "20190101"}});
    AddRow("HCPCS", {{"HCPCS_CODE", "99202"}, {"EFF_DATE", "20180101"}, {"TER_DATE", "20221231"}});
    AddRow("MOD", {{"MOD_MOD", "25"}, {"MOD_EFF_DT", "20000101"}});
    AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "4011"}, {"ICD_EFF_DT", "19900101"}, {"ICD_TRM_DT", "20150930"},
                   {"ICD_EX_POA", "N"}});
    AddRow("ICD", {{"ICD_TYPE", "2"}, {"ICD_CODE", "8154"}, {"ICD_EFF_DT", "19950101"}});
    AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "I10"}, {"ICD_EFF_DT", "20151001"}, {"ICD_EX_POA", "Y"}});
    AddRow("POS", {{"POS_CODE", "11"}, {"POS_EFF_DT", "20030101"}});
    AddRow("CAREASON", {{"CARC_CODE", "45"}, {"CARC_EFFDT", "20080101"}, {"CARC_TERDT", "20301231"}});
    AddRow("REMITREM", {{"RARC_CODE", "N130"}, {"RARC_EFFDT", "20090101"}});
    AddRow("TAXONOMY", {{"TX_CODE", "207Q00000X"}, {"TX_EFFDT", "20010101"}});
    // C_ODIAGVS marks C_ODIAG1 as ICD-10. C_PDIAG has no indicator, so its 4011 is looked up in
    // the ICD table, where ICD_TYPE 1 serves D and 2 serves P.
    claim = &OpenWithRow("BCCLAIM", {{"CLAIM", "1"},
                                     {"C_LOB", "MA"},
                                     {"C_PDIAG", "4011"},
                                     {"C_ODIAG1", "I10"},
                                     {"C_ODIAGVS", "0"},
                                     {"C_PPROCCD", "8154"}});
  }
  dbaccess::TCBTable* claim = nullptr;
};

// Missing data has fixed answers: a code that is not found has effective date '00000000', and a
// blank termination date or an unknown code gives '20991231'. An unknown diagnosis such as Z999
// counts as exempt, and an unlisted revenue code is VALID but has no UNIT flag. The context
// matters too: the revenue code dates answer in context 0 and fail in 1, the POS dates the other
// way round.
const testing::FunctionCase kDateCases[] = {
    {0, "RWT_REVCODE_EFF_DATE('0100')", "'20200101'"},
    {0, "RWT_REVCODE_TER_DATE('0100')", "'20991231'"},  // a blank date: the default
    {1, "RWT_REVCODE_TER_DATE('0100')", "fails"},
    {0, "RWT_HCPCS_EFF_DATE('99201')", "'20210101'"},  // the local table first
    {0, "RWT_HCPCS_EFF_DATE('99202')", "'20180101'"},
    {0, "RWT_HCPCS_TER_DATE('99202')", "'20221231'"},
    {0, "RWT_HCPCS_EFF_DATE('X1234')", "'00000000'"},
    {0, "RWT_HCPCS_EFF_DATE()", "fails"},
    {0, "RWT_MODIFIER_EFF_DATE('25')", "'20000101'"},
    {5, "RWT_MODIFIER_TER_DATE('25')", "'20991231'"},
    {0, "RWT_ICD_EFF_DATE(D, BCCLAIM->C_PDIAG)", "'19900101'"},
    {0, "RWT_ICD_TER_DATE(d, BCCLAIM->C_PDIAG)", "'20150930'"},
    {0, "RWT_ICD_EFF_DATE(D, BCCLAIM->C_ODIAG1)", "'20151001'"},  // version "0": ICD-10
    {0, "RWT_ICD_EFF_DATE(P, BCCLAIM->C_PPROCCD)", "'19950101'"},
    {0, "RWT_ICD_EFF_DATE(D, '4011')", "'19900101'"},  // no field reference: ICD-9
    // A wrapped or alias-less code has no version indicator: the ICD-9 table.
    {0, "RWT_ICD_EFF_DATE(D, TRIM(BCCLAIM->C_PDIAG))", "'19900101'"},
    {0, "RWT_ICD_EFF_DATE(D, TRIM(BCCLAIM->C_ODIAG1))", "'00000000'"},
    {0, "RWT_ICD_TER_DATE(D, UPPER(BCCLAIM->C_PDIAG))", "'20150930'"},
    {0, "RWT_ICD_EFF_DATE(D, C_ODIAG1)", "'00000000'"},
    {0, "RWT_ICD_EFF_DATE(X, BCCLAIM->C_PDIAG)", "fails"},
    {0, "RWT_ICD_EFF_DATE(D)", "fails"},
    {0, "RWT_POS_EFF_DATE('11')", "fails"},
    {1, "RWT_POS_EFF_DATE('11')", "'20030101'"},
    {7, "RWT_POS_TER_DATE('11')", "'20991231'"},
    {0, "RWT_CARC_EFF_DATE('45')", "'20080101'"},
    {0, "RWT_CARC_TER_DATE('45')", "'20301231'"},
    {0, "RWT_RARC_EFF_DATE('N130')", "'20090101'"},
    {0, "RWT_RARC_TER_DATE('N130')", "'20991231'"},
    {0, "RWT_TAXONOMY_EFF_DATE('207Q00000X')", "'20010101'"},
    {0, "RWT_TAXONOMY_TER_DATE('207Q00000X')", "'20991231'"},
    {0, "RWT_TAXONOMY_TER_DATE('207Q00001X')", "'20991231'"},
    {0, "RWT_ICD_POA_EXEMPT(BCCLAIM->C_PDIAG)", ".F."},
    {0, "RWT_ICD_POA_EXEMPT(BCCLAIM->C_ODIAG1)", ".T."},
    {0, "RWT_ICD_POA_EXEMPT('Z999')", ".T."},
    {0, "RWT_ICD_POA_EXEMPT(TRIM(BCCLAIM->C_PDIAG))", ".F."},
    {0, "RWT_ICD_POA_EXEMPT(UPPER(BCCLAIM->C_ODIAG1))", ".T."},  // not in the ICD-9 table
    {0, "RWT_ICD_POA_EXEMPT( )", "fails"},
    {0, "RWT_REVCODE_FLAG(VALID, 'MA', '111', '0999')", ".T."},
    {0, "RWT_REVCODE_FLAG(UNIT, 'MA', '111', '0999')", ".F."},
    {0, "RWT_REVCODE_FLAG(REVL_UNIT, BCCLAIM->C_LOB, '111', '0100')", ".T."},
    {0, "RWT_REVCODE_FLAG(RATE, 'MA', '111', '0100')", ".F."},
    {0, "RWT_REVCODE_FLAG(COLOUR, 'MA', '111', '0100')", "fails"},
    {0, "RWT_REVCODE_FLAG(VALID, 'MA', '111')", "fails"},
};

// The first run must come before OpenEditReferenceTables, or the lookups without kept tables would
// go untested. Both runs share one case list, so any difference between the two roads shows up as
// a failure.
TEST_F(ReferenceDates, AnswerAlikeWithAndWithoutKeptTables) {
  RunCases(claim->DataHandle(), kDateCases);
  OpenEditReferenceTables();
  RunCases(claim->DataHandle(), kDateCases);
}

}  // namespace
}  // namespace edits
