/*
 * Runs the transmission archive purge against real tables and folders in a scratch installation,
 * with the clock held at noon on 1 June 2024. The fixture tests append log rows aged in days
 * before that date, set up whatever files, links or locks the case needs, and run the purge. They
 * then compare the surviving rows, the files on disk, the dialogs or the activity log with what
 * the purge should leave. Row dates and the clock both derive from kToday, so the cut-off stays
 * put whatever day the tests run.
 */
#include "core/maintenance/xmit_purge.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/text_util.h"
#include "core/maintenance/maintenance_test_support.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"

namespace core {
namespace {

using maintenance_test::writeFile;
namespace fs = std::filesystem;

// With 90 days kept, the cut-off counted from here is 3 March 2024, and 2 March is the last day
// purged.
const double kToday = platform::delphi::EncodeDate(2024, 6, 1);

class MaintenanceXmitPurge : public maintenance_test::DatabaseInstallation {
 protected:
  void SetUp() override {
    // Must come first: the base sets up the folders and the database that the lines below build
    // on.
    DatabaseInstallation::SetUp();
    // Both logs are needed, since a purge of one claim type must leave the other's rows alone.
    createTables({"Institutional Transmission Log", "Professional Transmission Log"});
    for (const char* folder : {"XBCLOG/DETAIL", "XBSLOG/DETAIL"}) fs::create_directories(data + folder);
    fs::create_directories(root + "/outside");
  }

  // Stores the name exactly as given, so a test can plant paths and "..". A failed append ends
  // only this helper; the test itself runs on with the failure recorded.
  void addRow(const char* alias, int daysAgo, const std::string& time, const std::string& fileName) {
    dbaccess::TCBTable t;
    t.DataBaseName = maintenance_test::kTestDatabase;
    t.SetFileAlias(alias);
    t.Open();
    t.AppendStart();
    t.ReplaceString("XLFILENAME", fileName);
    t.ReplaceDate("XLDATE", kToday - daysAgo);
    t.ReplaceString("XLTIME", time);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }

  // The archived file and its two detail files.
  void archive(const std::string& folder, const std::string& name) {
    // The name needs a character after its first '.', or the detail name comes back empty and the
    // path below is just the folder.
    writeFile(data + folder + "/" + name, "archive");
    writeFile(data + folder + "/DETAIL/" + XmitDetailFileName(name, 'D'), "detail");
    writeFile(data + folder + "/DETAIL/" + XmitDetailFileName(name, 'I'), "detail");
  }

  // Walks the date tag, so names come back oldest first; a row without a file gives an empty
  // string.
  std::vector<std::string> remainingNames(const char* alias) {
    std::vector<std::string> names;
    dbaccess::TCBTable t;
    t.DataBaseName = maintenance_test::kTestDatabase;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag("BY_DATE");
    for (t.GoTop(); !t.Eof(); t.Skip(1)) names.push_back(common::Trim(t.FieldAsString("XLFILENAME")));
    t.Close();
    return names;
  }

  // Names the test database explicitly, because the default argument is the main one.
  bool purge(bool institutional) { return PurgeXmitArchives(*c, ui, institutional, maintenance_test::kTestDatabase); }

