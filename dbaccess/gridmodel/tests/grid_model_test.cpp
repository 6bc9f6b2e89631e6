#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <set>
#include <string>

#include "dbaccess/datasets/cb_tableset.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "dbaccess/tests/fixture.h"

namespace dbaccess {
namespace {

using gridmodel::TCBGridModel;

// Made once and never destroyed: tearing Qt down during static destruction
// crashes the offscreen platform.
QApplication& App() {
    static int argc = 1;
    static char name[] = "gridmodel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

constexpr int kBigRows = 500000;

// One big table for the whole suite: building it takes a few seconds.
class GridModelBig : public testing::DbFixture {
protected:
    void SetUp() override {
        App();
        DbFixture::SetUp();
        CreateTables({"Claims"});
        auto t = MakeTable("CLAIMS");
        t->Exclusive = TExclusive::exTrue;
        t->Open();
        for (int i = 1; i <= kBigRows; ++i) {
            t->AppendStart();
            t->ReplaceInteger("CLAIM", i);
            t->ReplaceString("NAME", i % 2 ? "ODD \xE9" : "EVEN");
            ASSERT_TRUE(t->AppendEnd());
        }
        t->Close();
        ds = std::make_unique<TCBTableSet>();
        ds->SetDataBaseName("cdbTest");
        ds->SetFileAlias("CLAIMS");
        ds->Open();
    }
    void TearDown() override {
        ds.reset();
        DbFixture::TearDown();
    }
    std::unique_ptr<TCBTableSet> ds;
};

TEST_F(GridModelBig, FirstScreenAndEndReadAboutAScreen) {
    TCBGridModel model(ds.get());
    model.SetColumns({"CLAIM", "NAME"});
    ASSERT_TRUE(model.CountKnown());
    ASSERT_EQ(model.rowCount(), kBigRows);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    ds->Table().ResetEngineMoves();

    for (int r = 0; r < 30; ++r) EXPECT_EQ(model.data(model.index(r, 0)).toString(), QString::number(r + 1));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QString::fromUtf8("ODD \xC3\xA9"));
    for (int r = kBigRows - 30; r < kBigRows; ++r)
        EXPECT_EQ(model.data(model.index(r, 0)).toString(), QString::number(r + 1));
    EXPECT_LE(model.RowsRead(), 2u * model.PageSize);
    EXPECT_LE(ds->Table().EngineMoves(), 4u * model.PageSize);

    // A view on top: showing it and jumping to the end stays near a screen.
    QTableView view;
    view.resize(600, 400);
    TCBGridModel viewed(ds.get());
    view.setModel(&viewed);
    ds->Table().ResetEngineMoves();
    view.show();
    QApplication::processEvents();
    view.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GT(viewed.RowsRead(), 0u);
    EXPECT_LE(viewed.RowsRead(), 4u * viewed.PageSize);
    EXPECT_LE(ds->Table().EngineMoves(), 6u * viewed.PageSize);
    EXPECT_EQ(viewed.data(viewed.index(kBigRows - 1, 0)).toString(), QString::number(kBigRows));
}

class GridModelSmall : public testing::DbFixture {
protected:
    void SetUp() override {
        App();
        DbFixture::SetUp();
        CreateTables({"Claims"});
        auto t = MakeTable("CLAIMS");
        t->Open();
        for (int i = 1; i <= 150; ++i) AddClaim(*t, i, "N" + std::to_string(i));
        t->Close();
        ds = std::make_unique<TCBTableSet>();
        ds->SetDataBaseName("cdbTest");
        ds->SetFileAlias("CLAIMS");
        ds->Open();
    }
    void TearDown() override {
        ds.reset();
        DbFixture::TearDown();
    }
    std::unique_ptr<TCBTableSet> ds;
};

TEST_F(GridModelSmall, UnknownCountGrowsPageByPage) {
    ds->SetFilter("CLAIM > 20");
    ds->SetFiltered(true);
    TCBGridModel model(ds.get());
    EXPECT_FALSE(model.CountKnown());
    EXPECT_EQ(model.rowCount(), 0);
    int rounds = 0;
    while (model.canFetchMore(QModelIndex())) {
        model.fetchMore(QModelIndex());
        ++rounds;
    }
    EXPECT_EQ(model.rowCount(), 130);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "21");
    EXPECT_EQ(model.data(model.index(129, 0)).toString(), "150");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NAME");
}

TEST_F(GridModelSmall, EvictedPagesComeBackAndTheDataSetKeepsItsRecord) {
    // Shown deleted records let record order address rows directly.
    for (TSetDeleted deleted : {TSetDeleted::sdDefault, TSetDeleted::sdFalse}) {
        SCOPED_TRACE(static_cast<int>(deleted));
        ds->Close();
        ds->SetSetDeleted(deleted);
        ds->Open();
        TCBGridModel model(ds.get());
        model.MaxPages = 1;
        ds->GoToRecNo(77);
        for (int r : {0, 149, 70, 0, 100, 64, 63})
            EXPECT_EQ(model.data(model.index(r, 1)).toString(), QString("N%1").arg(r + 1)) << r;
        EXPECT_LE(model.RowsRead(), 7u * model.PageSize);
        ds->Next();
        EXPECT_EQ(ds->FieldAsInteger("CLAIM"), 78);
        ds->Edit();
        ds->ReplaceString("NAME", "CHANGED");
        ds->Post();
        model.Reset();
        EXPECT_EQ(model.data(model.index(77, 1)).toString(), "CHANGED");
        EXPECT_EQ(model.data(model.index(77, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
        ds->Edit();
        ds->ReplaceString("NAME", "N78");
        ds->Post();
    }
}

TEST_F(GridModelSmall, ARowThatCannotBeReadIsReportedAndNotRepeated) {
    // Another program cuts the file: the last 50 records are gone.
    const std::string path = dir + "CLAIMS.DBF";
    unsigned char header[12] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    const long recordLength = header[10] | (header[11] << 8);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1 - 50 * recordLength);
    ds->SetFilter("CLAIM > 0");  // rows are learned page by page
    ds->SetFiltered(true);
    TCBGridModel model(ds.get());
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.data(model.index(99, 0)).toString(), "100");
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"No Records"});
}

