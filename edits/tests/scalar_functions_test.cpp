// The text tests, the 32-bit integer arithmetic, the future-date policy, the
// context names, the dated NPI rules and the ANSI reference qualifiers.
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

using platform::delphi::EncodeDate;

// Checks the functions that work on plain values, then the NPI rules that also read the global
// rule lists and the claim. Two claim rows differ in their NPI exception, and the record pointer
// decides which one a call sees. Cases run through the shared runner as context, call and expected
// text. Settings and rule lists are filled inside the tests that need them, so the order of steps
// within a test matters.
class ScalarFunctions : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_PCN", "123"}, {"C_NPIEXPT", "N"}});
    AddRow("BCCLAIM", {{"CLAIM", "2"}, {"C_LOB", "MA"}, {"C_NPIEXPT", "Y"}});
    claim = &OpenTable("BCCLAIM");
    // The cases depend on row 1, whose C_PCN is 123 padded with blanks. Row 2 is visited only for
    // the NPI exception.
    claim->Go(1);
  }
  dbaccess::TCBTable* claim = nullptr;
};

// Operands are truncated before the arithmetic: 2.9 and 2.9 become 2 and 2 and give 4, not the 5
// of a truncated 5.8. Division truncates toward zero and the remainder takes the sign of the
// dividend: 7 by -2 gives -3 and 1, since -2 * -3 + 1 = 7. A zero divisor answers 0, but a result
// outside 32 bits fails. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// RWT_STRLEN drops trailing blanks only, so '  AB   ' counts 4.
const testing::FunctionCase kScalarCases[] = {
    {0, "RWT_IS_INTEGER(C_PCN)", ".F."},  // trailing blanks are no digits
    {0, "RWT_IS_INTEGER(TRIM(C_PCN))", ".T."},
    // The value as the expression builds it, not padded by the engine.
    {0, "RWT_IS_INTEGER(TRIM(C_PCN)+'4')", ".T."},
    {0, "RWT_IS_INTEGER('9'+ALLTRIM(C_PCN)+RTRIM('5 '))", ".T."},
    {0, "RWT_IS_INTEGER((TRIM(C_PCN)))", ".T."},
    {0, "RWT_IS_INTEGER(TRIM(C_PCN)+' ')", ".F."},
    {0, "RWT_IS_INTEGER(C_PCN-'4')", ".F."},  // the blanks move to the end
    {0, "RWT_IS_INTEGER(TRIM(C_PCN-'4'))", ".T."},
    {0, "RWT_IS_INTEGER(LTRIM('  12'))", ".T."},
    {0, "RWT_STRLEN(LTRIM('  12')+'3')", "3"},
    {0, "RWT_CHECK_STR(TRIM(C_PCN)+' 4', ['0'..'9'])", ".F."},
    {0, "RWT_IS_INTEGER('')", ".T."},
    {0, "RWT_IS_INTEGER(12)", "fails"},
    {0, "RWT_IS_INTEGER()", "fails"},
    {0, "RWT_STRLEN('  AB   ')", "4"},
    {0, "RWT_STRLEN(C_PCN)", "3"},
    {0, "RWT_STRLEN(REPLICATE('A', 300))", "300"},  // read whole
    {0, "RWT_CHECK_STR('', ['x)", ".T."},          // the set is not read for an empty value
    {0, "RWT_CHECK_STR('ABC  ', ['A'..'Z'])", ".T."},
    {0, "RWT_CHECK_STR('ABC1', ['A'..'Z'])", ".F."},
    {0, "RWT_CHECK_STR(SUBSTR('ABC1', 1, 3), ['A'..'Z'])", ".T."},
    {0, "RWT_COUNT_CHARS('ABC1', ['A'..'Z'])", "3"},
    {0, "RWT_CHECK_STR('A'+CHR(44)+'B', ['A'..'Z', ','])", ".T."},
    {0, "RWT_COUNT_CHARS('A'+CHR(44)+'B', ['A'..'Z', ','])", "3"},
    {0, "RWT_COUNT_CHARS('', [x)", "0"},
    {0, "RWT_CHECK_STR('A', [x])", "fails"},
    {0, "RWT_CHECK_STR('A')", "fails"},
    {0, "RWT_COUNT_CHARS(1, ['1'])", "fails"},
    {0, "RWT_INTEGER_SUM(2.9, 2.9)", "4"},
    {0, "RWT_INTEGER_SUM(-2147483648, 0)", "-2147483648"},
    {0, "RWT_INTEGER_SUM(2147483647, 1)", "fails"},
    {0, "RWT_INTEGER_SUM('A', 1)", "fails"},
    {0, "RWT_INTEGER_SUM(1)", "fails"},
    {0, "RWT_INTEGER_DIV(7, -2)", "-3"},
    {0, "RWT_INTEGER_MOD(7, -2)", "1"},
    {0, "RWT_INTEGER_DIV(-7, 2)", "-3"},
    {0, "RWT_INTEGER_MOD(-7, 2)", "-1"},
    {0, "RWT_INTEGER_DIV(7, 0)", "0"},
    {0, "RWT_INTEGER_MOD(7, 0.5)", "0"},  // the divisor truncates to 0
    {0, "RWT_INTEGER_DIV(-2147483648, -1)", "fails"},
    {0, "RWT_INTEGER_MOD(-2147483648, -1)", "0"},  // only the quotient leaves the range
    {0, "RWT_INTEGER_DIV(-2147483648, 2)", "-1073741824"},
    {0, "RWT_REAL_ROUND(2.5)", "2"},
    {0, "RWT_REAL_ROUND(3.5)", "4"},
    {0, "RWT_REAL_ROUND(-2.5)", "-2"},
    {0, "RWT_REAL_ROUND(2.6)", "3"},
    {0, "RWT_REAL_TRUNC(-3.7)", "-3"},
    {0, "RWT_REAL_TRUNC(3000000000)", "fails"},
    {0, "RWT_REAL_ROUND(3000000000)", "fails"},
    {0, "RWT_ALLOW_FUTURE_DATES()", ".F."},
    {0, "RWT_GET_EDIT_CONTEXT()", "'BCCLAIM'"},
    {8, "RWT_GET_EDIT_CONTEXT()", "'SUBMIT'"},
    {13, "RWT_GET_EDIT_CONTEXT(anything)", "'BCELIGSERV'"},
    {15, "RWT_GET_EDIT_CONTEXT()", "''"},
    {0, "RWT_GET_ANSI_REF_QUALIFIERS('HMO')", "'1A,1B'"},
    {0, "RWT_GET_ANSI_REF_QUALIFIERS('HMO', '|')", "'1A|1B'"},
    {0, "RWT_GET_ANSI_REF_QUALIFIERS('HMO', ;,)", "'1A;,1B'"},  // one pass over the list as found
    {1, "RWT_GET_ANSI_REF_QUALIFIERS('HMO')", "'1B,1A'"},
    {2, "RWT_GET_ANSI_REF_QUALIFIERS('HMO')", "'1A,1B'"},  // the institutional entry first
    {2, "RWT_GET_ANSI_REF_QUALIFIERS('BS')", "'1B,1A'"},
    {0, "RWT_GET_ANSI_REF_QUALIFIERS('XYZ')", "'NONE'"},
    {15, "RWT_GET_ANSI_REF_QUALIFIERS('HMO')", "fails"},
    {0, "RWT_GET_ANSI_REF_QUALIFIERS()", "fails"},
};

