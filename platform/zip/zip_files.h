// File steps shared by the archive writers and readers of this library.
#pragma once

#include <string>

namespace platform::zip_files {

// The deflate level of every entry written: zlib's own default. libzip's
// default is the slowest level, several times the time for a few per cent
// smaller archives.
inline constexpr int kDeflateLevel = 6;

// The folder of a path, "./" when it has none.
std::string FolderOrCurrent(const std::string& path);
// Flushes temp, renames it over target and flushes target's folder.
bool RenameIntoPlace(const std::string& temp, const std::string& target);

}  // namespace platform::zip_files
