/*
 * Runs the folder functions against real directories and a per-user store, both supplied by the
 * Installation fixture. The tests set keys or fields, call one function, and then look at its
 * result together with core.folders, the store or the site file. Several tests change one value at
 * a time between calls, so their steps depend on the order in which they stand.
 */
#include "core/folders.h"

#include <filesystem>

#include "common/rwt_ini_file.h"
#include "core/settings_io.h"
#include "core/test_support.h"

namespace core {
namespace {

using test_support::Installation;
using test_support::writeFile;

class CoreFolders : public Installation {};

TEST_F(CoreFolders, LoadNormalisesDerivesTheServerAndCreatesThePrivateFolder) {
  // Stored without its last '/', so the check on InstallDir below shows that loading adds it.
  user().writeString("General", "InstallDirectory", install.substr(0, install.size() - 1));  // no trailing '/'
  user().writeString("General", "DataDirectory", data);
  ASSERT_TRUE(LoadDirectorySettings(*c));
  EXPECT_EQ(c->folders.InstallDir, install);
  EXPECT_EQ(c->folders.ServerDir, server);  // the data folder's parent
  EXPECT_EQ(c->folders.PrivateDir, install + "private/");
  EXPECT_TRUE(platform::folderExists(install + "private/"));
  // The derived server folder lives in core.folders only. "absent" is the fallback text, which
  // comes back because the key was never written.
  EXPECT_EQ(user().readString("General", "ServerDirectory", "absent"), "absent");  // not written back
}

TEST_F(CoreFolders, BackslashFoldersAreConverted) {
  // The same folder as data, spelled with backslashes. It must come out equal to data, not merely
  // load.
  std::string winData = data;
  for (char& ch : winData) {
    if (ch == '/') ch = '\\';
  }
  user().writeString("General", "InstallDirectory", install);
  user().writeString("General", "DataDirectory", winData);
  ASSERT_TRUE(LoadDirectorySettings(*c));
  EXPECT_EQ(c->folders.DataDir, data);
}

TEST_F(CoreFolders, LoadFailsWithoutInstallOrDataOrWhenAFolderIsMissing) {
  // The calls go through the reasons for refusal in turn: no folder set, no data folder, then a
  // data folder that does not exist.
  EXPECT_FALSE(LoadDirectorySettings(*c));
  user().writeString("General", "InstallDirectory", install);
  EXPECT_FALSE(LoadDirectorySettings(*c));
  user().writeString("General", "DataDirectory", root + "/missing/data/");
  EXPECT_FALSE(LoadDirectorySettings(*c));
  // This becomes "nodrive/", which is relative, so loading stops before it derives a server
  // folder. ServerDir keeps the empty value read from the store.
  user().writeString("General", "DataDirectory", "nodrive");  // no parent: no server folder
  EXPECT_FALSE(LoadDirectorySettings(*c));
  EXPECT_EQ(c->folders.ServerDir, "");
}

// A relative folder resolves against whatever folder the program runs in:
// refused even where it happens to exist, and the setting is named.
TEST_F(CoreFolders, ARelativeFolderIsRefusedByName) {
  std::filesystem::create_directories(root + "/rel/datazen");
  const std::filesystem::path before = std::filesystem::current_path();
  // From here "rel/datazen/" does exist when resolved against the current directory, so the
  // refusal below can only come from the path being relative.
  std::filesystem::current_path(root);
  user().writeString("General", "InstallDirectory", install);
  user().writeString("General", "DataDirectory", "rel\\datazen");
  EXPECT_FALSE(LoadDirectorySettings(*c));
  EXPECT_EQ(RelativeFolderSettingText(*c),
            "The folder setting DataDirectory (rel/datazen/) is not a full path. Set it to the folder's full path, "
            "starting at the root.");
  // The data folder is put right first, which leaves the server folder as the only relative one to
  // be named.
  user().writeString("General", "DataDirectory", data);
  user().writeString("General", "ServerDirectory", "rel");
  EXPECT_FALSE(LoadDirectorySettings(*c));
  EXPECT_NE(RelativeFolderSettingText(*c).find("ServerDirectory (rel/)"), std::string::npos);
  user().writeString("General", "ServerDirectory", server);
  EXPECT_TRUE(LoadDirectorySettings(*c));
  EXPECT_EQ(RelativeFolderSettingText(*c), "");
  // The current directory belongs to the whole process, so it is put back for the tests that run
  // after this one.
  std::filesystem::current_path(before);
}

TEST_F(CoreFolders, LaunchCheckComparesWithTheProgramsFolder) {
  c->folders.InstallDir = "";
  EXPECT_TRUE(IsRunningFromInstallDirectory(*c));
  c->folders.InstallDir = install;
  EXPECT_TRUE(IsRunningFromInstallDirectory(*c));
  // The text differs here even after lower-casing, so only platform::samePath can find the match.
  // The next case differs in letter case instead.
  c->folders.InstallDir = root + "/install/../install";  // another spelling of the same folder
  EXPECT_TRUE(IsRunningFromInstallDirectory(*c));
  c->folders.InstallDir = root + "/INSTALL/";  // letter case
  EXPECT_TRUE(IsRunningFromInstallDirectory(*c));
  c->folders.InstallDir = server;
  EXPECT_FALSE(IsRunningFromInstallDirectory(*c));
}

TEST_F(CoreFolders, SaveDirectoryKeysNeedsAllThreeFolders) {
  EXPECT_FALSE(SaveDirectoryKeys(*c, install, server, root + "/missing/"));
  // The install folder exists, yet its key must not be written when another of the three is
  // missing.
  EXPECT_FALSE(user().valueExists("General", "InstallDirectory"));
  EXPECT_TRUE(SaveDirectoryKeys(*c, install, server, data));
  EXPECT_EQ(user().readString("General", "DataDirectory"), data);
}

TEST_F(CoreFolders, SaveDirectorySettingsKeepsAnotherWorkstationsRestoreMark) {
  useFolders();
  writeSite("[General]\r\n");
  // Records the site text as loaded, with no restore mark in it. SaveDirectorySettings later
  // compares against this record.
  LoadSettings(*c);
  c->settings.DatabaseBackupPath = "/backups/";
  // Meanwhile another workstation's restore marks the installation.
  common::TRwtIniFile(server + "KESTR32.INI").WriteString("General", "MismatchedRestoreVersion", "4.1");
  // The mark in this session still equals the loaded text, so the site file is left alone and
  // "4.1" survives.
  ASSERT_TRUE(SaveDirectorySettings(*c));
  EXPECT_EQ(user().readString("General", "DatabaseBackupPath"), "/backups/");
  EXPECT_EQ(user().readString("General", "ServerDirectory"), server);
  common::TRwtIniFile ini(server + "KESTR32.INI");
  EXPECT_EQ(ini.ReadString("General", "MismatchedRestoreVersion", ""), "4.1");

  // Now the value differs from the loaded text, so the save writes it over "4.1".
  c->settings.MismatchedRestoreVersion = "5.0";  // this run's own restore
  ASSERT_TRUE(SaveDirectorySettings(*c));
  // ini was opened before the second save, so it is brought up to date before the value is read
  // again.
  ini.UpdateFile();
  EXPECT_EQ(ini.ReadString("General", "MismatchedRestoreVersion", ""), "5.0");
}

TEST_F(CoreFolders, ProductTitleComesFromTheInstallCopy) {
  useFolders();
  // Three cases in turn: no file, a file with an empty name, and a file with a name. Only the last
  // gives a title.
  EXPECT_EQ(GetProductTitle(*c), "");
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=\r\n");
  EXPECT_EQ(GetProductTitle(*c), "");
  writeFile(install + "KESTR32.INI", "[General]\r\nProductName=Kestr\r\n");
  EXPECT_EQ(GetProductTitle(*c), "Kestr Claims Processing System");

  std::vector<std::string> applied;
  c->environment.applyApplicationTitle = [&](const std::string& t) { applied.push_back(t); };
  SetApplicationTitle(*c, "A");
  // The same title again must not reach the callback, so one entry is expected.
  SetApplicationTitle(*c, "A");
  EXPECT_EQ(applied, std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace core
