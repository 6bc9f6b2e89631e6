/*
 * Feeds dictionary texts to TCBDataDictionary and checks what its operations do to the table
 * files. The usual path is to write a text, load it, select entries by their description, run an
 * operation and then look at the files and at what the callbacks collected. Whether a table was
 * replaced or left alone is read from the inode of its DBF. Problems with one file arrive through
 * OnFileException and end in errors, while a bad dictionary, binding or configuration is thrown to
 * the caller.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dbaccess/cb_errors.h"
#include "dbaccess/tests/fixture.h"
#include "platform/paths/paths.h"
#include "platform/testing/test_paths.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

// A table rebuilt in a new file and renamed into place has another inode, while one left alone
// keeps its own, even if the contents are equal. A missing file gives 0.
ino_t inodeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class DbaccessDictionary : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // The fixture's database is bound by name. The callbacks below only record, so a test can
        // run an operation first and check afterwards what was shown, reported and created.
        dict.SetDataBaseName("cdbTest");
        dict.MessagePanel = [this](const std::string& text) { panel.push_back(text); };
        dict.OnFileException = [this](const std::exception& e) { errors.push_back(e.what()); };
        dict.AfterFileCreate = [this](TCBDataDictionary*, TCBTable* t) { created.push_back(t->FileAlias()); };
    }
    void Load(const std::string& stru) {
        WriteFile("Stru.txt", stru);
        dict.LoadDictionary();
    }
    // Selects exactly the listed entries. Tests call it again after loading a new text, before the
    // next operation. A description that is not in the list stops the helper at once, since an
    // operation on nothing would seem to succeed.
    void Select(std::initializer_list<const char*> descriptions) {
        dict.ClearSelection();
        for (const char* d : descriptions) ASSERT_TRUE(dict.SelectDescription(d)) << d;
    }
    // Looks for the first three work names, _$000000 to _$000002, as a data or memo file. An empty
    // result after an operation means that it removed or renamed what it made.
    std::vector<std::string> TempFiles() {
        std::vector<std::string> found;
        for (int i = 0; i < 3; ++i)
            for (const char* ext : {".DBF", ".DBT"}) {
                const std::string name = "_$00000" + std::to_string(i) + ext;
                if (platform::fileExists(dir + name)) found.push_back(name);
            }
        return found;
    }
    // Compares the whole text, so a message has to match to the last dot.
    bool Contains(const std::string& text) {
        for (const std::string& p : panel)
            if (p == text) return true;
        return false;
    }

    TCBDataDictionary dict{"cbdTest"};
    std::vector<std::string> panel, errors, created;
};

const char* const kPeople = R"(DEFINEFILE('C:\DATA\PEOPLE.DBF')
DESCRIPTION('People')
DEFINEFIELD('NAME','C',10,0)
DEFINEFIELD('AGE','N',3,0)
DEFINEFIELD('RATE','N',5,2)
DEFINEFILE('STATIC')
DESCRIPTION('Static')
DEFINEFIELD('X','C',2,0)
NOPACK
)";

TEST_F(DbaccessDictionary, LoadsEntriesAndSortsTheList) {
    // Besides a second entry described as People, this brings a comment, a blank line and a tag
    // with one argument too many, and all of them must load.
    Load(std::string(kPeople) + "DEFINEFILE('APPLES')\nDESCRIPTION('apples')\n* comment\n\n" +
         "DEFINEFILE('DUP')\nDESCRIPTION('People')\nDEFINETAG('T','NAME','',TRUE,FALSE,'extra')\n");
    ASSERT_EQ(dict.FileList().size(), 4u);
    EXPECT_EQ(dict.FileList()[0].Name, "PEOPLE");  // folder and extension dropped
    EXPECT_EQ(dict.FileList()[0].Fields.size(), 3u);
    EXPECT_FALSE(dict.FileList()[1].Packable);
    ASSERT_EQ(dict.FileList()[3].Tags.size(), 1u);
    EXPECT_TRUE(dict.FileList()[3].Tags[0].Unique);
    // FileList keeps the order of the text, while Items is sorted without regard to case: by
    // character code "People" would stand before "apples". The index from FindFileByDescription
    // refers to FileList, so People gives 0.
    EXPECT_EQ(dict.Items(), (std::vector<std::string>{"apples", "People", "People", "Static"}));
    EXPECT_EQ(dict.FindFileByDescription("People"), 0);  // the first of two
    EXPECT_EQ(dict.FindFileByDescription("none"), -1);
}

TEST_F(DbaccessDictionary, TheInstalledDictionaryParses) {
    db->StruFile = kestr::testing::kInstallStru;
    dict.LoadDictionary();
    const int index = dict.FindFileByDescription("System Counters");
    ASSERT_GE(index, 0);
    const TFileNode& utilmast = dict.FileList()[static_cast<std::size_t>(index)];
    EXPECT_EQ(utilmast.Name, "UTILMAST");
    ASSERT_EQ(utilmast.Fields.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(utilmast.Fields[static_cast<std::size_t>(i)].Name, "ID_" + std::to_string(i + 1));
        EXPECT_EQ(utilmast.Fields[static_cast<std::size_t>(i)].FieldType, 'N');
    }
}

TEST_F(DbaccessDictionary, EveryInstalledTableIsCreatedWithItsTags) {
    db->StruFile = kestr::testing::kInstallStru;
    dict.LoadDictionary();
    ASSERT_GT(dict.FileList().size(), 1u);
    // SetSelected takes a position in the sorted Items, not in FileList. That makes no difference
    // here, where every entry is selected.
    for (int i = 0; i < static_cast<int>(dict.Items().size()); ++i) dict.SetSelected(i, true);
    dict.UpdateStructures();
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(created.size(), dict.FileList().size());
    for (const TFileNode& file : dict.FileList()) {
        auto table = MakeTable(file.Name);
        ASSERT_NO_THROW(table->Open()) << file.Name;
        EXPECT_EQ(table->FieldCount(), static_cast<int>(file.Fields.size())) << file.Name;
        // Selecting a tag that the index lacks throws, so this loop shows that each tag of the
        // dictionary was built.
        for (const TTagNode& tag : file.Tags) EXPECT_NO_THROW(table->SetTag(tag.Name)) << file.Name << " " << tag.Name;
        table->Close();
    }
}

TEST_F(DbaccessDictionary, ABadLineStopsTheLoadAndChangesNothing) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    // One fault each: a missing closing parenthesis, an unknown keyword, a width in quotes, and a
    // word that is neither TRUE nor FALSE.
    struct Case {
        std::string stru;
        std::string expected;
    } cases[] = {
        {std::string(kPeople) + "DEFINEFIELD('AGE','N',4,0\n", "Could not parse line 10 of " + dir + "Stru.txt."},
        {"DEFINEFILE('PEOPLE')\nFROBNICATE('x')\n", "Could not parse line 2 of " + dir + "Stru.txt."},
        {"DEFINEFILE('PEOPLE')\nDEFINEFIELD('AGE','N','4',0)\n", "Could not parse line 2 of " + dir + "Stru.txt."},
        {"DEFINEFILE('PEOPLE')\nDEFINETAG('T','AGE','',MAYBE,FALSE)\n",
         "Could not parse line 2 of " + dir + "Stru.txt."},
    };
    for (const Case& c : cases) {
        WriteFile("Stru.txt", c.stru);
        try {
            dict.LoadDictionary();
            ADD_FAILURE() << c.stru;
        } catch (const ECBDictionaryError& e) {
            EXPECT_EQ(e.what(), c.expected);
        }
        // A failed load leaves an empty list, without even the entries read before the bad line.
        // An operation started afterwards finds nothing to do, and the table made above keeps its
        // inode.
        EXPECT_TRUE(dict.Items().empty());
        dict.UpdateStructures();  // nothing is listed, nothing is done
    }
    EXPECT_EQ(inodeOf(dir + "PEOPLE.DBF"), before);
    WriteFile("Stru.txt", "DESCRIPTION('orphan')\n");
    // A description before any DEFINEFILE has no entry to belong to. It surfaces as
    // std::out_of_range and not as ECBDictionaryError, so a handler for the latter alone does not
    // see it.
    EXPECT_THROW(dict.LoadDictionary(), std::out_of_range);
    db->StruFile = "nothere.txt";
    try {
        dict.LoadDictionary();
        ADD_FAILURE();
    } catch (const ECBDictionaryError& e) {
        // The name appears as it was set, without the data folder in front.
        EXPECT_STREQ(e.what(), "Could not open nothere.txt.");
    }
}

TEST_F(DbaccessDictionary, ANewFileIsCreatedAnnouncedAndListed) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(created, (std::vector<std::string>{"PEOPLE"}));
    EXPECT_TRUE(platform::fileExists(dir + "PEOPLE.DBF"));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(Contains("Checking: People ..."));
    EXPECT_TRUE(Contains("Updating: People ..."));
    // The last text sent is empty, which clears the panel once the work is over.
    EXPECT_EQ(panel.back(), "");
    auto t = MakeTable("PEOPLE");
    t->Open();
    EXPECT_EQ(t->FieldCount(), 3);
}

TEST_F(DbaccessDictionary, WideningKeepsTheDataAndReplacesTheFiles) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    {
        auto t = MakeTable("PEOPLE");
        t->Open();
        // Records 1 to 3 get the rates 0, 1.25 and 2.5. The third is read back below to show the
        // conversion from 5,2 to 8,3.
        for (int i = 0; i < 3; ++i) {
            t->AppendStart();
            t->ReplaceString("NAME", "P" + std::to_string(i));
            t->ReplaceInteger("AGE", 40 + i);
            t->ReplaceFloat("RATE", 1.25 * i);
            ASSERT_TRUE(t->AppendEnd());
        }
        t->Go(2);
        ASSERT_TRUE(t->RecordLock());
        // Record 2 is deleted but still in the file. The restructure must copy it along with its
        // mark, or the record numbers after it would shift.
        t->Delete();
        t->Unlock();
    }
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    Load(R"(DEFINEFILE('PEOPLE')
DESCRIPTION('People')
DEFINEFIELD('NAME','C',30,0)
DEFINEFIELD('AGE','N',3,0)
DEFINEFIELD('RATE','N',8,3)
DEFINEFIELD('NOTE','M',10,0)
)");
    Select({"People"});
    created.clear();
    dict.UpdateStructures();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // AfterFileCreate is for files that did not exist before. A replaced table does not count as
    // created.
    EXPECT_TRUE(created.empty());
    EXPECT_NE(inodeOf(dir + "PEOPLE.DBF"), before);
    EXPECT_TRUE(platform::fileExists(dir + "PEOPLE.DBT"));  // carried across though the old had none
    EXPECT_TRUE(TempFiles().empty());
    auto t = MakeTable("PEOPLE");
    // Deleted records are made visible, so that Go(2) can stand on the one whose mark is checked.
    t->SetDeleted = TSetDeleted::sdFalse;
    t->Open();
    EXPECT_EQ(t->RecCount(), 3);
    EXPECT_EQ(t->FieldLength("NAME"), 30);
    t->Go(2);
    EXPECT_TRUE(d4deleted(t->DataHandle()) > 0);  // deleted records stay deleted
    t->Go(3);
    EXPECT_EQ(t->FieldAsString("NAME"), "P2");
    // 2.5 is written anew for the wider field: 2.500 is five characters, padded to eight.
    EXPECT_EQ(t->FieldAsStringRaw("RATE"), "   2.500");
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceMemo("NOTE", "works");
    t->Unlock();
    EXPECT_EQ(t->FieldAsString("NOTE"), "works");
}

TEST_F(DbaccessDictionary, ATypeChangeIsRefusedAndTheFileKept) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    // AGE turns from N to C. The refusal comes as a message through the callback, and neither the
    // table nor a work file shows that anything was tried.
    Load("DEFINEFILE('PEOPLE')\nDESCRIPTION('People')\nDEFINEFIELD('AGE','C',3,0)\n");
    Select({"People"});
    dict.UpdateStructures();
    EXPECT_EQ(errors, (std::vector<std::string>{"The DataDictionary cannot change the type of field AGE.  The "
                                                "original file has been left unmodified."}));
    EXPECT_EQ(inodeOf(dir + "PEOPLE.DBF"), before);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DbaccessDictionary, WhatIsNoDifference) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    // N described as F with the same width and decimals, and a file field the
    // dictionary does not list, are no difference.
    Load("DEFINEFILE('PEOPLE')\nDESCRIPTION('People')\nDEFINEFIELD('NAME','C',10,0)\nDEFINEFIELD('RATE','F',5,2)\n");
    Select({"People"});
    panel.clear();
    dict.UpdateStructures();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(inodeOf(dir + "PEOPLE.DBF"), before);
    // The file is compared but not touched: no "Updating" text and the same inode.
    EXPECT_FALSE(Contains("Updating: People ..."));
}

TEST_F(DbaccessDictionary, AFailedCopyLeavesTheOldTable) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    {
        auto t = MakeTable("PEOPLE");
        t->Open();
        t->AppendStart();
        t->ReplaceFloat("RATE", 99.5);
        ASSERT_TRUE(t->AppendEnd());
    }
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    // 99.50 takes five characters and the new RATE has four. The error appears only while records
    // are being copied, when the work files already exist, so this also covers their removal.
    Load("DEFINEFILE('PEOPLE')\nDESCRIPTION('People')\nDEFINEFIELD('RATE','N',4,2)\n");
    Select({"People"});
    dict.UpdateStructures();
    EXPECT_EQ(errors, (std::vector<std::string>{"Value too wide for field RATE."}));
    EXPECT_EQ(inodeOf(dir + "PEOPLE.DBF"), before);
    EXPECT_TRUE(TempFiles().empty());
    auto t = MakeTable("PEOPLE");
    t->Open();
    EXPECT_EQ(t->FieldAsStringRaw("RATE"), "99.50");
}

TEST_F(DbaccessDictionary, AFileOpenInThisProgramIsSkippedWithMessage7) {
    Load(kPeople);
    Select({"People"});
    dict.UpdateStructures();
    auto t = MakeTable("PEOPLE");
    t->Open();
    const ino_t before = inodeOf(dir + "PEOPLE.DBF");
    // The recorded calls are emptied, so that the count below covers just the four operations.
    ui.clear();
    for (auto op : {&TCBDataDictionary::UpdateStructures, &TCBDataDictionary::Reindex, &TCBDataDictionary::Pack,
                    &TCBDataDictionary::Rebuild})
        (dict.*op)();
    const std::string skipped = "PEOPLE is active from within this program.  This file will be skipped.";
    // Each of the four operations asks once and moves on. A skipped file is no error, so errors
    // stays empty.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>(4, skipped)));
    for (const platform::RecordedCall& call : ui.calls())
        if (call.type == platform::RecordedCall::Type::confirm) {
            EXPECT_EQ(call.kind, platform::MessageKind::warning);
            EXPECT_EQ(call.buttons, platform::Buttons(platform::Button::ok));
        }
    EXPECT_EQ(inodeOf(dir + "PEOPLE.DBF"), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DbaccessDictionary, PackRespectsNoPackAndRebuildCopiesEverything) {
    Load(kPeople);
    Select({"People", "Static"});
    dict.UpdateStructures();
    // Both tables get two blank records with the first one deleted, so a pack shows as a count of
    // 1 and an untouched or rebuilt table as 2.
    for (const char* alias : {"PEOPLE", "STATIC"}) {
        auto t = MakeTable(alias);
        t->Open();
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(t->AppendBlank());
        t->Unlock();
        t->Go(1);
        ASSERT_TRUE(t->RecordLock());
        t->Delete();
        t->Unlock();
    }
    panel.clear();
    dict.Pack();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Contains("Packing file: " + dir + "PEOPLE.DBF ..."));
    EXPECT_FALSE(Contains("Packing file: " + dir + "STATIC.DBF ..."));
    // The table is opened anew for each count and closed on return. Left open, it would be skipped
    // by the next operation.
    auto count = [&](const char* alias) {
        auto t = MakeTable(alias);
        t->Open();
        return t->RecCount();
    };
    EXPECT_EQ(count("PEOPLE"), 1);
    EXPECT_EQ(count("STATIC"), 2);

    Select({"Static"});
    // NOPACK holds back Pack alone: Rebuild works on STATIC too.
    dict.Rebuild();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Contains("Rebuilding: Static ..."));
    EXPECT_EQ(count("STATIC"), 2);  // deleted records are rebuilt too
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DbaccessDictionary, ClientServerRefusesEveryOperation) {
    Load(kPeople);
    // A switch word of 0 makes the environment look like a Client/Server build. The refusal is
    // thrown at the caller and does not go through OnFileException, as it concerns the whole
    // operation and not one file.
    TCBEnv::Instance().SwitchWord = 0;
    for (auto [op, name] : {std::pair{&TCBDataDictionary::UpdateStructures, "UpdateStructures"},
                            std::pair{&TCBDataDictionary::Reindex, "Reindex"},
                            std::pair{&TCBDataDictionary::Pack, "Pack"},
                            std::pair{&TCBDataDictionary::Rebuild, "Rebuild"}}) {
        try {
            (dict.*op)();
            ADD_FAILURE() << name;
        } catch (const ECBError& e) {
            EXPECT_EQ(e.what(), std::string("Cannot use \"CBDataDictionary.") + name +
                                    "\" in a Client/Server configuration.");
        }
    }
    // The environment is one object for the whole program, so the real value of this build has to
    // be put back for the tests that follow.
    TCBEnv::Instance().SwitchWord = u4switch();
}

TEST_F(DbaccessDictionary, BindingErrors) {
    // The same dictionary meets three broken bindings in turn: no database name, a name that is
    // not registered, and a database without an engine. The last is an ECBOpenError, the others
    // are caught as ECBError.
    TCBDataDictionary unnamed("cbdNone");
    try {
        unnamed.LoadDictionary();
        ADD_FAILURE();
    } catch (const ECBError& e) {
        EXPECT_STREQ(e.what(), "No DataBase was specified for Data Dictionary: cbdNone.");
    }
    unnamed.SetDataBaseName("cdbMissing");
    EXPECT_THROW(unnamed.LoadDictionary(), ECBError);
    TCBDataBase noEngine("cdbNoEngine");
    unnamed.SetDataBaseName("cdbNoEngine");
    try {
        unnamed.LoadDictionary();
        ADD_FAILURE();
    } catch (const ECBOpenError& e) {
        EXPECT_STREQ(e.what(), "No CBEngine was specified for database: cdbNoEngine.");
    }
}


TEST_F(DbaccessDictionary, TagsAreBuiltFromTheDictionary) {
    Load(R"(DEFINEFILE('TAGGED')
DESCRIPTION('Tagged')
DEFINEFIELD('CODE','C',6,0)
DEFINETAG('CODE','CODE','',FALSE,FALSE)
DEFINETAG('LIVE','CODE','.NOT. DELETED()',FALSE,TRUE)
)");
    Select({"Tagged"});
    dict.UpdateStructures();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(created, (std::vector<std::string>{"TAGGED"}));
    // UpdateStructures builds the index of a file it creates, with no separate Reindex.
    EXPECT_TRUE(Contains("Re-Indexing: " + dir + "TAGGED.MDX ..."));
    {
        auto t = MakeTable("TAGGED");
        t->Open();
        for (const char* code : {"B", "A", "C"}) {
            t->AppendStart();
            t->ReplaceString("CODE", code);
            ASSERT_TRUE(t->AppendEnd());
        }
        t->SetTag("LIVE");
        t->GoTop();
        // LIVE is a descending tag, so its top is the highest code, C, although B was entered
        // first.
        EXPECT_EQ(t->FieldAsString("CODE"), "C");
    }
    // A new tag in the dictionary: Reindex builds the production index anew.
    Load(R"(DEFINEFILE('TAGGED')
DESCRIPTION('Tagged')
DEFINEFIELD('CODE','C',6,0)
DEFINETAG('CODE','CODE','',FALSE,FALSE)
DEFINETAG('BYREC','STR(RECNO(),5)','',FALSE,FALSE)
)");
    Select({"Tagged"});
    dict.Reindex();
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto t = MakeTable("TAGGED");
    t->Open();
    EXPECT_TRUE(t->TagExists("BYREC"));
    // Reindex does not add to the old index: LIVE is gone because the new text no longer lists it.
    EXPECT_FALSE(t->TagExists("LIVE"));
    t->SetTag("CODE");
    EXPECT_TRUE(t->Seek("A"));
    // The codes were appended as B, A, C, so A is record 2. The seek shows that CODE was filled
    // from the existing records.
    EXPECT_EQ(t->RecNo(), 2);
}

}  // namespace
}  // namespace dbaccess
