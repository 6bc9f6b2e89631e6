// Other payers' adjustment, amount, remark and line adjudication rows and
// their sums, on payer, line, adjudication, adjustment and header rows, with
// the session caches and over the forms' tables.
#include "edits/tests/claim_rows_fixture.h"

namespace edits {
namespace {

using testing::RowCase;

class CobRows : public testing::ClaimRowsTest {};

const RowCase kInstitutionalCodes[] = {
    // Remarks of the payer row the form stands on.
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(REMARK, MA02)", ".T."},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_COUNT(OREMARK, 'MA01')", "2"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_DUPLICATES(REMARK)", "'|MA01|'"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_COUNT(IREMARK, '')", "1"},
    {0, "BCCPAYER", 2, "RWT_COB_CODE_EXISTS(REMARK, MA02)", ".F."},
    {0, "BCCLAIM", 1, "RWT_COB_CODE_EXISTS(REMARK, MA02)", ".T."},
    {0, "BCLINES", 1, "RWT_COB_CODE_EXISTS(REMARK, MA02)", "fails"},
    // Group and reason codes of the rows that belong to the record.
    {0, "BCCPAYER", 1, "RWT_COB_CODE_COUNT(GRPRSN, CO, 45)", "2"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_COUNT(GRPRSN, '', 45)", "3"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(GRPRSN, PR, 1-5)", ".T."},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_COUNT(GRPRSN, PR, 1-5)", "1"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_DUPLICATES(GRPRSN)", "'|CO-45|'"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_DUPLICATES(GRPRSN, PR)", "''"},
    {0, "BCCPAYER", 2, "RWT_COB_CODE_COUNT(GRPRSN, CO, 45)", "1"},
    {0, "BCLINES", 1, "RWT_COB_CODE_COUNT(GRPRSN, CO, '')", "2"},
    {0, "BCLINESC", 2, "RWT_COB_CODE_COUNT(GRPRSN, CO, '')", "1"},
    {0, "BCCOB", 6, "RWT_COB_CODE_COUNT(GRPRSN, CO, 45)", "2"},  // an MP row asks for the CP rows
    // Amount qualifiers: a CP adjustment row asks for the MP rows.
    {0, "BCCOB", 1, "RWT_COB_CODE_COUNT(AMOUNT, D8)", "1"},
    {0, "BCCOB", 1, "RWT_COB_CODE_EXISTS(AMOUNT, '')", ".T."},
    {0, "BCCPAYER", 2, "RWT_COB_CODE_COUNT(AMOUNT, D8)", "1"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(GRPRSN)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(XYZ, 1)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS('GRPRSN', CO, 45)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(GRPRSN, CO, 9-1)", "fails"},
    {2, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(GRPRSN, CO, 45)", "fails"},
    // Row counts; an all-blank adjudication or amount row is not counted.
    {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT()", "3"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT(p)", "2"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT(S)", "1"},
    {0, "BCLINES", 2, "RWT_COB_SVD_LINE_COUNT()", "1", 2},
    {0, "BCLINESC", 1, "RWT_COB_SVD_LINE_COUNT()", "2"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT(X)", "fails"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT('P')", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_LINE_COUNT()", "4"},
    {0, "BCLINES", 1, "RWT_COB_CAS_LINE_COUNT()", "2"},
    {0, "BCCOB", 6, "RWT_COB_CAS_LINE_COUNT()", "4"},
    {0, "BCCPAYER", 1, "RWT_COB_AMT_MOA_LINE_COUNT()", "1"},
    // Crossed line references: line 1's adjudication points at line 2,
    // line 2's back at line 1.
    {0, "BCLINESC", 1, "RWT_COB_SVD_LINE_REF_CONFLICT()", ".T."},
    {0, "BCLINESC", 2, "RWT_COB_SVD_LINE_REF_CONFLICT()", ".F."},
    {0, "BCLINESC", 3, "RWT_COB_SVD_LINE_REF_CONFLICT()", ".T.", 2},
    {0, "BCLINESC", 1, "RWT_COB_SVD_LINE_REF_CONFLICT()", ".F.", 2},  // points at its own line
};

const RowCase kInstitutionalSums[] = {
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45)", "11.00"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT('', '')", "18.50"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_UNITS(CO, 45)", "1.000"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45, payer)", "11.00"},
    // Scope LINE: the line-level rows of the payer's own adjudications.
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45, LINE)", "2.00"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT('', '', LINE)", "6.00"},
    {0, "BCCPAYER", 2, "RWT_COB_CAS_AMOUNT('', '', LINE)", "1.00"},
    {0, "BCCOB", 5, "RWT_COB_CAS_AMOUNT('', '', LINE)", "1.00"},  // a CS row stands for the secondary payer
    {0, "BCCOB", 9, "RWT_COB_CAS_AMOUNT('', '')", "2.00"},
    {0, "BCCOB", 9, "RWT_COB_CAS_AMOUNT('', '', LINE)", "0.00"},  // a line-level row stands for no payer
    {0, "BCLINES", 1, "RWT_COB_CAS_AMOUNT('', '')", "3.00"},
    {0, "BCLINES", 1, "RWT_COB_CAS_UNITS('', '')", "0.750"},
    {0, "BCLINESC", 2, "RWT_COB_CAS_UNITS('', 97)", "0.250"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45, ALL)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 9-1)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_AMT_MOA_AMOUNT(D8)", "7.25"},
    {0, "BCCPAYER", 2, "RWT_COB_AMT_MOA_AMOUNT('d8')", "0.00"},
    {0, "BCCPAYER", 2, "RWT_COB_AMT_MOA_AMOUNT(D8, unused)", "1.00"},
    {0, "BCCPAYER", 1, "RWT_COB_AMT_MOA_AMOUNT(D8, x, y)", "fails"},
    {0, "BCCPAYER", 1, "RWT_COB_AMT_MOA_AMOUNT()", "fails"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_PAID_AMOUNT()", "150.00"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_PAID_AMOUNT(P)", "130.00"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_PAID_UNITS(S)", "0.500"},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_OWED_AMOUNT()", "6.00"},
    {0, "BCLINES", 1, "RWT_COB_SVD_PAID_AMOUNT()", "100.00"},
    {0, "BCLINESC", 3, "RWT_COB_SVD_PAID_AMOUNT()", "50.00", 2},
    {0, "BCCLAIM", 1, "RWT_COB_SVD_PAID_AMOUNT(Q)", "fails"},
    {0, "BCCLAIM", 1, "RWT_COB_LINE_MISC_AMOUNT(APPROVED)", "fails"},
};

