#include "admin/utilities/system_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace admin::utilities {
namespace {

TEST(MaintainGroups, EachGroupSelectsItsExactNames) {
  const std::vector<std::string> files = {"BCCLAIM.DBF", "BCPOC.DBF",   "BCMEDAT.DBF", "BCELGRQ.DBF", "BSCLAIM.DBF",
                                          "BSROSTER.DBF", "BSELGRQL.DBF", "PATIENT.DBF", "LOOKUP.DBF",  "bcclaim.dbf"};
  struct Case {
    int group;
    std::vector<bool> expected;
  };
  const std::vector<Case> cases = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {2, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}, {4, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}}, {5, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {6, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}}, {7, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      // the rest, with a name in another case counted as not in any group
      {8, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
  };
  ASSERT_EQ(MaintainGroupItems().size(), 9u);
  EXPECT_EQ(MaintainGroupItems()[8], "All Reference Database Files");
  for (const Case& c : cases) EXPECT_EQ(GroupSelection(c.group, files), c.expected) << "group " << c.group;
}

TEST(MaintenanceTexts, LinesAndResult) {
  EXPECT_EQ(MaintenanceClosingLine(MaintenanceCommand::Pack, false), "Completed pack operation succesfully (no errors).");
  EXPECT_EQ(MaintenanceClosingLine(MaintenanceCommand::CheckStructure, true),
            "Completed structure update operation with errors (see above).");
  EXPECT_EQ(MaintenanceStartLine(MaintenanceCommand::CheckStructure),
            "Updating structure for selected database files ...");
  EXPECT_EQ(MaintenanceResultText(MaintenanceCommand::Reindex, 1, "Patient Master File"),
            "The reindex operation on the 'Patient' file has completed.");
  EXPECT_EQ(MaintenanceResultText(MaintenanceCommand::CheckStructure, 3, "x"),
            "The restructure operation on the selected files has completed.");
}

TEST(PeriodicPack, Decisions) {
  const int day = 46000;
  struct Case {
    const char* name;
    int lastUB, last15, lastDate, nextUB, next15, today;
    PeriodicPackAction expected;
  };
  const std::vector<Case> cases = {
      {"markers at 0", 0, 0, 0, 10, 10, day, PeriodicPackAction::ResetMarkers},
      {"2 days, 5000 claims", 100, 100, day - 2, 5100, 5100, day, PeriodicPackAction::NoPack},
      {"5 days, 1000 claims", 100, 100, day - 5, 1100, 100, day, PeriodicPackAction::NoPack},
      {"5 days, 1001 claims", 100, 100, day - 5, 1101, 100, day, PeriodicPackAction::Pack},
      {"5 days, 1001 professional", 100, 100, day - 5, 100, 1101, day, PeriodicPackAction::Pack},
      {"30 days, none", 100, 100, day - 30, 100, 100, day, PeriodicPackAction::Pack},
      {"29 days, none", 100, 100, day - 29, 100, 100, day, PeriodicPackAction::NoPack},
      {"date before last pack", 100, 100, day + 1, 100, 100, day, PeriodicPackAction::ResetMarkers},
      {"marker ahead of counter", 500, 100, day - 30, 100, 100, day, PeriodicPackAction::ResetMarkers},
  };
  for (const Case& c : cases) {
    PeriodicPackInput in;
    in.lastUB92 = c.lastUB;
    in.last1500 = c.last15;
    in.lastPackDate = c.lastDate;
    in.nextUB92 = c.nextUB;
    in.next1500 = c.next15;
    in.today = c.today;
    EXPECT_EQ(DecidePeriodicPack(in), c.expected) << c.name;
  }
}

TEST(TableList, MaintainableOrAllSorted) {
  core::TableCatalogList catalog(3);
  catalog[0].Name = "PATIENT.DBF";
  catalog[0].Info.Description = "Patient File";
  catalog[0].Info.UserCanMaintain = true;
  catalog[1].Name = "SYSID.DBF";
  catalog[1].Info.Description = "Counters";
  catalog[1].Info.UserCanMaintain = false;
  catalog[2].Name = "BCCLAIM.DBF";
  catalog[2].Info.Description = "Institutional Claims";
  catalog[2].Info.UserCanMaintain = true;
  const auto some = TableListOf(catalog, false);
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0].FileName, "BCCLAIM.DBF");
  EXPECT_EQ(TableListOf(catalog, true).size(), 3u);
}

}  // namespace
}  // namespace admin::utilities
