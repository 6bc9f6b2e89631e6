// BACKMAP.TXT: the seven lines as written, their reading, and a partial
// archive's map read back through the zip layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "admin/backup/backup_contents_map.h"
#include "admin/backup/backup_roots.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/paths/paths.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;
using core::test_support::readFile;
using core::test_support::writeFile;
using platform::delphi::EncodeDate;

// Gives each test an installation with its private folder in place and a clock that stands still,
// so the date in the map can be compared as fixed text.
class BackupContentsMapTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    fs::create_directories(c->folders.PrivateDir);
  }
  // The added 0.5 is half a day, so the clock stands at noon on 7 March 2026.
  platform::delphi::ScopedFixedClock clock{EncodeDate(2026, 3, 7) + 0.5};
};

TEST_F(BackupContentsMapTest, SevenLinesWithTheVersionOfTheRunningProgram) {
  struct Case {
    const char* program;
    const char* version;
  };
  // A program without the marker must give 0.0.0.0. In the other the marker sits between other
  // characters, and the version has to end at the space.
  const Case cases[] = {{"no version marker here", "0.0.0.0"}, {"..KESTR-FILE-VERSION=4.12.0.301 ..", "4.12.0.301"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.version);
    writeFile(install + "KESTR32", k.program);
    // An existing map must be replaced as a whole: any leftover of this text would break the exact
    // comparison below.
    writeFile(c->folders.PrivateDir + "BACKMAP.TXT", "an older map");
    ASSERT_TRUE(WriteBackupContentsMap(*c, c->folders.PrivateDir, true, true));
    // Compares the entire text, which fixes the order of the lines, the CRLF endings and the form
    // of the date.
    EXPECT_EQ(readFile(c->folders.PrivateDir + "BACKMAP.TXT"),
              "BACKUP_DATE=03/07/2026\r\nCOMPUTER=" + platform::hostName() + "\r\nVERSION=" + k.version +
                  "\r\nCOMPLETE=1\r\nWINKESTR=" + server + "\r\nINSTALL=" + install + "\r\nDATAZEN=" + data + "\r\n");
  }
  EXPECT_NE(BackupContentsMapText(*c, false).find("\r\nCOMPLETE=0\r\n"), std::string::npos);
}

TEST_F(BackupContentsMapTest, AFailedWriteIsABoxOrALogLine) {
  platform::RecordingInteraction boxes;
  platform::ScopedInteraction scope(boxes);
  // The parent folders do not exist, so the map cannot be created there.
  const std::string missing = root + "/no/such/folder/";
  EXPECT_FALSE(WriteBackupContentsMap(*c, missing, true, true));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].kind, platform::MessageKind::error);
  EXPECT_EQ(boxes.calls()[0].text, BackupContentsMapFailureText(*c));
  // A result of 0 from rfind with start position 0 means the text begins with these words; what
  // follows them is left open.
  EXPECT_EQ(BackupContentsMapFailureText(*c).rfind("Unable to create the backup map contents file [BACKMAP.TXT] ... "
                                                   "cannot continue backup. If this problem persists",
                                                   0),
            0u);

  // With the last argument false the same failure must add no box, so the count stays at one, and
  // its text must reach both logs.
  EXPECT_FALSE(WriteBackupContentsMap(*c, missing, true, false));
  EXPECT_EQ(boxes.calls().size(), 1u);
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Unable to create the backup map contents file"),
            std::string::npos);
  EXPECT_NE(readFile(install + "BSCLMACT.LOG").find("Unable to create the backup map contents file"),
            std::string::npos);
}

// Only the value 0 marks a partial backup in these cases: a missing line and even 00 read as
// complete. Bare LF endings are accepted as well, and of two COMPLETE lines the first one counts.
TEST(BackupContentsMapParse, ReadsFirstMatchesTheDateAndTheCompleteRule) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    bool complete;
  };
  const Case cases[] = {
      {"complete", "BACKUP_DATE=03/07/2026\r\nCOMPLETE=1\r\n", true, true},
      {"partial", "BACKUP_DATE=03/07/2026\r\nCOMPLETE=0\r\n", true, false},
      {"no COMPLETE line", "BACKUP_DATE=03/07/2026\r\n", true, true},
      {"COMPLETE=00", "BACKUP_DATE=03/07/2026\nCOMPLETE=00\n", true, true},
      {"first line wins, names in any case", "backup_date=03/07/2026\r\ncomplete=0\r\nCOMPLETE=1\r\n", true, false},
      {"no date", "COMPLETE=1\r\n", false, false},
      {"a bad date", "BACKUP_DATE=13/45/2026\r\n", false, false},
      {"not a date", "BACKUP_DATE=yesterday\r\n", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TBackupDetails details;
    // A marker value: a rejected map must leave the caller's details as they were, which the check
    // of the failed cases relies on.
    details.Computer = "untouched";
    EXPECT_EQ(ParseBackupContentsMap(k.text, true, details), k.ok);
    if (!k.ok) {
      EXPECT_EQ(details.Computer, "untouched");
      continue;
    }
    EXPECT_EQ(details.BackupDate, EncodeDate(2026, 3, 7));
    EXPECT_EQ(details.Complete, k.complete);
    // The registry flag comes from the argument, not from the text, while a map without a VERSION
    // line gives an empty version.
    EXPECT_TRUE(details.HasRegistry);
    EXPECT_EQ(details.Version, "");
  }
}

TEST_F(BackupContentsMapTest, APartialArchiveReadsBackIncompleteWithoutRegistry) {
  writeFile(install + "KESTR32", "");
  writeFile(data + "BCCLAIM.DBF", "claims");
  ASSERT_TRUE(WriteBackupContentsMap(*c, c->folders.PrivateDir, false, true));
  const std::string archive = root + "/" + kPartialArchiveName;
  platform::ZipArchiveWriter writer;
  platform::ZipError error;
  ASSERT_TRUE(writer.Open(archive, &error));
  ASSERT_TRUE(writer.Add("datazen/BCCLAIM.DBF", data + "BCCLAIM.DBF", &error));
  ASSERT_TRUE(writer.Add(kBackupContentsMapFile, c->folders.PrivateDir + kBackupContentsMapFile, &error));
  // The archive has to be committed before the reader opens it by the same name.
  ASSERT_TRUE(writer.Commit({}, &error)) << error.message;

  platform::ZipArchiveReader reader;
  ASSERT_TRUE(reader.Open(archive, &error));
  const auto map = reader.Find(kBackupContentsMapFile);
  ASSERT_TRUE(map);
  const std::string extracted = root + "/EXTRACTED.TXT";
  ASSERT_TRUE(reader.ExtractEntry(*map, extracted, &error));
  TBackupDetails details;
  // The caller finds out whether the registry export is in the archive. None was added above, so
  // HasRegistry must come back false.
  ASSERT_TRUE(ReadBackupContentsMap(extracted, reader.Find(kRegistryExportFile).has_value(), details));
  EXPECT_FALSE(details.Complete);
  EXPECT_FALSE(details.HasRegistry);
  EXPECT_EQ(details.Version, "0.0.0.0");
  // The map stores the day alone, so the noon of the fixed clock is gone after the round trip.
  EXPECT_EQ(details.BackupDate, EncodeDate(2026, 3, 7));
  EXPECT_EQ(details.Computer, platform::hostName());
  EXPECT_EQ(details.ServerFolder, server);
  EXPECT_EQ(details.InstallFolder, install);
  EXPECT_EQ(details.DataFolder, data);
  EXPECT_FALSE(ReadBackupContentsMap(root + "/NONE.TXT", false, details));
}

}  // namespace
}  // namespace admin::backup