const RowCase kProfessionalCases[] = {
    {1, "BSCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45)", "12.50"},
    {1, "BSCPAYER", 1, "RWT_COB_CAS_UNITS(CO, 45)", "0.250"},
    {1, "BSCPAYER", 3, "RWT_COB_CAS_AMOUNT(CO, 45)", "3.00"},  // a tertiary payer is a secondary one
    {1, "BSCPAYER", 3, "RWT_COB_CAS_AMOUNT(CO, 45, LINE)", "7.00"},
    {1, "BSCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45, LINE)", "0.00"},
    {1, "BSCPAYER", 1, "RWT_COB_CODE_DUPLICATES(REMARK)", "'|N130|'"},
    {1, "BSCPAYER", 2, "RWT_COB_CODE_DUPLICATES(OREMARK)", "''"},
    {1, "BSCPAYER", 1, "RWT_COB_CODE_EXISTS(IREMARK, N130)", "fails"},
    {1, "BSLINESA", 1, "RWT_COB_CODE_EXISTS(REMARK, N130)", "fails"},
    {1, "BSLINESA", 1, "RWT_COB_CODE_COUNT(GRPRSN, CO, 45)", "1"},
    {1, "BSCLAIM", 1, "RWT_COB_LINE_MISC_AMOUNT(APPROVED)", "150.10"},
    {1, "BSCLAIM", 1, "RWT_COB_LINE_MISC_AMOUNT( otaf )", "20.25"},
    {1, "BSCLAIM", 1, "RWT_COB_LINE_MISC_AMOUNT(OTHER)", "fails"},
    {1, "BSCLAIM", 1, "RWT_COB_SVD_PAID_UNITS()", "0.125"},
    {1, "BSLINES", 2, "RWT_COB_SVD_PAID_AMOUNT()", "0.00", 2},
    {1, "BSCLAIM", 1, "RWT_COB_SVD_LINE_COUNT(S)", "1"},
};

