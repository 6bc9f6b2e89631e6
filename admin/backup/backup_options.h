// The eight content options of a complete backup, and the 42 groups of
// database files that a partial backup and restore offer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace core {
struct Folders;
struct Settings;
}  // namespace core

namespace admin::backup {

enum BackupContentOption : std::size_t {
  kIncludeAllFiles = 0,       // the "=1" entries of BACKMAP.CTL; written as COMPLETE=
  kIncludeClaimArchives = 1,
  kIncludeArchivedEmcFiles = 2,
  kIncludeAnsiResponseFiles = 3,
  kIncludeAutoUpdateFiles = 4,
  kIncludeClaimImportFiles = 5,
  kIncludeRmtxFiles = 6,
  kIncludeReportArchives = 7,
  kBackupContentOptionCount = 8,
};

struct TBackupContentOptions {
  std::array<bool, kBackupContentOptionCount> Flags{};
  bool& operator[](std::size_t i) { return Flags[i]; }
  bool operator[](std::size_t i) const { return Flags[i]; }
  bool operator==(const TBackupContentOptions&) const = default;
};

// The eight settings as loaded (IncludeAllFilesInBackup ... IncludeReportArchivesInBackup).
TBackupContentOptions BackupContentOptionsFromSettings(const core::Settings& settings);
// Whether an option's condition holds: claim archiving enabled for either
// claim kind (1), 835 access allowed for either kind (6), the server folder's
// "arcrepvw" folder exists (7); the others have none.
bool BackupOptionConditionMet(std::size_t option, const core::Settings& settings, const core::Folders& folders);
// The dialogs' initial values: each setting combined with its condition.
TBackupContentOptions InitialBackupContentOptions(const core::Settings& settings, const core::Folders& folders);

struct TDatabaseFile {
  std::string Name;
  bool Required = false;
};

struct TDatabaseFileListRecord {
  std::string Caption;
  std::vector<TDatabaseFile> Files;  // at most 35
};

inline constexpr std::size_t kDatabaseFileGroupCount = 42;
inline constexpr std::size_t kDatabaseFileGroupMaxFiles = 35;

const std::vector<TDatabaseFileListRecord>& DatabaseFileGroups();

// A group can be restored when every required file of it is in the archive
// (names compared ignoring case).
bool DatabaseFileGroupAvailable(const TDatabaseFileListRecord& group, const std::vector<std::string>& archiveFiles);

}  // namespace admin::backup
