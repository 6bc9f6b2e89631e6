/*
 * Finds, lists and renames the files of the import folder. Lookups go through ImportFilePath,
 * which accepts plain names only and ignores case, so the upper-cased names that ListImportFiles
 * produces still lead to the real files. FileOfListItem undoes the decoration which that list adds
 * to map files.
 */
#include "claims/operations/import/import_folder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "claims/operations/import/import_kind.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/file_helpers.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/paths/paths.h"

namespace claims::operations::import {

std::string ImportFolder(const core::Core& core, const ClaimImportKind& kind) {
  return platform::folderPath(core.folders.ServerDir + kind.FolderName);
}

std::string ImportFolderText(const core::Core& core, const ClaimImportKind& kind) {
  return core.folders.ServerDir + kind.FolderName;
}

// Gives nothing for a name with a path in it, and a directory of that name does not count as a
// file either.
std::optional<std::string> ImportFilePath(std::string_view folder, std::string_view name) {
  if (!platform::isPlainFileName(name)) return std::nullopt;
  auto found = platform::resolveCaseInsensitive(folder, name);
  std::error_code ec;
  if (found && std::filesystem::is_directory(*found, ec)) return std::nullopt;
  return found;
}

std::string PrintFileOfMap(std::string_view folder, std::string_view mapFile) {
  const auto map = ImportFilePath(folder, mapFile);
  if (!map) return {};
  std::string word;
  core::ReadFirstWordOfFile(*map, word);
  // The word comes from the map's content, so it is checked like any other name and cannot point
  // outside the folder. An empty result covers both a missing map and an unusable word.
  return platform::isPlainFileName(word) ? word : std::string();
}

std::vector<std::string> ListImportFiles(std::string_view folder, int method) {
  std::vector<std::string> items;
  if (method != kMethodPrintImage && method != kMethodEmc) return items;
  const char* extension = method == kMethodPrintImage ? ".MAP" : ".DAT";
  std::error_code ec;
  // A folder that cannot be opened sets ec and yields no entries, so the list comes back empty.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(folder), ec)) {
    if (entry.is_directory(ec)) continue;
    const std::string name = common::UpperCase(entry.path().filename().string());
    if (!platform::endsWithIgnoringAsciiCase(name, extension)) continue;
    if (method == kMethodEmc) {
      items.push_back(name);
      continue;
    }
    const std::string print = PrintFileOfMap(folder, name);
    // A map that names no usable print file is left out of the list.
    if (!print.empty()) items.push_back(name + " (" + print + ")");
  }
  std::sort(items.begin(), items.end());
  return items;
}

// Cuts at the first parenthesis and drops one space before it: "A.MAP (B.PRN)" gives "A.MAP". An
// EMC item without a parenthesis comes back unchanged.
std::string FileOfListItem(std::string_view item) {
  const std::size_t open = item.find('(');
  std::string_view name = open == std::string_view::npos ? item : item.substr(0, open);
  if (open != std::string_view::npos && !name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// Only the last extension is replaced: "A.B.DAT" becomes "A.B.BAK", and "CLAIMS" becomes
// "CLAIMS.BAK".
std::string BackupFileName(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot)) + ".BAK";
}

bool RenameToBackup(std::string_view folder, std::string_view name) {
  const auto from = ImportFilePath(folder, name);
  if (!from) return false;
  const std::string backupName = BackupFileName(platform::fileNameOf(*from));
  // An existing backup keeps its own spelling, so it is replaced even where the file system tells
  // "a.bak" from "A.BAK". Otherwise the name is appended directly, which needs a folder ending in
  // '/'.
  const std::string to = ImportFilePath(folder, backupName).value_or(std::string(folder) + backupName);
  // Asked right before the rename; a refusal leaves both files as they were and counts as failure.
  if (!core::recordsets::FileStepAllowed()) return false;
  // rename replaces an existing backup in one step.
  return std::rename(from->c_str(), to.c_str()) == 0;
}

}  // namespace claims::operations::import
