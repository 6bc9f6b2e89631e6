// The exports of RWTBCPRN, the institutional claim print library stand-in.
#include "outside/claimprint/claim_print_library.h"
#include "outside/claimprint/poc_print_library.h"

// C linkage keeps the exported names unmangled, so a caller can look them up by plain name.
#define RWTBCPRN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const outside::claimprint::PrintKind kKind{true, "UB92", "BCCLAIM", "BCCPAYER", "BCLINES", ""};
}

RWTBCPRN_EXPORT std::int32_t PrintUB92Claim(common::TClaimPrintRequest* request) noexcept {
  return outside::claimprint::PrintClaim(kKind, request, false);
}
// Takes a TPocPrintRequest where the claim export takes a TClaimPrintRequest; an unmangled name
// carries no parameter types, so the linker won't catch a caller that mixes them up.
RWTBCPRN_EXPORT std::int32_t PrintUB92ExtAttachment(common::TPocPrintRequest* request) noexcept {
  return outside::claimprint::PrintPlanOfCare(request);
}
RWTBCPRN_EXPORT const char* GetPrintStatusMessage(std::int32_t code) noexcept {
  return outside::claimprint::PrintStatusMessage(code);
}
