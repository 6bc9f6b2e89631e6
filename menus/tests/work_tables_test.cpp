/*
 * Runs the work table probe and the roster header lock against real tables of the fixture's main
 * database. A test creates its tables by name and adds rows through addRow, which closes its own
 * table object before the code under test opens the alias. The roster test also watches the shared
 * table's open state, because the lock has to leave it as it was found.
 */
#include "menus/work_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace claims::operations::menus {
namespace {

class MenuWorkTables : public core::testing::MainDatabase {
 protected:
  // A row of a number key, a date and a status; the fields the table lacks are left out.
  void addRow(const char* alias, const char* keyField, int key, TDateTime date, const std::string& status) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    t.ReplaceInteger(keyField, key);
    if (date != 0) t.ReplaceDate("DT_ENTERED", date);
    if (!status.empty()) t.ReplaceString("R_STATUS", status);
    // ASSERT_TRUE returns from this helper only: a failed append is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
};

TEST_F(MenuWorkTables, TheProbeReadsTheFirstRowInTagOrderAndFailsQuietlyOtherwise) {
  const WorkTableProbe probe{core::kMainDataBaseName, "BCIMPPR", "C_CLAIM", "DT_ENTERED"};
  EXPECT_FALSE(ReadFirstWorkTableDate(probe).has_value()) << "no table yet";
  CreateTables({"Institutional Import Process"});
  EXPECT_FALSE(ReadFirstWorkTableDate(probe).has_value()) << "an empty table";
  // The higher claim goes in first, so record order would give 46083 and only the tag's order
  // gives 46082.
  addRow("BCIMPPR", "C_CLAIM", 20, 46083, "");
  addRow("BCIMPPR", "C_CLAIM", 10, 46082, "");
  const std::optional<TDateTime> date = ReadFirstWorkTableDate(probe);
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(*date, 46082.0) << "the lowest claim's date, 03/01/2026";
  EXPECT_FALSE(ReadFirstWorkTableDate({core::kMainDataBaseName, "BCIMPPR", "NO_SUCH_TAG", "DT_ENTERED"}))
      << "a tag the table lacks";
  std::filesystem::remove(data + "BCIMPPR.MDX");
  EXPECT_FALSE(ReadFirstWorkTableDate(probe).has_value()) << "an index that is gone";
}

TEST_F(MenuWorkTables, TheRosterLockFindsTheRosterAndClosesWhatItOpened) {
  CreateTables({"Professional Rosters"});
  addRow("BSROSTER", "R_ROSTER", 7, 0, "ERR");
  addRow("BSROSTER", "R_ROSTER", 9, 0, "CLN");
  {
    RosterHeaderLock lock;
    EXPECT_EQ(lock.Lock(9), std::optional<std::string>("CLN"));
    EXPECT_NE(lock.TableHandle(), 0);
    lock.Unlock();
    EXPECT_FALSE(core::SharedTable(core::kSharedBSRoster)->IsOpen());
    // Lock opens the table before it seeks, so this failed call leaves it open, and the destructor
    // has to close it at the end of the block.
    EXPECT_FALSE(lock.Lock(8).has_value()) << "no such roster";
  }
  EXPECT_FALSE(core::SharedTable(core::kSharedBSRoster)->IsOpen()) << "closed on the way out too";

  // A table its caller keeps open stays open.
  ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
  {
    RosterHeaderLock lock;
    EXPECT_EQ(lock.Lock(7), std::optional<std::string>("ERR"));
  }
  EXPECT_TRUE(core::SharedTable(core::kSharedBSRoster)->IsOpen());
  core::CloseSharedTable(core::kSharedBSRoster);
}

}  // namespace
}  // namespace claims::operations::menus