TEST_F(ScalarFunctions, Cases) {
  RunCases(claim->DataHandle(), kScalarCases);
  // Switched on only after the main cases, which expect .F. from RWT_ALLOW_FUTURE_DATES().
  core::settings().SkipDateVersusTodayCheck = true;
  const testing::FunctionCase future[] = {{0, "RWT_ALLOW_FUTURE_DATES()", ".T."}};
  RunCases(claim->DataHandle(), future);
}

TEST_F(ScalarFunctions, QualifierTextIsAlwaysInSingleQuotes) {
  // An entry is a line of business, a dash and its qualifier list, between bars. For MA the text
  // after the dash is 1A,O'B, and it comes back in single quotes although it contains one.
  core::settings().AnsiUB92StandardReferenceQualifiers = "|MA-1A,O'B|";
  const testing::FunctionCase cases[] = {{0, "RWT_GET_ANSI_REF_QUALIFIERS('MA')", "'1A,O'B'"}};
  RunCases(claim->DataHandle(), cases);
}

TEST_F(ScalarFunctions, NpiRulesSearchedFromTheEnd) {
  // The flags are passed as stage 3 and stage 4 primary, then stage 3 and stage 4 secondary. SMALL
  // reads stage 4 alone, while for MOST either stage is enough: MOST_SEC is .T. for MA through
  // stage 4 and for BS through stage 3.
  auto rule = [](const char* lob, const char* payer, platform::delphi::TDateTime start, bool s3p, bool s4p, bool s3s,
                 bool s4s) {
    common::TMandatedNPIControlInfo info;
    info.LOB = lob;
    info.PayerID = payer;
    info.StartDate = start;
    info.RequiredStage3Primary = s3p;
    info.RequiredStage4Primary = s4p;
    info.RequiredStage3Secondary = s3s;
    info.RequiredStage4Secondary = s4s;
    return info;
  };
  auto& list = core::globalLists().MasterUB92MandateNPIControlList;
  // The order of the Add calls is part of the test. Were this entry chosen for MA, SMALL would be
  // .F., because only its stage 3 primary flag is set.
  list.Add(rule("MA", "", EncodeDate(2020, 1, 1), true, false, false, false));
  list.Add(rule("MA", "", EncodeDate(2023, 1, 1), false, true, false, true));  // the later entry decides
  // The expected answers need a current date from 1 January 2023 on, when the second MA entry
  // starts, and before 1 January 2025, when this one does.
  list.Add(rule("MB", "P1", EncodeDate(2025, 1, 1), true, true, true, true));  // not yet in force
  // A five-character payer ID also covers longer ones that begin with it: 123456789 matches 12345,
  // but the shorter 1234 does not.
  list.Add(rule("HMO", "12345", EncodeDate(2020, 1, 1), false, true, false, false));
  // The professional contexts have a list of their own. Context 5 finds BS here, and the
  // institutional entries above play no part.
  core::globalLists().Master1500MandateNPIControlList.Add(rule("BS", "", EncodeDate(2020, 1, 1), true, false, true, false));
  const testing::FunctionCase cases[] = {
      {0, "RWT_NPI_IS_REQUIRED('MA')", ".T."},
      {0, "RWT_NPI_IS_REQUIRED('MA', SMALL)", ".T."},
      {0, "RWT_NPI_IS_REQUIRED('MA', SMALL_SEC)", ".T."},
      {0, "RWT_NPI_IS_REQUIRED('MA', MOST_SEC)", ".T."},
      {0, "RWT_NPI_IS_REQUIRED('MA', 'P9', most_sec)", ".T."},
      {0, "RWT_NPI_IS_REQUIRED('MB', 'P1')", ".F."},
      {0, "RWT_NPI_IS_REQUIRED('HMO', '123456789', SMALL)", ".T."},  // a payer prefix entry
      {0, "RWT_NPI_IS_REQUIRED('HMO', '1234', SMALL)", ".F."},
      {4, "RWT_NPI_IS_REQUIRED('MA', SMALL_PRI)", ".T."},
      {5, "RWT_NPI_IS_REQUIRED('BS', SMALL)", ".F."},  // the professional rules
      {5, "RWT_NPI_IS_REQUIRED('BS', MOST_SEC)", ".T."},
      {11, "RWT_NPI_IS_REQUIRED('MA')", ".F."},  // the eligibility rules are empty
      {0, "RWT_NPI_IS_REQUIRED('MA', 'P9', HUGE)", "fails"},
      {2, "RWT_NPI_IS_REQUIRED('MA')", "fails"},
      {0, "RWT_NPI_IS_REQUIRED()", "fails"},
  };
  RunCases(claim->DataHandle(), cases);
  // C_NPIEXPT is Y on this row. It lifts the requirement in context 0, while context 4 still
  // answers .T. from the same MA rule.
  claim->Go(2);  // the claim's NPI exception
  const testing::FunctionCase excepted[] = {{0, "RWT_NPI_IS_REQUIRED('MA')", ".F."},
                                            {4, "RWT_NPI_IS_REQUIRED('MA')", ".T."}};
  RunCases(claim->DataHandle(), excepted);
}

}  // namespace
}  // namespace edits