  // Noon rather than midnight: the purge counts whole days, so the half day must not move the
  // cut-off.
  platform::delphi::ScopedFixedClock clock{kToday + 0.5};
  platform::RecordingInteraction ui;
};

TEST(MaintenanceXmitDetailNames, FirstCharacterAfterTheFirstDot) {
  // Only the first '.' counts, so "A.B.C" changes its B and keeps its C; with nothing after the
  // '.', there is no detail name.
  struct Case {
    const char* name;
    const char* detail;
  } cases[] = {{"B0601001.X01", "B0601001.D01"}, {"A.B.C", "A.D.C"}, {"NODOT", ""}, {"ENDS.", ""}, {"", ""}};
  for (const Case& k : cases) EXPECT_EQ(XmitDetailFileName(k.name, 'D'), k.detail) << k.name;
  EXPECT_EQ(XmitDetailFileName("B0601001.X01", 'I'), "B0601001.I01");
}

TEST_F(MaintenanceXmitPurge, RowsBeforeTheCutOffGoWithTheirFiles) {
  // The times sit on the edge of the scope, which ends at 23:59:59 on the 91st day back: that
  // second is purged, while midnight starting the 90th day is kept.
  struct Row {
    int daysAgo;
    const char* time;
    const char* name;
    bool purged;
  } rows[] = {
      {89, "08:00:00", "KEEP89.X01", false}, {90, "00:00:00", "KEEP90.X01", false},
      {91, "23:59:59", "GONE91.X01", true},  {400, "12:00:00", "GONE400.X01", true},
      {120, "07:30:00", "", true},  // a row without a file
  };
  for (const Row& r : rows) {
    addRow("XBCLOG", r.daysAgo, r.time, r.name);
    if (*r.name) archive("XBCLOG", r.name);
  }
  // Old enough to go, so only its claim type protects it from the first purge.
  addRow("XBSLOG", 200, "10:00:00", "PROF.X01");
  archive("XBSLOG", "PROF.X01");
  c->settings.PurgeXmitArchiveDays = 90;

  ASSERT_TRUE(purge(true));
  EXPECT_EQ(remainingNames("XBCLOG"), (std::vector<std::string>{"KEEP90.X01", "KEEP89.X01"}));
  for (const Row& r : rows) {
    if (!*r.name) continue;
    // Unequal means that the file exists exactly when its row was not purged.
    EXPECT_NE(fs::exists(data + "XBCLOG/" + r.name), r.purged) << r.name;
    for (char kind : {'D', 'I'})
      EXPECT_NE(fs::exists(data + "XBCLOG/DETAIL/" + XmitDetailFileName(r.name, kind)), r.purged) << r.name;
  }
  EXPECT_EQ(remainingNames("XBSLOG"), std::vector<std::string>{"PROF.X01"}) << "the other claim type's log";
  ASSERT_TRUE(purge(false));
  EXPECT_TRUE(remainingNames("XBSLOG").empty());
  EXPECT_FALSE(fs::exists(data + "XBSLOG/PROF.X01"));
  EXPECT_TRUE(ui.calls().empty());
}

TEST_F(MaintenanceXmitPurge, NamesThatLeadOutOfTheArchiveDeleteNothing) {
  const std::string outside = root + "/outside/";
  for (const char* victim : {"VICTIM.X01", "VICTIM.D01", "SAFE.D01", "OUT.X01"})
    writeFile(outside + victim, "keep me");
  // A plain name passes the name check, so these links are stopped only when their targets are
  // compared with the folder.
  fs::create_symlink(outside + "VICTIM.X01", data + "XBCLOG/LINK.X01");
  fs::create_symlink(outside + "VICTIM.D01", data + "XBCLOG/DETAIL/LINK.D01");
  writeFile(data + "OUT.X01", "keep me");  // what "../OUT.X01" names
  const char* names[] = {"../OUT.X01", "..", "DETAIL/A.X01", "..\\OUT.X01", "LINK.X01"};
  for (const char* name : names) addRow("XBCLOG", 100, "09:00:00", name);
  // A detail folder that is a link out of the archive.
  fs::remove_all(data + "XBSLOG/DETAIL");
  // The detail name of SAFE.X01 is SAFE.D01, which exists behind this link; following it would
  // delete the file outside.
  fs::create_directory_symlink(outside, data + "XBSLOG/DETAIL");
  addRow("XBSLOG", 100, "09:00:00", "SAFE.X01");
  writeFile(data + "XBSLOG/SAFE.X01", "archive");

  ASSERT_TRUE(purge(true));
  ASSERT_TRUE(purge(false));
  EXPECT_TRUE(remainingNames("XBCLOG").empty()) << "the rows are purged all the same";
  EXPECT_TRUE(remainingNames("XBSLOG").empty());
  for (const char* victim : {"VICTIM.X01", "VICTIM.D01", "SAFE.D01", "OUT.X01"})
    EXPECT_TRUE(fs::exists(outside + victim)) << victim;
  EXPECT_TRUE(fs::exists(data + "OUT.X01"));
  EXPECT_FALSE(fs::exists(data + "XBSLOG/SAFE.X01")) << "the archived file itself lies inside";
  EXPECT_TRUE(logHas("Transmission archive file ../OUT.X01 was not deleted"));
  EXPECT_TRUE(logHas("LINK.X01 was not deleted: it leads outside the archive folder."));
  EXPECT_TRUE(logHas("DETAIL leads outside the archive folder: no file in it is deleted."));
}

TEST_F(MaintenanceXmitPurge, LockedRowStaysAndSettingsCanStopThePurge) {
  addRow("XBCLOG", 95, "10:00:00", "LOCKED.X01");
  addRow("XBCLOG", 96, "10:00:00", "FREE.X01");
  archive("XBCLOG", "LOCKED.X01");
  dbaccess::TCBTable other;  // another workstation editing the row
  other.DataBaseName = maintenance_test::kTestDatabase;
  other.SetFileAlias("XBCLOG");
  other.Open();
  other.SetTag("BY_DATE");
  // The last row by date is the newer one, 95 days old, so LOCKED.X01 is held and FREE.X01 is not.
  other.GoBottom();
  ASSERT_TRUE(other.RecordLock());

  c->settings.PurgeXmitArchiveFiles = false;
  ASSERT_TRUE(purge(true));
  EXPECT_EQ(remainingNames("XBCLOG").size(), 2u);
  c->settings.PurgeXmitArchiveFiles = true;
  c->settings.PurgeXmitArchiveDays = -1;
  ASSERT_TRUE(purge(true));
  EXPECT_EQ(remainingNames("XBCLOG").size(), 2u) << "a negative age purges nothing";
  c->settings.PurgeXmitArchiveDays = 90;

  // The fixture allows a single lock attempt, so the held row is passed over without retries. Its
  // file stays too, because files are deleted only once the row is locked.
  ASSERT_TRUE(purge(true));
  EXPECT_EQ(remainingNames("XBCLOG"), std::vector<std::string>{"LOCKED.X01"});
  EXPECT_TRUE(fs::exists(data + "XBCLOG/LOCKED.X01"));
  other.Unlock();
  other.Close();
}

TEST_F(MaintenanceXmitPurge, MissingTableIsReportedAsFailure) {
  // Without the table, opening the log throws inside the purge, which turns that into a dialog, a
  // log entry and false.
  fs::remove(data + "XBCLOG.DBF");
  EXPECT_FALSE(purge(true));
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"Unexpected exception purging archived transmission files. Contact "
                                                 "your software distributor at the support number provided for "
                                                 "assistance."});
  EXPECT_TRUE(logHas("Unexpected exception purging archived transmission files."));
}

}  // namespace
}  // namespace core
