// The filter test for one claim reads the record again, so a change by
// another handle decides it, and never raises.
#include "claims/operations/list/claim_filter_test.h"

#include <gtest/gtest.h>

#include "claims/operations/list/list_filter.h"
#include "claims/operations/list/tests/claim_rows.h"
#include "core/test_support.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"

namespace claims::operations::list {
namespace {

class ClaimFilterTest : public core::testing::MainDatabase {
protected:
    void SetUp() override {
        MainDatabase::SetUp();
        CreateTables({"Institutional Claims"});
        testing::ClaimRow one, two;
        one.claim = 1;
        two.claim = 2;
        two.location = "TR";
        testing::AppendClaims("BCCLAIM", {one, two});
    }
};

TEST_F(ClaimFilterTest, TableAndQuerySet) {
    const std::string filter = "LOCATION='CL'.AND.CLAIM>0";
    dbaccess::TCBTable table;
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("BCCLAIM");
    table.Open();
    table.GoTop();
    EXPECT_TRUE(TableClaimPassesListFilter(table, 1, filter));
    EXPECT_FALSE(TableClaimPassesListFilter(table, 2, filter));       // another claim
    EXPECT_FALSE(TableClaimPassesListFilter(table, 1, ""));           // no filter yet
    EXPECT_FALSE(TableClaimPassesListFilter(table, 1, "LOCATION=="));  // cannot parse
    EXPECT_TRUE(TableClaimPassesListFilter(table, 1, filter));        // the engine error was cleared

    dbaccess::TwwCBQSet query;
    query.SetDataBaseName(core::kMainDataBaseName);
    query.SetFileAlias("BCCLAIM");
    query.SetQueryExpr("CLAIM>0");
    query.SetSortExpr("CLAIM");
    query.Open();
    query.First();
    EXPECT_TRUE(ClaimPassesListFilter(query, 1, filter));
    testing::ChangeClaim("BCCLAIM", 1, "LOCATION", "TR");
    EXPECT_FALSE(ClaimPassesListFilter(query, 1, filter));
    EXPECT_FALSE(TableClaimPassesListFilter(table, 1, filter));
    query.Close();
    EXPECT_FALSE(ClaimPassesListFilter(query, 1, filter));
}

// In name order the first row is not the first record: the row's own record
// is read, whatever its place.
TEST_F(ClaimFilterTest, AQueryInNameOrderReadsTheRowsRecord) {
    testing::ChangeClaim("BCCLAIM", 1, "C_PATLNAME", "ZED");
    testing::ChangeClaim("BCCLAIM", 2, "C_PATLNAME", "ABLE");
    testing::ChangeClaim("BCCLAIM", 2, "LOCATION", "CL");
    const std::string filter = "LOCATION='CL'.AND.CLAIM>0";
    dbaccess::TwwCBQSet query;
    query.SetDataBaseName(core::kMainDataBaseName);
    query.SetFileAlias("BCCLAIM");
    query.SetQueryExpr("CLAIM>0");
    query.SetSortExpr("C_PATLNAME");
    query.Open();
    query.First();
    ASSERT_EQ(query.FieldAsInteger("CLAIM"), 2);
    EXPECT_TRUE(ClaimPassesListFilter(query, 2, filter));
    query.Next();
    ASSERT_EQ(query.FieldAsInteger("CLAIM"), 1);
    EXPECT_TRUE(ClaimPassesListFilter(query, 1, filter));
    testing::ChangeClaim("BCCLAIM", 1, "LOCATION", "TR");
    EXPECT_FALSE(ClaimPassesListFilter(query, 1, filter));
    // The dataset stays on its row.
    EXPECT_EQ(query.FieldAsInteger("CLAIM"), 1);
    query.Close();
}

// The query error goes to the activity log of each claim type.
TEST_F(ClaimFilterTest, AQueryErrorIsLoggedForEachClaimType) {
    LogClaimListQueryError(*c, "CLAIM>0.AND.", "CLAIM");
    for (const char* log : {"BCCLMACT.LOG", "BSCLMACT.LOG"})
        EXPECT_NE(core::test_support::readFile(install + log)
                      .find("Claim List Query Error: QueryStr = 'CLAIM>0.AND.'"),
                  std::string::npos)
            << log;
}

}  // namespace
}  // namespace claims::operations::list
