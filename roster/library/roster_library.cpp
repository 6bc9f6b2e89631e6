/*
 * Wraps the roster library's exports in a RosterLibrary object that turns ordinary values into
 * fixed-size request records and answers back into strings and settings. LoadRosterLibrary must
 * succeed first, since it alone creates the object and guarantees the five required function
 * pointers. The query methods then clear a record, fill it, call the export and read the answer
 * out of the same record. RecoverRosterClaimRuns works without such an object and loads the
 * library for its one call.
 */
#include "roster/library/roster_library.h"

#include <cstring>
#include <type_traits>

#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"

namespace rosterbilling {

namespace {

// Strips blanks only, not tabs: "  A B " becomes "A B", and a text of nothing but blanks becomes
// empty.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Trimming comes before the cut, so leading blanks use up no room: with N = 5, "  ABCDEF" is
// stored as "ABCDE".
template <std::size_t N>
void put(roster::ShortString<N>& field, std::string_view text) {
  field.Set(trimmed(text));  // Set cuts to N
}

// Zeroes the whole record, padding included, so it has to run before the first field is set. It
// suits only plain records without members that own memory.
template <class Request>
void clear(Request& r) {
  std::memset(static_cast<void*>(&r), 0, sizeof r);
}

}  // namespace

void FillHCPCSRequest(roster::TRosterHCPCSRequest& r, std::string_view dataDir, const RosterHeaderValues& h) {
  clear(r);
  // Folders are set as given; only the header values pass through put and are trimmed.
  r.DataDir.Set(dataDir);
  put(r.PayerID, h.payerId);
  put(r.Lob, h.lob);
  put(r.ProviderID, h.providerId);
  put(r.PlaceOfService, h.placeOfService);
  put(r.RosterType, h.rosterType);
}

void FillDiagnosisRequest(roster::TRosterDiagnosisRequest& r, std::string_view dataDir, std::string_view installDir,
                          const RosterHeaderValues& h) {
  clear(r);
  r.DataDir.Set(dataDir);
  r.InstallDir.Set(installDir);
  put(r.PayerID, h.payerId);
  put(r.Lob, h.lob);
  put(r.ProviderID, h.providerId);
  put(r.PlaceOfService, h.placeOfService);
  r.ServiceDate = h.serviceDate;
  put(r.RosterType, h.rosterType);
}

void FillPCNRequest(roster::TRosterPCNRequest& r, int line, int sequence, const RosterHeaderValues& h) {
  clear(r);
  r.LineNumber = line;
  // The sequence argument travels in the RosterNumber field.
  r.RosterNumber = sequence;
  put(r.PayerID, h.payerId);
  put(r.Lob, h.lob);
  put(r.ProviderID, h.providerId);
  put(r.PlaceOfService, h.placeOfService);
  r.ServiceDate = h.serviceDate;
  put(r.RosterType, h.rosterType);
}

std::vector<std::string> RosterListEntries(const roster::ShortString<128> (&entries)[roster::kRosterListEntries]) {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    std::string text = trimmed(e.Get());
    // The records are cleared before the call, so the first slot the library leaves unfilled ends
    // the list.
    if (text.empty()) break;
    out.push_back(std::move(text));
  }
  return out;
}

RosterSettings RosterSettingsOf(const roster::TRosterInfoRequest& r) {
  RosterSettings s;
  s.automaticPcn = r.AutoGeneratePCN != 0;
  const std::int32_t lines = r.MaxLinesPerRoster;
  // Only a lower limit is applied: 3 and 0 both become 5, while 40 stays 40.
  s.maxLines = lines < kFewestRosterLines ? kFewestRosterLines : lines;
  s.allowNonMedicare = r.AllowNonMedicare != 0;
  return s;
}

// Also runs when LoadRosterLibrary gives up halfway. The strings and settings handed out are
// copies and outlast the unload.
RosterLibrary::~RosterLibrary() {
  std::string ignored;
  library_.unload(ignored);
}

RosterSettings RosterLibrary::RetrieveInfo(std::string_view dataDir) const {
  roster::TRosterInfoRequest r;
  clear(r);
  r.DataDir.Set(dataDir);
  // The library's own defaults, should it leave a field alone.
  r.AutoGeneratePCN = 1;
  r.MaxLinesPerRoster = 99;
  // The return code is not consulted: the settings come from whatever the record holds now, so
  // untouched fields keep the 1 and 99 set above, and AllowNonMedicare the 0 from clear.
  info_(&r);
  return RosterSettingsOf(r);
}

