// The three folders of a workstation, the launch check, the folder repair of
// the command line, and the product title.
#pragma once

#include <string>
#include <vector>

#include "core/core_state.h"

namespace core {

// Reads the folder keys of the per-user store into core.folders (each ending
// in '/'), derives a missing server folder from the data folder's parent,
// creates the private folder. True when the server, install, data and
// private folders all exist.
bool LoadDirectorySettings(Core& core);
// False too when a folder key holds a relative path: this names the first
// such setting for the user, or is "" when there is none.
std::string RelativeFolderSettingText(Core& core);

// True when the install folder is empty or is the running program's folder.
bool IsRunningFromInstallDirectory(const Core& core);

// Writes the three folder keys, only when all three folders exist.
bool SaveDirectoryKeys(Core& core, const std::string& install, const std::string& server,
                       const std::string& data);

// Rebuilds the folder keys from drive letters (blank = not given): install
// and server become drive root + "winkestr/", data the server + "datazen/".
bool ForceCriticalDirectories(Core& core, char installDrive, char serverDrive);

// One per-user key with the value this session holds for it.
struct UserSettingValue {
  std::string section, key, value;
};
// The workstation's own folders as the per-user store keeps them: the server,
// data and install folders and the backup and restore paths. A restore keeps
// these over the archive's copy of the store.
std::vector<UserSettingValue> WorkstationFolderSettings(const Core& core);

// Writes the folders and the backup and restore paths to the per-user store,
// and MismatchedRestoreVersion to the server copy of the site file when this
// run changed it.
bool SaveDirectorySettings(Core& core);

// ProductName of the install copy of KESTR32.INI + " Claims Processing System",
// or "" when there is no such file or no name.
std::string GetProductTitle(const Core& core);

void SetApplicationTitle(Core& core, const std::string& title);

}  // namespace core
