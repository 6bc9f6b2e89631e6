// The roster billing library as the program binds it: found beside the
// program (then in dll/rost1500/), its exports resolved once, held for the
// life of one roster form and freed with it. Requests are filled from the
// header's trimmed texts cut to their fields; a non-zero answer is an empty
// one, never a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/roster/roster_records.h"
#include "platform/delphi/date_time.h"
#include "platform/dynlib/dynamic_library.h"

namespace rosterbilling {

using platform::delphi::TDateTime;

inline constexpr std::string_view kRosterLibraryName = "RWTBSRST.DLL";
inline constexpr std::string_view kRosterLibraryFolder = "dll/rost1500/";
inline constexpr int kFewestRosterLines = 5;

// The roster settings of the library's control file.
struct RosterSettings {
  bool automaticPcn = true;
  int maxLines = 99;
  bool allowNonMedicare = false;
};

// The header values the requests carry (as the header controls show them).
struct RosterHeaderValues {
  std::string payerId, lob, providerId, placeOfService, rosterType;
  TDateTime serviceDate = 0;  // 0: none
};

struct RosterDiagnosisAnswer {
  bool diagnosisEntry = false;
  std::vector<std::string> entries;
};

// The request records as the program fills them.
void FillHCPCSRequest(roster::TRosterHCPCSRequest& r, std::string_view dataDir, const RosterHeaderValues& h);
void FillDiagnosisRequest(roster::TRosterDiagnosisRequest& r, std::string_view dataDir, std::string_view installDir,
                          const RosterHeaderValues& h);
void FillPCNRequest(roster::TRosterPCNRequest& r, int line, int sequence, const RosterHeaderValues& h);
// A list answer: the entries in order up to the first one empty after
// trimming, each trimmed.
std::vector<std::string> RosterListEntries(const roster::ShortString<128> (&entries)[roster::kRosterListEntries]);
// The settings of an answer, with fewer than 5 lines read as 5.
RosterSettings RosterSettingsOf(const roster::TRosterInfoRequest& r);

class RosterLibrary {
 public:
  using InfoExport = std::int32_t(roster::TRosterInfoRequest*);
  using HCPCSExport = std::int32_t(roster::TRosterHCPCSRequest*);
  using DiagnosisExport = std::int32_t(roster::TRosterDiagnosisRequest*);
  using PCNExport = std::int32_t(roster::TRosterPCNRequest*);
  using ClaimsExport = std::int32_t(roster::TRosterClaimsRequest*, roster::TRosterStatusCallback, void*);
  using MessageExport = const char*(std::int32_t);

  ~RosterLibrary();
  RosterLibrary(const RosterLibrary&) = delete;
  RosterLibrary& operator=(const RosterLibrary&) = delete;

  bool hasDiagnosisExport() const { return diagnosis_ != nullptr; }
  const std::string& path() const { return library_.path(); }

  RosterSettings RetrieveInfo(std::string_view dataDir) const;
  std::vector<std::string> RetrieveHCPCS(std::string_view dataDir, const RosterHeaderValues& h) const;
  // Without the export: the flag cleared and no entries.
  RosterDiagnosisAnswer RetrieveDiagnosis(std::string_view dataDir, std::string_view installDir,
                                          const RosterHeaderValues& h) const;
  // "" when the library answers non-zero.
  std::string GeneratePCN(int line, int sequence, const RosterHeaderValues& h) const;
  std::int32_t GenerateClaims(roster::TRosterClaimsRequest& request, roster::TRosterStatusCallback callback,
                              void* user) const;
  std::string StatusMessage(std::int32_t code) const;

 private:
  friend std::unique_ptr<RosterLibrary> LoadRosterLibrary(std::string_view programFolder, std::string* error);
  RosterLibrary() = default;

  platform::DynamicLibrary library_;
  InfoExport* info_ = nullptr;
  HCPCSExport* hcpcs_ = nullptr;
  DiagnosisExport* diagnosis_ = nullptr;
  PCNExport* pcn_ = nullptr;
  ClaimsExport* claims_ = nullptr;
  MessageExport* message_ = nullptr;
};

// The bound library, or nullptr (the "0" handle) when it cannot be loaded or
// one of its five required exports is missing; error says why.
std::unique_ptr<RosterLibrary> LoadRosterLibrary(std::string_view programFolder, std::string* error = nullptr);
// From the running program's folder.
std::unique_ptr<RosterLibrary> LoadRosterLibrary();

// Has the library take back what roster claim runs that died left behind
// (its recovery export), in the engine session given. nullopt when the
// library or that export is not there; else the library's code (0: nothing
// stays).
std::optional<std::int32_t> RecoverRosterClaimRuns(std::string_view programFolder, std::string_view dataDir,
                                                   std::string_view installDir, std::int32_t engineHandle);

// The error box text when the library cannot be bound.
std::string RosterLibraryLoadFailureText();

}  // namespace rosterbilling
