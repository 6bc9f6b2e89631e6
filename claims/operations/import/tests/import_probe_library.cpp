// A stand-in for an institutional import library that a test needs to
// misbehave: it reports status records beyond their total, sets none of the
// request's outputs and returns the code its EMC version names ("R7": 7).
// Built with and without GetImportStatusMessage.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/claim_import_records.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT std::int32_t ImportUB92Claims(common::TClaimImportRequest* request,
                                           common::TClaimImportStatusCallback callback, void* user) noexcept {
  std::ofstream(request->Head.ServerDir.Get() + "probe-called.txt") << "called";
  common::TClaimImportStatusInfo status{};
  status.Message.Set("  beyond the total  ");
  status.TotalClaims = 2;
  status.ImportedCount = 3;
  status.ImportedAmount = std::int64_t{1234500};
  status.RejectedCount = 4;
  callback(user, &status);
  const std::string version = request->EmcVersion.Get();
  return version.size() > 1 && version[0] == 'R' ? std::atoi(version.c_str() + 1) : 0;
}

PROBE_EXPORT std::int32_t CancelImportUB92Claims() noexcept { return 0; }

#ifdef PROBE_WITH_MESSAGE
PROBE_EXPORT const char* GetImportStatusMessage(std::int32_t code) noexcept {
  return code == 7 ? "probe partial" : "probe failure";
}
#endif
