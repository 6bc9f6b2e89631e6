// A professional print library that a test needs to misbehave: both exports
// answer the code the request's claim number names (666 throws instead),
// and each call leaves a mark in the install folder. Built with and without
// GetPrintStatusMessage.
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "common/claim_print_records.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::int32_t answer(common::TClaimPrintRequest* request, const char* word) {
  std::ofstream(request->Head.InstallDir.Get() + "probe-called.txt", std::ios::app) << word << "\n";
  const std::int32_t code = request->ClaimNumber;
  if (code == 666) throw std::runtime_error("probe failure");
  return code;
}
}  // namespace

PROBE_EXPORT std::int32_t Print1500Claim(common::TClaimPrintRequest* request) { return answer(request, "claim"); }
PROBE_EXPORT std::int32_t Print1500ClaimAttachments(common::TClaimPrintRequest* request) {
  return answer(request, "attachments");
}

#ifdef PROBE_WITH_MESSAGE
PROBE_EXPORT const char* GetPrintStatusMessage(std::int32_t code) noexcept {
  return code == 17 ? "probe payer missing" : "probe failure";
}
#endif
