/*
 * Turns the backup's control map into list entries and each entry into files to store.
 * ReadBackupMapSection writes macro-prefixed entries; ExpandBackupEntry passes one to
 * SplitBackupEntry for its folder, mask and stored prefix, checks that the relative part stays
 * inside, then tests one named file or scans a folder. Trouble with a single entry becomes a
 * warning, so the caller can carry on with the next.
 */
#include "admin/backup/backup_map.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include "admin/backup/backup_roots.h"
#include "admin/backup/folder_scan.h"
#include "core/core_state.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "platform/zip/zip_stream.h"

namespace admin::backup {

void ReadBackupMapSection(const std::string& dataDir, std::string_view section, std::vector<std::string>& list,
                          bool includeAll) {
  list.clear();
  platform::IniDocument map;
  const std::string path = platform::resolvePath(platform::folderPath(dataDir) + kBackupMapControlFile);
  if (!map.load(path).ok()) return;
  std::vector<std::string> keys = map.sectionKeys(section);
  if (!includeAll) {
    const std::vector<std::string> lines = map.sectionLines(section);
    // Keys and lines are paired by index. Walking from the end keeps the pairs right, since
    // erasing keys[i] shifts only keys already visited.
    for (std::size_t i = keys.size(); i-- > 0;) {
      if (i < lines.size() && lines[i].find("=1") != std::string::npos) keys.erase(keys.begin() + static_cast<long>(i));
    }
  }
  std::string word;
  // The table's spelling replaces the caller's, so section "datazen" with key "PATIENT.DBF" gives
  // "$(DATAZEN)\PATIENT.DBF". A section outside the table keeps its own word, and SplitBackupEntry
  // then refuses its entries.
  for (const BackupRootWords& r : kBackupRoots) {
    if (platform::equalsIgnoringAsciiCase(section, r.section)) word = r.section;
  }
  if (word.empty()) word = std::string(section);
  for (std::string& key : keys) list.push_back("$(" + word + ")\\" + key);
}

void ReadBackupMapSection(std::string_view section, std::vector<std::string>& list, bool includeAll) {
  ReadBackupMapSection(core::core().folders.DataDir, section, list, includeAll);
}

bool SplitBackupEntry(std::string_view entry, const core::Folders& folders, BackupEntryParts& parts) {
  for (const BackupRootWords& r : kBackupRoots) {
    const std::string_view macro = r.macro;
    if (entry.size() < macro.size() || !platform::equalsIgnoringAsciiCase(entry.substr(0, macro.size()), macro)) {
      continue;
    }
    const std::string_view rest = entry.substr(macro.size());
    parts.baseFolder = platform::folderPath(FolderOfRoot(r.root, folders));
    parts.mask = std::string(rest);
    parts.storedPrefix = r.storedWord;
    // Only data entries move their subfolder into the base folder and prefix; for the other two
    // roots it stays in the mask and ExpandBackupEntry splits it off.
    // "$(DATAZEN)\XBCLOG\DETAIL\*.*" gives mask "*.*" and prefix "datazen\XBCLOG\DETAIL".
    if (r.root == BackupRoot::Data) {
      const std::size_t cut = rest.find_last_of("\\/");
      if (cut != std::string_view::npos) {
        const std::string_view folderPart = rest.substr(0, cut);
        parts.baseFolder = ResolveFolder(parts.baseFolder, folderPart);
        parts.storedPrefix += "\\" + std::string(folderPart);
        parts.mask = std::string(rest.substr(cut + 1));
      }
    }
    return true;
  }
  return false;
}

std::string MissingBackupFileText(const std::string& path) {
  return "The file '" + path + "' does not " + "exist and will be skipped.";
}

std::string SymbolicLinkSkippedText(const std::string& path) {
  return "The file '" + path + "' is a symbolic link and will be skipped.";
}

std::string EntryLeavesFolderText(std::string_view entry) {
  return "The backup map entry '" + std::string(entry) + "' names a file outside its folder and will be skipped.";
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
  // fnmatch would ask for a dot in "*.*" and so miss a name such as README. The shortcut also
  // bypasses the leading-dot rule of FNM_PERIOD, but ScanFolder has already dropped such names.
  if (mask == "*.*" || mask == "*") return true;
  const std::string pattern(mask), text(name);
  return ::fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD | FNM_NOESCAPE | FNM_PERIOD) == 0;
}

void ExpandBackupEntry(std::string_view entry, const core::Folders& folders, std::vector<BackupFile>& files,
                       std::vector<std::string>& warnings, const std::vector<std::string>& silentlyMissing) {
  BackupEntryParts parts;
  // A successful split also proves that the entry holds ")\", which the search for the relative
  // part below relies on.
  if (!SplitBackupEntry(entry, folders, parts)) return;
  // The whole relative part (for the data folder also the folder it was
  // split off) must stay inside its folder.
  const std::string_view relative = entry.substr(entry.find(")\\") + 2);
  if (!platform::CheckStoredName(relative)) {
    warnings.push_back(EntryLeavesFolderText(entry));
    return;
  }
  // "$(INSTALL)\SUB\*.INI" splits into folder SUB and name "*.INI", stored under "install\SUB\". A
  // data mask has no separator left, so its folder part is empty here.
  const std::size_t cut = parts.mask.find_last_of("\\/");
  const std::string maskFolder = cut == std::string::npos ? std::string() : parts.mask.substr(0, cut);
  const std::string namePart = cut == std::string::npos ? parts.mask : parts.mask.substr(cut + 1);
  const std::string folder = ResolveFolder(parts.baseFolder, maskFolder);
  const std::string storedFolder = parts.storedPrefix + "\\" + (maskFolder.empty() ? "" : maskFolder + "\\");

  if (namePart.find_first_of("*?") == std::string::npos) {
    const std::string path = platform::resolvePath(folder + namePart);
    struct stat st;
    const bool present = ::lstat(path.c_str(), &st) == 0;
    if (present && S_ISLNK(st.st_mode)) {
      warnings.push_back(SymbolicLinkSkippedText(path));
    } else if (present && S_ISREG(st.st_mode)) {
      files.push_back({path, StoredNameText(storedFolder + platform::fileNameOf(path))});
    } else {
      // Reached also when something other than a regular file or link, such as a folder, has the
      // name. The quiet names are compared with the last component alone.
      for (const std::string& quiet : silentlyMissing) {
        if (platform::equalsIgnoringAsciiCase(namePart, quiet)) return;
      }
      warnings.push_back(MissingBackupFileText(platform::toSlashes(parts.baseFolder + parts.mask)));
    }
    return;
  }
  // An unreadable or absent folder scans as empty, so a mask then adds nothing and gives no
  // warning.
  for (const ScannedEntry& found : ScanFolder(folder)) {
    if (!MatchesFileMask(found.name, namePart)) continue;
    if (found.kind == ScannedEntry::Link) {
      warnings.push_back(SymbolicLinkSkippedText(folder + found.name));
    } else if (found.kind == ScannedEntry::File) {
      files.push_back({folder + found.name, StoredNameText(storedFolder + found.name)});
    }
  }
}

}  // namespace admin::backup
