// BACKMAP.CTL, the site's list of what a backup takes from each folder, and
// the turning of one list entry ("$(DATAZEN)\XBCLOG\DETAIL\*.*") into the
// files it adds and the names they are stored under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Folders;
}

namespace admin::backup {

// Fills list with the entries of one section (WINKESTR, INSTALL, DATAZEN)
// of dataDir + "BACKMAP.CTL" in file order, each prefixed with its macro.
// Without includeAll the entries whose line holds "=1" are left out. A
// missing or unreadable file gives an empty list.
void ReadBackupMapSection(const std::string& dataDir, std::string_view section, std::vector<std::string>& list,
                          bool includeAll);
void ReadBackupMapSection(std::string_view section, std::vector<std::string>& list, bool includeAll);  // core()

// Where an entry's files come from: base folder, mask (relative to it, maybe
// below subfolders) and the prefix of their stored names.
struct BackupEntryParts {
  std::string baseFolder;    // ends in "/"
  std::string mask;          // as written, "\" separated
  std::string storedPrefix;  // "winkestr", or "datazen\XBCLOG\DETAIL"
};
// False for an entry that starts with none of the three macros.
bool SplitBackupEntry(std::string_view entry, const core::Folders& folders, BackupEntryParts& parts);

struct BackupFile {
  std::string sourcePath;  // the file on disk
  std::string storedName;  // "/" separated
};

// The files an entry adds, in folder-scan order. A mask matches in its own
// folder only, case ignored ("*.*" matches every file). Only regular files
// are taken; hidden files (a leading dot) are not. Warnings go to warnings:
// a named file that is missing (the names in silentlyMissing excepted), a
// symbolic link, an entry that would leave its folder.
void ExpandBackupEntry(std::string_view entry, const core::Folders& folders, std::vector<BackupFile>& files,
                       std::vector<std::string>& warnings,
                       const std::vector<std::string>& silentlyMissing = {"BCPIDMAP.CTL", "BSPIDMAP.CTL"});

// The warning texts.
std::string MissingBackupFileText(const std::string& path);
std::string SymbolicLinkSkippedText(const std::string& path);
std::string EntryLeavesFolderText(std::string_view entry);

// True when a file name matches a mask, in the manner of the original
// platform's masks: '*' and '?', case ignored, "*.*" matches every name.
bool MatchesFileMask(std::string_view name, std::string_view mask);

}  // namespace admin::backup
