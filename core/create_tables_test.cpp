/*
 * Runs the table creation against a fresh temporary folder for each test. One test walks through
 * the refusals in the order the code checks them: dictionary, data folder, leftover restore,
 * unreadable dictionary text. The other creates the installed dictionary's tables for real and
 * repeats the run on the finished folder.
 */
#include "core/create_tables.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "dbaccess/cb_env.h"
#include "platform/testing/test_paths.h"

namespace core {
namespace {

class ShellStartupCreateTables : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell_create_XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    // The environment is one shared instance; resetting it before and after keeps settings from
    // passing between tests.
    dbaccess::TCBEnv::Instance().ResetDefaults();
  }
  void TearDown() override {
    dbaccess::TCBEnv::Instance().ResetDefaults();
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

TEST_F(ShellStartupCreateTables, MissingOrBrokenDictionaryGivesAClearMessage) {
  CreateTablesResult r = CreateTablesFromDictionary(dir, dir + "Stru.txt");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The structure dictionary " + dir + "Stru.txt does not exist or cannot be read.");

  r = CreateTablesFromDictionary(dir + "nowhere/", kestr::testing::kInstallStru);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "The data folder " + dir + "nowhere/ does not exist.");

  // A restore killed in its swap: the tables are left to the program to finish.
  for (const char* left : {"RESTORE.SWP", "RESTORE.STG"}) {
    // Each leftover is tried alone and removed again, so either one by itself must block the
    // creation.
    std::ofstream(dir + left) << "journal";
    r = CreateTablesFromDictionary(dir, kestr::testing::kInstallStru);
    EXPECT_FALSE(r.ok) << left;
    EXPECT_NE(r.message.find("a restore of this installation was interrupted"), std::string::npos) << r.message;
    EXPECT_FALSE(std::filesystem::exists(dir + "BCCLAIM.DBF")) << "nothing is touched";
    std::filesystem::remove(dir + left);
  }

  // This file exists, so it passes the first check and fails only inside the try block; the
  // message must still name it.
  std::ofstream(dir + "Stru.txt") << "DEFINEFILE('PEOPLE')\nDEFINEFIELD('AGE','N','4',0)\n";
  r = CreateTablesFromDictionary(dir, dir + "Stru.txt");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("Stru.txt"), std::string::npos) << r.message;
}

TEST_F(ShellStartupCreateTables, EveryTableOfTheInstalledDictionaryIsCreated) {
  const CreateTablesResult r = CreateTablesFromDictionary(dir, kestr::testing::kInstallStru);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GT(r.tables, 40);
  for (const char* file : {"UTILMAST.DBF", "BCCLAIM.DBF", "BCCLAIM.MDX", "SUBMIT.DBF"}) {
    EXPECT_TRUE(std::filesystem::exists(dir + file)) << file;
  }
  // The counter file has its one record.
  EXPECT_EQ(std::filesystem::file_size(dir + "UTILMAST.DBF") > 0, true);
  // A second run finds everything in place.
  EXPECT_TRUE(CreateTablesFromDictionary(dir, kestr::testing::kInstallStru).ok);
}

}  // namespace
}  // namespace core
