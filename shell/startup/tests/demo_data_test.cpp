// The demo data set of install/demo loads through the engine into empty
// tables only, and the counters then lie past the keys it brought.
#include "shell/startup/demo_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/system_counters.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "shell/startup/create_tables.h"

namespace shell {
namespace {

class ShellStartupDemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell_demo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = std::string(pattern) + "/";
    dbaccess::TCBEnv::Instance().ResetDefaults();
    ASSERT_TRUE(CreateTablesFromDictionary(dir, KESTR_INSTALL_STRU).ok);
  }
  void TearDown() override {
    dbaccess::TCBEnv::Instance().ResetDefaults();
    std::filesystem::remove_all(dir);
  }

  int Rows(const char* table) {
    CreateTablesDatabase db(dir, KESTR_INSTALL_STRU);
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias(table);
    t.Open();
    const int n = t.RecCount();
    t.Close();
    db.Close();
    return n;
  }

  std::string dir;
  const std::string demo = std::string(KESTR_SOURCE_DIR) + "/install/demo/tables";
};

TEST_F(ShellStartupDemoData, LoadsEveryTableOnceAndRaisesTheCounters) {
  const DemoDataResult r = LoadDemoData(dir, KESTR_INSTALL_STRU, demo);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_GE(r.tables, 20);
  EXPECT_EQ(Rows("PAYER"), 7);
  EXPECT_EQ(Rows("BSPROV"), 4);
  EXPECT_EQ(Rows("SUBMIT"), 2);
  // A file that names its table on a TABLE= line, not by its file name.
  EXPECT_GT(Rows("BSPRSPEC"), 0);
  {
    CreateTablesDatabase db(dir, KESTR_INSTALL_STRU);
    dbaccess::TCBTable t;
    t.DataBaseName = CreateTablesDatabase::kName;
    t.SetFileAlias("UTILMAST");
    t.Open();
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBSProvRecordSeq), 4);
    EXPECT_EQ(common::ReadCurrentID(t.EngineHandle(), dir, common::idBCProvAssociationSeq), 1);
    t.Close();
    db.Close();
  }
  // A second run finds the tables in use and leaves them alone.
  const DemoDataResult again = LoadDemoData(dir, KESTR_INSTALL_STRU, demo);
  ASSERT_TRUE(again.ok) << again.message;
  EXPECT_EQ(again.rows, 0);
  EXPECT_EQ(Rows("PAYER"), 7);
}

TEST_F(ShellStartupDemoData, AFileThatDoesNotFitItsTableIsReported) {
  const std::string folder = dir + "set/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "PAYER.txt") << "* a comment\r\nPAYID|NOSUCHFIELD\r\n1|2\r\n";
  DemoDataResult r = LoadDemoData(dir, KESTR_INSTALL_STRU, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("NOSUCHFIELD"), std::string::npos) << r.message;
  std::ofstream(folder + "PAYER.txt") << "PAYID|PAYLOB\r\n1|2|3\r\n";
  r = LoadDemoData(dir, KESTR_INSTALL_STRU, folder);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("line 2"), std::string::npos) << r.message;
  EXPECT_EQ(Rows("PAYER"), 0);
}

}  // namespace
}  // namespace shell
