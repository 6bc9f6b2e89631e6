/*
 * Runs TCBTable against real files, first in record order and then through tags. The first fixture
 * holds five CLAIMS rows and covers movement, deletion, file creation, packing and copying; the
 * second starts with an empty KEYED table and covers scopes, seeks, filters, saved state and index
 * files. The Walk helpers go from one end with Skip until end or beginning of file, so an expected
 * list states both order and visibility. Where speed matters, tests bound the engine moves counted
 * since the last reset.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "dbaccess/cb_errors.h"
#include "dbaccess/expr_quote.h"
#include "dbaccess/tests/fixture.h"
#include "platform/delphi/date_time.h"
#include "platform/paths/paths.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

// Returns the message, or a fixed text when nothing was thrown, so a missing exception shows up as
// a plain mismatch.
std::string what(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

class DbaccessTable : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Claims"});
        t = MakeTable("CLAIMS");
        t->Open();
        // CLAIM equals the record number, so the lists in the tests can be read as record numbers.
        for (int i = 1; i <= 5; ++i) AddClaim(*t, i, "N" + std::to_string(i));
    }
    void TearDown() override {
        // The table is released while its database and engine still exist; the base TearDown
        // destroys both.
        t.reset();
        DbFixture::TearDown();
    }
    // Leaves the table on the last record given, so callers move again before they test a
    // position.
    void DeleteRecords(std::initializer_list<int> recs) {
        for (int r : recs) {
            t->Go(r);
            ASSERT_TRUE(t->RecordLock());
            t->Delete();
            t->Unlock();
        }
    }
    std::vector<int> Walk() {
        std::vector<int> seen;
        for (t->GoTop(); !t->Eof(); t->Skip(1)) seen.push_back(t->FieldAsInteger("CLAIM"));
        return seen;
    }
    std::vector<int> WalkBack() {
        std::vector<int> seen;
        // A skip back from the first visible row sets BOF without moving. The loop stops there,
        // and that row is added once more as a negative number: with 2 and 4 visible the result is
        // 4, 2, -2.
        for (t->GoBottom(); !t->Eof() && !t->BOF(); t->Skip(-1)) seen.push_back(t->FieldAsInteger("CLAIM"));
        if (!t->Eof()) seen.push_back(-t->FieldAsInteger("CLAIM"));  // the record BOF stopped on
        return seen;
    }
    std::unique_ptr<TCBTable> t;
};

TEST_F(DbaccessTable, RecordOrderHidesDeletedRecords) {
    DeleteRecords({1, 3, 5});
    EXPECT_EQ(Walk(), (std::vector<int>{2, 4}));
    EXPECT_EQ(WalkBack(), (std::vector<int>{4, 2, -2}));
    t->SetDeleted = TSetDeleted::sdFalse;
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2, 3, 4, 5}));
    // The default setting hides deleted records here, so the top is record 2 and not 1.
    t->SetDeleted = TSetDeleted::sdDefault;
    t->GoTop();
    EXPECT_TRUE(t->FirstInFile());
    EXPECT_FALSE(t->LastInFile());
    EXPECT_EQ(t->RecNo(), 2);  // position kept by both
    t->Skip(1);
    EXPECT_TRUE(t->LastInFile());
}

TEST_F(DbaccessTable, SkipBackFromTheFirstValidRecordSetsBofAndStays) {
    DeleteRecords({1});
    t->GoTop();
    // Record 1 exists but is deleted, so the skip finds nothing valid before record 2 and has to
    // come back to it.
    t->Skip(-1);
    EXPECT_TRUE(t->BOF());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 2);
    // One step forward both clears BOF and moves on to record 3; it is not spent on leaving the
    // BOF state.
    t->Skip(1);
    EXPECT_FALSE(t->BOF());
    EXPECT_EQ(t->RecNo(), 3);
}

TEST_F(DbaccessTable, NoValidRecordAtAll) {
    DeleteRecords({1, 2, 3, 4, 5});
    // With no valid row, going to the bottom also reports end of file, so callers need to test Eof
    // after either move.
    t->GoBottom();
    EXPECT_TRUE(t->Eof());
    t->GoTop();
    EXPECT_TRUE(t->Eof());
    EXPECT_FALSE(t->ValidRecord());
}

TEST_F(DbaccessTable, GoOutsideTheFileIsEndOfFile) {
    // Record numbers run from 1 to 5 here, so 6 is the first one past the end. No exception is
    // expected, just an end-of-file position with record number 0.
    for (int rec : {0, -1, 6}) {
        t->Go(rec);
        EXPECT_TRUE(t->Eof()) << rec;
        EXPECT_EQ(t->BookMark(), 0) << rec;
        EXPECT_EQ(t->RecNo(), 0) << rec;
    }
    t->Go(3);
    EXPECT_EQ(t->BookMark(), 3);
    EXPECT_EQ(t->RecCount(), 5);
    TStateRecord state;
    t->GetState(state);
    t->GoTop();
    EXPECT_TRUE(t->SetState(state));
    EXPECT_EQ(t->RecNo(), 3);
    // A state can be restored once. The first SetState uses it up, and the second returns false.
    EXPECT_FALSE(t->SetState(state));
}

TEST_F(DbaccessTable, DefinitionsTakeOnlyDbaseTypes) {
    auto n = MakeTable("NEWONE");
    n->AddFieldDef("A", 'c', 5, 0);
    n->AddFieldDef("B", 'I', 4, 0);
    n->AddFieldDef("C", 'X', 4, 0);
    n->AddFieldDef("LONGFIELDNAME", 'N', 5, 1);
    ASSERT_EQ(n->FieldDefs().size(), 2u);
    EXPECT_EQ(n->FieldDefs()[0].FieldType, 'C');
    EXPECT_EQ(n->FieldDefs()[1].Name, "LONGFIELDN");
    n->CreateFile();
    EXPECT_TRUE(n->IsOpen());
    // Creating the file uses up the definitions. The same holds when creation fails, as below, so
    // they must be added again before another try.
    EXPECT_TRUE(n->FieldDefs().empty());
    EXPECT_EQ(n->FieldCount(), 2);
    n->Close();
    // Safety keeps an existing file.
    n->AddFieldDef("A", 'C', 5, 0);
    EXPECT_EQ(what([&] { n->CreateFile(); }), dir + "NEWONE.DBF could not be created.");
    EXPECT_TRUE(n->FieldDefs().empty());
    // With Safety off the existing file is replaced. Z being field 1 shows that the old structure
    // is gone.
    db->Safety = false;
    n->AddFieldDef("Z", 'C', 3, 0);
    n->CreateFile();
    EXPECT_EQ(n->FieldNo("Z"), 1);
    n->RemoveFile();
    EXPECT_FALSE(n->IsOpen());
    struct stat st;
    EXPECT_NE(stat((dir + "NEWONE.DBF").c_str(), &st), 0);
}

TEST_F(DbaccessTable, TempFileNames) {
    std::string alias;
    t->GetTempFileName("_$", alias);
    // The prefix is filled up to eight characters with a counter: "_$" leaves six digits, "CLAIMS"
    // leaves two.
    EXPECT_EQ(alias, "_$000000");
    WriteFile("_$000000.DBF", "");
    // A memo file alone is enough to make a name count as taken, so the next free one is 000002.
    WriteFile("_$000001.DBT", "");
    t->GetTempFileName("_$", alias);
    EXPECT_EQ(alias, "_$000002");
    // Seven characters leave one digit, hence ten names. With all ten taken the result is an empty
    // alias, which callers must check for.
    for (int i = 0; i <= 9; ++i) WriteFile("ABCDEFG" + std::to_string(i) + ".DBF", "");
    t->GetTempFileName("ABCDEFG", alias);
    EXPECT_EQ(alias, "");
    std::remove((dir + "ABCDEFG7.DBF").c_str());
    t->GetTempFileName("ABCDEFG", alias);
    EXPECT_EQ(alias, "ABCDEFG7");
    t->GetTempFileName("CLAIMS", alias);
    EXPECT_EQ(alias, "CLAIMS00");
}

TEST_F(DbaccessTable, ExclusiveUseIsCheckedBeforeAnyChange) {
    // Gives Pack something to remove, so the unchanged count of 5 proves that the refused calls
    // did nothing.
    DeleteRecords({2});
    struct Case {
        std::function<void()> run;
        std::string expected;
    } cases[] = {
        {[&] { t->Pack(); }, dir + "CLAIMS.DBF must be opened exclusively to pack it."},
        {[&] { t->Zap(1, 2); }, dir + "CLAIMS.DBF must be opened exclusively to zap it."},
        {[&] { t->ReIndex(); }, dir + "CLAIMS.DBF must be opened exclusively to re-index it."},
        {[&] { t->CreateIndex(t->GetIndexFileName()); },
         dir + "CLAIMS.DBF must be opened exclusively to create the primary index."},
    };
    for (const Case& c : cases) EXPECT_EQ(what(c.run), c.expected);
    EXPECT_TRUE(t->IsOpen());
    EXPECT_EQ(t->RecCount(), 5);
}

TEST_F(DbaccessTable, PackAndZap) {
    DeleteRecords({2, 4});
    t->Close();
    // The mode is set while the table is closed, so that the Open below uses it.
    t->Exclusive = TExclusive::exTrue;
    t->Open();
    t->Pack();
    EXPECT_EQ(t->RecCount(), 3);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 5}));
    // Packing renumbers the rows: claims 1, 3 and 5 are now records 1 to 3. Zap takes record
    // numbers, so 1 to 2 removes claims 1 and 3 and leaves 5.
    t->Zap(1, 2);
    EXPECT_EQ(Walk(), (std::vector<int>{5}));
}

TEST_F(DbaccessTable, AppendFromCopiesFieldsOfEqualNameAndType) {
    t->Go(1);
    ASSERT_TRUE(t->RecordLock());
    // Fills the N 7,2 field exactly: 1234.56 has seven characters. In the 9,3 target it becomes "
    // 1234.560".
    t->ReplaceFloat("AMOUNT", 1234.56);
    t->ReplaceMemo("NOTES", "memo one");
    t->Unlock();
    DeleteRecords({2});
    t->Close();

    auto target = MakeTable("TARGET");
    target->AddFieldDef("CLAIM", 'C', 8, 0);  // other type: not copied
    target->AddFieldDef("NAME", 'C', 4, 0);   // cut to the new width
    target->AddFieldDef("AMOUNT", 'N', 9, 3);  // re-formatted
    target->AddFieldDef("NOTES", 'M', 10, 0);
    target->CreateFile();
    target->AppendFrom("CLAIMS");
    // Five source rows less the deleted one. AppendFromAll then adds all five, which makes 9.
    EXPECT_EQ(target->RecCount(), 4);
    target->GoTop();
    EXPECT_EQ(target->FieldAsString("CLAIM"), "");
    EXPECT_EQ(target->FieldAsString("NAME"), "N1");
    EXPECT_EQ(target->FieldAsStringRaw("AMOUNT"), " 1234.560");
    EXPECT_EQ(target->FieldAsString("NOTES"), "memo one");

    target->AppendFromAll(dir + "CLAIMS.DBF");
    EXPECT_EQ(target->RecCount(), 9);
    target->SetDeleted = TSetDeleted::sdFalse;
    // Record 6 is the second row of the second copy (4 + 2), the deleted one, which must keep its
    // deletion mark.
    target->Go(6);
    EXPECT_TRUE(d4deleted(target->DataHandle()) > 0);
    EXPECT_EQ(target->FieldAsString("NAME"), "N2");

    EXPECT_EQ(what([&] { target->AppendFrom("NOSUCH"); }), "Could not open NOSUCH");
    // The failed open must not leave its code on the engine, where it could be taken for the
    // failure of a later call.
    EXPECT_EQ(engine->GetErrorCode(), 0);
}

TEST_F(DbaccessTable, AppendFromRefusesANumberTooWideForItsField) {
    t->Go(1);
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceFloat("AMOUNT", 1234.5);
    t->Unlock();
    t->Close();
    auto narrow = MakeTable("NARROW");
    narrow->AddFieldDef("AMOUNT", 'N', 5, 2);
    narrow->CreateFile();
    // 1234.5 with two decimals is "1234.50", seven characters for a field of five. The copy must
    // stop with an error and not store a cut number.
    EXPECT_EQ(what([&] { narrow->AppendFrom("CLAIMS"); }), "Value too wide for field AMOUNT.");
}

// ---- Tags, scopes, seeks and filters ----

class DbaccessKeyedTable : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Keyed"});
        k = MakeTable("KEYED");
        k->Open();
    }
    void TearDown() override {
        k.reset();
        DbFixture::TearDown();
    }
    void Add(const std::string& code, double num) {
        k->AppendStart();
        k->ReplaceString("CODE", code);
        k->ReplaceFloat("NUM", num);
        ASSERT_TRUE(k->AppendEnd());
    }
    std::vector<std::string> Walk() {
        std::vector<std::string> seen;
        for (k->GoTop(); !k->Eof(); k->Skip(1)) seen.push_back(k->FieldAsString("CODE"));
        return seen;
    }
    // Unlike the CLAIMS helper, this one does not add the row on which BOF stopped.
    std::vector<std::string> WalkBack() {
        std::vector<std::string> seen;
        for (k->GoBottom(); !k->Eof() && !k->BOF(); k->Skip(-1)) seen.push_back(k->FieldAsString("CODE"));
        return seen;
    }
    std::unique_ptr<TCBTable> k;
};

TEST_F(DbaccessKeyedTable, SetTagCaseRulesAndScopeReset) {
    Add("B", 1);
    std::string old;
    // Tag names are matched without regard to case, and the second argument receives the name of
    // the tag selected before, in its stored spelling.
    k->SetTag("code", old);
    EXPECT_EQ(old, "");
    k->SetScope("A", "Z");
    k->SetTag("CODE", old);  // same tag in another case: nothing changes
    EXPECT_EQ(old, "CODE");
    EXPECT_TRUE(k->ScopeSet());
    // Leaving the tag drops the scope, because its bounds are keys of that tag.
    k->SetTag("", old);
    EXPECT_FALSE(k->ScopeSet());
    EXPECT_EQ(k->GetTagName(), "");
    EXPECT_EQ(what([&] { k->SetTag("NOSUCH"); }), "Could not locate tag: NOSUCH");
    // The failed lookup clears the engine's error code after it has raised its own exception.
    EXPECT_EQ(engine->GetErrorCode(), 0);
    EXPECT_TRUE(k->TagExists("UCODE"));
    EXPECT_FALSE(k->TagExists("NOSUCH"));
    EXPECT_EQ(what([&] { k->SetScope("A", "B"); }), "No tag set for scope.");
    k->SetTag("NUM");
    // Both bounds are checked as numbers on a numeric tag: "1" passes and "x2" is named in the
    // message.
    EXPECT_EQ(what([&] { k->SetScope("1", "x2"); }), "x2 is not a numeric string for the numeric tag key.");
}

TEST_F(DbaccessKeyedTable, ScopeOnACharacterKey) {
    for (const char* code : {"09", "100", "150", "1999", "2"}) Add(code, 0);
    k->SetTag("CODE");
    // The bounds are compared over their own length, so "1999" still matches the high bound "199",
    // while "2" lies beyond it. As text, "09" comes before "100".
    k->SetScope("100", "199");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"100", "150", "1999"}));
    EXPECT_EQ(WalkBack(), (std::vector<std::string>{"1999", "150", "100"}));
    k->SetTag("CODED");
    // On a descending tag the first bound is the larger key, since bounds follow the order of the
    // walk.
    k->SetScope("150", "09");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"150", "100", "09"}));
    k->SetScope("3", "3");
    k->GoBottom();
    EXPECT_TRUE(k->Eof());
}

TEST_F(DbaccessKeyedTable, ScopeTestsReadTheKeyTheBufferHoldsNow) {
    // A key assigned after a move, also by a handler of the event the move
    // fires, counts at once.
    for (const char* code : {"100", "150", "170", "1999"}) Add(code, 0);
    k->SetTag("CODE");
    k->SetScope("100", "199");
    // The whole file is locked, so key fields can be replaced on whichever row the moves reach.
    ASSERT_TRUE(k->FileLock());
    k->GoTop();
    k->Skip(1);
    EXPECT_TRUE(k->ValidRecord());
    // The new key has not been written by a move yet. ValidRecord has to read it from the buffer
    // and not reuse its verdict on the old key.
    k->ReplaceString("CODE", "300");
    EXPECT_FALSE(k->ValidRecord());
    k->ReplaceString("CODE", "120");
    EXPECT_TRUE(k->ValidRecord());
    bool valid = true;
    k->OnReposition = [&](TCBDataSource*) {
        // Runs inside the Skip below, after the table has reached its new row, so a verdict
        // remembered from the move itself would be stale.
        k->ReplaceString("CODE", "900");
        valid = k->ValidRecord();
    };
    k->Skip(1);
    // The handler is taken off because it would rewrite CODE on later moves and refers to a local
    // variable.
    k->OnReposition = nullptr;
    EXPECT_EQ(k->FieldAsString("CODE"), "900");
    EXPECT_FALSE(valid);
}

TEST_F(DbaccessKeyedTable, DescendingScopeFromZToA) {
    for (const char* code : {"APPLE", "MANGO", "ZEBRA", "ZOO", "0"}) Add(code, 0);
    k->SetTag("CODED");
    // "Z" must take in ZOO and ZEBRA, although both are larger than the bare letter. "0" sorts
    // below "A" and stays out.
    k->SetScope("Z", "A");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"ZOO", "ZEBRA", "MANGO", "APPLE"}));
}

TEST_F(DbaccessKeyedTable, SeekAndSoftSeek) {
    Add("JONES", 2);
    Add("SMITHSON", 5);
    Add("TAYLOR", 7.5);
    k->SetTag("CODE");
    // A shorter key matches by its beginning, so "SMITH" finds SMITHSON.
    EXPECT_TRUE(k->Seek("SMITH"));
    EXPECT_EQ(k->FieldAsString("CODE"), "SMITHSON");
    EXPECT_FALSE(k->Seek("SMYTHE"));
    EXPECT_TRUE(k->Eof());
    // A soft seek settles on the next larger key: after SMYTHE that is TAYLOR. After ZZZ there is
    // none, so it returns false at end of file.
    EXPECT_TRUE(k->SoftSeek("SMYTHE"));
    EXPECT_EQ(k->FieldAsString("CODE"), "TAYLOR");
    EXPECT_FALSE(k->SoftSeek("ZZZ"));
    EXPECT_TRUE(k->Eof());
    k->SetScope("A", "M");
    EXPECT_FALSE(k->Seek("SMITH"));  // outside the scope
    // Changing the tag also removes the scope from A to M, which is why the numeric seek may land
    // on SMITHSON.
    k->SetTag("NUM");
    EXPECT_TRUE(k->Seek("5"));
    EXPECT_EQ(k->FieldAsStringRaw("NUM"), "  5.00");
    EXPECT_FALSE(k->Seek("6"));
    // There is no 6, so the next larger number, 7.5, is taken: TAYLOR.
    EXPECT_TRUE(k->SoftSeek("6"));
    EXPECT_EQ(k->FieldAsString("CODE"), "TAYLOR");
}

TEST_F(DbaccessKeyedTable, ScopesSeekRatherThanWalk) {
    constexpr int kRows = 20000;
    k->Close();
    k->Exclusive = TExclusive::exTrue;
    k->Open();
    for (int i = 0; i < kRows; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "K%06d", i);
        // The remainder keeps NUM within its N 6,2 field: 999 is stored as "999.00", six
        // characters.
        Add(code, i % 1000);
    }
    k->SetTag("CODE");
    k->SetScope("K019990", "K019999");
    k->ResetEngineMoves();
    int rows = 0;
    for (k->GoTop(); !k->Eof(); k->Skip(1)) ++rows;
    EXPECT_EQ(rows, 10);
    // Ten rows in 25 moves leave no room for walking past the 19,990 rows before the range.
    EXPECT_LE(k->EngineMoves(), 25u);
    k->ResetEngineMoves();
    k->GoBottom();
    EXPECT_EQ(k->FieldAsString("CODE"), "K019999");
    EXPECT_LE(k->EngineMoves(), 5u);
    // Now the range lies at the start, so a GoBottom that stepped back from the end of the file
    // would far exceed five moves.
    k->SetScope("K000000", "K000009");
    k->ResetEngineMoves();
    k->GoBottom();
    EXPECT_EQ(k->FieldAsString("CODE"), "K000009");
    EXPECT_LE(k->EngineMoves(), 5u);
}

// A long skip lands where as many single skips would, inside a scope and
// past either end, whether it goes by key number (every key a row: deleted
// rows shown) or row by row (deleted rows hidden while the tag keeps them);
// by key number it costs a few engine moves.
TEST_F(DbaccessKeyedTable, LongSkipsLandWhereSingleSkipsWould) {
    for (int i = 0; i < 400; ++i) {
        char code[16];
        // 37 and 400 share no factor, so each number from 0 to 399 appears once, but out of record
        // order: the first rows are K0000, K0037 and K0074.
        std::snprintf(code, sizeof code, "K%04d", (i * 37) % 400);
        Add(code, i);
    }
    // Record 5 holds K0148 (4 * 37) and record 300 holds K0263, so two of these deletions fall
    // inside the scope used below, which then shows 198 rows and not 200.
    for (int rec : {5, 77, 150, 151, 300}) {
        k->Go(rec);
        ASSERT_TRUE(k->RecordLock());
        k->Delete();
        k->Unlock();
    }
    struct Case {
        const char* tag;
        const char* low;
        const char* high;
        bool showDeleted;
    } cases[] = {
        {"CODE", "", "", true},
        {"CODE", "K0100", "K0299", true},
        {"CODED", "K0299", "K0100", true},
        {"CODE", "K0100", "K0299", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.low + (c.showDeleted ? " shown" : " hidden"));
        k->SetDeleted = c.showDeleted ? TSetDeleted::sdFalse : TSetDeleted::sdTrue;
        k->SetTag(c.tag);
        if (*c.low) k->SetScope(c.low, c.high);
        // The single-step walk is the reference: each long skip must land on the row at the same
        // index in this list.
        const std::vector<std::string> rows = Walk();
        const int n = static_cast<int>(rows.size());
        ASSERT_GT(n, 100);
        k->GoTop();
        int at = 0;
        // The steps stay inside the list in these cases. With 400 rows the index goes 20, 220, 87,
        // 70, 100.
        for (int step : {20, n / 2, -(n / 3), -17, 30}) {
            k->ResetEngineMoves();
            k->Skip(step);
            at += step;
            ASSERT_FALSE(k->Eof());
            EXPECT_EQ(k->FieldAsString("CODE"), rows[static_cast<std::size_t>(at)]) << "row " << at;
            // With deleted rows hidden, key numbers no longer match visible rows, so no limit on
            // moves is set for that case.
            if (c.showDeleted) {
                EXPECT_LE(k->EngineMoves(), 4u);
            }
        }
        k->Skip(n);
        EXPECT_TRUE(k->Eof());
        k->GoBottom();
        // From the last row, index n - 1, this is one step too many, so it must stop on the first
        // row with BOF set.
        k->Skip(-n);
        EXPECT_TRUE(k->BOF());
        EXPECT_EQ(k->FieldAsString("CODE"), rows.front());
        k->ClearScope();
    }
}

TEST_F(DbaccessKeyedTable, TheTopOfACharacterRangeIsOneSeek) {
    for (const char* code : {"A1", "B1", "B2", "B3", "C1"}) Add(code, 0);
    k->SetTag("CODE");
    struct Case {
        const char* low;
        const char* high;
        // "BZ" sorts after B3 and before C1, so a seek lands on C1, outside the range. That must
        // be seen as empty without a further move.
        const char* top;  // nullptr: the range is empty
    } cases[] = {
        {"0", "Z", "A1"}, {"A", "C", "A1"}, {"B", "B", "B1"}, {"B2", "C", "B2"}, {"BZ", "BZ", nullptr}, {"D", "D", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        k->SetScope(c.low, c.high);
        k->ResetEngineMoves();
        k->GoTop();
        EXPECT_LE(k->EngineMoves(), 1u);
        if (c.top)
            EXPECT_EQ(k->FieldAsString("CODE"), c.top);
        else
            EXPECT_TRUE(k->Eof());
    }
}

TEST_F(DbaccessKeyedTable, AppendEndAfterAUniqueViolationKeepsTheAppendPending) {
    k->UniqueTagHandling = TUniqueTagHandling::uthException;
    // Reopened so that the new handling of unique tags is in force for the appends.
    k->Close();
    k->Open();
    Add("ONE", 1);
    Add("TWO", 2);
    k->SetTag("UCODE");
    ASSERT_TRUE(k->Seek("TWO"));
    const int before = k->RecNo();
    k->AppendStart();
    k->ReplaceString("CODE", "ONE");
    EXPECT_THROW(k->AppendEnd(), ECBUniqueTagViolation);
    // The append stays pending after the violation, so a caller can correct the key and try again
    // or abandon it.
    EXPECT_TRUE(k->AppendPending());
    k->AbandonEdits();
    EXPECT_FALSE(k->AppendPending());
    // Abandoning goes back to the row that was current before AppendStart, and the count shows
    // that nothing was added.
    EXPECT_EQ(k->RecNo(), before);
    EXPECT_EQ(k->RecCount(), 2);
}

TEST_F(DbaccessKeyedTable, FiltersParseOnceAndQuoteOutsideText) {
    Add("O'BRIEN", 1);
    Add("SMITH", 2);
    Add("SAY \"HI\"", 3);
    EXPECT_EQ(what([&] { k->SetFilter("NUM"); }), "Expression: NUM does not evaluate to a Boolean type.");
    EXPECT_EQ(what([&] { k->SetFilter("CODE = = "); }), "Could not parse filter expression: CODE = = ");
    // Neither rejected expression may remain as a half-set filter.
    EXPECT_FALSE(k->FilterActive());
    for (const char* text : {"O'BRIEN", "SAY \"HI\""}) {
        // One text holds a single quote and the other double quotes, so no fixed delimiter would
        // do for both. TRIM removes the blanks that fill CODE to ten characters.
        k->SetFilter("TRIM(CODE) = " + QuoteExprText(text));
        EXPECT_EQ(Walk(), (std::vector<std::string>{text}));
    }
    k->ClearFilter();
    EXPECT_EQ(Walk().size(), 3u);
}


// Tags selected in turn, again and again and after a reopen: each gives
// its own key for the row it stands on.
TEST_F(DbaccessKeyedTable, EachTagSelectedAgainGivesItsOwnKey) {
    Add("B", 2);
    Add("A", 5);
    for (int r = 1; r <= 2; ++r) {
        k->Go(r);
        ASSERT_TRUE(k->RecordLock());
        // Record 1 gets 15 March and record 2 gets 15 February, so date order is the reverse of
        // record order.
        k->ReplaceDate("DAY", platform::delphi::EncodeDate(2024, 4 - r, 15));
        k->Unlock();
    }
    struct Case {
        const char* tag;
        const char* text;  // the first row's key in that tag
        double number;
    };
    // Neighbouring cases stand on different rows: CODE and DAY start on record 2, NUM and CODED on
    // record 1. A key left over from the previous tag would therefore show.
    const Case cases[] = {
        {"CODE", "A         ", 0}, {"NUM", "", 2}, {"DAY", "20240215", 0}, {"CODED", "B         ", 0}};
    for (int round = 0; round < 3; ++round) {
        // The last round runs on a reopened table, so nothing remembered about the tags from
        // before the Close may be relied on.
        if (round == 2) {
            k->Close();
            k->Open();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.tag) + " round " + std::to_string(round));
            k->SetTag(c.tag);
            k->GoTop();
            // A number of 0 marks the cases whose key is compared as text.
            if (c.number != 0) {
                EXPECT_DOUBLE_EQ(k->TagKeyValueAsDouble(), c.number);
            } else {
                EXPECT_EQ(k->TagKeyValueAsString(), c.text);
            }
        }
    }
}

TEST_F(DbaccessKeyedTable, NumericAndDateScopesWalkBothWays) {
    const double nums[] = {1, 2, 5, 5, 5, 7, 9};
    for (int i = 0; i < 7; ++i) Add("R" + std::to_string(i), nums[i]);
    k->SetTag("NUM");
    // Three rows share the key 5, and the range must include them all from either end: R2, R3 and
    // R4.
    k->SetScope("2", "5");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"R1", "R2", "R3", "R4"}));
    EXPECT_EQ(WalkBack(), (std::vector<std::string>{"R4", "R3", "R2", "R1"}));
    k->SetScope("5", "8");
    // No row has an 8, so the bottom is the largest key below it: 7, in R5.
    k->GoBottom();
    EXPECT_EQ(k->FieldAsString("CODE"), "R5");
    EXPECT_DOUBLE_EQ(k->TagKeyValueAsDouble(), 7);

    // Without a tag, and so without the numeric scope, records 1 to 3 can be reached by number.
    k->SetTag("");
    for (int r = 1; r <= 3; ++r) {
        k->Go(r);
        ASSERT_TRUE(k->RecordLock());
        k->ReplaceDate("DAY", platform::delphi::EncodeDate(2024, r, 15));
        k->Unlock();
    }
    k->SetTag("DAY");
    // Year and month alone serve as bounds: "202403" takes in 15 March, and 15 January stays out.
    k->SetScope("202402", "202403");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"R1", "R2"}));
    k->GoTop();
    EXPECT_EQ(k->TagKeyValueAsString(), "20240215");
}

TEST_F(DbaccessKeyedTable, StateKeepsTagScopeAndPosition) {
    for (const char* code : {"A1", "B1", "B2", "C1"}) Add(code, 0);
    k->SetTag("CODE");
    k->SetScope("B", "B");
    k->GoTop();
    k->Skip(1);
    // Saved on B2, the second row of the scope. The tag change below drops both the scope and the
    // position.
    k->SaveState();
    k->SetTag("NUM");
    k->GoTop();
    EXPECT_TRUE(k->RestoreState());
    EXPECT_EQ(k->GetTagName(), "CODE");
    std::string low, high;
    k->GetScopeLow(low);
    k->GetScopeHigh(high);
    EXPECT_EQ(low + high, "BB");
    EXPECT_EQ(k->FieldAsString("CODE"), "B2");
    // B2 is last because the scope ends there, although C1 follows in the tag. Both tests must
    // also leave the position alone, as the final check confirms.
    EXPECT_TRUE(k->LastInFile());
    EXPECT_FALSE(k->FirstInFile());
    EXPECT_EQ(k->FieldAsString("CODE"), "B2");
}

TEST_F(DbaccessKeyedTable, TagQueriesAndIndexFiles) {
    Add("X", 1);
    std::string name, expression;
    k->NextTag(name);
    EXPECT_EQ(name, "CODE");
    k->NextTag(name);
    EXPECT_EQ(name, "NUM");
    // No SetTag has been called, yet this gives the expression of NUM: NextTag selects the tag as
    // well as naming it.
    k->GetTagExpression(expression);
    EXPECT_EQ(expression, "NUM");
    EXPECT_FALSE(k->IsTagUnique());
    k->SetTag("CODED");
    EXPECT_TRUE(k->IsTagDescending());
    k->SetTag("UCODE");
    EXPECT_TRUE(k->IsTagUnique());
    // The index that belongs to the table itself cannot be closed separately; the EXTRA index
    // further down can.
    EXPECT_EQ(what([&] { k->CloseIndex(k->GetIndexFileName()); }),
              "You cannot close a production index with \"CloseIndex\".");

    // A second data source on the alias is a clone that shares the index.
    auto clone = MakeTable("KEYED");
    clone->Open();
    clone->SetTag("CODE");
    EXPECT_TRUE(clone->Seek("X"));
    EXPECT_EQ(d4index(clone->DataHandle(), nullptr) != 0, true);

    // A further index file of the table, made from tag definitions.
    k->Close();
    k->Exclusive = TExclusive::exTrue;
    // The second data source has to let go of the table too before it can be opened exclusively.
    clone->Close();
    k->Open();
    // STR gives the number a fixed width of six, so the row with NUM 1 and CODE "X" has a key that
    // begins "  1.00X", which is what the seek below asks for.
    k->AddTagDef("BYNUM", "STR(NUM,6,2)+CODE", "", false, true);
    k->CreateIndex("EXTRA");
    EXPECT_TRUE(platform::fileExists(dir + "EXTRA.MDX"));
    k->SetTag("BYNUM");
    EXPECT_TRUE(k->Seek("  1.00X"));
    k->ReIndex();
    // Closing the extra index takes its tags away, and opening it again brings BYNUM back.
    k->CloseIndex("EXTRA");
    EXPECT_FALSE(k->TagExists("BYNUM"));
    k->OpenIndex("EXTRA");
    EXPECT_TRUE(k->TagExists("BYNUM"));
    EXPECT_EQ(what([&] { k->OpenIndex("NOSUCH"); }), "Error opening index: NOSUCH");
}

}  // namespace
}  // namespace dbaccess
