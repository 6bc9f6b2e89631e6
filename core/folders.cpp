/*
 * Moves the workstation's folder values between the per-user store and core.folders, and checks
 * that they can be used. LoadDirectorySettings fills the fields before it judges them, so they
 * hold what was read even when it returns false. The launch check, WorkstationFolderSettings and
 * GetProductTitle work from those fields and need them filled first, while
 * RelativeFolderSettingText goes back to the store itself. Groups of writes to the per-user store
 * stand between beginUpdate and endUpdate, and endUpdate's status decides whether they count as
 * saved.
 */
#include "core/folders.h"

#include <filesystem>
#include <system_error>

#include "common/rwt_ini_file.h"
#include "core/settings_catalogue.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/usersettings/user_settings.h"

namespace core {
namespace {

void writeUserText(platform::UserSettings& store, const char* member, const std::string& value) {
  const auto& row = settingRow(member, SettingStore::User);
  store.writeString(row.section, row.key, value);
}

// Changes only A to Z ('A' is 65, plus 32 gives 97, 'a'). Accented letters keep their case, so two
// names that differ in those still compare as different.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

bool sameFolder(const std::string& a, const std::string& b) {
  if (platform::samePath(a, b)) return true;
  // A spelling that differs only in letter case names the same folder on the
  // original platform.
  return lowerAscii(platform::folderPath(a)) == lowerAscii(platform::folderPath(b));
}

// The parent of a folder value ("/a/b/" -> "/a/"), "" when it has none.
std::string parentFolder(const std::string& folder) {
  std::string text = folder;
  // The closing '/' has to go first, or the loop would stop at once and return the folder itself.
  // "/a/b/" becomes "/a/b" and then "/a/", while "/" and "data/" both end as "".
  if (!text.empty()) text.pop_back();
  while (!text.empty() && text.back() != '/') text.pop_back();
  return text;
}

// The order matters: RelativeFolderSettingText names the first relative folder it meets here.
constexpr const char* kFolderMembers[] = {"ServerDirectory", "InstallDirectory", "DataDirectory"};

// An absent key gives the setting's default text. folderPath runs before any check, so
// relativeFolder and parentFolder can rely on '/' as the separator and at the end.
std::string readFolderSetting(const platform::UserSettings& store, const char* member) {
  const auto& row = settingRow(member, SettingStore::User);
  return platform::folderPath(store.readString(row.section, row.key, row.defaultText));
}

// A folder given relative would be resolved against whatever folder the
// program, or a program it starts, happens to run in.
bool relativeFolder(const std::string& folder) { return !folder.empty() && folder.front() != '/'; }

}  // namespace

// Reads the store again instead of core.folders, so the answer does not depend on an earlier load.
std::string RelativeFolderSettingText(Core& core) {
  const auto& store = core.userStore();
  for (const char* member : kFolderMembers) {
    const std::string folder = readFolderSetting(store, member);
    if (relativeFolder(folder))
      return "The folder setting " + std::string(member) + " (" + folder +
             ") is not a full path. Set it to the folder's full path, starting at the root.";
  }
  return {};
}

bool LoadDirectorySettings(Core& core) {
  auto& store = core.userStore();
  auto& f = core.folders;
  f.ProgramDir = core.programFolder();
  const auto read = [&](const char* member) { return readFolderSetting(store, member); };
  f.ServerDir = read("ServerDirectory");
  f.InstallDir = read("InstallDirectory");
  f.DataDir = read("DataDirectory");
  // An empty install folder must leave this empty too, since "private/" alone would be a relative
  // path.
  f.PrivateDir = f.InstallDir.empty() ? std::string() : f.InstallDir + "private/";
  // Tested before the values are judged: what comes out of an unreadable store does not show what
  // is set there.
  if (store.status().status == platform::ProfileStatus::unreadable) return false;
  // Has to come before the folderExists calls, which could find a relative folder under the
  // current directory. An empty value passes here and is dealt with below.
  if (relativeFolder(f.ServerDir) || relativeFolder(f.InstallDir) || relativeFolder(f.DataDir)) return false;
  if (f.InstallDir.empty() || f.DataDir.empty()) return false;
  // Derived only once the data folder is known to be a full path: "/srv/datazen/" gives "/srv/".
  // The result stays in core.folders, and this function does not write it to the store.
  if (f.ServerDir.empty()) f.ServerDir = parentFolder(f.DataDir);
  // A data folder without a parent gives no server folder: the start is refused.
  if (f.ServerDir.empty()) return false;

  // A settings file of these folders that is a link may lead into any of them.
  platform::SetProfileLinkFolders({f.ServerDir, f.InstallDir, f.DataDir, f.PrivateDir, f.ProgramDir});
  if (!platform::folderExists(f.PrivateDir)) {
    std::error_code error;
    // With the error_code argument a failure comes back as false from this function, not as an
    // exception.
    std::filesystem::create_directories(f.PrivateDir, error);
    if (error) return false;
  }
  return platform::folderExists(f.ServerDir) && platform::folderExists(f.InstallDir) &&
         platform::folderExists(f.DataDir) && platform::folderExists(f.PrivateDir);
}

bool IsRunningFromInstallDirectory(const Core& core) {
  if (core.folders.InstallDir.empty()) return true;
  const std::string program = core.programFolder();
  // An unknown program folder counts as not matching.
  return !program.empty() && sameFolder(core.folders.InstallDir, program);
}

bool SaveDirectoryKeys(Core& core, const std::string& install, const std::string& server,
                       const std::string& data) {
  // All three are checked before the update begins, so a missing folder leaves every key as it
  // was. core.folders is not touched either: the new values show there after the next
  // LoadDirectorySettings.
  if (!platform::folderExists(install) || !platform::folderExists(server) || !platform::folderExists(data)) {
    return false;
  }
  auto& store = core.userStore();
  store.beginUpdate();
  writeUserText(store, "InstallDirectory", platform::folderPath(install));
  writeUserText(store, "ServerDirectory", platform::folderPath(server));
  writeUserText(store, "DataDirectory", platform::folderPath(data));
  return store.endUpdate().ok();
}

bool ForceCriticalDirectories(Core& core, char installDrive, char serverDrive) {
  const bool haveInstall = installDrive != ' ' && installDrive != '\0';
  const bool haveServer = serverDrive != ' ' && serverDrive != '\0';
  std::string install, server;
  if (!haveInstall && !haveServer) {
    // The result is not used, because the test below asks only whether all three values are
    // present. A server folder derived from the data folder counts as present.
    LoadDirectorySettings(core);
    const auto& f = core.folders;
    if (!f.InstallDir.empty() && !f.ServerDir.empty() && !f.DataDir.empty()) return true;
    install = server = core.driveRoot('\0') + "winkestr/";
  } else if (haveInstall && !haveServer) {
    install = server = core.driveRoot(installDrive) + "winkestr/";
  } else if (haveInstall && haveServer) {
    install = core.driveRoot(installDrive) + "winkestr/";
    server = core.driveRoot(serverDrive) + "winkestr/";
  } else {
    // A server drive without an install drive is refused, and nothing is written.
    return false;
  }
  // The folders are not created here, so SaveDirectoryKeys returns false unless they exist
  // already.
  return SaveDirectoryKeys(core, install, server, server + "datazen/");
}

std::vector<UserSettingValue> WorkstationFolderSettings(const Core& core) {
  const auto& f = core.folders;
  const auto& s = core.settings;
  // Pointers into core, used only during this call. The returned entries hold their own copies of
  // the text.
  const std::pair<const char*, const std::string*> members[] = {
      {"ServerDirectory", &f.ServerDir},
      {"DataDirectory", &f.DataDir},
      {"InstallDirectory", &f.InstallDir},
      {"DatabaseBackupPath", &s.DatabaseBackupPath},
      {"DatabaseRestorePath", &s.DatabaseRestorePath},
  };
  std::vector<UserSettingValue> values;
  for (const auto& [member, value] : members) {
    const auto& row = settingRow(member, SettingStore::User);
    values.push_back({row.section, row.key, *value});
  }
  return values;
}

bool SaveDirectorySettings(Core& core) {
  auto& store = core.userStore();
  const auto& s = core.settings;
  store.beginUpdate();
  for (const UserSettingValue& v : WorkstationFolderSettings(core)) store.writeString(v.section, v.key, v.value);
  bool ok = store.endUpdate().ok();

  // Written only when this run changed it: a value read at this run's start
  // must not undo a mark that another workstation's restore set meanwhile.
  const SettingEntry& row = settingRow("MismatchedRestoreVersion", SettingStore::Site);
  const auto index = settingIndex(row);
  // Before the site settings are loaded there is no text to compare with, and the value then
  // counts as changed.
  const bool loaded = index < s.loadedSiteText.size();
  if (!loaded || s.loadedSiteText[index] != s.MismatchedRestoreVersion) {
    const std::string path = core.siteWritePath();
    if (path.empty()) return false;
    common::TRwtIniFile ini(path);
    // The write stands before "&& ok" so that it is still tried when saving to the per-user store
    // failed.
    ok = ini.WriteString(row.section, row.key, s.MismatchedRestoreVersion) && ok;
    if (loaded) core.settings.loadedSiteText[index] = s.MismatchedRestoreVersion;
  }
  return ok;
}

std::string GetProductTitle(const Core& core) {
  if (core.folders.InstallDir.empty()) return {};
  const auto file = platform::resolveCaseInsensitive(core.folders.InstallDir, kSiteSettingsFileName);
  if (!file) return {};
  common::TRwtIniFile ini(*file);
  const auto& row = settingRow("ProductName", SettingStore::Site);
  const std::string name = ini.ReadString(row.section, row.key, row.defaultText);
  // Without this test an empty name would give a title made of the suffix alone.
  if (name.empty()) return {};
  return name + " Claims Processing System";
}

void SetApplicationTitle(Core& core, const std::string& title) {
  if (core.ApplicationTitle == title) return;
  // Stored before the callback runs, so a callback that reads ApplicationTitle finds the new
  // title. The callback may be unset.
  core.ApplicationTitle = title;
  if (core.environment.applyApplicationTitle) core.environment.applyApplicationTitle(title);
}

}  // namespace core
