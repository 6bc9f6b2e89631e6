// The archive folder routines: an archive folder holds an empty-at-birth
// copy of the claim tables of one kind and the details file CLARCDET.TXT.
// These routines create, check, pack and close such a folder; they show
// their own error boxes. Folders may be given with '\' or '/' and with or
// without a trailing separator.
#pragma once

#include <span>
#include <string>

#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace core {
class Core;
}
namespace platform {
class UserInteraction;
}

namespace claims::operations::archives {

inline constexpr const char* kArchiveDetailsFileName = "CLARCDET.TXT";

struct TClaimArchiveDetails {
  platform::delphi::TDateTime CreateDate = 0;
  platform::delphi::TDateTime ModifyDate = 0;
  std::string Version;  // "major.minor.release.build" of the creating program
};

// What the routines work with: the program state (data folder, settings for
// the support texts, logs), where boxes go, and the engine session of the
// main database (the current claim tables are opened in it).
struct ArchiveServices {
  core::Core& core;
  platform::UserInteraction& ui;
  CODE4 code = 0;
};

// The files every archive of the kind must hold (24 or 28).
std::span<const char* const> RequiredArchiveFiles(bool institutional);
// The claim tables of an archive, header first (11 or 13).
std::span<const char* const> ArchiveTableNames(bool institutional);

bool CreateClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                        const TClaimArchiveDetails& details);
bool OpenCheckClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                           TClaimArchiveDetails& details);
// Packs the tables when asked (a failed pack leaves the details file as it
// was), then rewrites the details file.
bool CloseClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                       const TClaimArchiveDetails& details, bool pack);

// Written through a temporary file renamed over the old one, so that a
// crash never leaves an archive without its details.
bool WriteClaimArchiveDetails(const std::string& folder, const TClaimArchiveDetails& details);
// False unless CREATE_DATE, MODIFY_DATE and VERSION are all present; a date
// that cannot be read becomes 0.
bool ReadClaimArchiveDetails(const std::string& folder, TClaimArchiveDetails& details);

// Deletes every required table file there is; true when none is left.
bool RemoveClaimArchiveTableFiles(bool institutional, const std::string& folder);
bool PackClaimArchiveTables(const ArchiveServices& s, bool institutional, const std::string& folder);
// Empty copies (fields and tags) of the current tables of the data folder.
bool CreateEmptyClaimArchiveTables(const ArchiveServices& s, bool institutional, const std::string& folder);

}  // namespace claims::operations::archives