// Code lists: deleted rows stay in the file until a pack, so the row count
// must come from a tag that leaves them out, not from the record count.
class GridModelCodes : public testing::DbFixture {
protected:
    void SetUp() override {
        App();
        DbFixture::SetUp();
        WriteFile("Stru.txt", R"(DEFINEFILE('CODES')
DESCRIPTION('Codes')
DEFINEFIELD('CODE','C',6,0)
DEFINEFIELD('DESC','C',30,0)
DEFINETAG('LIVE','CODE','.NOT.DELETED()',FALSE,FALSE)
DEFINETAG('ALL','CODE','',FALSE,FALSE)
DEFINETAG('BY_DESC','DESC','.NOT.DELETED()',FALSE,FALSE)
)");
        CreateTables({"Codes"});
    }
    void Fill(int rows) {
        auto t = MakeTable("CODES");
        t->Exclusive = TExclusive::exTrue;
        t->Open();
        for (int i = 1; i <= rows; ++i) {
            t->AppendStart();
            t->ReplaceString("CODE", Code(i));
            t->ReplaceString("DESC", "ROW " + std::to_string(i));
            ASSERT_TRUE(t->AppendEnd());
        }
        t->Close();
    }
    static std::string Code(int i) {
        std::string c = std::to_string(i);
        return std::string(6 - c.size(), '0') + c;
    }
    void Open(const char* tag) {
        ds = std::make_unique<TCBTableSet>();
        ds->SetDataBaseName("cdbTest");
        ds->SetFileAlias("CODES");
        ds->Open();
        ds->SetTag(tag);
        ds->First();
    }
    void Delete(int i) {
        ASSERT_TRUE(ds->Seek(Code(i)));
        ASSERT_TRUE(ds->LockAndEdit());
        ds->Delete();
        ds->PostAndUnlock();
    }
    void TearDown() override {
        ds.reset();
        DbFixture::TearDown();
    }
    std::unique_ptr<TCBTableSet> ds;
};

