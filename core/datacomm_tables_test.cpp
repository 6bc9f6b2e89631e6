/*
 * Checks the searches that TableDataCommSources hands out against SUBMIT and COMM tables on disk.
 * The fixture makes a fresh folder under /tmp, points the program environment and the database
 * there, and has the data dictionary create both tables. The test appends one row to each table
 * and then looks it up by a composed key, with hits and misses.
 */
#include "core/datacomm_tables.h"

#include <gtest/gtest.h>

#include <ftw.h>
#include <stdlib.h>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "platform/testing/test_paths.h"

namespace core {
namespace {

// SUBMIT and COMM built from the installed dictionary in a folder of their own.
class CoreDataCommTables : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestr-datacomm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    dbaccess::TCBEnv::Instance().ProgramFolder = dir;
    engine.SetLockAttempts(1);
    db.SetCBEngine(&engine);
    db.SetDataPath(dir);
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdTest");
    dict.SetDataBaseName("cdbDataComm");
    std::string failure;
    // The handler only records the text, so a file error shows up in the last assertion of SetUp.
    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Submitters"));
    ASSERT_TRUE(dict.SelectDescription("Data Communications Setup"));
    dict.UpdateStructures();
    ASSERT_EQ(failure, "");
  }
  void TearDown() override {
    db.SetCBEngine(nullptr);
    dbaccess::TCBEnv::Instance().ResetDefaults();
    // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that is
    // not empty; FTW_PHYS keeps the walk from following links.
    nftw(dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
         FTW_DEPTH | FTW_PHYS);
  }
  void add(const char* alias, const std::vector<std::pair<const char*, std::string>>& values) {
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbDataComm";
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : values) t.ReplaceString(field, value);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  std::string dir;
  dbaccess::TCBEngine engine{"cbeDataComm"};
  dbaccess::TCBDataBase db{"cdbDataComm"};
};

TEST_F(CoreDataCommTables, SearchesFindTheRowsByTypeLobAndPayer) {
  add("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCR"}, {"S_PAYID", "12345"}, {"S_OUTPUT", "A"}, {"S_ANSIVER", "A1"}});
  add("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCR"}, {"COMMPAYER", "12345"}, {"COMMDESC", "Medicare"},
               {"COMMHOSTID", "HOST"}, {"COMMLOCAL6", "L6"}});
  const DataCommSources sources = TableDataCommSources("cdbDataComm");

  // The key is the type in 1 character, the LOB in 3 and the payer padded to 9: "U", "MCR" and
  // "12345" with four blanks make 13.
  const auto submitter = sources.findSubmitter("UMCR12345    ");
  ASSERT_TRUE(submitter);
  EXPECT_EQ(submitter->S_OUTPUT, "A");
  EXPECT_EQ(submitter->S_ANSIVER, "A1");
  const auto connection = sources.findConnection("UMCR12345    ");
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->COMMDESC, "Medicare");
  EXPECT_EQ(connection->COMMHOSTID, "HOST");
  // COMMLOCAL counts from 0, so the field COMMLOCAL6 lands at index 5.
  EXPECT_EQ(connection->COMMLOCAL[5], "L6");

  EXPECT_FALSE(sources.findSubmitter("1MCR12345    "));  // the other claim type
  EXPECT_FALSE(sources.findConnection("UMCR99999    "));
}

}  // namespace
}  // namespace core
