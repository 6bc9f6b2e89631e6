/*
 * Gives a test its own temporary folder, engine and database, and builds tables in it from a
 * dictionary text. SetUp writes that text to Stru.txt, CreateTables loads it and creates the
 * chosen tables, and MakeTable ties a table to the database by the name "cdbTest". TearDown
 * releases the objects before it deletes the folder.
 */
#include "dbaccess/tests/fixture.h"

#include <ftw.h>
#include <stdlib.h>

#include <fstream>

namespace dbaccess::testing {

// The last two DEFINETAG flags are unique and descending: UCODE has TRUE,FALSE and CODED has
// FALSE,TRUE. Tests rely on both, and on the field widths.
const char* const kFixtureStru = R"(* Test tables
DEFINEFILE('CLAIMS')
DESCRIPTION('Claims')
DEFINEFIELD('CLAIM','N',8,0)
DEFINEFIELD('NAME','C',20,0)
DEFINEFIELD('AMOUNT','N',7,2)
DEFINEFIELD('SVCDATE','D',8,0)
DEFINEFIELD('PAID','L',1,0)
DEFINEFIELD('NOTES','M',10,0)
DEFINEFIELD('RATE','F',6,3)

DEFINEFILE('KEYED')
DESCRIPTION('Keyed')
DEFINEFIELD('CODE','C',10,0)
DEFINEFIELD('NUM','N',6,2)
DEFINEFIELD('DAY','D',8,0)
DEFINETAG('CODE','CODE','',FALSE,FALSE)
DEFINETAG('NUM','NUM','',FALSE,FALSE)
DEFINETAG('CODED','CODE','',FALSE,TRUE)
DEFINETAG('UCODE','CODE','',TRUE,FALSE)
DEFINETAG('DAY','DAY','',FALSE,FALSE)
)";

void DbFixture::SetUp() {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char templ[] = "/tmp/dbaccess-test-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = std::string(templ) + "/";
    TCBEnv::Instance().ResetDefaults();
    TCBEnv::Instance().ProgramFolder = dir;
    uiScope = std::make_unique<platform::ScopedInteraction>(ui);
    engine = std::make_unique<TCBEngine>("cbeTest");
    engine->SetLockAttempts(1);
    db = std::make_unique<TCBDataBase>("cdbTest");
    db->SetCBEngine(engine.get());
    db->SetDataPath(dir);
    db->StruFile = dir + "Stru.txt";
    WriteFile("Stru.txt", kFixtureStru);
}

void DbFixture::TearDown() {
    // The database goes while its engine still exists. Resetting a pointer that a test has already
    // emptied does nothing.
    db.reset();
    engine.reset();
    uiScope.reset();
    TCBEnv::Instance().ResetDefaults();
    // FTW_DEPTH visits the contents before the folder, since remove fails on a folder that is not
    // empty. FTW_PHYS keeps the walk from following symbolic links.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void DbFixture::WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(dir + name, std::ios::binary);
    out << text;
}

void DbFixture::CreateTables(std::initializer_list<const char*> descriptions) {
    TCBDataDictionary dict("cbdTest");
    dict.SetDataBaseName("cdbTest");
    std::string failure;
    // File errors arrive through this handler, so the text is kept and checked after the update.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    for (const char* d : descriptions) ASSERT_TRUE(dict.SelectDescription(d)) << d;
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
}

std::unique_ptr<TCBTable> DbFixture::MakeTable(const std::string& alias) {
    auto t = std::make_unique<TCBTable>();
    t->DataBaseName = "cdbTest";
    t->SetFileAlias(alias);
    return t;
}

void DbFixture::AddClaim(TCBTable& t, int claim, const std::string& name) {
    t.AppendStart();
    t.ReplaceInteger("CLAIM", claim);
    t.ReplaceString("NAME", name);
    ASSERT_TRUE(t.AppendEnd());
}

}  // namespace dbaccess::testing
