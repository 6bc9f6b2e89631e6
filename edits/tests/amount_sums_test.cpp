// Accommodation lines, line sums by revenue and procedure code lists and
// value-code amounts, over the session caches and over the forms' tables.
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/tests/function_fixture.h"

namespace edits {
namespace {

// Builds one institutional claim and two professional ones, whose small amounts let each expected
// sum be checked by hand.
class AmountSums : public testing::FunctionFamilyTest {
 protected:
  void SetUp() override {
    FunctionFamilyTest::SetUp();
    AddRow("REVCODE", {{"REV_CODE", "0110"}, {"REV_DETAIL", "T"}});
    AddRow("REVCODE", {{"REV_CODE", "0120"}, {"REV_DETAIL", "T"}});
    AddRow("REVCODE", {{"REV_CODE", "0450"}, {"REV_DETAIL", "F"}});
    AddRow("REVL", {{"REVL_LOB", "MA"}, {"REVL_REVCD", "0110"}, {"REVL_TOB", "11"}, {"REVL_ACCM", "T"}});
    AddRow("REVL", {{"REVL_LOB", "MA"}, {"REVL_REVCD", "0120"}, {"REVL_TOB", "11"}, {"REVL_ACCM", "F"}});
    AddRow("REVL", {{"REVL_LOB", "MA"}, {"REVL_REVCD", "0450"}, {"REVL_TOB", "11"}, {"REVL_ACCM", "T"}});
    AddRow("BCCLAIM", {{"CLAIM", "1"}, {"C_LOB", "MA"}, {"C_TOB", "111"}});
    struct Line {
      const char *line, *revenue, *hcpcs, *units, *total, *nonCovered;
    };
    for (const Line& l : std::vector<Line>{{"1", "0110", "", "2", "100.10", "10"},
                                           {"2", "0120", "", "3", "50", "0"},
                                           {"3", "0110", "", "1.5", "20", "0"},
                                           {"4", "0129", "99213", "4", "5.55", "1.25"},
                                           {"5", "0450", "99203", "1", "300", "0"}})
      AddRow("BCLINES", {{"CLAIM", "1"}, {"LINE", l.line}, {"L_REVCD", l.revenue}, {"L_HCPCS", l.hcpcs},
                         {"L_UNITS", l.units}, {"L_TOTCHGS", l.total}, {"L_NCOVCHGS", l.nonCovered}});
    // Without a code list the amount is 100.50 + 2.25 = 102.75: the row with a blank code and the
    // row of type "O" are left out.
    for (const auto& [type, code, amount] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"V", "A1", "100.50"}, {"V", "80", "2.25"}, {"V", "", "7"}, {"O", "11", "9"}})
      AddRow("BCCCODES", {{"CD_CLAIM", "1"}, {"CD_TYPE", type}, {"CD_CODE", code}, {"CD_AMOUNT", amount}});
    AddRow("BSCLAIM", {{"CLAIM", "1"}});
    AddRow("BSCLAIM", {{"CLAIM", "2"}});
    AddRow("BSLINES", {{"CLAIM", "1"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_UNITS", "0.25"}, {"L_CHARGES", "10"}});
    AddRow("BSLINES", {{"CLAIM", "2"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_UNITS", "0.35"}, {"L_CHARGES", "12.5"}});
    for (const char* alias : {"BCCCODES", "BCLINES", "BSLINES"}) {
      dbaccess::TCBTable& table = OpenTable(alias);
      // Each table is published standing on its last row, so a function that reads it has to find
      // the claim's rows itself.
      table.GoBottom();
      PublishDocumentTable(alias, table.DataHandle());
    }
  }

  // Runs the same cases twice, first without a claim session and then with one, so both ways of
  // reading the lines must give the same answers.
  void RunOnBothRoads(const char* claimAlias, int number, std::span<const testing::FunctionCase> cases) {
    dbaccess::TCBTable& claim = OpenTable(claimAlias);
    // Go takes a record number. It matches the claim number here because the claims are added in
    // order from 1.
    claim.Go(number);
    const bool isInstitutional = std::string_view(claimAlias) == "BCCLAIM";
    core::settings().EnableEditPreClaimSaveOptimization = true;
    for (const bool caches : {false, true}) {
      SCOPED_TRACE(caches ? "caches" : "tables");
      if (caches) {
        BeginClaimEditSession(isInstitutional, number, "MA", "111", "P1", "N", "", 0, 0, 0);
        // Stops a cache pass whose lines were not loaded, which would otherwise prove nothing
        // about the caches.
        ASSERT_TRUE(claimEditSession().Lines.Loaded);
      }
      RunCases(claim.DataHandle(), cases);
      // Ends the session so that the next call's first pass starts without one.
      EndClaimEditSession();
    }
  }
};

TEST_F(AmountSums, InstitutionalClaim) {
  const testing::FunctionCase cases[] = {
      {0, "RWT_HAS_ACCOM_LINE()", ".T."},
      {0, "RWT_COUNT_ACCOM_LINES()", "2"},  // not a detail code, not flagged, unknown: left out
      {0, "RWT_COUNT_ACCOM_UNITS()", "3.5"},
      {1, "RWT_HAS_ACCOM_LINE()", "fails"},
      {0, "RWT_SUM_REVCODE_UNITS(01)", "10.5"},
      {0, "RWT_SUM_REVCODE_UNITS(0100-0119)", "3.5"},
      {0, "RWT_SUM_REVCODE_UNITS(012-013)", "7.0"},
      {0, "RWT_SUM_REVCODE_UNITS(' 0450 ')", "1.0"},
      {0, "RWT_SUM_REVCODE_UNITS(0999)", "0.0"},
      {0, "RWT_SUM_REVCODE_COVCHGS(0110)", "120.10"},
      {0, "RWT_SUM_REVCODE_NCOVCHGS(01)", "11.25"},
      {0, "RWT_SUM_REVCODE_UNITS()", "fails"},
      {0, "RWT_SUM_REVCODE_UNITS(1-10)", "fails"},
      {1, "RWT_SUM_REVCODE_UNITS(01)", "fails"},
      {0, "RWT_SUM_HCPCS_UNITS(992)", "5.0"},
      {0, "RWT_SUM_HCPCS_COVCHGS(99213)", "5.55"},
      {0, "RWT_SUM_HCPCS_NCOVCHGS(99213)", "1.25"},
      {0, "RWT_VALUE_CODE_AMOUNT()", "102.75"},
      {2, "RWT_VALUE_CODE_AMOUNT('a1')", "100.50"},
      {0, "RWT_VALUE_CODE_AMOUNT(80,81)", "2.25"},
      {0, "RWT_VALUE_CODE_AMOUNT(A0-A9)", "100.50"},
      {0, "RWT_VALUE_CODE_AMOUNT(A9-A0)", "fails"},
  };
  RunOnBothRoads("BCCLAIM", 1, cases);
  // The second run has the reference tables kept open, where the first had to go through the
  // scratch table; the results must not differ.
  OpenEditReferenceTables();
  RunOnBothRoads("BCCLAIM", 1, cases);
}

TEST_F(AmountSums, ProfessionalUnitsRoundHalfAwayFromZero) {
  // A quarter unit must become 0.3; rounding halves to the even digit would give 0.2.
  const testing::FunctionCase first[] = {
      {1, "RWT_SUM_HCPCS_UNITS(99213)", "0.3"},
      {1, "RWT_SUM_HCPCS_COVCHGS(99213)", "10.00"},  // the professional charges
      {1, "RWT_SUM_HCPCS_NCOVCHGS(99213)", "fails"},
  };
  RunOnBothRoads("BSCLAIM", 1, first);
  // 0.35 has no exact binary form and is held slightly below the half, so plain one-decimal
  // printing would show 0.3 where 0.4 is expected.
  const testing::FunctionCase second[] = {{1, "RWT_SUM_HCPCS_UNITS(99213)", "0.4"}};
  RunOnBothRoads("BSCLAIM", 2, second);
}

TEST_F(AmountSums, MissingTablesFail) {
  // Takes back the tables published in SetUp. The rows still exist, so the failures below come
  // from the missing tables and not from missing data.
  WithdrawAllDocumentTables();
  dbaccess::TCBTable& claim = OpenTable("BCCLAIM");
  claim.GoTop();
  const testing::FunctionCase cases[] = {
      {0, "RWT_SUM_REVCODE_UNITS(01)", "fails"},
      {0, "RWT_HAS_ACCOM_LINE()", "fails"},
      {0, "RWT_VALUE_CODE_AMOUNT()", "fails"},
  };
  RunCases(claim.DataHandle(), cases);
}

}  // namespace
}  // namespace edits