std::vector<std::string> RosterLibrary::RetrieveHCPCS(std::string_view dataDir, const RosterHeaderValues& h) const {
  // The record carries a full array of 128-character entries, so it goes on the heap and not on
  // the stack.
  auto r = std::make_unique<roster::TRosterHCPCSRequest>();
  FillHCPCSRequest(*r, dataDir, h);
  if (hcpcs_(r.get()) != 0) return {};
  return RosterListEntries(r->Entries);
}

RosterDiagnosisAnswer RosterLibrary::RetrieveDiagnosis(std::string_view dataDir, std::string_view installDir,
                                                       const RosterHeaderValues& h) const {
  RosterDiagnosisAnswer answer;
  // A missing export, a non-zero code and a library that requires nothing and lists nothing all
  // give the same empty answer; hasDiagnosisExport tells the first case apart.
  if (!diagnosis_) return answer;
  auto r = std::make_unique<roster::TRosterDiagnosisRequest>();
  FillDiagnosisRequest(*r, dataDir, installDir, h);
  if (diagnosis_(r.get()) != 0) return answer;
  answer.diagnosisEntry = r->LineDiagnosisRequired != 0;
  answer.entries = RosterListEntries(r->Entries);
  return answer;
}

std::string RosterLibrary::GeneratePCN(int line, int sequence, const RosterHeaderValues& h) const {
  roster::TRosterPCNRequest r;
  FillPCNRequest(r, line, sequence, h);
  if (pcn_(&r) != 0) return {};
  return trimmed(r.PatientControlNumber.Get());
}

std::int32_t RosterLibrary::GenerateClaims(roster::TRosterClaimsRequest& request,
                                           roster::TRosterStatusCallback callback, void* user) const {
  return claims_(&request, callback, user);
}

std::string RosterLibrary::StatusMessage(std::int32_t code) const {
  const char* text = message_(code);
  return text ? text : "";
}

std::unique_ptr<RosterLibrary> LoadRosterLibrary(std::string_view programFolder, std::string* error) {
  std::string why;
  // The constructor is private and open to this friend only, so std::make_unique could not call
  // it.
  std::unique_ptr<RosterLibrary> lib(new RosterLibrary);
  lib->library_ = platform::DynamicLibrary::load(programFolder, kRosterLibraryName, kRosterLibraryFolder, why);
  if (!lib->library_.isLoaded()) {
    if (error) *error = why;
    return nullptr;
  }
  std::string missing;
  // Deduces the function type from the slot it fills. Missing names are collected instead of
  // stopping at the first, so the error lists them all, separated by commas.
  auto require = [&](auto*& slot, const char* name) {
    std::string ignored;
    slot = lib->library_.function<std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>>(name, ignored);
    if (!slot) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  require(lib->info_, "Retrieve1500RosterInfo");
  require(lib->hcpcs_, "Retrieve1500RosterHCPCS");
  require(lib->pcn_, "Generate1500RosterPCN");
  require(lib->claims_, "Generate1500RosterClaims");
  require(lib->message_, "GetRosterStatusMessage");
  if (!missing.empty()) {
    if (error) *error = lib->library_.path() + " lacks " + missing;
    return nullptr;  // the destructor frees it
  }
  std::string optional;
  // Not required: a null pointer here is a valid state that RetrieveDiagnosis tests before
  // calling.
  lib->diagnosis_ = lib->library_.function<RosterLibrary::DiagnosisExport>("Retrieve1500RosterDiagnosis", optional);
  return lib;
}

std::unique_ptr<RosterLibrary> LoadRosterLibrary() { return LoadRosterLibrary(core::core().programFolder()); }

std::optional<std::int32_t> RecoverRosterClaimRuns(std::string_view programFolder, std::string_view dataDir,
                                                   std::string_view installDir, std::int32_t engineHandle) {
  std::string why;
  platform::DynamicLibrary library =
      platform::DynamicLibrary::load(programFolder, kRosterLibraryName, kRosterLibraryFolder, why);
  if (!library.isLoaded()) return std::nullopt;
  using RecoverExport = std::int32_t(roster::TRosterClaimsRequest*);
  auto* recover = library.function<RecoverExport>("Recover1500RosterClaimRuns", why);
  if (recover == nullptr) return std::nullopt;
  // Starts zeroed; only the two folders and the engine handle are filled for this export.
  roster::TRosterClaimsRequest request{};
  request.Head.DataDir.Set(std::string(dataDir));
  request.Head.InstallDir.Set(std::string(installDir));
  request.Head.CodeBaseHandle = engineHandle;
  return recover(&request);
}

std::string RosterLibraryLoadFailureText() {
  std::string advice = core::globalLists().SupportPersistText;
  if (advice.empty()) advice = core::ComposeSupportPersistText(core::settings());
  return "Unable to load the roster billing DLL. " + advice;
}

}  // namespace rosterbilling
