/*
 * Exercises TwwCBQSet against a real CLAIMS table: filtering, sorting, navigation, bookmarks and
 * editing, then the rule for when a query runs. The fixture fills the table and hands the tests a
 * query set that is bound to it but not yet open. Walk moves the cursor through the whole result,
 * so a test needing a certain row must position again afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/tests/fixture.h"

namespace dbaccess {
namespace {

class DatasetsQuerySet : public testing::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Claims"});
        auto t = MakeTable("CLAIMS");
        t->Open();
        // Claims 1, 3, 5, 7 and 9 become ODD, so the filter used below selects five of the ten
        // rows.
        for (int i = 1; i <= 10; ++i) AddClaim(*t, i, i % 2 ? "ODD" : "EVEN");
        t->Close();
        qs = std::make_unique<TwwCBQSet>();
        qs->SetDataBaseName("cdbTest");
        qs->SetFileAlias("CLAIMS");
    }
    void TearDown() override {
        // The query set goes first, while the database set up by the base fixture still exists.
        qs.reset();
        DbFixture::TearDown();
    }
    std::vector<int> Walk() {
        std::vector<int> seen;
        for (qs->First(); !qs->Eof(); qs->Next()) seen.push_back(qs->FieldAsInteger("CLAIM"));
        return seen;
    }
    std::unique_ptr<TwwCBQSet> qs;
};

TEST_F(DatasetsQuerySet, QueryAndSortSelectTheRows) {
    qs->SetQueryExpr("NAME = 'ODD'");
    qs->SetSortExpr("-CLAIM");
    qs->ExecuteOnOpen = true;
    qs->Open();
    EXPECT_EQ(qs->FieldAsInteger("CLAIM"), 9);
    EXPECT_EQ(Walk(), (std::vector<int>{9, 7, 5, 3, 1}));
    EXPECT_FALSE(qs->IsSequenced());

    qs->SetSortExpr("CLAIM");  // already run: the new order shows at once
    EXPECT_EQ(qs->FieldAsInteger("CLAIM"), 1);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 5, 7, 9}));

    // -1 and 0 are accepted although no row has them. Record 6 is EVEN and the result has five
    // rows, so 6 is refused on either count.
    for (auto [bm, valid] : {std::pair{-1, true}, {0, true}, {5, true}, {6, false}})
        EXPECT_EQ(qs->BookmarkValid(bm), valid) << bm;
    try {
        qs->SetRecNo(2);
        ADD_FAILURE();
    } catch (const ECBDataSetError& e) {
        EXPECT_STREQ(e.what(), "RecNo is read-only in CBQuerySet.");
    }
    qs->Insert();  // does nothing on a query set
    EXPECT_EQ(qs->State(), TDataSetState::dsBrowse);

    // With the ascending sort the first row is claim 1, the first record added, which is why Go(1)
    // finds the edit below.
    qs->First();
    qs->Edit();
    qs->ReplaceString("NAME", "ODD ONE");
    qs->Post();
    // A separate table object reads the name back, so the check does not rest on what qs itself
    // holds.
    auto t = MakeTable("CLAIMS");
    t->Open();
    t->Go(1);
    EXPECT_EQ(t->FieldAsString("NAME"), "ODD ONE");
}

TEST_F(DatasetsQuerySet, NotRunUntilAskedAndSortOnlyStored) {
    qs->Open();
    EXPECT_TRUE(qs->IsEmpty());
    qs->SetSortExpr("-CLAIM");  // not run yet: only stored
    EXPECT_TRUE(qs->IsEmpty());
    // GoTop runs the query without ExecuteOnOpen. No filter is set, so the stored descending sort
    // puts claim 10 first.
    qs->GoTop();
    EXPECT_EQ(qs->FieldAsInteger("CLAIM"), 10);
}

}  // namespace
}  // namespace dbaccess
