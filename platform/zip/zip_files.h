// File steps shared by the archive writers and readers of this library.
#pragma once

#include <string>

namespace platform::zip_files {

// The folder of a path, "./" when it has none.
std::string FolderOrCurrent(const std::string& path);
// Flushes temp, renames it over target and flushes target's folder.
bool RenameIntoPlace(const std::string& temp, const std::string& target);

}  // namespace platform::zip_files
