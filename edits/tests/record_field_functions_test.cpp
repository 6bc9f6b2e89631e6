// Fields of patient, payer and provider records, memo lines with the claim
// fields' wrap widths, the service-from date and the NOC code list.
#include "core/noc_codes.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

class RecordFieldFunctions : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("PATIENT", {{"PT_PCN", "PCN1"}, {"PT_L_NAME", "O'NEIL"}});
    AddRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MA"}, {"PAYUSAGE", "H"}, {"PAYFULDESC", "PROFESSIONAL ONLY"}});
    AddRow("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MA"}, {"PAYUSAGE", "U"}, {"PAYFULDESC", "INSTITUTIONAL"}});
    AddRow("BCPROV", {{"P_RECSEQ", "7"}, {"P_NAME", "GENERAL HOSPITAL"}});
    AddRow("BSPROV", {{"P_RECSEQ", "8"}, {"P_LNAME", "SMITH"}});
    for (int i = 0; i < 200; ++i) remarks += static_cast<char>('A' + i % 26);
    claim = &OpenWithRow("BCCLAIM", {{"CLAIM", "1"}, {"C_SERVFROM", "20240110"}, {"C_REMARKS", remarks}, {"C_FL11", "ABCDEFGHIJKLMN"}});
    core::NocCodes() = {"A9999", "J3490"};
  }
  void TearDown() override {
    core::NocCodes().clear();
    FunctionFamilyTest::TearDown();
  }
  std::string remarks;
  dbaccess::TCBTable* claim = nullptr;
};

TEST_F(RecordFieldFunctions, Cases) {
  const std::string line5 = "'" + remarks.substr(192) + "'";
  const std::string line2 = "'" + remarks.substr(48, 48) + "'";
  const std::string whole = "'" + remarks + "'";
  const testing::FunctionCase cases[] = {
      {0, "RWT_IS_NOC_CODE('j3490')", ".T."},
      {0, "RWT_IS_NOC_CODE('J3491')", ".F."},
      {0, "RWT_SERVICE_FROM_DATE()", "'20240110'"},
      {2, "RWT_SERVICE_FROM_DATE()", "fails"},
      {0, "RWT_GET_PATIENT_FIELD('PCN1', PT_L_NAME)", "\"O'NEIL\""},
      {0, "RWT_GET_PATIENT_FIELD('PCN2', PT_L_NAME)", "''"},
      {0, "RWT_GET_PATIENT_FIELD('PCN1', NO_FIELD)", "fails"},
      {0, "RWT_GET_PATIENT_FIELD('PCN1')", "fails"},
      {0, "RWT_GET_PAYER_FIELD('P1', 'MA', PAYFULDESC)", "'INSTITUTIONAL'"},  // the professional row skipped
      {1, "RWT_GET_PAYER_FIELD('P1', 'MA', 'payfuldesc')", "'PROFESSIONAL ONLY'"},
      {2, "RWT_GET_PAYER_FIELD('P1', 'MA', PAYFULDESC)", "'PROFESSIONAL ONLY'"},
      {2, "RWT_GET_PAYER_FIELD('P1', 'MA', PAYFULDESC, U)", "'INSTITUTIONAL'"},
      {0, "RWT_GET_PAYER_FIELD('P1', 'MA', PAYFULDESC, B)", "''"},
      {0, "RWT_GET_PAYER_FIELD('P1', 'MA', PAYFULDESC, X)", "fails"},
      {0, "RWT_GET_PROVIDER_FIELD(7, P_NAME)", "'GENERAL HOSPITAL'"},
      {0, "RWT_GET_PROVIDER_FIELD(8, P_LNAME, H)", "'SMITH'"},
      {1, "RWT_GET_PROVIDER_FIELD(8.6, P_LNAME)", "'SMITH'"},
      {1, "RWT_GET_PROVIDER_FIELD(8, P_NAME)", "fails"},  // not a field of the professional providers
      {0, "RWT_GET_PROVIDER_FIELD(99, P_NAME)", "''"},
      {0, "RWT_GET_PROVIDER_FIELD(7, P_NAME, Q)", "fails"},
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_REMARKS, 2)", line2.c_str()},  // wrapped at 48
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_REMARKS, 5)", line5.c_str()},  // the fifth line holds the rest
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_REMARKS, 6)", "''"},
      {0, "RWT_GET_MEMO_LINE(C_REMARKS, 1)", whole.c_str()},  // no widths for this text
      {0, "RWT_GET_MEMO_LINE('AB'+CHR(13)+CHR(10)+'CD', 2)", "'CD'"},
      {0, "RWT_GET_MEMO_LINE('AB  '+CHR(13)+CHR(10)+'CD', 1)", "'AB  '"},  // the line's blanks kept
      // The blanks at the end of the whole text go: a fixed field's padding
      // is no part of its last line, and a line past its text is empty.
      {0, "RWT_GET_MEMO_LINE('AB'+CHR(13)+CHR(10)+'CD  ', 2)", "'CD'"},
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_FL11, 1)", "'ABCDEFGHIJKL'"},  // wrapped at 12
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_FL11, 2)", "'MN'"},
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_FL11, 3)", "''"},
      {0, "RWT_GET_MEMO_LINE(BCCLAIM->C_REMARKS, 0)", "fails"},
      {0, "RWT_GET_MEMO_LINE(1, 1)", "fails"},
  };
  RunCases(claim->DataHandle(), cases);
  OpenEditReferenceTables();
  RunCases(claim->DataHandle(), cases);
}

}  // namespace
}  // namespace edits
