/*
 * Checks the maintenance page, the maintenance command, the periodic pack and the unattended
 * backup at two levels. The first tests hand plain values to functions that only compute: groups,
 * texts, the pack decision and the table list. The later ones build an installation on disk and
 * run the real operations, then read the outcome from the settings, the logs, the files and a
 * RecordingInteraction that keeps the boxes a user would have seen. The file hook set by one of
 * them outlives the call that sets it, so that test clears it again.
 */
#include "admin/utilities/system_utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/backup/backup_roots.h"
#include "core/access_lock.h"
#include "core/maintenance/maintenance_test_support.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"

namespace admin::utilities {
namespace {

// Each expected row has one column per name in the files list. Groups 1 to 7 pick one name each,
// and the last group takes what they leave, so a new name in a group also has to leave the last
// one.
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
  // An assertion that stops the test, because the next line reads item 8. Nine items cover groups
  // 0 to 8, so an item's position is its group number.
  ASSERT_EQ(MaintainGroupItems().size(), 9u);
  EXPECT_EQ(MaintainGroupItems()[8], "All Reference Database Files");
  for (const Case& c : cases) EXPECT_EQ(GroupSelection(c.group, files), c.expected) << "group " << c.group;
}

// The texts are compared whole, so a change of wording has to be made here too. CheckStructure has
// two nouns: "structure update" in the closing line and "restructure" in the result line.
TEST(MaintenanceTexts, LinesAndResult) {
  EXPECT_EQ(MaintenanceClosingLine(MaintenanceCommand::Pack, false), "Completed pack operation succesfully (no errors).");
  EXPECT_EQ(MaintenanceClosingLine(MaintenanceCommand::CheckStructure, true),
            "Completed structure update operation with errors (see above).");
  EXPECT_EQ(MaintenanceStartLine(MaintenanceCommand::CheckStructure),
            "Updating structure for selected database files ...");
  // With one table selected the result names it by the list's text without its " Master File"
  // ending, so "Patient Master File" gives 'Patient'. With three selected the text is not used at
  // all, which is why "x" can be passed below.
  EXPECT_EQ(MaintenanceResultText(MaintenanceCommand::Reindex, 1, "Patient Master File"),
            "The reindex operation on the 'Patient' file has completed.");
  EXPECT_EQ(MaintenanceResultText(MaintenanceCommand::CheckStructure, 3, "x"),
            "The restructure operation on the selected files has completed.");
}

TEST(PeriodicPack, Decisions) {
  // Only the distance to the last pack date matters, so a fixed day number keeps the cases
  // independent of the clock.
  const int day = 46000;
  struct Case {
    const char* name;
    int lastUB, last15, lastDate, nextUB, next15, today;
    PeriodicPackAction expected;
  };
  // The count must exceed the trigger: 1100 - 100 = 1000 does not pack, 1101 - 100 = 1001 does,
  // and either counter alone is enough. Fewer than 3 days block even 5000 claims, while 30 days
  // pack with none. The last case is 30 days old as well but still resets, so implausible markers
  // are dealt with before the days are looked at.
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
    // A fresh input per case keeps the default limits of 3 days, 30 days and 1000 claims, which
    // the numbers above are built around.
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

// BCCLAIM.DBF is last in the catalogue and first in the result, so the list is sorted and does not
// keep catalogue order. Sorting by file name or by description would both give this result with
// these entries.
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

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;

// An installation with the few files a backup needs and a registered user session, which the
// backup and the periodic pack both take as their access object.
class UtilitiesInstallation : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    writeFile(install + "KESTR32", "KESTR-FILE-VERSION=4.2.0.1 ");
    writeSite("[General]\r\nProductName=Kestr32\r\n");
    // The lite backup test relies on these two entries: HCPCS.DBF, marked 1, must be missing from
    // the lite archive.
    writeFile(data + "BACKMAP.CTL", "[DATAZEN]\r\nBCCLAIM.DBF=0\r\nHCPCS.DBF=1\r\n");
    writeFile(data + "BCCLAIM.DBF", std::string(3000, 'C'));
    writeFile(data + "HCPCS.DBF", "codes");
    access = std::make_unique<core::UserAccessControl>(*c);
    ASSERT_TRUE(access->RegisterUserSession());
  }
  void TearDown() override {
    // Released before the base class takes the installation down, since it was built on *c.
    access.reset();
    Installation::TearDown();
  }
  std::string Logged() { return readFile(install + "BCCLMACT.LOG"); }