TEST_F(GridModelCodes, DeletedRowsLeaveNoBlankRowAtTheEnd) {
    Fill(20);
    Open("LIVE");
    for (int i : {3, 7, 20}) ASSERT_NO_FATAL_FAILURE(Delete(i));
    struct Case {
        const char* tag;
        const char* low;
        const char* high;
        bool countKnown;
        int rows;
        const char* first;
        const char* last;
    } cases[] = {
        {"LIVE", "", "", true, 17, "000001", "000019"},
        {"LIVE", "00001", "00001", true, 10, "000010", "000019"},
        {"LIVE", "000002", "000008", true, 5, "000002", "000008"},
        {"LIVE", "9", "9", true, 0, nullptr, nullptr},
        {"ALL", "", "", false, 17, "000001", "000019"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.low);
        ds->SetTag(c.tag);
        ds->SetScope(c.low, c.high);
        ds->First();
        TCBGridModel model(ds.get());
        model.SetColumns({"CODE", "DESC"});
        EXPECT_EQ(model.CountKnown(), c.countKnown);
        EXPECT_EQ(model.RowsRead(), 0u);
        while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
        ASSERT_EQ(model.rowCount(), c.rows);
        if (!c.first) continue;
        EXPECT_EQ(model.data(model.index(0, 0)).toString(), c.first);
        // End: the last row read backward from the end of the range.
        TCBGridModel end(ds.get());
        end.SetColumns({"CODE", "DESC"});
        while (end.canFetchMore(QModelIndex())) end.fetchMore(QModelIndex());
        EXPECT_EQ(end.data(end.index(c.rows - 1, 0)).toString(), c.last);
        ds->ClearScope();
    }
}

TEST_F(GridModelCodes, ABigTagCountsItsRangeAndFindsTheRowOfTheCurrentRecord) {
    constexpr int kRows = 100000;
    Fill(kRows);
    Open("LIVE");
    ASSERT_NO_FATAL_FAILURE(Delete(500));
    TCBGridModel model(ds.get());
    model.SetColumns({"CODE", "DESC"});
    ASSERT_TRUE(model.CountKnown());
    EXPECT_EQ(model.rowCount(), kRows - 1);
    for (int r = 0; r < 40; ++r) EXPECT_EQ(model.data(model.index(r, 0)).toString(), QString::fromStdString(Code(r + 1)));
    EXPECT_LE(model.RowsRead(), static_cast<std::uint64_t>(model.PageSize));
    EXPECT_EQ(model.data(model.index(kRows - 2, 0)).toString(), QString::fromStdString(Code(kRows)));
    EXPECT_LE(model.RowsRead(), 2u * model.PageSize);

    for (int code : {1, 499, 501, 77777, kRows}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(ds->Seek(Code(code)));
        const int row = model.RowOfCurrent();
        EXPECT_EQ(row, code < 500 ? code - 1 : code - 2);
        EXPECT_EQ(model.BookmarkOf(row), ds->GetActiveRecNo());
    }
    ds->SetScope("0123", "0125");
    ds->First();
    model.Reset();
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.data(model.index(299, 0)).toString(), "012599");
}

TEST_F(GridModelCodes, APageIsReadOnlyAsFarAsItsRowsAreShown) {
    Fill(1000);
    Open("LIVE");
    ds->SetScope("0005", "0005");  // 000500 .. 000599
    ds->First();
    TCBGridModel model(ds.get());
    model.SetColumns({"CODE", "DESC"});
    ASSERT_EQ(model.rowCount(), 100);
    ds->Table().ResetEngineMoves();
    for (int r = 0; r < 40; ++r) ASSERT_EQ(model.data(model.index(r, 0)).toString(), QString::fromStdString(Code(500 + r)));
    EXPECT_EQ(model.RowsRead(), 40u);
    EXPECT_LE(ds->Table().EngineMoves(), 44u);  // one positioning, then a skip a row
    // Further rows go on from where the page stopped, also after the
    // dataset moved the source elsewhere.
    ds->Last();
    for (int r = 40; r < 100; ++r) ASSERT_EQ(model.data(model.index(r, 1)).toString(), QString("ROW %1").arg(500 + r));
    EXPECT_EQ(model.RowsRead(), 100u);
    EXPECT_EQ(model.BookmarkOf(99), ds->GetActiveRecNo());
}

