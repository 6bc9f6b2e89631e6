/*
 * Looks up the backup's three roots by enum value or stored word, maps each to its configured
 * folder, and recognizes the names kept at the archive root.
 */
#include "admin/backup/backup_roots.h"

#include "core/core_state.h"
#include "platform/paths/paths.h"

namespace admin::backup {

// The enum value is the index, so kBackupRoots must stay in enum order: Server 0, Install 1, Data
// 2.
const BackupRootWords& WordsOf(BackupRoot root) { return kBackupRoots[static_cast<std::size_t>(root)]; }

const BackupRootWords* RootOfStoredWord(std::string_view word) {
  for (const BackupRootWords& r : kBackupRoots) {
    if (platform::equalsIgnoringAsciiCase(word, r.storedWord)) return &r;
  }
  return nullptr;
}

const std::string& FolderOfRoot(BackupRoot root, const core::Folders& folders) {
  switch (root) {
    case BackupRoot::Server:
      return folders.ServerDir;
    case BackupRoot::Install:
      return folders.InstallDir;
    case BackupRoot::Data:
      // Data shares the return below, which also covers a value outside the enum.
      break;
  }
  return folders.DataDir;
}

bool IsArchiveRootName(std::string_view name) {
  for (const char* fixed : {kBackupContentsMapFile, kRegistryExportFile, kSiteSettingsFile}) {
    if (platform::equalsIgnoringAsciiCase(name, fixed)) return true;
  }
  for (const char* nsv : kNsvSettingsFiles) {
    if (platform::equalsIgnoringAsciiCase(name, nsv)) return true;
  }
  return false;
}

std::string StoredNameText(std::string_view name) { return platform::toSlashes(name); }

}  // namespace admin::backup
