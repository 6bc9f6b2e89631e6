// The exports of RWTBSPRN, the professional claim print library stand-in.
#include "outside/claimprint/claim_print_library.h"

#define RWTBSPRN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const outside::claimprint::PrintKind kKind{false, "1500", "BSCLAIM", "BSCPAYER", "BSLINES", "BSATTACH"};
}

RWTBSPRN_EXPORT std::int32_t Print1500Claim(common::TClaimPrintRequest* request) noexcept {
  return outside::claimprint::PrintClaim(kKind, request, false);
}
// Differs from Print1500Claim only in the last argument to PrintClaim; kind and request type are
// the same.
RWTBSPRN_EXPORT std::int32_t Print1500ClaimAttachments(common::TClaimPrintRequest* request) noexcept {
  return outside::claimprint::PrintClaim(kKind, request, true);
}
// The institutional library exports this same unmangled name, so a process loading both must look
// it up in each library separately.
RWTBSPRN_EXPORT const char* GetPrintStatusMessage(std::int32_t code) noexcept {
  return outside::claimprint::PrintStatusMessage(code);
}
