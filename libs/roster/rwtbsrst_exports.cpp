// The exports of RWTBSRST: the six the program's roster form binds, and the
// recovery its start runs. Nothing else in the library is visible, and no
// exception leaves it.
#include <cstdint>
#include <cstring>

#include "common/rwt_ini_file.h"
#include "libs/roster/claim_run.h"
#include "libs/roster/code_lists.h"
#include "libs/roster/control_settings.h"
#include "libs/roster/patient_control_number.h"
#include "libs/roster/roster_records.h"
#include "platform/paths/paths.h"

// Puts the roster library behind C functions that take a pointer to a request record and write
// their results back into it. The first four return 0 whatever happens, so their caller learns the
// outcome from the record's fields alone. The claim run and the recovery return a status code
// instead, and GetRosterStatusMessage turns a code into text. Each call that takes a record checks
// it for null and does its work inside a try block.
#define RWTBSRST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Folder texts come with backslashes and a closing separator.
std::string folderOf(const common::ShortString<255>& text) {
  return platform::folderPath(platform::toSlashes(text.Get()));
}

// The array is taken by reference, so its length is fixed at compile time. Values beyond
// kRosterListEntries are dropped, and slots beyond the values stay empty.
void fillEntries(roster::ShortString<128> (&entries)[roster::kRosterListEntries],
                 const std::vector<std::string>& values) {
  for (auto& e : entries) e.length = 0;
  for (std::size_t i = 0; i < values.size() && i < std::size(entries); ++i) entries[i].Set(values[i]);
}

}  // namespace

RWTBSRST_EXPORT std::int32_t Retrieve1500RosterInfo(roster::TRosterInfoRequest* request) noexcept {
  if (request == nullptr) return 0;
  try {
    // Read before any field is assigned: if it throws, the three fields keep what the caller put
    // there.
    const auto settings = roster::ReadRosterControlFile(folderOf(request->DataDir));
    request->AutoGeneratePCN = settings.AutoGeneratePatientControlNumbers ? 1 : 0;
    request->MaxLinesPerRoster = settings.MaxLinesPerRoster;
    request->AllowNonMedicare = settings.AllowNonMedicareRosterBilling ? 1 : 0;
  } catch (...) {
  }
  return 0;
}

RWTBSRST_EXPORT std::int32_t Retrieve1500RosterHCPCS(roster::TRosterHCPCSRequest* request) noexcept {
  if (request == nullptr) return 0;
  try {
    // Emptied ahead of the settings, so a failed read leaves an empty list and not the caller's
    // old entries.
    for (auto& e : request->Entries) e.length = 0;
    const auto settings = roster::ReadRosterControlFile(folderOf(request->DataDir));
    fillEntries(request->Entries, roster::RosterVaccineCodeList(request->RosterType.Get(), settings));
  } catch (...) {
  }
  return 0;
}

RWTBSRST_EXPORT std::int32_t Retrieve1500RosterDiagnosis(roster::TRosterDiagnosisRequest* request) noexcept {
  if (request == nullptr) return 0;
  try {
    request->LineDiagnosisRequired = 0;
    for (auto& e : request->Entries) e.length = 0;
    // The settings are read as every export does; the list itself stays empty.
    (void)roster::ReadRosterControlFile(folderOf(request->DataDir));
    // The file name is joined straight on, so the folder text has to end in a separator.
    common::TRwtIniFile ini(folderOf(request->InstallDir) + "KESTR32.INI");
    (void)ini.ReadBool("General", "EnableIcd10CodeSupport", false);
    // Depends on the roster type alone, but a throw in the reads above leaves the 0 set at the
    // start.
    request->LineDiagnosisRequired = roster::LineDiagnosisRequired(request->RosterType.Get()) ? 1 : 0;
  } catch (...) {
  }
  return 0;
}

RWTBSRST_EXPORT std::int32_t Generate1500RosterPCN(roster::TRosterPCNRequest* request) noexcept {
  if (request == nullptr) return 0;
  try {
    // Cleared first, so a throw leaves no number rather than a stale one.
    request->PatientControlNumber.length = 0;
    request->PatientControlNumber.Set(roster::RosterPatientControlNumber(
        request->LineNumber, request->RosterNumber, request->ProviderID.Get(), request->ServiceDate));
  } catch (...) {
  }
  return 0;
}

RWTBSRST_EXPORT std::int32_t Generate1500RosterClaims(roster::TRosterClaimsRequest* request,
                                                      roster::TRosterStatusCallback callback, void* user) noexcept {
  if (request == nullptr) return roster::kRosterHeaderMissing;
  try {
    roster::RosterStatusCallback cb;
    cb.code = callback;
    cb.user = user;
    return roster::GenerateRosterClaims(*request, cb);
  } catch (...) {
    return roster::kRosterBuildFailed;
  }
}

// Recovery has its own codes for a null request and for an exception, different from those of
// Generate1500RosterClaims.
RWTBSRST_EXPORT std::int32_t Recover1500RosterClaimRuns(roster::TRosterClaimsRequest* request) noexcept {
  if (request == nullptr) return roster::kRosterOpenFailed;
  try {
    return roster::RecoverRosterClaimRuns(*request);
  } catch (...) {
    return roster::kRosterReverseFailed;
  }
}

RWTBSRST_EXPORT const char* GetRosterStatusMessage(std::int32_t code) noexcept {
  return roster::RosterStatusMessage(code);
}