TEST_F(GridModelCodes, ADeferredCountReadsTheFirstScreenAndCountsOnceScrolledPast) {
    Fill(1000);
    Open("LIVE");
    ASSERT_NO_FATAL_FAILURE(Delete(550));
    struct Case {
        const char* low;
        int rows;
        const char* last;
    } cases[] = {
        {"0005", 99, "000599"},  // more than a screen
        {"00099", 10, "000999"},  // less: the first screen is all of it
        {"9", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        ds->SetScope(c.low, c.low);
        ds->First();
        TCBGridModel model(ds.get());
        model.DeferCount = true;
        model.ScreenRows = 40;
        model.SetColumns({"CODE", "DESC"});
        EXPECT_FALSE(model.CountKnown());
        EXPECT_EQ(model.rowCount(), 0);
        ASSERT_TRUE(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        const int screen = std::min(40, c.rows);
        EXPECT_EQ(model.rowCount(), screen);
        EXPECT_EQ(model.RowsRead(), static_cast<std::uint64_t>(screen));
        EXPECT_FALSE(model.CountKnown());
        EXPECT_EQ(model.canFetchMore(QModelIndex()), c.rows > screen);
        EXPECT_EQ(model.RowOfCurrent(), c.rows ? 0 : -1);  // on the first screen: still not counted
        EXPECT_FALSE(model.CountKnown());
        while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
        ASSERT_EQ(model.rowCount(), c.rows);
        if (c.last) {
            EXPECT_EQ(model.data(model.index(c.rows - 1, 0)).toString(), c.last);
        }
        ds->ClearScope();
    }

    // The current record past the first screen is found by the count.
    ds->SetScope("0005", "0005");
    ds->First();
    TCBGridModel model(ds.get());
    model.DeferCount = true;
    model.ScreenRows = 40;
    model.SetColumns({"CODE", "DESC"});
    ASSERT_TRUE(ds->Seek(Code(577)));
    EXPECT_EQ(model.RowOfCurrent(), 76);
    EXPECT_TRUE(model.CountKnown());
    EXPECT_EQ(model.rowCount(), 99);

    // In a view: the range change shows its first rows; scrolled to the end
    // the view has every row of the range.
    ds->First();
    QTableView view;
    view.resize(600, 300);
    TCBGridModel viewed(ds.get());
    viewed.DeferCount = true;
    viewed.ScreenRows = 40;
    viewed.SetColumns({"CODE", "DESC"});
    view.setModel(&viewed);
    view.show();
    QApplication::processEvents();
    ASSERT_FALSE(viewed.CountKnown());
    EXPECT_EQ(viewed.rowCount(), 40);
    EXPECT_EQ(view.indexAt(QPoint(1, 1)).data().toString(), "000500");
    for (int i = 0; i < 2; ++i) {
        view.scrollToBottom();
        QApplication::processEvents();
    }
    EXPECT_EQ(viewed.rowCount(), 99);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    const QModelIndex bottom = view.indexAt(QPoint(1, view.viewport()->height() - 2));
    EXPECT_EQ(bottom.row(), 98);
    EXPECT_EQ(bottom.data().toString(), "000599");
    EXPECT_LE(viewed.RowsRead(), 40u + 2u * viewed.PageSize);
}

// A query set over a tag whose filter and range hold exactly its rows knows
// its count at once and reaches the middle or the end by row number; one
// walked in another tag's order is counted on that tag all the same and
// reaches the end from there; other queries read their first page, then
// count their rows in one pass once the view asks past it, and read the end
// from there. Deleted rows, rows outside the range and rows the query tests
// itself leave no blank row, and after another handle adds and deletes rows
// a re-query follows.
TEST_F(GridModelCodes, AQuerySetCountsFromItsTagAndJumpsByRowNumber) {
    constexpr int kRows = 40000;  // more rows than a count keeps to sort
    Fill(kRows);
    Open("LIVE");
    std::set<int> deleted = {150, 151, 20000, kRows};
    for (int i : deleted) ASSERT_NO_FATAL_FAILURE(Delete(i));
    struct Case {
        const char* query;
        const char* sort;
        bool countKnown;
        int from, to, skipped;  // codes from..to, less the deleted and `skipped`
    } cases[] = {
        {"CODE >= '000100'", "CODE", true, 100, kRows, 0},
        {"CODE >= '000100' .AND. CODE <= '000199'", "CODE", true, 100, 199, 0},
        {"CODE >= '000100' .AND. DESC <> 'ROW 170'", "CODE", false, 100, kRows, 170},
        {"CODE >= '000100'", "DESC", true, 100, kRows, 0},  // walked on BY_DESC, counted on LIVE
    };
    // The codes in the sort's order; rows added later (codes past kRows) are "ADDED".
    auto inOrder = [&](const Case& c, std::vector<std::string> codes) {
        const auto desc = [&](const std::string& code) {
            const int i = std::stoi(code);
            return i > kRows ? std::string("ADDED") : "ROW " + std::to_string(i);
        };
        if (std::string(c.sort) == "DESC")
            std::stable_sort(codes.begin(), codes.end(),
                             [&](const std::string& a, const std::string& b) { return desc(a) < desc(b); });
        return codes;
    };
    auto expected = [&](const Case& c) {
        std::vector<std::string> codes;
        for (int i = c.from; i <= c.to; ++i)
            if (!deleted.count(i) && i != c.skipped) codes.push_back(Code(i));
        return inOrder(c, codes);
    };
    auto expectRows = [&](TCBGridModel& model, const std::vector<std::string>& want) {
        ASSERT_EQ(model.rowCount(), static_cast<int>(want.size()));
        const int n = static_cast<int>(want.size());
        for (int row : {n - 1, n / 2, 0, n - 2, 1})
            EXPECT_EQ(model.data(model.index(row, 0)).toString().toStdString(), want[static_cast<std::size_t>(row)])
                << "row " << row;
    };
    auto openQuery = [](TwwCBQSet& qs, const Case& c) {
        qs.SetDataBaseName("cdbTest");
        qs.SetFileAlias("CODES");
        qs.SetQueryExpr(c.query);
        qs.SetSortExpr(c.sort);
        qs.ExecuteOnOpen = true;
        qs.Open();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " by " + c.sort);
        TwwCBQSet qs;
        openQuery(qs, c);
        TCBGridModel model(&qs);
        model.SetColumns({"CODE", "DESC"});
        EXPECT_EQ(model.CountKnown(), c.countKnown);
        if (!c.countKnown) {
            EXPECT_EQ(model.rowCount(), 0);
            while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
            EXPECT_TRUE(model.CountKnown());
            EXPECT_EQ(model.RowsRead(), static_cast<std::uint64_t>(model.PageSize));  // the first page only
        }
        const std::uint64_t before = model.RowsRead();
        ASSERT_NO_FATAL_FAILURE(expectRows(model, expected(c)));
        if (c.countKnown) {
            EXPECT_LE(model.RowsRead() - before, 4u * model.PageSize);
        }
        qs.Last();
        EXPECT_EQ(model.RowOfCurrent(), model.rowCount() - 1);
    }

    // Another handle deletes and adds rows; the re-query follows, counted on
    // the walked tag or on another.
    TwwCBQSet byCode, byDesc;
    openQuery(byCode, cases[0]);
    openQuery(byDesc, cases[3]);
    TCBGridModel codeModel(&byCode), descModel(&byDesc);
    codeModel.SetColumns({"CODE", "DESC"});
    descModel.SetColumns({"CODE", "DESC"});
    ASSERT_NO_FATAL_FAILURE(expectRows(codeModel, expected(cases[0])));
    ASSERT_NO_FATAL_FAILURE(expectRows(descModel, expected(cases[3])));
    for (int i : {103, 15000, kRows - 1}) {
        ASSERT_NO_FATAL_FAILURE(Delete(i));
        deleted.insert(i);
    }
    auto t = MakeTable("CODES");
    t->Open();
    for (int i : {50, kRows + 1, kRows + 2}) {
        t->AppendStart();
        t->ReplaceString("CODE", Code(i));
        t->ReplaceString("DESC", "ADDED");
        ASSERT_TRUE(t->AppendEnd());
    }
    t->Close();
    for (const Case* c : {&cases[0], &cases[3]}) {
        SCOPED_TRACE(std::string("after the other handle, by ") + c->sort);
        std::vector<std::string> want = expected(*c);
        want.push_back(Code(kRows + 1));
        want.push_back(Code(kRows + 2));
        want = inOrder(*c, want);
        TwwCBQSet& qs = c == &cases[0] ? byCode : byDesc;
        TCBGridModel& model = c == &cases[0] ? codeModel : descModel;
        qs.SetQueryExpr(c->query);  // run again
        model.Reset();
        EXPECT_TRUE(model.CountKnown());
        ASSERT_NO_FATAL_FAILURE(expectRows(model, want));
    }

    // A query the index does not count: a row another handle adds between
    // the count and the read of the end waits for the re-query, which counts
    // it; the rows shown under the count taken are those counted, each once
    // and in order, none left out for it.
    const Case& tested = cases[2];
    std::vector<std::string> want = expected(tested);
    want.push_back(Code(kRows + 1));
    want.push_back(Code(kRows + 2));
    TwwCBQSet qs;
    openQuery(qs, tested);
    TCBGridModel model(&qs);
    model.SetColumns({"CODE", "DESC"});
    model.fetchMore(QModelIndex());
    model.fetchMore(QModelIndex());
    ASSERT_TRUE(model.CountKnown());
    const int counted = model.rowCount();
    ASSERT_EQ(counted, static_cast<int>(want.size()));
    t->Open();
    t->AppendStart();
    t->ReplaceString("CODE", Code(kRows + 3));
    t->ReplaceString("DESC", "ADDED");
    ASSERT_TRUE(t->AppendEnd());
    t->Close();
    std::vector<std::string> shown;
    for (int row = counted - 20; row < counted; ++row)
        shown.push_back(model.data(model.index(row, 0)).toString().toStdString());
    EXPECT_EQ(shown, std::vector<std::string>(want.end() - 20, want.end()));
    want.push_back(Code(kRows + 3));
    qs.SetQueryExpr(tested.query);
    model.Reset();
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    ASSERT_NO_FATAL_FAILURE(expectRows(model, want));
}

// A query the index does not count, on more rows than a count keeps: rows
// another handle deletes, changes out of the query or adds between the
// count and the read of the end change the rows at the end (the count
// stands until the re-query), but read from the end back to the top no row
// is shown twice, none is left out, and no deleted or changed row is shown.
TEST_F(GridModelCodes, RowsGoneBetweenTheCountAndTheEndAreNeitherShownNorDoubled) {
    constexpr int kRows = 40000;
    Fill(kRows);
    Open("LIVE");
    TwwCBQSet qs;
    qs.SetDataBaseName("cdbTest");
    qs.SetFileAlias("CODES");
    qs.SetQueryExpr("CODE >= '000100' .AND. DESC <> 'ROW 170'");
    qs.SetSortExpr("CODE");
    qs.ExecuteOnOpen = true;
    qs.Open();
    TCBGridModel model(&qs);
    model.SetColumns({"CODE", "DESC"});
    while (model.canFetchMore(QModelIndex())) model.fetchMore(QModelIndex());
    ASSERT_TRUE(model.CountKnown());
    const int counted = model.rowCount();
    ASSERT_EQ(counted, kRows - 99 - 1);
    const std::set<int> deleted = {5000, 39990};
    for (int i : deleted) ASSERT_NO_FATAL_FAILURE(Delete(i));
    ASSERT_TRUE(ds->Seek(Code(20000)));
    ASSERT_TRUE(ds->LockAndEdit());
    ds->ReplaceString("DESC", "ROW 170");
    ds->PostAndUnlock();
    auto t = MakeTable("CODES");
    t->Open();
    t->AppendStart();
    t->ReplaceString("CODE", Code(30000));  // beside the row of that code
    t->ReplaceString("DESC", "ADDED");
    ASSERT_TRUE(t->AppendEnd());
    t->Close();
    std::set<std::string> gone = {Code(20000)};
    for (int i : deleted) gone.insert(Code(i));
    std::map<std::string, int> rowOf;  // code and description: the added row shares its code
    std::vector<std::string> shown;
    for (int row = counted - 1; row >= 0; --row) {
        const std::string code = model.data(model.index(row, 0)).toString().toStdString();
        if (code.empty()) continue;  // a row the count still holds
        EXPECT_EQ(gone.count(code), 0u) << "row " << row << " shows " << code;
        const std::string desc = model.data(model.index(row, 1)).toString().toStdString();
        const auto [it, fresh] = rowOf.emplace(code + " " + desc, row);
        EXPECT_TRUE(fresh) << code << " at rows " << it->second << " and " << row;
        shown.push_back(code);
    }
    std::reverse(shown.begin(), shown.end());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(rowOf.count(Code(30000) + " ADDED"), 1u);
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(counted) - gone.size() + 1);
}

}  // namespace
}  // namespace dbaccess
