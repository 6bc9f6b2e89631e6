// What a restore keeps in the data folder while it swaps the folders' files:
// its journal and its list of staged files. Until the program has finished
// that swap, tables and indexes there may come from two different times.
#pragma once

#include <string>

#include "platform/paths/paths.h"

namespace core {

inline constexpr const char* kRestoreJournalFile = "RESTORE.SWP";
inline constexpr const char* kRestoreStagingListFile = "RESTORE.STG";
// For the programs that open the data folder without the program's start-up
// (the table creation, the demo rules, the update program): they refuse to
// work over it.
inline bool RestoreLeftInDataFolder(const std::string& dataDir) {
  const std::string data = platform::folderPath(dataDir);
  return !data.empty() &&
         (platform::fileExists(data + kRestoreJournalFile) || platform::fileExists(data + kRestoreStagingListFile));
}
inline constexpr const char* kRestoreLeftText =
    "a restore of this installation was interrupted; start the program to finish it first";

}  // namespace core