// Claims whose COB indicator is not Y.
const RowCase kWithoutCobData[] = {
    {0, "BCCLAIM", 2, "RWT_COB_CODE_EXISTS(GRPRSN, CO, 45)", ".F."},
    {0, "BCCLAIM", 2, "RWT_COB_CODE_COUNT(AMOUNT, 9-1)", "0"},  // the list is not read
    {0, "BCCLAIM", 2, "RWT_COB_CODE_DUPLICATES(REMARK)", "''"},
    {0, "BCCLAIM", 2, "RWT_COB_SVD_LINE_COUNT(P)", "0"},
    {0, "BCCLAIM", 2, "RWT_COB_CAS_LINE_COUNT()", "0"},
    {0, "BCCLAIM", 2, "RWT_COB_AMT_MOA_LINE_COUNT()", "0"},
    {0, "BCCLAIM", 2, "RWT_COB_SVD_LINE_REF_CONFLICT()", ".F."},
    {0, "BCCLAIM", 2, "RWT_COB_CAS_AMOUNT(CO, 45)", "0.00"},
    {0, "BCCLAIM", 2, "RWT_COB_CAS_UNITS(CO, 45, LINE)", "0.000"},
    {0, "BCCLAIM", 2, "RWT_COB_AMT_MOA_AMOUNT(D8)", "0.00"},
    {0, "BCCLAIM", 2, "RWT_COB_SVD_PAID_UNITS()", "0.000"},
    {1, "BSCLAIM", 2, "RWT_COB_LINE_MISC_AMOUNT(OTAF)", "0.00"},
    // Argument faults are found first.
    {0, "BCCLAIM", 2, "RWT_COB_CODE_EXISTS(GRPRSN)", "fails"},
    {0, "BCCLAIM", 2, "RWT_COB_SVD_LINE_COUNT(X)", "fails"},
    {0, "BCCLAIM", 2, "RWT_COB_CAS_AMOUNT(CO, 45, ALL)", "fails"},
};

TEST_F(CobRows, InstitutionalClaim) {
  RunOnBothRoads(kInstitutionalCodes);
  RunOnBothRoads(kInstitutionalSums);
}

TEST_F(CobRows, ProfessionalClaim) { RunOnBothRoads(kProfessionalCases); }

TEST_F(CobRows, ClaimWithoutCobDataReadsNoTable) {
  RunOnBothRoads(kWithoutCobData);
  WithdrawAllDocumentTables();
  RunOnBothRoads(kWithoutCobData, false);
}

TEST_F(CobRows, TablesNoFormHoldsFail) {
  const RowCase cases[] = {
      {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(GRPRSN, CO, 45)", "fails"},
      {0, "BCCLAIM", 1, "RWT_COB_SVD_LINE_COUNT()", "fails"},
      {0, "BCCPAYER", 1, "RWT_COB_CAS_LINE_COUNT()", "fails"},
      {0, "BCLINES", 1, "RWT_COB_SVD_LINE_REF_CONFLICT()", "fails"},
      {0, "BCCPAYER", 1, "RWT_COB_CAS_AMOUNT(CO, 45)", "fails"},
      {0, "BCCLAIM", 1, "RWT_COB_SVD_PAID_AMOUNT()", "fails"},
      {1, "BSCLAIM", 1, "RWT_COB_LINE_MISC_AMOUNT(APPROVED)", "fails"},
      {0, "BCCPAYER", 1, "RWT_COB_CODE_EXISTS(REMARK, MA02)", ".T."},  // needs the payer table only
  };
  RunWithoutTables({"BCCOB", "BCLINESC", "BSLINESA"}, cases);
}

}  // namespace
}  // namespace edits
