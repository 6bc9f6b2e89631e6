// Line-of-business lists: the LOB codes of each claim type, read from the
// fixed-column control files bclob.ctl (institutional) and bslob.ctl
// (professional) in the data folder.
//
// Line layout (1-based columns, the line upper-cased first): 1-3 code,
// 4-6 second code, 23-42 name, 44-80 description (each trimmed), 82-85 the
// largest number of claim lines (an integer, leading blanks allowed; 23 when
// missing or not a number). Lines without a code are skipped; a code seen
// before keeps its first line.
//
// Each claim type has one cache per process, filled from its file the first
// time it is needed and kept for the run (a missing file is tried again at
// the next call). The data folder is the per-user setting
// General\DataDirectory, read when a cache is filled. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr int kDefaultMaxClaimLines = 23;

struct TSystemLOBInfo {
  std::string Code;         // 1 to 3 characters
  std::string SecondCode;   // columns 4-6
  std::string Name;         // shown as "%-3s - %s" (code, name)
  std::string Description;
  int MaxClaimLines = kDefaultMaxClaimLines;
  friend bool operator==(const TSystemLOBInfo&, const TSystemLOBInfo&) = default;
};

using TSystemLOBInfoList = std::vector<TSystemLOBInfo>;

// The pseudo LOB "GAP" (Medigap) that the professional list adds on request.
TSystemLOBInfo MedigapLobInfo();

// One control-file line; nullopt when it has no code.
std::optional<TSystemLOBInfo> ParseLobControlLine(std::string_view line);

// Every LOB of a control file in file order, first line of a code winning.
// nullopt when the file is missing or cannot be read.
std::optional<TSystemLOBInfoList> ReadLobControlFile(const std::string& path);

// The lists fill `list` with copies of the cached records in file order.
void LoadInstitutionalLobInfoList(TSystemLOBInfoList& list);
// With includeMedigap "GAP" goes before the first code that sorts after it
// (byte order), or at the end.
void LoadProfessionalLobInfoList(TSystemLOBInfoList& list, bool includeMedigap);
void ClearInstitutionalLobInfoList(TSystemLOBInfoList& list);
void ClearProfessionalLobInfoList(TSystemLOBInfoList& list);

// The codes alone, in the same order.
void GetInstitutionalLobCodes(std::vector<std::string>& codes);
void GetProfessionalLobCodes(std::vector<std::string>& codes, bool includeMedigap);
// Both claim types merged, sorted ignoring case, without duplicates.
void GetAllLobCodes(std::vector<std::string>& codes, bool includeMedigap);

// True when the trimmed LOB is a code of that claim type (case ignored);
// False for an empty or blank LOB.
bool IsActiveLob(std::string_view lob, bool institutional);
bool IsDefinedLob(std::string_view lob, bool institutional);

// Empties both caches, so the next use reads the files again (program end, tests).
void ResetLobInfoCaches();

// A three-character LOB of a Blue plan family ("BCA", "BSX") cut to the
// family's two characters unless inhibited; any other LOB trimmed.
std::string BluesTruncated(std::string_view lob, std::string_view family, bool inhibit);

}  // namespace common
