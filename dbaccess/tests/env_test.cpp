/*
 * Checks the shared environment, the error classes, and how engines and databases start, stop and
 * let go of one another. Settings made through TCBGlobals land in the TCBEnv singleton and in the
 * native handles of started engines, so the tests read them back with code4 calls on an unchanged
 * handle. Closing is the recurring theme: a changed path, a changed engine or a destroyed engine
 * must leave tables closed. The last test runs two threads over the same engine and database
 * lists.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dbaccess/cb_errors.h"
#include "dbaccess/tests/fixture.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

TEST(DbaccessMessages, BuiltInTextsAndTheReplacementHook) {
    // TCBEnv is a single instance that outlives the test, so its state is reset both before the
    // texts are read and after the hook has been used.
    TCBEnv::Instance().ResetDefaults();
    // The array index is the message id. Slot 0 is a filler, because the loop starts at id 1.
    const char* texts[] = {
        "",
        "Are you sure you wish to abandon these changes?",
        "Record lock was unsuccessful, edit aborted.",
        "Record lock was unsuccessful.  This record has not been saved.",
        "Record lock was unsuccessful.  This record has not been deleted.",
        "Record lock was unsuccessful.  This record has not been recalled.",
        "Are you sure you wish to delete this record?",
        "BCCLAIM is active from within this program.  This file will be skipped.",
        "Record lock was unsuccessful, save aborted.",
    };
    // The second argument is passed for all eight ids, though none of the built-in texts shows it;
    // the hook below does make use of it.
    for (int id = 1; id <= 8; ++id) EXPECT_EQ(GetCBMessageText(id, "BCCLAIM"), texts[id]) << id;
    EXPECT_EQ(GetCBMessageText(99, "X"), "");

    std::vector<int> seen;
    TCBGlobals globals;
    // The hook may overwrite the text or leave it alone. For id 7 it builds "skip BCCLAIM"; for id
    // 2 it changes nothing and the built-in wording comes back. Id 99 has no text, yet still
    // reaches the hook, as the recorded ids show. The lambda holds references to locals, so it
    // must not be called after this test returns.
    globals.SetOnGetMessageText([&](int id, const std::string& other, std::string& text) {
        seen.push_back(id);
        if (id == 7) text = "skip " + other;
    });
    EXPECT_EQ(GetCBMessageText(7, "BCCLAIM"), "skip BCCLAIM");
    EXPECT_EQ(GetCBMessageText(2), texts[2]);
    EXPECT_EQ(GetCBMessageText(99), "");
    EXPECT_EQ(seen, (std::vector<int>{7, 2, 99}));
    TCBEnv::Instance().ResetDefaults();
}

TEST(DbaccessErrorTree, ClassesDescendAsTheLayerRaisesThem) {
    // EXPECT_THROW accepts a class derived from the one named, so these lines pin the inheritance
    // that catch clauses for the base classes depend on.
    EXPECT_THROW(throw ECBOpenError("x"), ECBDataSourceError);
    EXPECT_THROW(throw ECBUniqueTagViolation("x"), ECBDataSourceError);
    EXPECT_THROW(throw ECBDataSourceError("x"), ECBError);
    EXPECT_THROW(throw ECBEngineError("x"), ECBError);
    EXPECT_THROW(throw ECBDictionaryError("x"), ECBError);
    EXPECT_THROW(throw ECBParseError("x"), ECBError);
    EXPECT_THROW(throw ECBDataSetError("x"), EDatabaseError);
}

using DbaccessEngine = DbFixture;

TEST_F(DbaccessEngine, StartOnceStopAndDefaults) {
    engine->Start();
    const CODE4 handle = engine->Handle();
    // Starting a started engine must keep the handle and add no second entry to the list, hence
    // the count of exactly 1.
    engine->Start();
    EXPECT_EQ(engine->Handle(), handle);
    auto started = TCBEnv::Instance().StartedEngines();
    EXPECT_EQ(std::count(started.begin(), started.end(), engine.get()), 1);
    // The fixture set one lock attempt before this Start, so the value has to be carried over to
    // the native handle.
    EXPECT_EQ(code4lockAttempts(handle, -5), 1);
    EXPECT_EQ(code4lockEnforce(handle, -5), 1);
    EXPECT_EQ(code4lockAttemptsSingle(handle, -5), 2);
    EXPECT_EQ(code4accessMode(handle, -5), 0);
    EXPECT_EQ(engine->GetIndexKind(), 1);
    std::string ext;
    engine->GetIndexExtension(ext);
    EXPECT_EQ(ext, "MDX");

    // The globals reach every started engine at once.
    TCBGlobals globals;
    // No restart happens between these setters and the reads below: the handle is the one taken at
    // the first Start.
    globals.SetDefaultExclusive(true);
    globals.SetDefaultUniqueTagHandling(TDefaultUniqueTagHandling::duthException);
    globals.SetDefaultOpenMode(TDefaultOpenMode::domReadOnly);
    globals.SetDateFormat("CCYY.MM.DD");
    EXPECT_EQ(code4accessMode(handle, -5), 1);
    EXPECT_EQ(code4errDefaultUnique(handle, -5), r4unique);
    EXPECT_EQ(code4readOnly(handle, -5), 1);
    EXPECT_STREQ(code4dateFormat(handle), "CCYY.MM.DD");
    engine->SetLockAttempts(7);
    EXPECT_EQ(code4lockAttempts(handle, -5), 7);

    engine->Stop();
    EXPECT_FALSE(engine->Started());
    // The index kind depends on whether the engine is started: 1 while it ran, 3 once stopped. A
    // value read earlier must not be kept across a Stop.
    EXPECT_EQ(engine->GetIndexKind(), 3);
    started = TCBEnv::Instance().StartedEngines();
    EXPECT_EQ(std::count(started.begin(), started.end(), engine.get()), 0);
}

TEST_F(DbaccessEngine, ClientServerConnectFailureLeavesTheEngineStopped) {
    TCBEnv::Instance().SwitchWord = 0;  // as a client/server build would report
    try {
        engine->Start();
        // ADD_FAILURE records the failure without throwing, so the handler below is not entered by
        // it.
        ADD_FAILURE() << "started";
    } catch (const ECBEngineError& e) {
        EXPECT_STREQ(e.what(), "Could not connect to server: S4SERVER");
    }
    // A failed Start must leave no half-made handle behind, or the second Start below would take
    // the engine for a running one.
    EXPECT_FALSE(engine->Started());
    EXPECT_EQ(engine->Handle(), 0u);
    // Restores the real switch word, so the same engine object can show that a start after a
    // failed one works.
    TCBEnv::Instance().SwitchWord = u4switch();
    engine->Start();
    EXPECT_TRUE(engine->Started());
}

TEST_F(DbaccessEngine, PathsEndInASeparatorAndOnlyAChangeCloses) {
    CreateTables({"Claims"});
    // Passes the folder without its final slash. The setter puts it back, which is why setting dir
    // afterwards counts as no change and the open table survives.
    db->SetDataPath(dir.substr(0, dir.size() - 1));
    EXPECT_EQ(db->DataPath(), dir);
    auto t = MakeTable("CLAIMS");
    t->Open();
    db->SetDataPath(dir);  // the same value
    EXPECT_TRUE(t->IsOpen());
    // The backslash is turned into a slash, and since the index path really changes, the table is
    // closed.
    db->SetIndexPath("idx\\");
    EXPECT_EQ(db->IndexPath(), "idx/");
    EXPECT_FALSE(t->IsOpen());
    // An empty path stays empty. Adding a separator here would turn it into the root folder.
    db->SetIndexPath("");
    EXPECT_EQ(db->IndexPath(), "");
}

TEST_F(DbaccessEngine, AliasOpenIsCaseSensitiveAndEngineChangeCloses) {
    CreateTables({"Claims"});
    auto t = MakeTable("CLAIMS");
    t->Open();
    EXPECT_TRUE(engine->IsAliasOpen("CLAIMS"));
    EXPECT_FALSE(engine->IsAliasOpen("claims"));
    TCBEngine other("cbeOther");
    db->SetCBEngine(&other);
    EXPECT_FALSE(t->IsOpen());
    EXPECT_FALSE(engine->IsAliasOpen("CLAIMS"));
    // The database must leave the old engine's list as it joins the new one.
    EXPECT_TRUE(other.Databases().size() == 1 && engine->Databases().empty());
    // Moves the database back before the local engine is destroyed at the end of the test; the
    // fixture's own engine outlives the database in TearDown.
    db->SetCBEngine(engine.get());
}

TEST_F(DbaccessEngine, DestroyingTheEngineUnbindsItsDatabases) {
    CreateTables({"Claims"});
    auto t = MakeTable("CLAIMS");
    t->Open();
    // The engine goes first here, while the database and the table still exist. Its destruction
    // has to close the table and clear the database's pointer, which the database would otherwise
    // keep to a dead object.
    engine.reset();
    EXPECT_FALSE(t->IsOpen());
    EXPECT_EQ(db->CBEngine(), nullptr);
}

TEST_F(DbaccessEngine, StructureFileName) {
    EXPECT_EQ(db->GetStruFileName(), dir + "Stru.txt");
    db->StruFile = "C:\\ELSEWHERE\\Stru.txt";  // no such folder: the program folder's copy
    EXPECT_EQ(db->GetStruFileName(), dir + "Stru.txt");
    // This name is found nowhere, so the result is an empty string and not a path that does not
    // exist. Callers have to test for empty before opening the file.
    db->StruFile = "missing.txt";
    EXPECT_EQ(db->GetStruFileName(), "");
    db->StruFile = "";
    EXPECT_EQ(db->GetStruFileName(), "");
}

}  // namespace
}  // namespace dbaccess

namespace dbaccess {
namespace {

// The statistics thread creates, starts and uses its own engines and
// databases while the main thread resolves names through the same lists.
TEST_F(DbaccessEngine, AnotherThreadStartsItsOwnEnginesMeanwhile) {
    // The files are built before the thread starts, so both threads merely open and close an
    // existing table.
    CreateTables({"Claims"});
    std::atomic<bool> failed{false};
    std::thread stats([&] {
        for (int i = 0; i < 40; ++i) {
            // Made anew on each pass, so entries come and go in the shared lists 40 times while
            // the main thread looks up its own names there.
            TCBEngine statsEngine("cbeStats");
            TCBDataBase statsDb("cdbStats");
            statsDb.SetCBEngine(&statsEngine);
            statsDb.SetDataPath(dir);
            TCBTable table;
            table.DataBaseName = "cdbStats";
            table.SetFileAlias("CLAIMS");
            table.OpenMode = TOpenMode::omReadOnly;
            try {
                table.Open();
                table.Close();
            } catch (const std::exception&) {
                // An exception that left the thread function would end the process, so it is
                // turned into a flag that the main thread checks.
                failed = true;
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        auto t = MakeTable("CLAIMS");
        t->Open();
        t->Close();
        // Applies to started engines, which can include the one the other thread is starting or
        // destroying at that moment.
        TCBGlobals().SetDateFormat(i % 2 ? "MM/DD/CCYY" : "CCYYMMDD");
    }
    // Joins before the flag is read and before the locals captured by reference go out of scope.
    stats.join();
    EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace dbaccess