  platform::RecordingInteraction ui;
  // Each test has a run state of its own instead of the program's shared one, so no test sees a
  // backup left running by another.
  backup::BackupRunState state;
  std::unique_ptr<core::UserAccessControl> access;
};

TEST_F(UtilitiesInstallation, LiteUnattendedBackupWritesThePrivateArchiveAndOnlyLogs) {
  backup::UnattendedBackupEvents events(*c);
  backup::BackupContext ctx{*c, ui, state, events};
  // The previous archive stays until the new one replaces it.
  fs::create_directories(install + "private");
  writeFile(install + "private/KESTRPBK.ZIP", "old");
  ASSERT_TRUE(RunUnattendedBackup(ctx, *access, true));
  // Nothing may be asked or shown in an unattended run, so the recorder must have no call of any
  // kind.
  EXPECT_TRUE(ui.calls().empty());
  const std::string archive = readFile(install + "private/" + backup::kCompleteArchiveName);
  EXPECT_NE(archive, "old");
  backup::TBackupDetails details;
  // Reading the new archive back proves it is usable, and its details must mark it as not
  // complete, which is how a lite backup is told from a full one.
  ASSERT_TRUE(backup::ValidateCompleteBackup(ctx, install + "private/", details));
  EXPECT_FALSE(details.Complete);
  // Zip archives keep entry names uncompressed, so searching the raw bytes is enough to show that
  // the file was left out.
  EXPECT_EQ(archive.find("HCPCS.DBF"), std::string::npos);
  const std::string log = Logged();
  for (const char* line : {"Starting unattended backup operation [lite].",
                           "Unattended backup operation completed successfully.", "Ending unattended backup operation."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // The full options take the conditional ones only while they hold.
  c->settings.EnableUB92ClaimArchiving = false;
  // Both archiving settings are off at this point; the claim archives then drop out of the full
  // options while the all-files option stays.
  c->settings.Enable1500ClaimArchiving = false;
  const auto full = UnattendedBackupOptions(*c, false);
  EXPECT_TRUE(full[backup::kIncludeAllFiles]);
  EXPECT_FALSE(full[backup::kIncludeClaimArchives]);
  EXPECT_EQ(UnattendedBackupOptions(*c, true), backup::TBackupContentOptions{});
}

// Stands in for the program's window and pack. It counts the calls and lets a test choose the
// counters and the pack's result.
class FakePackHost : public PeriodicPackHost {
 public:
  // Counter 2 is the UB92 one: the test below finds its 5000 in the UB92 marker. Any other number
  // gives the 1500 value.
  int ReadCurrentID(int counter) override { return counter == 2 ? ub : pr; }
  void ShowProgress() override { ++shown; }
  void HideProgress() override {}
  bool PackDatabaseFiles() override {
    ++packs;
    return packResult;
  }
  int ub = 5000, pr = 300, shown = 0, packs = 0;
  bool packResult = true;
};

// Three closes in a row over the same settings, each starting from what the one before left
// behind, so the order of the steps matters.
TEST_F(UtilitiesInstallation, PeriodicPackRecordsFirstThenPacksWithTheMarkersSavedBefore) {
  FakePackHost host;
  c->settings.EnablePeriodicPackOnExit = true;
  const int today = static_cast<int>(platform::delphi::Date());
  EXPECT_EQ(PerformPeriodicPack(*c, *access, ui, host), PeriodicPackAction::ResetMarkers);
  EXPECT_EQ(host.packs, 0);
  EXPECT_EQ(c->settings.PeriodicPackLastUB92ClaimNumber, 5000);
  EXPECT_EQ(c->settings.PeriodicPackLastPackDate, today);

  // Thirty days later a failed pack: markers moved on, one box, reindex asked.
  c->settings.PeriodicPackLastPackDate = today - 30;
  host.packResult = false;
  // The counters have not moved since the markers were recorded, so only the thirty days can call
  // for this pack.
  EXPECT_EQ(PerformPeriodicPack(*c, *access, ui, host), PeriodicPackAction::Pack);
  EXPECT_EQ(host.packs, 1);
  EXPECT_EQ(host.shown, 1);
  // The date is today although the pack failed, because the markers are saved before the pack
  // starts. The next close therefore does not find the thirty days again.
  EXPECT_EQ(c->settings.PeriodicPackLastPackDate, today);
  EXPECT_TRUE(c->DatabaseErrorOccurred);
  ASSERT_EQ(ui.texts().size(), 1u);
  // rfind from position 0 tests the beginning only, and the check of the tail pins the end; the
  // wording between them is free to change.
  EXPECT_EQ(ui.texts()[0].rfind("One or more errors have occurred attempting to pack the database files.", 0), 0u);
  const std::string tail = " " + core::ComposeSupportPersistText(c->settings);
  EXPECT_EQ(ui.texts()[0].substr(ui.texts()[0].size() - tail.size()), tail) << "the advice to try again";

  // A counter that cannot be read changes nothing.
  c->settings.PeriodicPackLastPackDate = today - 30;
  // A negative ID stands for a failed read. The old date has to survive it, so that a later close
  // can still decide to pack.
  host.ub = -1;
  EXPECT_EQ(PerformPeriodicPack(*c, *access, ui, host), PeriodicPackAction::NoPack);
  EXPECT_EQ(c->settings.PeriodicPackLastPackDate, today - 30);
}

// Runs the command on real tables in a test database. The tables are created by their catalogue
// titles, while the command takes file names such as BSCLAIM.DBF.
class SelectedMaintenance : public core::maintenance_test::DatabaseInstallation {
 protected:
  void SetUp() override {
    DatabaseInstallation::SetUp();
    createTables({"Professional Claims", "Patients", "System Counters"});
    writeSite("[General]\r\n");
    c->settings.EnablePeriodicPackOnExit = true;
  }
};

TEST_F(SelectedMaintenance, OnlyAClaimTablePackedWithoutErrorsMovesThePackMarkers) {
  struct Case {
    MaintenanceCommand command;
    std::vector<std::string> files;
    bool markersSaved;
  };
  const std::vector<Case> cases = {
      {MaintenanceCommand::Pack, {"BSCLAIM.DBF"}, true},
      {MaintenanceCommand::Pack, {"PATIENT.DBF"}, false},
      {MaintenanceCommand::Reindex, {"BSCLAIM.DBF"}, false},
  };
  const int today = static_cast<int>(platform::delphi::Date());
  for (const Case& k : cases) {
    // Cleared for each case, or the date saved by the first case would pass for one saved by the
    // next.
    c->settings.PeriodicPackLastPackDate = 0;
    platform::RecordingInteraction ui;
    EXPECT_TRUE(RunMaintenanceCommand(*c, ui, k.command, k.files, core::maintenance_test::kTestDatabase))
        << k.files[0] << testing::PrintToString(logMessages());
    EXPECT_EQ(c->settings.PeriodicPackLastPackDate == today, k.markersSaved) << k.files[0];
    EXPECT_TRUE(logHas(MaintenanceClosingLine(k.command, false))) << k.files[0];
  }
  EXPECT_TRUE(logHas("Packing selected database files ..."));
  EXPECT_TRUE(logHas("Starting pack operation ..."));
}

TEST_F(SelectedMaintenance, AFailedTableIsReportedCountedAndTheNextGoesOn) {
  // PATIENT's data file is not a table: its pack fails; BSCLAIM's still runs.
  writeFile(data + "PATIENT.DBF", "not a table");
  platform::RecordingInteraction ui;
  EXPECT_FALSE(RunMaintenanceCommand(*c, ui, MaintenanceCommand::Pack, {"PATIENT.DBF", "BSCLAIM.DBF"},
                                     core::maintenance_test::kTestDatabase));
  EXPECT_TRUE(logHas("PATIENT - "));
  EXPECT_TRUE(logHas("Completed pack operation with errors (see above)."));
  // BSCLAIM is a claim table and did get its turn, but one failed file in the run is enough to
  // hold the markers back.
  EXPECT_NE(c->settings.PeriodicPackLastPackDate, static_cast<int>(platform::delphi::Date()));
}

// Whatever a file's run throws, not only the data layer's errors, is shown,
// logged with the file's name, counted, and the next file still runs.
TEST_F(SelectedMaintenance, AnyFailureOfAFileIsReportedAndCounted) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string text;
  };
  // The text of bad_alloc differs between standard libraries, so it is asked for instead of
  // written out. The thrown 42 has no message and is not derived from std::exception, so only a
  // catch-all can report it.
  const std::vector<Case> cases = {
      {"runtime error", [] { throw std::runtime_error("the disk went away"); }, "the disk went away"},
      {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"no exception class", [] { throw 42; }, "Unexpected error of an unknown kind"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->settings.PeriodicPackLastPackDate = 0;
    std::vector<std::string> seen;
    // The hook runs just before the command on each file, so seen records the order and proves
    // that the second file is still reached after the first has failed.
    SetMaintenanceFileHook([&](const std::string& file) {
      seen.push_back(file);
      if (file == "PATIENT.DBF") k.fail();
    });
    platform::RecordingInteraction ui;
    EXPECT_FALSE(RunMaintenanceCommand(*c, ui, MaintenanceCommand::Pack, {"PATIENT.DBF", "BSCLAIM.DBF"},
                                       core::maintenance_test::kTestDatabase));
    // The hook refers to locals of this loop, so it is removed before they go. Only the
    // non-stopping EXPECT stands between setting and clearing it; the ASSERT that could leave the
    // test early comes after.
    SetMaintenanceFileHook(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"PATIENT.DBF", "BSCLAIM.DBF"}));
    EXPECT_TRUE(logHas("PATIENT - " + k.text)) << testing::PrintToString(logMessages());
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find(k.text), std::string::npos) << ui.texts()[0];
    EXPECT_TRUE(logHas(MaintenanceClosingLine(MaintenanceCommand::Pack, true)));
    EXPECT_EQ(c->settings.PeriodicPackLastPackDate, 0);  // a pack with errors moves no marker
  }
}

