// The import folder of a claim kind and the files in it: the map and EMC
// lists of the dialog, the print file a map names, backup names. Names read
// from settings, lists or map files are accepted only as plain file names,
// so nothing the run checks, clears or renames lies outside the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Core;
}

namespace claims::operations::import {

struct ClaimImportKind;

// The server folder + "IMPUB92/" (professional "IMP1500/").
std::string ImportFolder(const core::Core& core, const ClaimImportKind& kind);
// The folder as the messages name it: without the closing separator.
std::string ImportFolderText(const core::Core& core, const ClaimImportKind& kind);

// The file of that name in the folder (its spelling there may differ in
// case); nullopt when the name is not a plain file name or no such file exists.
std::optional<std::string> ImportFilePath(std::string_view folder, std::string_view name);

// The print file the map names: its first word, upper case. "" when the map
// is missing, empty or corrupt, a word that is not a plain file name included.
std::string PrintFileOfMap(std::string_view folder, std::string_view mapFile);

// The dialog's list, sorted: method 0 every "*.map" with a print file, as
// "NAME.MAP (PRINT.FILE)"; method 2 every "*.dat"; upper case.
std::vector<std::string> ListImportFiles(std::string_view folder, int method);

// The file name of a list item: its text before " (".
std::string FileOfListItem(std::string_view item);

// The name up to its last "." (or the whole name) followed by ".BAK".
std::string BackupFileName(std::string_view name);

// Renames the file to its backup name in the same folder, replacing an
// existing backup. False when it could not be done.
bool RenameToBackup(std::string_view folder, std::string_view name);

}  // namespace claims::operations::import
