// The three folders a backup covers, the words each carries (list macro,
// section of BACKMAP.CTL, key of BACKMAP.TXT, first component of stored
// names), and the names of the archives and of the files at their root.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/restore_marks.h"
#include "platform/paths/paths.h"

namespace core {
struct Folders;
}

namespace admin::backup {

enum class BackupRoot { Server, Install, Data };

struct BackupRootWords {
  BackupRoot root;
  const char* macro;       // "$(WINKESTR)\" in the file lists
  const char* section;     // [WINKESTR] of BACKMAP.CTL, "WINKESTR=" of BACKMAP.TXT
  const char* storedWord;  // winkestr, the first component of stored names
};

// In the order the map's sections are read: server, install, data.
inline constexpr std::array<BackupRootWords, 3> kBackupRoots = {{
    {BackupRoot::Server, "$(WINKESTR)\\", "WINKESTR", "winkestr"},
    {BackupRoot::Install, "$(INSTALL)\\", "INSTALL", "install"},
    {BackupRoot::Data, "$(DATAZEN)\\", "DATAZEN", "datazen"},
}};

const BackupRootWords& WordsOf(BackupRoot root);
// The root whose stored word is the first component of a stored name (case
// ignored); nullptr for any other.
const BackupRootWords* RootOfStoredWord(std::string_view word);
// ServerDir, InstallDir or DataDir.
const std::string& FolderOfRoot(BackupRoot root, const core::Folders& folders);

inline constexpr const char* kCompleteArchiveName = "KESTRPBK.ZIP";
inline constexpr const char* kPartialArchiveName = "KESTRSBK.ZIP";
inline constexpr const char* kBackupMapControlFile = "BACKMAP.CTL";
inline constexpr const char* kBackupContentsMapFile = "BACKMAP.TXT";
inline constexpr const char* kRegistryExportFile = "BACKREG.REG";
inline constexpr const char* kSiteSettingsFile = "KESTR32.INI";
// The optional NSV configuration files, in the order they are added.
inline constexpr std::array<const char*, 3> kNsvSettingsFiles = {"ZN32ABXM.INI", "ZN32ECXM.INI", "TXRELAY.INI"};

// What a restore keeps in the data folder while it swaps the folders' files,
// which the programs below the backup check too.
using core::kRestoreJournalFile;
using core::kRestoreLeftText;
using core::kRestoreStagingListFile;
using core::RestoreLeftInDataFolder;

// True for the names that lie at the archive root (the map, the registry
// export and the configuration copies), case ignored.
bool IsArchiveRootName(std::string_view name);

// A stored name as written into an archive: "\" becomes "/".
std::string StoredNameText(std::string_view name);

}  // namespace admin::backup