// On a client installation a reindex of a table the workstation keeps a copy
// of brings the copies up to date; a reindex of another table does not.
TEST_F(SelectedMaintenance, AReindexOfALocallyKeptTableRefreshesTheClientsCopies) {
  createTables({"Lookup Values"});
  // Only the lookup tables are kept locally here, so LOOKUP.DBF is the one file whose reindex
  // should touch the private folder.
  c->settings.ClientLoadEditDatabaseLocal = false;
  c->settings.ClientLoadLookupDatabaseLocal = true;
  c->settings.ClientLoadIcd10DatabaseLocal = false;
  struct Case {
    std::string file;
    bool refreshed;
  };
  for (const Case& k : {Case{"PATIENT.DBF", false}, Case{"LOOKUP.DBF", true}}) {
    SCOPED_TRACE(k.file);
    fs::create_directories(install + "private");
    // Written anew for each case, with contents that cannot equal the server's files, so equality
    // below can only come from a refresh.
    writeFile(install + "private/LOOKUP.DBF", "yesterday's copy");
    writeFile(install + "private/LOOKUP.MDX", "yesterday's index");
    platform::RecordingInteraction ui;
    EXPECT_TRUE(RunMaintenanceCommand(*c, ui, MaintenanceCommand::Reindex, {k.file},
                                      core::maintenance_test::kTestDatabase))
        << testing::PrintToString(logMessages());
    EXPECT_EQ(readFile(install + "private/LOOKUP.DBF") == readFile(data + "LOOKUP.DBF"), k.refreshed);
    EXPECT_EQ(readFile(install + "private/LOOKUP.MDX") == readFile(data + "LOOKUP.MDX"), k.refreshed);
    EXPECT_TRUE(ui.texts().empty()) << testing::PrintToString(ui.texts());
  }
}

}  // namespace
}  // namespace admin::utilities
