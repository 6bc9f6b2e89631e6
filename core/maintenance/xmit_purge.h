// Purge of old transmission log rows and their archived files.
#pragma once

#include <string>
#include <string_view>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace core {

inline constexpr const char* kMainDatabaseName = "cdbOrb";

// The archive folder of a claim type under the data folder, and its folder
// of detail files.
inline constexpr const char* kInstitutionalXmitArchiveFolder = "XBCLOG";
inline constexpr const char* kProfessionalXmitArchiveFolder = "XBSLOG";
inline constexpr const char* kXmitDetailFolder = "DETAIL";

// The two detail files of an archived file: the first character after its
// first '.' becomes 'D' and 'I'. Empty when the name has no such character.
std::string XmitDetailFileName(std::string_view archivedName, char kind);

// Deletes the archived file of a log row and its two detail files, each when
// it is one of the archive folders' own files. A stored name that is not a
// plain file name, or a file that leads outside its folder, deletes nothing
// and is logged.
void DeleteXmitArchivedFiles(const Core& core, bool institutional, const std::string& storedName);

// When PurgeXmitArchiveFiles is on, deletes the transmission log rows of the
// claim type dated before today minus PurgeXmitArchiveDays (a negative
// number of days purges nothing), with their archived and detail files; a
// row that cannot be locked stays. A stored name
// that is not a plain file of the archive folders (a path, "..", a link that
// leads out) has its row purged but no file deleted, and is logged. False
// after an error (the error dialog has been shown).
bool PurgeXmitArchives(const Core& core, platform::UserInteraction& interaction, bool institutional,
                       const std::string& databaseName = kMainDatabaseName);
bool PurgeXmitArchives(bool institutional);  // core(), current interaction

}  // namespace core
