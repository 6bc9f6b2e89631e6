// The path rules of backup destinations and restore sources over a fake
// mount table, the first removable medium, and the mount table reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "admin/backup/removable_media.h"
#include "core/test_support.h"

namespace admin::backup {
namespace {

namespace fs = std::filesystem;

// Checks which paths may serve as backup destination or restore source, judged by the mounted file
// system that holds them. The fixture replaces the system's mount table with its own, in which usb
// and usb2 are removable and disk is not, so no real medium is needed. A separate test feeds text
// to the mount table parser.
class RemovableMediaTest : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    // Resolved to its real path, so that the mount points below match even if the test folder is
    // reached through a link.
    base = fs::canonical(root).string();
    fs::create_directories(base + "/media/usb");
    fs::create_directories(base + "/media/usb2");
    fs::create_directories(base + "/media/disk");
    core::test_support::writeFile(base + "/file.txt", "x");
    // Mount points end in a slash; that is what keeps /media/usb2 from counting as a path below
    // /media/usb.
    table = {{"/", "/dev/sda1", false},
             {base + "/media/disk/", "/dev/sdc1", false},
             {base + "/media/usb/", "/dev/sdb1", true},
             {base + "/media/usb2/", "/dev/sdd", true}};
    // The source reads the member on each call, so a test can change the table and have the next
    // lookup see it.
    SetMountTableSource([this] { return table; });
  }
  void TearDown() override {
    // The installed source captures this fixture and must not outlive it.
    SetMountTableSource(nullptr);
    Installation::TearDown();
  }
  std::string base;
  MountTable table;
};

TEST_F(RemovableMediaTest, PathRulesForDestinationsAndSources) {
  const std::string subdirectory =
      "must not include a subdirectory on removable drive types ('a:\\' is valid, but 'a:\\temp' is not)";
  struct Case {
    std::string path;
    bool enabled;
    bool destination;
    std::string reason;
    bool existsAfter;
  };
  // A destination is created when missing, while a source must already exist. The order of the
  // cases matters: usb/sub must be refused and absent with the setting on before the later case
  // with the setting off creates it.
  const Case cases[] = {
      {"", true, true, "must specify a non-null directory", false},
      {"", false, false, "must specify a non-null directory", false},
      {"backups/today", true, true, "invalid drive specified", false},
      {"C:\\BACKUP", false, false, "invalid drive specified", false},
      {base + "/media/usb", true, true, "", true},
      {base + "/media/usb/", true, false, "", true},
      {base + "/media/usb/sub", true, true, subdirectory, false},
      {base + "/media/usb2/x/../y", true, false, subdirectory, false},
      {base + "/media/usb/sub", false, true, "", true},  // an ordinary folder with the setting off
      {base + "/media/usb/other", false, false, "the specified directory does not exist", false},
      {base + "/data/new/deeper", true, true, "", true},
      {base + "/media/disk/kestr/backup", true, true, "", true},
      {base + "/data/absent", true, false, "the specified directory does not exist", false},
      {base + "/media", true, false, "", true},
      {base + "/file.txt/sub", true, true, "unable to create specified directory", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.path + (k.enabled ? " on" : " off") + (k.destination ? " destination" : " source"));
    std::string reason = "left over";
    if (k.destination) {
      CheckBackupDestination(k.path, k.enabled, reason);
    } else {
      CheckRestoreSource(k.path, k.enabled, reason);
    }
    EXPECT_EQ(reason, k.reason);
    if (!k.path.empty() && k.path.front() == '/') {
      EXPECT_EQ(fs::is_directory(k.path), k.existsAfter);
    }
  }
  // A path that no mounted file system holds.
  table = {{base + "/media/usb/", "/dev/sdb1", true}};
  std::string reason;
  CheckRestoreSource(base + "/media/disk", true, reason);
  EXPECT_EQ(reason, "unsupported drive type");
}

TEST_F(RemovableMediaTest, TheFirstRemovableMediumAnswersOnlyWithTheSetting) {
  EXPECT_EQ(FindFirstRemovableDrive(false), "");
  // The first removable entry in table order wins: / and disk stand earlier but are not removable,
  // and usb2 comes later.
  EXPECT_EQ(FindFirstRemovableDrive(true), base + "/media/usb/");
  EXPECT_TRUE(IsRemovableBackupPath(base + "/media/usb2/sub", true));
  EXPECT_FALSE(IsRemovableBackupPath(base + "/media/usb2", false));
  EXPECT_FALSE(IsRemovableBackupPath(base + "/media/disk", true));
  EXPECT_FALSE(IsRemovableBackupPath("media/usb", true));
  EXPECT_FALSE(IsRemovableBackupPath("", true));

  InstallRemovableMediaServices(*c);
  ASSERT_TRUE(c->environment.findFirstRemovableDrive);
  c->settings.EnableRemovableMediaBackups = false;
  EXPECT_EQ(c->environment.findFirstRemovableDrive(), "");
  c->settings.EnableRemovableMediaBackups = true;
  EXPECT_EQ(c->environment.findFirstRemovableDrive(), base + "/media/usb/");
  // The installed service looks at the table anew on each call, so a medium that is gone is no
  // longer reported.
  table.clear();
  EXPECT_EQ(c->environment.findFirstRemovableDrive(), "");
}

TEST(MountTable, ReadsMountPointsAndAsksForEachDevice) {
  // The mount table writes a space in a path as the octal escape \040, which has to be decoded; a
  // trailing slash is then added. The blank line yields no entry, so three remain.
  const MountTable table = ParseMountTable(
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/KESTR\\040BACKUP vfat rw 0 0\n"
      "\n",
      [](const std::string& device) { return device == "/dev/sdb1"; });
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].mountPoint, "/");
  EXPECT_FALSE(table[0].removable);
  EXPECT_EQ(table[2].mountPoint, "/media/KESTR BACKUP/");
  EXPECT_EQ(table[2].device, "/dev/sdb1");
  EXPECT_TRUE(table[2].removable);
  EXPECT_FALSE(IsRemovableBlockDevice("proc"));
  EXPECT_FALSE(IsRemovableBlockDevice("/dev/null"));
  // The machine's own table holds at least its root.
  bool root = false;
  for (const MountedFileSystem& m : SystemMountTable()) root = root || m.mountPoint == "/";
  EXPECT_TRUE(root);
}

}  // namespace
}  // namespace admin::backup
