/*
 * Drives TCBTable against real table files and checks what a caller sees: message texts, field
 * conversion, locks, pending appends, events and the refusal of files that are no plain files. The
 * fixture's SetUp writes three claims through the shared source t, and the tests rely on those
 * record numbers and names. Tests that need a second user of the file or a closed source make one
 * with MakeTable and play it against t. Where the exception class matters a test catches that
 * class itself; elsewhere the message helper compares the text alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "dbaccess/cb_errors.h"
#include "dbaccess/tests/fixture.h"
#include "platform/paths/paths.h"
#include "platform/delphi/date_time.h"
#include "platform/testing/planted_files.h"

namespace dbaccess {
namespace {

using platform::delphi::EncodeDate;
using testing::DbFixture;

class DbaccessDataSource : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        CreateTables({"Claims"});
        t = MakeTable("CLAIMS");
        t->Open();
        AddClaim(*t, 1, "SMITH");
        AddClaim(*t, 2, "JONES");
        AddClaim(*t, 3, "BROWN");
        // FieldsByName and FieldErrors lock and write without moving first, so they depend on
        // standing at record 1 here.
        t->GoTop();
    }
    void TearDown() override {
        // The table is released before the base fixture takes down what the table was opened
        // through.
        t.reset();
        DbFixture::TearDown();
    }
    // Turns an exception into its text, whatever class derived from std::exception it is. An f
    // that returns normally gives "(no exception)", which equals no expected message, so a missing
    // error shows up as a plain mismatch.
    std::string message(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no exception)";
    }
    std::unique_ptr<TCBTable> t;
};

// The cases fail one stage further each time: no database name, a name nobody registered, a
// database without an engine, and last a complete chain whose file is missing. Only the last
// message carries a path, because only there was a folder known.
TEST_F(DbaccessDataSource, NameResolutionErrorsNameWhatIsMissing) {
    // It is looked up by this name and has to stay alive during the loop. No engine is set on
    // purpose, as the third case needs.
    TCBDataBase noEngine("cdbNoEngine");
    struct Case {
        std::string database, alias, expected;
    } cases[] = {
        {"", "CLAIMS", "The DataBaseName property has not been specified."},
        {"cdbNowhere", "CLAIMS", "DataBase: cdbNowhere could not be found."},
        {"cdbNoEngine", "CLAIMS", "The CBEngine for cdbNoEngine has not been specified."},
        {"CDBTEST", "NOFILE", "Error opening: " + dir + "NOFILE.DBF"},
    };
    for (const Case& c : cases) {
        TCBTable table;
        table.DataBaseName = c.database;
        table.SetFileAlias(c.alias);
        try {
            table.Open();
            ADD_FAILURE() << c.expected;
        } catch (const ECBOpenError& e) {
            EXPECT_EQ(e.what(), c.expected);
        }
        // A failed open must leave the source closed, not half open.
        EXPECT_FALSE(table.IsOpen());
    }
    // Resolving names works while closed and names every file.
    auto closed = MakeTable("CLAIMS");
    EXPECT_EQ(closed->GetDataFileName(), dir + "CLAIMS.DBF");
    EXPECT_EQ(closed->GetIndexFileName(), dir + "CLAIMS.MDX");
    EXPECT_EQ(closed->GetMemoFileName(), dir + "CLAIMS.DBT");
    // The path is given without a closing slash and one is put in: "idx" becomes "idx/CLAIMS.MDX".
    // The same source gave the old path a moment ago, so the name is worked out at the time of the
    // call and not kept from the first one.
    db->SetIndexPath(dir + "idx");
    EXPECT_EQ(closed->GetIndexFileName(), dir + "idx/CLAIMS.MDX");
}

TEST_F(DbaccessDataSource, AGoneProductionIndexIsReportedAndATaglessTableOpens) {
    CreateTables({"Keyed"});
    // std::remove returns 0 only when it deleted something, so this also shows that CreateTables
    // made an index for a table with tags.
    ASSERT_EQ(std::remove((dir + "KEYED.MDX").c_str()), 0);
    auto keyed = MakeTable("KEYED");
    EXPECT_EQ(message([&] { keyed->Open(); }), "Error opening index: " + dir + "KEYED.MDX");
    EXPECT_FALSE(keyed->IsOpen());
    // Without its production index it opens, as the rebuild opens it.
    keyed->AutoOpenIndex = false;
    keyed->Open();
    // With no index open there are no tags to find, and asking gives false instead of an error.
    EXPECT_FALSE(keyed->TagExists("CODE"));
    keyed->Close();
    // CLAIMS was made without tags: no index file, and it opens.
    t->Close();
    ASSERT_FALSE(platform::fileExists(dir + "CLAIMS.MDX"));
    t->Open();
    EXPECT_TRUE(t->IsOpen());
}

// Each lambda runs on a source that was never opened. The message is put together from the alias
// and the operation's own name, so renaming an operation or its check breaks the matching row
// here.
TEST_F(DbaccessDataSource, OpenCheckNamesTheOperation) {
    auto closed = MakeTable("CLAIMS");
    struct Case {
        const char* operation;
        std::function<void()> run;
    } cases[] = {
        {"Skip", [&] { closed->Skip(1); }},
        {"RecNo", [&] { closed->RecNo(); }},
        {"Flush", [&] { closed->Flush(); }},
        {"SetTag", [&] { closed->SetTag("X"); }},
        {"FieldAsString", [&] { closed->FieldAsString("NAME"); }},
        {"FileLock", [&] { closed->FileLock(); }},
        {"AppendFrom", [&] { closed->AppendFrom("X"); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message(c.run), std::string("The CLAIMS file is not opened for this ") + c.operation + " request.");
    // Clean-up calls are exempt from the open check, so code on an error path may make them
    // without knowing whether the open succeeded. The tag name of a closed source is likewise
    // empty and no error.
    EXPECT_NO_THROW(closed->Unlock());
    EXPECT_NO_THROW(closed->FlushRecord());
    EXPECT_EQ(closed->GetTagName(), "");
}

// The two sources have separate handles, hence separate positions, on the same file. A record
// appended through one is counted and read by the other without a reopen.
TEST_F(DbaccessDataSource, TwoSourcesOnOneAliasShareAClone) {
    auto second = MakeTable("CLAIMS");
    second->Open();
    EXPECT_NE(second->DataHandle(), t->DataHandle());
    EXPECT_STREQ(d4fileName(second->DataHandle()), d4fileName(t->DataHandle()));
    AddClaim(*t, 4, "GREEN");
    EXPECT_EQ(second->RecCount(), 4);
    second->Go(4);
    EXPECT_EQ(second->FieldAsString("NAME"), "GREEN");
}

TEST_F(DbaccessDataSource, FieldsByName) {
    // The table is open shared, and there a write to a record without a lock is refused, as
    // LockRequiredOnAnUnlockedSharedRecord shows.
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceFloat("AMOUNT", 12.345);
    t->ReplaceDate("SVCDATE", EncodeDate(2024, 3, 5));
    t->ReplaceBoolean("PAID", true);
    t->ReplaceMemo("NOTES", "first note   ");
    t->ReplaceFloat("RATE", -1.5);
    t->ReplaceChar("NAME", 'Q');
    t->Unlock();
    t->Go(1);
    // AMOUNT is 7 wide with 2 decimals: 12.345 is rounded to 12.35, five characters, and padded on
    // the left with two blanks. The float read afterwards is the stored 12.35, not the value
    // passed in.
    EXPECT_EQ(t->FieldAsStringRaw("AMOUNT"), "  12.35");
    EXPECT_DOUBLE_EQ(t->FieldAsFloat("AMOUNT"), 12.35);
    EXPECT_EQ(t->FieldAsStringRaw("SVCDATE"), "20240305");
    EXPECT_EQ(t->FieldAsDate("SVCDATE"), EncodeDate(2024, 3, 5));
    EXPECT_TRUE(t->FieldAsBoolean("PAID"));
    // FieldAsString drops trailing blanks and FieldAsStringRaw keeps them. The note has 10
    // characters of text and 3 blanks, so the raw length is 13.
    EXPECT_EQ(t->FieldAsString("NOTES"), "first note");
    EXPECT_EQ(t->FieldAsStringRaw("NOTES"), "first note   ");
    EXPECT_EQ(t->FieldLength("NOTES"), 13);
    EXPECT_EQ(t->FieldAsStringRaw("RATE"), "-1.500");
    EXPECT_EQ(t->FieldAsString("NAME"), "Q");
    EXPECT_EQ(t->FieldAsStringRaw("NAME"), "Q" + std::string(19, ' '));
    EXPECT_EQ(t->FieldAsChar("NAME"), 'Q');
    EXPECT_EQ(t->FieldAsInteger("CLAIM"), 1);
    // Field numbers start at 1, which leaves 0 free to mean that there is no such field.
    EXPECT_EQ(t->FieldNo("NAME"), 2);
    EXPECT_EQ(t->FieldNo("NOSUCH"), 0);
    EXPECT_EQ(t->FieldCount(), 7);
    EXPECT_EQ(t->FieldType("RATE"), 'F');
    EXPECT_EQ(t->FieldDecimals("AMOUNT"), 2);
    // CopyMemoField is given no buffer size, so the caller must provide room: here 13 characters
    // and the closing zero fit in 32.
    char memo[32];
    t->CopyMemoField("NOTES", memo);
    EXPECT_STREQ(memo, "first note   ");

    ASSERT_TRUE(t->RecordLock());
    // Date 0 stands for no date: it is stored as eight blanks and reads back as 0.
    t->ReplaceDate("SVCDATE", 0);
    t->ReplaceBoolean("NAME", false);  // any field type takes T or F
    t->Unlock();
    EXPECT_EQ(t->FieldAsStringRaw("SVCDATE"), "        ");
    EXPECT_EQ(t->FieldAsDate("SVCDATE"), 0);
    EXPECT_EQ(t->FieldAsString("NAME"), "F");
}

TEST_F(DbaccessDataSource, FieldErrors) {
    // The lock is taken once for the whole table of cases, so that none of them fails with "Lock
    // Required." in place of the error under test.
    ASSERT_TRUE(t->RecordLock());
    struct Case {
        std::function<void()> run;
        const char* expected;
    } cases[] = {
        {[&] { t->FieldAsString("NOSUCH"); }, "Invalid field name: NOSUCH"},
        {[&] { t->ReplaceString("NOSUCH", "x"); }, "Invalid field name: NOSUCH"},
        {[&] { t->ReplaceString("CLAIM", "x"); }, "Type Mismatch: CLAIM is not a string field."},
        {[&] { t->ReplaceChar("PAID", 'x'); }, "Type Mismatch: PAID is not a string field."},
        {[&] { t->ReplaceInteger("NAME", 1); }, "Type Mismatch: NAME is not a numeric field."},
        {[&] { t->ReplaceFloat("SVCDATE", 1); }, "Type Mismatch: SVCDATE is not a numeric field."},
        {[&] { t->ReplaceDate("NAME", 1); }, "Type Mismatch: NAME is not a date field."},
        {[&] { t->ReplaceMemo("NAME", "x"); }, "Type Mismatch: NAME is not a memo field."},
        // Too wide for the field: an error, never a cut number.
        {[&] { t->ReplaceFloat("AMOUNT", 123456.5); }, "Value too wide for field AMOUNT."},
        {[&] { t->ReplaceFloat("AMOUNT", -12345.0); }, "Value too wide for field AMOUNT."},
        {[&] { t->ReplaceInteger("CLAIM", 123456789); }, "Value too wide for field CLAIM."},
    };
    // The width cases count the sign and decimals: 123456.5 becomes 123456.50 and -12345 becomes
    // -12345.00, nine characters each for a field of seven. The catch names ECBFieldError, so an
    // error of an unrelated class would escape and fail the test.
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.expected;
        } catch (const ECBFieldError& e) {
            EXPECT_STREQ(e.what(), c.expected);
        }
    }
    t->Unlock();
    // The refused writes left no trace: CLAIM still holds 1, and AMOUNT, which AddClaim does not
    // fill, is still seven blanks. The engine's error code must be 0 as well, since CodeBase calls
    // turn work away while an error is set.
    EXPECT_EQ(t->FieldAsInteger("CLAIM"), 1);
    EXPECT_EQ(t->FieldAsStringRaw("AMOUNT"), "       ");
    EXPECT_EQ(engine->GetErrorCode(), 0);
}

TEST_F(DbaccessDataSource, LockRequiredOnAnUnlockedSharedRecord) {
    t->Go(2);
    // Record 2 is current but not locked, so the write has to be refused before it changes the
    // buffer.
    try {
        t->ReplaceString("NAME", "CHANGED");
        ADD_FAILURE() << "written without a lock";
    } catch (const ECBFieldError& e) {
        EXPECT_STREQ(e.what(), "Lock Required.");
    }
    EXPECT_EQ(engine->GetErrorCode(), 0);
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceString("NAME", "CHANGED");
    t->Unlock();
    // The second source reads record 2 after the Unlock, so the change must have left the first
    // source's buffer by then.
    auto other = MakeTable("CLAIMS");
    other->Open();
    other->Go(2);
    EXPECT_EQ(other->FieldAsString("NAME"), "CHANGED");
}

// Two sources in one program compete for locks as two users would. A lock that cannot be had is an
// ordinary false, with no exception and no error code left on the engine.
TEST_F(DbaccessDataSource, LocksOfOneSourceHoldAgainstAnother) {
    auto other = MakeTable("CLAIMS");
    other->Open();
    t->Go(1);
    other->Go(1);
    ASSERT_TRUE(t->RecordLock());
    EXPECT_FALSE(other->RecordLock());
    EXPECT_EQ(engine->GetErrorCode(), 0);
    // One record locked by another source is enough to refuse the file lock, while a different
    // record, number 2 below, can still be locked. In the other direction a file lock refuses
    // every record lock tried by t.
    EXPECT_FALSE(other->FileLock());
    other->Go(2);
    EXPECT_TRUE(other->RecordLock());
    other->Unlock();
    t->Unlock();
    ASSERT_TRUE(other->FileLock());
    EXPECT_TRUE(other->FileLocked());
    EXPECT_FALSE(t->RecordLock());
    other->Unlock();
    EXPECT_FALSE(other->FileLocked());
    EXPECT_TRUE(t->RecordLock());
    t->Unlock();
}

TEST_F(DbaccessDataSource, AppendStartEndAndAbandon) {
    // The handlers write to this vector by reference, so the order in it is the order in which the
    // events fired.
    std::vector<std::string> events;
    t->BeforeAppend = [&](TCBDataSource*) { events.push_back("BeforeAppend"); };
    t->AfterAppend = [&](TCBDataSource*) { events.push_back("AfterAppend"); };
    t->AfterUnlock = [&](TCBDataSource*) { events.push_back("AfterUnlock"); };
    t->Go(2);
    t->AppendStart();
    EXPECT_TRUE(t->AppendPending());
    t->ReplaceString("NAME", "ABANDONED");
    // Dropping the append returns to the record that was current before AppendStart. The text went
    // into the new record's buffer, so JONES is untouched and the count stays at 3.
    t->AbandonEdits();
    EXPECT_FALSE(t->AppendPending());
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->RecCount(), 3);
    EXPECT_EQ(t->FieldAsString("NAME"), "JONES");

    AddClaim(*t, 9, "NEW");
    EXPECT_EQ(t->RecCount(), 4);
    // The first BeforeAppend belongs to the abandoned append, which fires nothing more. The other
    // three come from AddClaim. The comparison is made before AppendBlank, whose events would
    // lengthen the list.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeAppend", "BeforeAppend", "AfterAppend", "AfterUnlock"}));
    ASSERT_TRUE(t->AppendBlank());
    EXPECT_EQ(t->RecNo(), 5);
    EXPECT_EQ(t->FieldAsString("NAME"), "");
    t->Unlock();
}

TEST_F(DbaccessDataSource, AMoveDropsAPendingAppendWithoutWritingIt) {
    t->Go(2);
    t->AppendStart();
    t->ReplaceString("NAME", "PENDING");
    // Moving away counts as giving up the new record. Code that wants to keep it has to call
    // AppendEnd before any move.
    t->GoTop();
    EXPECT_FALSE(t->AppendPending());
    EXPECT_EQ(t->RecCount(), 3);
    t->Go(2);
    EXPECT_EQ(t->FieldAsString("NAME"), "JONES");
    EXPECT_FALSE(t->AppendEnd());  // nothing is pending any more
    EXPECT_EQ(t->RecCount(), 3);
}

TEST_F(DbaccessDataSource, DeleteHidesTheRecordAndEventsFire) {
    std::vector<std::string> events;
    t->BeforeDelete = [&](TCBDataSource*) { events.push_back("BeforeDelete"); };
    t->AfterDelete = [&](TCBDataSource*) { events.push_back("AfterDelete"); };
    t->BeforeClose = [&](TCBDataSource*) { events.push_back("BeforeClose"); };
    t->AfterClose = [&](TCBDataSource*) { events.push_back("AfterClose"); };
    t->Go(2);
    ASSERT_TRUE(t->RecordLock());
    t->Delete();
    t->Unlock();
    t->GoTop();
    // From record 1 one step leads to record 3, as the deleted record 2 is passed over.
    t->Skip(1);
    EXPECT_EQ(t->FieldAsInteger("CLAIM"), 3);
    t->Close();
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeDelete", "AfterDelete", "BeforeClose", "AfterClose"}));
}

TEST_F(DbaccessDataSource, ExclusiveOpenRefusedWhileSharedElsewhere) {
    // A second engine with its own database on the same folder acts as another program. The
    // fixture's t still has CLAIMS open shared, which is what blocks the exclusive open.
    TCBEngine second("cbeSecond");
    TCBDataBase secondDb("cdbSecond");
    secondDb.SetCBEngine(&second);
    secondDb.SetDataPath(dir);
    TCBTable mine;
    mine.DataBaseName = "cdbSecond";
    mine.SetFileAlias("CLAIMS");
    mine.Exclusive = TExclusive::exTrue;
    try {
        mine.Open();
        ADD_FAILURE() << "opened exclusively";
    } catch (const ECBOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Error opening: " + dir + "CLAIMS.DBF");
    }
    // The access mode is a setting of the engine, not of one table, so a failed exclusive open
    // must put it back and clear the error, or the next table opened through this engine would
    // inherit both.
    EXPECT_EQ(second.GetErrorCode(), 0);
    EXPECT_EQ(code4accessMode(second.Handle(), -5), 0);  // defaults back after the failure
}

// The data folder is shared: a FIFO (another user's, readable only, or one
// the program may write), a link to one or to /dev/zero put at a table's
// file, memo file or index fails the table's open with the message naming
// the file, at once, read-write or read-only.
TEST_F(DbaccessDataSource, APlantAtATablesFileFailsItsOpenAtOnce) {
    using platform::testing::Plant;
    // The table has to be closed before its files are exchanged. A source still open on CLAIMS
    // would also let a later one share it instead of opening the file from disk.
    t.reset();
    CreateTables({"Keyed"});
    // A bad memo file is reported under the name of the DBF, because both are opened as one table.
    // Only the index has a message of its own.
    const struct {
        const char* alias;
        const char* file;
        std::string message;
    } files[] = {
        {"CLAIMS", "CLAIMS.DBF", "Error opening: " + dir + "CLAIMS.DBF"},
        {"CLAIMS", "CLAIMS.DBT", "Error opening: " + dir + "CLAIMS.DBF"},
        {"KEYED", "KEYED.MDX", "Error opening index: " + dir + "KEYED.MDX"},
    };
    const std::string kept = dir + "kept/";
    ASSERT_TRUE(std::filesystem::create_directory(kept));
    // Good copies are set aside first, since each round destroys one of the files and must hand a
    // whole table to the next.
    for (const char* own : {"CLAIMS.DBF", "CLAIMS.DBT", "KEYED.DBF", "KEYED.MDX"})
        std::filesystem::copy_file(dir + own, kept + own);
    for (const auto& f : files) {
        for (const Plant plant : {Plant::fifo, Plant::linkToFifo, Plant::linkToDevZero}) {
            for (const bool anotherUsersFifo : {false, true}) {
                // The other-user variant changes the mode of a FIFO, and /dev/zero is none. That
                // leaves five plants in two open modes for each of three files, 30 rounds.
                if (anotherUsersFifo && plant == Plant::linkToDevZero) continue;
                for (const TOpenMode mode : {TOpenMode::omReadWrite, TOpenMode::omReadOnly}) {
                    SCOPED_TRACE(std::string(f.file) + " " + std::string(platform::testing::PlantName(plant)) +
                                 (anotherUsersFifo ? ", another user's" : "") +
                                 (mode == TOpenMode::omReadOnly ? ", read-only" : ""));
                    platform::testing::Outside outside(dir + "outside/");
                    platform::testing::PlantAt(dir + f.file, plant, outside);
                    if (anotherUsersFifo) platform::testing::MakePlantedFifoReadOnly(dir + f.file);
                    // Opening a FIFO can wait for its other end without limit and /dev/zero never
                    // reaches an end, so a wrong open would hang and not fail. The deadline turns
                    // that into an empty result. The outcome comes back as 0 or 1 and is checked
                    // out here.
                    const auto ended = platform::testing::RunWithDeadline(
                        [&] {
                            platform::testing::HonourFileModes();
                            auto table = MakeTable(f.alias);
                            table->OpenMode = mode;
                            return message([&] { table->Open(); }) == f.message && !table->IsOpen() ? 0 : 1;
                        },
                        std::chrono::seconds(10));
                    EXPECT_TRUE(ended.has_value()) << "the open did not end";
                    if (ended) EXPECT_EQ(*ended, 0) << "the open did not fail with its message";
                    EXPECT_TRUE(outside.Unchanged());
                    std::filesystem::remove_all(outside.folder());
                    // remove takes away a link itself and not its target. It has to come before
                    // copy_file, which fails when the destination exists.
                    std::filesystem::remove(dir + f.file);
                    std::filesystem::copy_file(kept + f.file, dir + f.file);
                }
            }
        }
    }
}

}  // namespace
}  // namespace dbaccess
