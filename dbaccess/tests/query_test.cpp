/*
 * Checks queries over the CLAIMS and KEYED tables: filter text, sort order, counts and bookmarks.
 * A query is opened, given its text and sort, and must be placed with GoTop before it can skip.
 * Bookmarks are places in the result and not record numbers, and the count becomes known only once
 * the end has been reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_query.h"
#include "dbaccess/tests/fixture.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

// Ten rows whose CLAIM equals their record number, with NAME alternating between ODD and EVEN, and
// record 3 deleted.
class DbaccessQuery : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Claims"});
        auto t = MakeTable("CLAIMS");
        t->Open();
        for (int i = 1; i <= 10; ++i) AddClaim(*t, i, i % 2 ? "ODD" : "EVEN");
        t->Go(3);
        // The record is locked before it is deleted and released afterwards.
        ASSERT_TRUE(t->RecordLock());
        t->Delete();
        t->Unlock();
    }
    std::unique_ptr<TCBQuery> MakeQuery() {
        auto q = std::make_unique<TCBQuery>();
        q->DataBaseName = "cdbTest";
        q->SetFileAlias("CLAIMS");
        return q;
    }
    std::vector<int> Walk(TCBQuery& q) {
        std::vector<int> seen;
        for (q.GoTop(); !q.Eof(); q.Skip(1)) seen.push_back(q.FieldAsInteger("CLAIM"));
        return seen;
    }
};

TEST_F(DbaccessQuery, RequiresGoTopFirst) {
    auto q = MakeQuery();
    q->Open();
    try {
        q->Skip(1);
        ADD_FAILURE();
    } catch (const ECBQueryError& e) {
        EXPECT_STREQ(e.what(),
                     "The CLAIMS query/relation has not yet been initialized with \"GoTop\" for this Skip request.");
    }
    // Even with no query set, the text carries the condition that hides deleted records.
    EXPECT_EQ(q->QueryText(), ".NOT. DELETED()");
}

TEST_F(DbaccessQuery, EmptyQueryStillHidesDeletedRecords) {
    auto q = MakeQuery();
    q->Open();
    // An empty query does not lift the hiding: record 3 is still left out.
    q->SetQuery("");
    EXPECT_EQ(Walk(*q), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10}));
    q->SetQuery("NAME = 'ODD'");
    q->SetSort("-CLAIM");
    // The text reads back as given, without the deleted condition, yet that still applies: odd
    // claims 9, 7, 5, 3, 1 lose the 3, which leaves four rows.
    EXPECT_EQ(q->QueryText(), "NAME = 'ODD'");
    EXPECT_EQ(Walk(*q), (std::vector<int>{9, 7, 5, 1}));
    EXPECT_EQ(q->ResultCount(), 4);
}

TEST_F(DbaccessQuery, PositionsCountLazilyAndBookmarksTakeTheNearerEnd) {
    auto q = MakeQuery();
    // Deleted rows are shown here, so the result has ten rows and place, record number and CLAIM
    // agree.
    q->SetDeleted = TSetDeleted::sdFalse;
    q->Open();
    q->GoTop();
    q->Skip(-1);
    EXPECT_TRUE(q->BOF());
    EXPECT_EQ(q->BookMark(), 1);
    // -1 means not yet counted. GoTop and a skip back do not reach the end; GoBottom does, and the
    // count becomes 10.
    EXPECT_EQ(q->ResultCount(), -1);
    q->GoBottom();
    EXPECT_EQ(q->ResultCount(), 10);
    EXPECT_EQ(q->BookMark(), 10);
    EXPECT_TRUE(q->LastInFile());
    q->Skip(1);
    EXPECT_TRUE(q->Eof());
    q->GoBookMark(7);
    EXPECT_EQ(q->FieldAsInteger("CLAIM"), 7);
    q->Skip(1);
    // From place 8 this runs past the tenth row, so the bookmark below has to be reached from the
    // end-of-file state.
    q->Skip(5);
    q->GoBookMark(3);
    EXPECT_EQ(q->FieldAsInteger("CLAIM"), 3);
    EXPECT_THROW(q->SetSort("CLAIM +"), ECBQueryError);
}

TEST_F(DbaccessQuery, RowsAddedAfterGoTopAreFoundWhenDeletedRowsAreShown) {
    CreateTables({"Keyed"});
    auto keyed = MakeTable("KEYED");
    keyed->Open();
    auto add = [&](const char* code) {
        keyed->AppendStart();
        keyed->ReplaceString("CODE", code);
        keyed->AppendEnd();
    };
    for (const char* code : {"A1", "A2", "A3", "A4", "A5", "A6"}) add(code);
    auto q = std::make_unique<TCBQuery>();
    q->DataBaseName = "cdbTest";
    q->SetFileAlias("KEYED");
    q->SetDeleted = TSetDeleted::sdFalse;
    q->Open();
    q->SetSort("CODE");
    q->SetQuery("CODE >= 'A'");
    q->GoTop();
    q->Skip(5);
    // The row is added through another data source after the query was built. The query must stay
    // on A6, yet no longer take it for the last row.
    add("A7");  // another workstation's row
    EXPECT_EQ(q->FieldAsString("CODE").substr(0, 2), "A6");
    EXPECT_FALSE(q->LastInFile());
    q->GoBottom();
    EXPECT_EQ(q->FieldAsString("CODE").substr(0, 2), "A7");
    EXPECT_EQ(q->BookMark(), 7);
    add("A8");
    q->GoTop();
    q->Skip(3);
    add("A9");
    // Nine rows exist by now, the last added after GoTop, so the bookmark must count rows that the
    // start of the walk did not have.
    q->GoBookMark(9);
    EXPECT_EQ(q->FieldAsString("CODE").substr(0, 2), "A9");
    keyed->Close();
}

}  // namespace
}  // namespace dbaccess
