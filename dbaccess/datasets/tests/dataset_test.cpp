/*
 * Runs the data sets against table files on disk and checks events, positions, values, locks,
 * filters and scopes, then what an open or a walk sees after another process has changed the file.
 * DatasetsTableSet fills CLAIMS with five rows, and DatasetsKeyed adds KEYED, whose rows are out
 * of key order. Both fixtures hand over a closed set, so a test can choose locking, handlers or
 * filters before it opens. A second table handle or a forked child plays the other user. Tests
 * that loop over cases which change the files call TearDown and SetUp themselves to begin each
 * case afresh.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/datasets/cb_tableset.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/tests/fixture.h"
#include "platform/engine/include/engine4.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

// Record n of CLAIMS has CLAIM n and NAME "N" followed by n, so a test can tell which row it
// stands on from the record number or from either field.
class DatasetsTableSet : public DbFixture {
protected:
    // The handle that loads the rows is closed before the set is made, so no second handle of the
    // fixture's own is open while a test checks locks. Tests that want one open it themselves.
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Claims"});
        auto t = MakeTable("CLAIMS");
        t->Open();
        for (int i = 1; i <= 5; ++i) AddClaim(*t, i, "N" + std::to_string(i));
        t->Close();
        ds = MakeSet<TCBTableSet>();
    }
    // The set goes before the base fixture is torn down, the reverse of the order in SetUp.
    void TearDown() override {
        ds.reset();
        DbFixture::TearDown();
    }
    template <class Set>
    std::unique_ptr<Set> MakeSet(const std::string& alias = "CLAIMS") {
        auto s = std::make_unique<Set>();
        s->SetDataBaseName("cdbTest");
        s->SetFileAlias(alias);
        return s;
    }
    // Puts a handler on the events of TCBDataSet that adds the event's name to events, replacing
    // any handler already there. BeforePostAppend belongs to TCBTableSet and cannot be reached
    // through this parameter, so a test that wants it hooks it separately.
    void Record(TCBDataSet& s) {
        auto on = [this](TDataSetNotifyEvent& e, const char* name) {
            // name is captured by value because the parameter is gone when the event fires; the
            // literal it points to lives on.
            e = [this, name](TCBDataSet&) { events.push_back(name); };
        };
        on(s.BeforeOpen, "BeforeOpen");
        on(s.AfterOpen, "AfterOpen");
        on(s.BeforeClose, "BeforeClose");
        on(s.AfterClose, "AfterClose");
        on(s.BeforeScroll, "BeforeScroll");
        on(s.AfterScroll, "AfterScroll");
        on(s.BeforeEdit, "BeforeEdit");
        on(s.AfterEdit, "AfterEdit");
        on(s.BeforePost, "BeforePost");
        on(s.AfterPost, "AfterPost");
        on(s.BeforeCancel, "BeforeCancel");
        on(s.AfterCancel, "AfterCancel");
        on(s.BeforeInsert, "BeforeInsert");
        on(s.AfterInsert, "AfterInsert");
        on(s.BeforeDelete, "BeforeDelete");
        on(s.AfterDelete, "AfterDelete");
        on(s.OnNewRecord, "OnNewRecord");
        on(s.BeforeRecordLock, "BeforeRecordLock");
        on(s.AfterRecordLock, "AfterRecordLock");
        on(s.BeforeUnlock, "BeforeUnlock");
        on(s.AfterUnlock, "AfterUnlock");
    }
    // Reads CLAIM from the first row to the last in the current order and filter. It leaves the
    // set at the end of the file, so a test that needs its position must move again afterwards.
    std::vector<int> Walk() {
        std::vector<int> seen;
        for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(ds->FieldAsInteger("CLAIM"));
        return seen;
    }
    std::unique_ptr<TCBTableSet> ds;
    // Handlers only add to this, and SetUp does not empty it. A test clears it just before the
    // step it measures.
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Each case starts on record 3 of a fresh five-row file and runs one operation. The events, the
// state and the record number are then compared. A record number of -1 stands for a pending insert
// or a closed set.
TEST_F(DatasetsTableSet, StatesAndEventOrder) {
    struct Case {
        const char* name;
        TDSLockingMethod locking;
        std::function<void(TCBTableSet&)> run;
        Events expected;
        TDataSetState state;
        int recNo;  // afterwards
    } cases[] = {
        {"next", TDSLockingMethod::lmLockOnPost, [](TCBTableSet& s) { s.Next(); }, {"BeforeScroll", "AfterScroll"},
         TDataSetState::dsBrowse, 4},
        {"edit on post", TDSLockingMethod::lmLockOnPost, [](TCBTableSet& s) { s.Edit(); }, {"BeforeEdit", "AfterEdit"},
         TDataSetState::dsEdit, 3},
        {"edit on edit", TDSLockingMethod::lmLockOnEdit, [](TCBTableSet& s) { s.Edit(); },
         {"BeforeEdit", "BeforeRecordLock", "AfterRecordLock", "AfterEdit"}, TDataSetState::dsEdit, 3},
        {"post edit", TDSLockingMethod::lmLockOnPost,
         [](TCBTableSet& s) {
             // Under lmLockOnPost the lock is taken and released inside Post, so the four lock
             // events fall between BeforePost and AfterPost, and Edit raises none.
             s.Edit();
             s.ReplaceString("NAME", "X");
             s.Post();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "BeforeRecordLock", "AfterRecordLock", "BeforeUnlock",
          "AfterUnlock", "AfterPost"},
         TDataSetState::dsBrowse, 3},
        {"cancel edit", TDSLockingMethod::lmLockOnEdit,
         [](TCBTableSet& s) {
             // Under lmLockOnEdit the lock is already held when Cancel runs, so Cancel has to
             // release it: the unlock events come between BeforeCancel and AfterCancel.
             s.Edit();
             s.ReplaceString("NAME", "X");
             s.Cancel();
         },
         {"BeforeEdit", "BeforeRecordLock", "AfterRecordLock", "AfterEdit", "BeforeCancel", "BeforeUnlock",
          "AfterUnlock", "AfterCancel"},
         TDataSetState::dsBrowse, 3},
        {"insert", TDSLockingMethod::lmLockOnPost, [](TCBTableSet& s) { s.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}, TDataSetState::dsInsert, -1},
        {"post insert", TDSLockingMethod::lmLockOnPost,
         [](TCBTableSet& s) {
             // The new row goes after the five existing ones and becomes record 6. The scroll
             // events appear twice, once for entering the blank row and once for landing on the
             // stored one.
             s.Append();
             s.ReplaceInteger("CLAIM", 6);
             s.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePostAppend",
          "BeforeScroll", "BeforePost", "BeforeUnlock", "AfterUnlock", "AfterPost", "AfterScroll"},
         TDataSetState::dsBrowse, 6},
        {"cancel insert", TDSLockingMethod::lmLockOnPost,
         [](TCBTableSet& s) {
             // Cancelling goes back to record 3, where the insert began, and that return counts as
             // a scroll of its own.
             s.Insert();
             s.ReplaceInteger("CLAIM", 6);
             s.Cancel();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel",
          "BeforeScroll", "AfterCancel", "AfterScroll"},
         TDataSetState::dsBrowse, 3},
        {"delete", TDSLockingMethod::lmLockOnPost, [](TCBTableSet& s) { s.Delete(); },
         {"BeforeDelete", "BeforeScroll", "BeforeRecordLock", "AfterRecordLock", "BeforeUnlock", "AfterUnlock",
          "AfterDelete", "AfterScroll"},
         TDataSetState::dsBrowse, 4},
        {"moving leaves an unchanged edit", TDSLockingMethod::lmLockOnPost,
         [](TCBTableSet& s) {
             // Nothing was assigned, so Next cancels the edit instead of posting it, and does so
             // before the scroll begins. No lock events are expected, because under lmLockOnPost
             // none was taken.
             s.Edit();
             s.Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"},
         TDataSetState::dsBrowse, 4},
        {"close", TDSLockingMethod::lmLockOnPost, [](TCBTableSet& s) { s.Close(); }, {"BeforeClose", "AfterClose"},
         TDataSetState::dsInactive, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases write to the file. Without a rebuild the row added by "post insert", for
        // instance, would still be there for the cases after it.
        TearDown();
        SetUp();
        events.clear();
        ds->LockingMethod = c.locking;
        Record(*ds);
        ds->BeforePostAppend = [this](TCBDataSet&) { events.push_back("BeforePostAppend"); };
        ds->Open();
        // Opening lands on a row without leaving one, so there is an AfterScroll but no
        // BeforeScroll.
        EXPECT_EQ(events, (Events{"BeforeOpen", "AfterOpen", "AfterScroll"}));
        ds->MoveBy(2);
        ASSERT_EQ(ds->RecNo(), 3);
        events.clear();
        c.run(*ds);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(ds->State(), c.state);
        EXPECT_EQ(ds->RecNo(), c.recNo);
    }
}

// Covers the ends of the file, direct moves by record number, bookmarks and saved state on an
// unfiltered set in record order.
TEST_F(DatasetsTableSet, NavigationBofEofAndRecNo) {
    ds->Open();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 5);  // EOF stays on the last record
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    // MoveBy answers the distance really covered. From record 5 only four steps back are possible,
    // so asking for -10 gives -4 and leaves the set on record 1 with Bof true.
    EXPECT_EQ(ds->MoveBy(-10), -4);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Next();
    EXPECT_EQ(ds->RecNo(), 2);
    ds->GoToRecNo(4);
    EXPECT_EQ(ds->FieldAsString("NAME"), "N4");
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_TRUE(ds->IsSequenced());

    events.clear();
    Record(*ds);
    ds->SetRecNo(4);  // the current record: no scroll events
    EXPECT_TRUE(events.empty());
    ds->SetRecNo(2);
    EXPECT_EQ(events, (Events{"BeforeScroll", "AfterScroll"}));
    EXPECT_EQ(ds->FieldAsInteger("CLAIM"), 2);

    // Besides the record numbers 1 to 5, the values -1 and 0 count as valid bookmarks; -2 and 6,
    // just outside on either side, do not.
    for (auto [bm, valid] : {std::pair{-2, false}, {-1, true}, {0, true}, {5, true}, {6, false}})
        EXPECT_EQ(ds->BookmarkValid(bm), valid) << bm;
    // No OnLocate handler is set, so the answer is false although record 3 does hold CLAIM 3, and
    // the position is kept.
    EXPECT_FALSE(ds->Locate("CLAIM", "3"));
    EXPECT_EQ(ds->RecNo(), 2);

    TCBDSetState st;
    ds->GetState(st);
    ds->Last();
    // The result tells whether anything changed: going from record 5 back to 2 answers true, and
    // repeating it while already on 2 answers false.
    EXPECT_TRUE(ds->SetState(st));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_FALSE(ds->SetState(st));
}

TEST_F(DatasetsTableSet, ARecordThatCannotBeReadIsAnErrorNotTheEndOfTheFile) {
    ds->Open();
    ASSERT_EQ(ds->RecNo(), 1);
    // Another program cuts the file behind the header's count: records 4 and 5
    // can no longer be read.
    const std::string path = dir + "CLAIMS.DBF";
    const auto length = std::filesystem::file_size(path);
    unsigned char header[12] = {};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(header), sizeof header);
    // Bytes 10 and 11 of a dBASE header hold the record length, low byte first.
    const long recordLength = header[10] | (header[11] << 8);
    // Takes off the one-byte end of file mark and the last two records. The header still counts
    // five, so a reader has reason to expect rows that are gone.
    std::filesystem::resize_file(path, length - 1 - 2 * recordLength);
    std::vector<int> seen;
    try {
        // Written out instead of calling Walk because the rows read before the exception are
        // checked afterwards, and Walk would lose them when it throws.
        for (ds->First(); !ds->Eof(); ds->Next()) seen.push_back(ds->FieldAsInteger("CLAIM"));
        ADD_FAILURE() << "the walk ended quietly after " << seen.size() << " rows";
    } catch (const ECBDataSetError& e) {
        EXPECT_STREQ(e.what(), "No Records");
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// An empty table is at both ends at once with record number 0, and moving either way changes
// nothing. A field then has no value at all, which differs from a blank string.
TEST_F(DatasetsTableSet, EmptyFileHasNoRecords) {
    CreateTables({"Keyed"});
    auto k = MakeSet<TCBTableSet>("KEYED");
    k->Open();
    EXPECT_TRUE(k->Bof());
    EXPECT_TRUE(k->Eof());
    EXPECT_TRUE(k->IsEmpty());
    EXPECT_EQ(k->RecNo(), 0);
    k->Next();
    k->Prior();
    EXPECT_EQ(k->RecNo(), 0);
    EXPECT_FALSE(k->GetAsString("CODE").has_value());
}

// Follows values of several types through a post, then looks at blank fields with and without
// defaults, and last at calls that do not suit the field's type.
TEST_F(DatasetsTableSet, FieldValuesByType) {
    ds->Open();
    ds->Edit();
    ds->ReplaceString("NAME", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // AMOUNT is seven characters wide with two decimals, so 12.345 is stored rounded and padded on
    // the left with two blanks. The same width is why 123456.0 is refused further down: with its
    // decimals it needs nine.
    ds->ReplaceFloat("AMOUNT", 12.345);
    ds->ReplaceDate("SVCDATE", platform::delphi::EncodeDate(2024, 3, 5));
    ds->SetAsText("NOTES", "a note");
    ds->Post();

    // Moving off the row and back makes the checks look at the stored record and not at what the
    // edit left behind.
    ds->Next();
    ds->Prior();
    EXPECT_EQ(ds->FieldAsStringRaw("NAME"), "ABCDEFGHIJKLMNOPQRST");  // cut to the width
    EXPECT_EQ(ds->FieldAsStringRaw("AMOUNT"), "  12.35");
    EXPECT_EQ(ds->FieldAsDate("SVCDATE"), platform::delphi::EncodeDate(2024, 3, 5));
    EXPECT_EQ(ds->FieldAsStringRaw("NOTES"), "a note");
    // A memo's length is that of its text, six characters for "a note", while a character field
    // answers its fixed width whatever it holds.
    EXPECT_EQ(ds->FieldLength("NOTES"), 6);
    EXPECT_EQ(ds->FieldLength("NAME"), 20);

    ds->Next();  // record 2: only CLAIM and NAME were written
    // GetAsString drops the padding; the raw form keeps it, two characters and 18 blanks for a
    // width of 20.
    EXPECT_EQ(*ds->GetAsString("NAME"), "N2");
    EXPECT_EQ(ds->FieldAsStringRaw("NAME"), "N2" + std::string(18, ' '));
    // These fields were never written in this row, and blank storage reads as no value, not as
    // zero or false.
    EXPECT_FALSE(ds->GetAsFloat("AMOUNT").has_value());
    EXPECT_FALSE(ds->GetAsBoolean("PAID").has_value());
    EXPECT_FALSE(ds->GetAsDate("SVCDATE").has_value());
    // Defaults turn a blank number into 0 and a blank logical into false. A blank date still has
    // no value, and CLAIM, which is filled, is unaffected.
    ds->ProvideDefaults = TProvideDefaults::pdTrue;
    EXPECT_EQ(*ds->GetAsFloat("AMOUNT"), 0.0);
    EXPECT_EQ(*ds->GetAsBoolean("PAID"), false);
    EXPECT_FALSE(ds->GetAsDate("SVCDATE").has_value());
    EXPECT_EQ(*ds->GetAsInteger("CLAIM"), 2);

    ds->Edit();
    ds->ReplaceString("NAME", "abc");
    EXPECT_EQ(ds->FieldAsStringRaw("NAME"), "abc" + std::string(17, ' '));
    struct Bad {
        std::function<void()> run;
        const char* message;
    } bad[] = {
        {[&] { ds->SetAsString("CLAIM", "1"); }, "CLAIM is not a character field."},
        {[&] { ds->SetAsFloat("NAME", 1); }, "NAME is not a numeric field."},
        {[&] { ds->SetAsInteger("RATE", 1); }, "RATE is not a numeric field."},
        {[&] { ds->SetAsBoolean("NAME", true); }, "NAME is not a logical field."},
        {[&] { ds->SetAsDate("PAID", 1); }, "PAID is not a date field."},
        {[&] { ds->FieldAsString("NOSUCH"); }, "Field: NOSUCH not found."},
        {[&] { ds->CreateBlobStream("NAME", TCBDataSet::TBlobStream::TMode::bmRead); },
         "NAME is not a BLOB. (internal error)"},
        {[&] { ds->SetAsFloat("AMOUNT", 123456.0); }, "Value out of range for field AMOUNT."},
    };
    // All of these run inside the one edit begun above, so a refusal is due to the field or the
    // value and not to the state. The message must match exactly.
    for (const Bad& b : bad) {
        try {
            b.run();
            ADD_FAILURE() << b.message;
        } catch (const ECBDataSetError& e) {
            EXPECT_STREQ(e.what(), b.message);
        }
    }
    ds->Cancel();
    // After Cancel the set is browsing, and assigning a field is refused before anything changes,
    // as the untouched N2 below shows.
    try {
        ds->ReplaceString("NAME", "x");
        ADD_FAILURE();
    } catch (const ECBDataSetError& e) {
        EXPECT_STREQ(e.what(), "CBTableSet is not in an edit/appending state.");
    }
    EXPECT_EQ(ds->FieldAsString("NAME"), "N2");
}

// The lock of another handle in the same process is enough to refuse the edit, so no second
// process is needed here.
TEST_F(DatasetsTableSet, LockOnEditRefusedWhileAnotherHandleHoldsTheRecord) {
    auto other = MakeTable("CLAIMS");
    other->Open();
    other->Go(1);
    ASSERT_TRUE(other->RecordLock());

    ds->LockingMethod = TDSLockingMethod::lmLockOnEdit;
    ds->Open();
    try {
        ds->Edit();
        ADD_FAILURE();
    } catch (const ECBDataSetError& e) {
        EXPECT_STREQ(e.what(), "Record lock was unsuccessful, edit aborted.");
    }
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    // LockAndEdit reports the refusal by its result where Edit throws. The set stays in browse
    // state either way.
    EXPECT_FALSE(ds->LockAndEdit());
    ds->Next();
    ds->Edit();  // another record is free
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    ds->Cancel();
    other->Unlock();
}

// With the default locking here the conflict shows up late: Edit and the assignment succeed, and
// Post is the step that fails.
TEST_F(DatasetsTableSet, LockOnPostRefusedAtPostAndNothingWritten) {
    auto other = MakeTable("CLAIMS");
    other->Open();
    other->Go(1);
    ASSERT_TRUE(other->RecordLock());

    ds->Open();
    ds->Edit();  // editing needs no lock yet
    ds->ReplaceString("NAME", "CHANGED");
    try {
        ds->Post();
        ADD_FAILURE();
    } catch (const ECBDataSetError& e) {
        EXPECT_STREQ(e.what(), "Record lock was unsuccessful, save aborted.");
    }
    // The failed post leaves the set in edit state with the new value kept, which is why Post can
    // simply be called again once the lock is free.
    EXPECT_EQ(ds->State(), TDataSetState::dsEdit);
    other->Unlock();
    // Going to the record again makes the other handle read it afresh, so N1 shows that the
    // refused post wrote nothing.
    other->Go(1);
    EXPECT_EQ(other->FieldAsString("NAME"), "N1");

    ds->Post();  // the lock is free now
    other->Go(1);
    EXPECT_EQ(other->FieldAsString("NAME"), "CHANGED");
    ASSERT_TRUE(other->RecordLock());  // the post released its lock
    other->Unlock();
}

// A separate handle reads what reached the file, so these checks do not depend on what the editing
// set itself remembers.
TEST_F(DatasetsTableSet, PostWritesAndCancelRestores) {
    ds->Open();
    ds->Next();
    ds->Edit();
    ds->ReplaceString("NAME", "EDITED");
    ds->ReplaceBoolean("PAID", true);
    EXPECT_TRUE(ds->Modified());
    ds->Cancel();
    EXPECT_EQ(ds->FieldAsString("NAME"), "N2");
    EXPECT_FALSE(ds->FieldAsBoolean("PAID"));

    ds->Edit();
    ds->ReplaceString("NAME", "EDITED");
    ds->Post();
    auto reader = MakeTable("CLAIMS");
    reader->Open();
    reader->Go(2);
    EXPECT_EQ(reader->FieldAsString("NAME"), "EDITED");

    // A new record posted without assignments writes blanks everywhere;
    // cancelling an insert returns to where it began.
    ds->GoToRecNo(3);
    // The insert begins on record 3 and never reaches the file: after Cancel the count is still
    // five.
    ds->Insert();
    ds->Cancel();
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->RecordCount(), 5);
    ds->Append();
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 6);
    reader->Go(6);
    // Raw values show that the numeric CLAIM, too, was stored as blanks across its width of eight,
    // not as a zero.
    EXPECT_EQ(reader->FieldAsStringRaw("NAME"), std::string(20, ' '));
    EXPECT_EQ(reader->FieldAsStringRaw("CLAIM"), std::string(8, ' '));

    // With a file lock held, Post writes and keeps it.
    ASSERT_TRUE(ds->DataSource()->FileLock());
    ds->GoToRecNo(1);
    ds->Edit();
    ds->ReplaceString("NAME", "UNDER FILE LOCK");
    ds->Post();
    EXPECT_TRUE(ds->DataSource()->FileLocked());
    ds->DataSource()->Unlock();
    reader->Go(1);
    EXPECT_EQ(reader->FieldAsString("NAME"), "UNDER FILE LOCK");
}

// Checks that a required field stops a post, then writes and reads a memo through a stream.
TEST_F(DatasetsTableSet, RequiredFieldsAndBlobStream) {
    ds->Open();
    ds->SetRequired("AMOUNT", true);
    ds->Edit();
    // For a required numeric field zero counts as not filled in, so Post throws. The set remains
    // in edit state, and the next assignment needs no new Edit.
    ds->ReplaceFloat("AMOUNT", 0);
    EXPECT_THROW(ds->Post(), EDatabaseError);
    ds->ReplaceFloat("AMOUNT", 1.5);

    auto w = ds->CreateBlobStream("NOTES", TCBDataSet::TBlobStream::TMode::bmWrite);
    EXPECT_EQ(w->Write("hello world", 11), 11u);
    // Position 6 is the w of "world". Writing five characters there replaces the word exactly, so
    // the length stays 11 and the text becomes "hello there".
    w->Seek(6, TCBDataSet::TBlobStream::TOrigin::soBeginning);
    w->Write("there", 5);
    EXPECT_EQ(w->Seek(0, TCBDataSet::TBlobStream::TOrigin::soEnd), 11);
    w.reset();
    ds->Post();
    ds->Refresh();
    auto r = ds->CreateBlobStream("NOTES", TCBDataSet::TBlobStream::TMode::bmRead);
    char text[32] = {};
    r->Seek(6, TCBDataSet::TBlobStream::TOrigin::soBeginning);
    // The buffer asks for 32 bytes but only five are left after position 6. It was zeroed
    // beforehand, so the result is a terminated string.
    EXPECT_EQ(r->Read(text, sizeof text), 5u);
    EXPECT_STREQ(text, "there");
    EXPECT_EQ(ds->FieldAsStringRaw("NOTES"), "hello there");
}

// Combines a calculated field with a record filter handler that accepts odd claims, and checks
// that the two keep in step while moving.
TEST_F(DatasetsTableSet, FilterRecordAndCalcFields) {
    ds->AddCalcField("DOUBLED");
    ds->OnCalcFields = [](TCBDataSet& s) {
        EXPECT_EQ(s.State(), TDataSetState::dsCalcFields);
        s.SetCalcValue("DOUBLED", std::to_string(s.FieldAsInteger("CLAIM") * 2));
    };
    ds->OnFilterRecord = [](TCBDataSet& s, bool& accept) { accept = s.FieldAsInteger("CLAIM") % 2 == 1; };
    ds->Open();
    EXPECT_EQ(*ds->CalcValue("DOUBLED"), "2");
    // Calls the base class version on purpose: this test filters by the OnFilterRecord handler,
    // not by the filter text that TCBTableSet adds.
    ds->TCBDataSet::SetFiltered(true);
    EXPECT_EQ(Walk(), (std::vector<int>{1, 3, 5}));
    ds->Last();
    // From record 5 a step back must pass over the refused record 4 and land on 3, with DOUBLED
    // worked out again for that row.
    ds->Prior();
    EXPECT_EQ(ds->FieldAsInteger("CLAIM"), 3);
    EXPECT_EQ(*ds->CalcValue("DOUBLED"), "6");
}

// The alias is fixed while the set is open, and closing the underlying table directly also closes
// the set above it.
TEST_F(DatasetsTableSet, DataSourceCloseClosesTheDataSet) {
    ds->Open();
    EXPECT_THROW(ds->SetFileAlias("OTHER"), ECBDataSetError);
    ds->SetFileAlias("CLAIMS");  // the same value is no change
    ds->Table().Close();
    EXPECT_FALSE(ds->Active());
}

// The field and tag definitions must be in place before CreateFile, which builds the table and its
// index from them. Removing works on a set that is still open.
TEST_F(DatasetsTableSet, RemoveFileDeletesAnOpenWorkFileAndItsIndex) {
    auto work = MakeSet<TCBTableSet>("WORKTAB");
    work->ClearDefinitions();
    work->AddFieldDef("CODE", 'C', 2, 0);
    work->ClearTagDefs();
    work->AddTagDef("BY_CODE", "CODE", "", false, false);
    work->CreateFile();
    work->Open();
    // Both names are asked for while the set is open, because RemoveFile closes it and the checks
    // afterwards need the paths.
    const std::string dbf = work->GetDataFileName();
    const std::string mdx = work->DataSource()->GetIndexFileName();
    ASSERT_TRUE(std::filesystem::exists(dbf));
    ASSERT_TRUE(std::filesystem::exists(mdx));
    work->RemoveFile();
    EXPECT_FALSE(work->Active());
    EXPECT_FALSE(std::filesystem::exists(dbf));
    EXPECT_FALSE(std::filesystem::exists(mdx));
}

// KEYED holds the codes D, B, A, C, E as records 1 to 5. Record order and key order therefore give
// different strings, DBACE and ABCDE, and a test can see which one is in force.
class DatasetsKeyed : public DatasetsTableSet {
protected:
    void SetUp() override {
        DatasetsTableSet::SetUp();
        CreateTables({"Keyed"});
        auto k = MakeTable("KEYED");
        k->Open();
        for (const char* code : {"D", "B", "A", "C", "E"}) {
            k->AppendStart();
            k->ReplaceString("CODE", code);
            ASSERT_TRUE(k->AppendEnd());
        }
        k->Close();
        ks = MakeSet<TwwCBTSet>("KEYED");
    }
    void TearDown() override {
        ks.reset();
        DatasetsTableSet::TearDown();
    }
    // Joins the codes of the visible rows in the current order, leaving the set at the end. With
    // longer codes the pieces run together: B, BB and C come out as BBBC.
    std::string Codes() {
        std::string s;
        for (ks->First(); !ks->Eof(); ks->Next()) s += ks->FieldAsString("CODE");
        return s;
    }
    std::unique_ptr<TwwCBTSet> ks;
};

// Goes through the tag functions in turn, then saves and restores a state without a scope and one
// with a scope.
TEST_F(DatasetsKeyed, TagsSeeksScopesAndState) {
    ks->Open();
    EXPECT_EQ(ks->IndexDefs().size(), 5u);
    EXPECT_EQ(Codes(), "DBACE");
    ks->SetTag("CODE");
    // Under a tag, record numbers no longer rise from row to row: the first row by CODE is record
    // 3.
    EXPECT_FALSE(ks->IsSequenced());
    EXPECT_EQ(Codes(), "ABCDE");
    ks->First();
    ks->Next();
    EXPECT_FALSE(ks->Seek("X"));
    EXPECT_EQ(ks->FieldAsString("CODE"), "B");  // did not move
    EXPECT_TRUE(ks->Seek("D"));
    EXPECT_EQ(ks->RecNo(), 1);
    // No code is BB, so the soft seek stops on C, the first key above it, where a plain Seek would
    // have stayed put.
    ks->SoftSeek("BB");
    EXPECT_EQ(ks->FieldAsString("CODE"), "C");  // the next higher key

    // This state has the CODE tag, row C and no scope. It is kept until the end of the test, where
    // restoring it must take the later scope away.
    TCBDSetState st;
    ks->GetState(st);
    ks->SetScope("B", "D");
    ks->First();
    EXPECT_EQ(Codes(), "BCD");
    TCBDSetState scoped;
    ks->GetState(scoped);
    EXPECT_TRUE(scoped.ScopeSet);
    // Dropping the tag first makes the restore bring back both the order and the scope, and not
    // just the position.
    ks->SetTag("");
    EXPECT_TRUE(ks->SetState(scoped));
    EXPECT_EQ(Codes(), "BCD");
    // Clearing the scope is no change; the position restore answers.
    EXPECT_TRUE(ks->SetState(st));
    EXPECT_EQ(ks->FieldAsString("CODE"), "C");
    EXPECT_FALSE(ks->Table().ScopeSet());
}

// Descriptions and field lookups are taken from the open file, so pointing the set at another
// table must not leave any of the old ones behind.
TEST_F(DatasetsKeyed, TagDefinitionsAndFieldNamesAreTheOpenFilesOwn) {
    ks->Open();
    std::vector<std::string> defs;
    // Writes a definition as name, field and flags: CODED:CODE:D is a descending tag on CODE, and
    // UCODE:CODE:U a unique one.
    for (const TIndexDef& d : ks->IndexDefs())
        defs.push_back(d.Name + ":" + d.Fields + (d.Unique ? ":U" : "") + (d.Descending ? ":D" : ""));
    EXPECT_EQ(defs, (std::vector<std::string>{"CODE:CODE", "NUM:NUM", "CODED:CODE:D", "UCODE:CODE:U", "DAY:DAY"}));
    EXPECT_EQ(ks->Table().GetTagName(), "");
    EXPECT_EQ(Codes(), "DBACE");  // listing the tags selected none
    // Codes left the set on its last row, E. Field names are found without regard to case.
    EXPECT_EQ(ks->FieldAsString("code"), "E");
    EXPECT_EQ(ks->FieldAsString("NUM"), ks->FieldAsString("num"));
    ks->Close();
    // The same set over another file: a name asked before finds that file's field, or none.
    ks->SetFileAlias("CLAIMS");
    ks->Open();
    EXPECT_TRUE(ks->IndexDefs().empty());
    EXPECT_THROW(ks->FieldAsString("NUM"), ECBDataSetError);
    EXPECT_THROW(ks->FieldAsString("code"), ECBDataSetError);
    EXPECT_EQ(ks->FieldAsString("NAME"), "N1");
}

// A scope the table still held from before a reopen ends at the open; the
// tag definitions, asked for later, end none.
TEST_F(DatasetsKeyed, AReopenEndsTheOldScopeAndListingTheTagsLaterEndsNone) {
    // The first half closes with a scope in force and expects the open to end it. The second half
    // sets it again and lists the tags, which must leave it standing.
    ks->Open();
    ks->SetTag("CODE");
    ks->SetScope("B", "D");
    ks->Close();
    ks->Open();
    EXPECT_FALSE(ks->Table().ScopeSet());
    ks->SetTag("CODE");
    ks->SetScope("B", "D");
    EXPECT_EQ(ks->IndexDefs().size(), 5u);
    EXPECT_TRUE(ks->Table().ScopeSet());
    EXPECT_EQ(Codes(), "BCD");
    ks->UpdateIndexDefs();  // as ever, a listing asked for by name ends it
    EXPECT_FALSE(ks->Table().ScopeSet());
}

// RefreshAtFirst has to find the first row from the file as it is now, counting rows added by
// others, and to honour the record filter handler at the same time.
TEST_F(DatasetsKeyed, ARangeChangeLandsOnTheFirstRowOfTheRangeAsTheFileNowStands) {
    ks->Open();
    ks->SetTag("CODE");
    ks->First();
    ks->Next();
    // Another workstation adds rows after this one opened the file.
    auto other = MakeTable("KEYED");
    other->Open();
    // These become records 6 and 7 but sort between A and B and between C and D.
    for (const char* code : {"AA", "CA"}) {
        other->AppendStart();
        other->ReplaceString("CODE", code);
        ASSERT_TRUE(other->AppendEnd());
    }
    other->Close();
    struct Case {
        const char* low;
        const char* refused;  // by the record filter handler; "" for none
        const char* first;    // nullptr: the range is empty
    } cases[] = {
        {"A", "", "A"}, {"A", "A", "AA"}, {"C", "", "C"}, {"C", "C", "CA"}, {"CA", "CA", nullptr}, {"X", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " refusing " + c.refused);
        const std::string refused = c.refused;
        ks->OnFilterRecord = [&](TCBDataSet& s, bool& accept) { accept = s.FieldAsString("CODE") != refused; };
        // Turns on the handler alone through the base class; a case that refuses nothing runs
        // unfiltered.
        ks->TCBDataSet::SetFiltered(!refused.empty());
        // With one key as both bounds the range takes the codes that begin with it: A covers A and
        // AA. Refusing A makes AA the first row, while refusing CA in the range CA leaves none.
        ks->SetScope(c.low, c.low);
        events.clear();
        Record(*ks);
        ks->RefreshAtFirst();
        // One pair of scroll events is expected even when the range turns out empty; refused rows
        // passed on the way raise none.
        EXPECT_EQ(events, (Events{"BeforeScroll", "AfterScroll"}));
        EXPECT_TRUE(ks->Bof());
        if (!c.first) {
            EXPECT_TRUE(ks->IsEmpty());
            EXPECT_TRUE(ks->Eof());
            continue;
        }
        EXPECT_EQ(ks->FieldAsString("CODE"), c.first);
        ks->Next();
        // The row after the first must either be past the end or still begin with the range's key,
        // so the walk has not run out of the range.
        EXPECT_TRUE(ks->Eof() || ks->FieldAsString("CODE").rfind(c.low, 0) == 0);
    }
}

TEST_F(DatasetsKeyed, DbaseFilterText) {
    ks->Open();
    ks->SetFiltered(true);  // an empty text filters nothing
    EXPECT_EQ(Codes(), "DBACE");
    // Filtering is already on, so the new text takes effect at once. The rows let through stay in
    // record order, hence DCE.
    ks->SetFilter("CODE > 'B'");
    EXPECT_EQ(Codes(), "DCE");
    ks->SetFiltered(false);
    EXPECT_EQ(Codes(), "DBACE");
    ks->SetFiltered(true);
    ks->Close();
    ks->Open();  // the filter comes back with the file
    EXPECT_EQ(Codes(), "DCE");
}

// The mask wants A or B, one digit and perhaps a second. C1 fails on its letter, B12 fits, and
// A123 has a digit too many.
TEST_F(DatasetsKeyed, PictureMaskValidatedBeforePost) {
    ks->Open();
    ks->PictureMasks = {"CODE\t{A,B}#[#]\tT\tT"};
    ks->Edit();
    ks->ReplaceString("CODE", "C1");
    EXPECT_THROW(ks->Post(), EDatabaseError);
    // The refused post left the set in edit state, so the value can be corrected without a new
    // Edit.
    ks->ReplaceString("CODE", "B12");
    ks->Post();
    EXPECT_EQ(ks->FieldAsString("CODE"), "B12");
    int invalid = 0;
    ks->OnInvalidValue = [&](TCBDataSet&, const TDSFieldNode& f) {
        EXPECT_EQ(f.Name, "CODE");
        ++invalid;
    };
    ks->Edit();
    ks->ReplaceString("CODE", "A123");
    // With an OnInvalidValue handler in place the post ends in EAbort instead of EDatabaseError,
    // and the handler is called once for the field.
    EXPECT_THROW(ks->Post(), EAbort);
    EXPECT_EQ(invalid, 1);
    // With mask checking off, the same value that was just refused is stored.
    ks->ValidateWithMask = false;
    ks->Post();
}

// The blank row is in the file as record 6 before any post, which is why the state is dsEdit and
// not dsInsert, and why the other handle can go to it.
TEST_F(DatasetsKeyed, AppendBlankAndEditHoldsTheLock) {
    ks->Open();
    ASSERT_TRUE(ks->AppendBlankAndEdit());
    EXPECT_EQ(ks->State(), TDataSetState::dsEdit);
    EXPECT_EQ(ks->RecNo(), 6);
    auto other = MakeTable("KEYED");
    other->Open();
    other->Go(6);
    EXPECT_FALSE(other->RecordLock());
    ks->ReplaceString("CODE", "F");
    // Until this call the other handle is refused the lock; afterwards it gets the lock and reads
    // the stored F.
    ks->PostAndUnlock();
    EXPECT_TRUE(other->RecordLock());
    EXPECT_EQ(other->FieldAsString("CODE"), "F");
    other->Unlock();
}

}  // namespace
}  // namespace dbaccess

namespace dbaccess {
namespace {

// KEYED has a unique tag on CODE. A post that would repeat a code must throw, write nothing and
// leave no lock behind, for a changed row and a new one alike.
TEST_F(DatasetsKeyed, UniqueViolationAbandonsTheStoreAndReleasesItsLock) {
    ks->SetUniqueTagHandling(TUniqueTagHandling::uthException);
    ks->Open();
    ks->GoToRecNo(2);  // B
    ks->Edit();
    // Code A already belongs to record 3, so storing it in record 2 breaks the unique tag.
    ks->ReplaceString("CODE", "A");
    EXPECT_THROW(ks->Post(), ECBDSUniqueTagViolation);
    EXPECT_EQ(ks->State(), TDataSetState::dsEdit);
    auto other = MakeTable("KEYED");
    other->Open();
    other->Go(2);
    EXPECT_TRUE(other->RecordLock());  // the store's lock was released
    EXPECT_EQ(other->FieldAsString("CODE"), "B");
    other->Unlock();
    ks->Cancel();
    EXPECT_EQ(ks->FieldAsString("CODE"), "B");

    ks->Append();
    ks->ReplaceString("CODE", "C");
    EXPECT_THROW(ks->Post(), ECBDSUniqueTagViolation);
    ks->Cancel();
    // The refused append added no row to the file: the count is still the original five.
    EXPECT_EQ(ks->RecordCount(), 5);
}

// A constraint can fail in three ways: the row breaks it, its text cannot be parsed, or it yields
// something other than a logical value. The constraint's own message is used just for the first.
TEST_F(DatasetsKeyed, ConstraintsCheckedAtStore) {
    ks->Open();
    struct Case {
        const char* expression;
        const char* message;
    } cases[] = {
        {"CODE <> 'Z'", "Z is not allowed"},
        {"CODE +", "Could not parse constraint expression."},
        {"CODE", "Constraint expression is not a boolean type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        ks->Constraints = {{c.expression, "Z is not allowed"}};
        ks->Edit();
        ks->ReplaceString("CODE", "Z");
        try {
            ks->Post();
            ADD_FAILURE();
        } catch (const ECBDataSetError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Ends the edit that the failed post left open, so the next expression starts from browse
        // state.
        ks->Cancel();
    }
    // The same constraint lets Y through, which shows that the failures above came from the value
    // or the expression and not from having a constraint.
    ks->Constraints = {{"CODE <> 'Z'", "Z is not allowed"}};
    ks->Edit();
    ks->ReplaceString("CODE", "Y");
    ks->Post();
    EXPECT_EQ(ks->FieldAsString("CODE"), "Y");
}

}  // namespace
}  // namespace dbaccess

namespace dbaccess {
namespace {

// Opens a table in a child process, changes it there and closes it; the
// child fails when the open or the change does.
void InAnotherProcess(const std::function<DATA4(CODE4)>& open, const std::function<void(DATA4)>& change) {
    // The child makes its own CODE4 and opens the table itself, so its changes reach the parent
    // through the files alone.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        CODE4 c4 = code4initP();
        DATA4 d = open(c4);
        // The exit codes tell the parent what went wrong: 3 for the open, 4 for an error during
        // the change.
        if (!d) _exit(3);
        change(d);
        const int failed = code4errorCode(c4, 0) < 0;
        d4close(d);
        code4initUndo(c4);
        // _exit skips the exit handlers and the buffered output the child inherited from the test
        // program, which would otherwise run or be written twice.
        _exit(failed ? 4 : 0);
    }
    int status = 0;
    // Waiting here means the change is complete and the child's files are closed before the caller
    // looks at the table.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

// Another process changes KEYED between two opens (the second while a
// holder keeps the table open where the change allows sharing): the open
// stands on the row the file now has first.
TEST_F(DatasetsKeyed, OpenStandsOnTheTopRowAnotherProcessLeft) {
    // top is the code of the first row in record order, codes the whole list by the CODE tag.
    // Checking both shows that the data and the index are each read as they now stand.
    struct Case {
        const char* name;
        bool exclusive;  // pack and zap: nobody may hold the table meanwhile
        std::function<void(DATA4)> change;
        const char* top;  // in record order; "" for none
        const char* codes;
    } cases[] = {
        {"append", false,
         [](DATA4 d) {
             d4appendStart(d, 0);
             d4blank(d);
             f4assign(d4field(d, "CODE"), "F");
             d4append(d);
         },
         "D", "ABCDEF"},
        {"change", false,
         [](DATA4 d) {
             // Record 1 keeps its place when D becomes Z, so it is still the top row, but by key
             // it moves to the end: ABCEZ.
             d4go(d, 1);
             f4assign(d4field(d, "CODE"), "Z");
             d4flush(d);
         },
         "Z", "ABCEZ"},
        {"pack", true,
         [](DATA4 d) {
             // Deleting only marks the row; packing removes it, and B moves up to become record 1.
             d4go(d, 1);
             d4delete(d);
             d4pack(d);
         },
         "B", "ABCE"},
        {"zap", true, [](DATA4 d) { d4zap(d, 1, 1000000000L); }, "", ""},
    };
    for (const Case& c : cases)
        for (const bool held : {false, true}) {
            // A holder would keep the child from opening the table exclusively, so pack and zap
            // run without one.
            if (held && c.exclusive) continue;
            SCOPED_TRACE(std::string(c.name) + (held ? " held" : ""));
            TearDown();
            SetUp();
            ks->Open();  // what this process keeps of the table is warm
            ASSERT_EQ(ks->FieldAsString("CODE"), "D");
            ks->Close();
            auto holder = MakeSet<TCBTableSet>("KEYED");
            if (held) holder->Open();
            ASSERT_NO_FATAL_FAILURE(InAnotherProcess(
                [&](CODE4 c4) {
                    code4accessMode(c4, c.exclusive ? 1 : 0);
                    return d4open(c4, (dir + "KEYED.DBF").c_str());
                },
                [&](DATA4 d) {
                    // A shared open must lock the table before changing it; an exclusive one has
                    // it to itself already.
                    if (c.exclusive || d4lockAll(d) == 0) c.change(d);
                }));
            ks->Open();
            EXPECT_EQ(ks->IsEmpty(), *c.top == '\0');
            EXPECT_EQ(ks->FieldAsString("CODE"), c.top);
            ks->SetTag("CODE");
            EXPECT_EQ(Codes(), c.codes);
            ks->Close();
        }
}

// Another process changes KEYED while a list walks a range of its CODE tag:
// the walk goes on by the keys the rows hold now, the next walk from the
// top sees the whole change.
TEST_F(DatasetsKeyed, AWalkInARangeReadsTheKeysAnotherProcessWroteMeanwhile) {
    // Each walk stands on B in the range B to D when the change comes. rest is what Next still
    // finds from there, again what a fresh walk from the top finds.
    struct Case {
        const char* name;
        std::function<void(DATA4)> change;
        const char* rest;  // the walk after its first row
        const char* again;
    } cases[] = {
        {"append",
         [](DATA4 d) {
             // BB sorts directly after the current B, so the walk must meet it next and then go on
             // to C and D.
             d4appendStart(d, 0);
             d4blank(d);
             f4assign(d4field(d, "CODE"), "BB");
             d4append(d);
         },
         "BBCD", "BBBCD"},
        {"key changed", [](DATA4 d) {
             // As Z the row falls outside the range, so the walk passes from B straight to D.
             d4go(d, 4);  // C
             f4assign(d4field(d, "CODE"), "Z");
         },
         "D", "BD"},
        {"packed", [](DATA4 d) {
             // The row the walk stands on is removed and the others get new record numbers, so it
             // cannot go on from its old record number. D is the one key left in the range.
             d4go(d, 2);  // B
             d4delete(d);
             d4go(d, 4);  // C
             d4delete(d);
             d4pack(d);
         },
         "D", "D"},
        {"zapped", [](DATA4 d) { d4zap(d, 1, 1000000000L); }, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ks->Open();
        ks->SetTag("CODE");
        ks->SetScope("B", "D");
        ks->First();
        ASSERT_EQ(ks->FieldAsString("CODE"), "B");
        ASSERT_NO_FATAL_FAILURE(InAnotherProcess([&](CODE4 c4) { return d4open(c4, (dir + "KEYED.DBF").c_str()); },
                                                 [&](DATA4 d) {
                                                     ASSERT_EQ(d4lockAll(d), 0);
                                                     c.change(d);
                                                     // The parent still has the table open, so the
                                                     // changes are flushed and the lock is given up for
                                                     // its next read.
                                                     d4flush(d);
                                                     d4unlock(d);
                                                 }));
        std::string rest;
        // Begins with Next because B was read before the change.
        for (ks->Next(); !ks->Eof(); ks->Next()) rest += ks->FieldAsString("CODE");
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(Codes(), c.again);
        ks->Close();
    }
}

// Another process rebuilds KEYED with other fields between two opens of a
// process that has opened it before: the next open has the file's new
// fields, and reads each row's values where the new fields put them. Every
// rebuild keeps the first field's name, and all but one the field count.
TEST_F(DatasetsKeyed, AnOpenAfterAnotherProcessRebuiltTheTableHasTheNewFields) {
    // One column of the rebuilt table, with the text that its single row gets.
    struct Field {
        const char* name;
        char type;
        unsigned len, dec;
        const char* value;  // written as text; read back by FieldAsString
    };
    struct Case {
        const char* name;
        std::vector<Field> fields;
    } cases[] = {
        {"wider", {{"CODE", 'C', 12, 0, "WIDE CODE 12"}, {"NUM", 'N', 6, 2, "  1.25"}, {"DAY", 'D', 8, 0, "20240102"}}},
        {"decimals", {{"CODE", 'C', 10, 0, "R"}, {"NUM", 'N', 6, 1, "  12.5"}, {"DAY", 'D', 8, 0, "20240102"}}},
        {"renamed", {{"CODE", 'C', 10, 0, "R"}, {"NAME", 'C', 6, 0, "NAMED"}, {"DAY", 'D', 8, 0, "20240102"}}},
        {"retyped", {{"CODE", 'C', 10, 0, "R"}, {"NUM", 'N', 6, 2, "  3.00"}, {"DAY", 'C', 8, 0, "NOT DAY"}}},
        {"added",
         {{"CODE", 'C', 10, 0, "R"}, {"NUM", 'N', 6, 2, "  4.00"}, {"DAY", 'D', 8, 0, "20240102"}, {"MORE", 'C', 4, 0, "MOR"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ks->Open();  // what this process keeps of the table is warm
        ASSERT_EQ(ks->FieldAsString("CODE"), "D");
        ks->Close();
        ASSERT_NO_FATAL_FAILURE(InAnotherProcess(
            [&](CODE4 c4) {
                // With safety off, d4create may replace the existing KEYED files.
                code4safety(c4, 0);
                std::vector<FIELD4INFO> infos;
                for (const Field& f : c.fields) infos.push_back({f.name, f.type, f.len, f.dec});
                // An entry with a null name ends the list, as in the tag list below.
                infos.push_back({nullptr, 0, 0, 0});
                const TAG4INFO tags[] = {{"CODE", "CODE", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
                return d4create(c4, (dir + "KEYED").c_str(), infos.data(), tags);
            },
            [&](DATA4 d) {
                d4appendStart(d, 0);
                d4blank(d);
                for (const Field& f : c.fields) f4assign(d4field(d, f.name), f.value);
                d4append(d);
            }));
        for (int open = 0; open < 2; ++open) {  // the second takes what the first kept
            ks->Open();
            ASSERT_EQ(ks->Fields().size(), c.fields.size());
            // Byte 0 of a dBASE record is the deletion mark, so fields start at 1. In the "wider"
            // case CODE is at 1, NUM at 13 and DAY at 19.
            int offset = 1;
            for (std::size_t i = 0; i < c.fields.size(); ++i) {
                const Field& f = c.fields[i];
                const TDSFieldNode& n = ks->Fields()[i];
                EXPECT_EQ(n.Name, f.name);
                EXPECT_EQ(n.DbfType, f.type);
                EXPECT_EQ(n.Width, static_cast<int>(f.len));
                EXPECT_EQ(n.Decimals, static_cast<int>(f.dec));
                EXPECT_EQ(n.Offset, offset);
                EXPECT_EQ(n.DataType, f.type == 'C' ? TFieldType::ftString
                                      : f.type == 'N' ? TFieldType::ftFloat
                                                      : TFieldType::ftDate);
                // The expected handle is asked for afresh from the open table; d4fieldJ counts
                // fields from 1, hence the added one.
                EXPECT_EQ(n.Handle, ks->GetDataHandle() ? d4fieldJ(ks->GetDataHandle(), static_cast<int>(i) + 1) : 0);
                EXPECT_EQ(ks->FieldAsString(f.name), f.value);
                offset += static_cast<int>(f.len);
            }
            // The second field is now NAME, so a lookup of NUM must fail and not answer from the
            // earlier layout.
            if (std::string(c.name) == "renamed") {
                EXPECT_THROW(ks->FieldAsString("NUM"), ECBDataSetError);
            }
            // The rebuild made a single tag where the fixture's table had five, so the old list
            // must not survive either.
            EXPECT_EQ(ks->IndexDefs().size(), 1u);
            ks->Close();
        }
    }
}

// A filter set before the open: the open stands on the first row it lets
// through, not on the file's first row.
TEST_F(DatasetsKeyed, FilteredOpenStandsOnTheFirstRowLetThrough) {
    // The filter refuses D, which is record 1, so a correct open stands on B, record 2.
    ks->SetFilter("CODE <> 'D'");
    ks->SetFiltered(true);
    ks->Open();
    EXPECT_EQ(ks->FieldAsString("CODE"), "B");
    EXPECT_EQ(ks->RecNo(), 2);
}

}  // namespace
}  // namespace dbaccess
