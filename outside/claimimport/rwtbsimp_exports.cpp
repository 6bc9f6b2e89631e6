// The exports of RWTBSIMP, the professional import library stand-in.
#include "common/system_counters.h"
#include "outside/claimimport/claim_import_library.h"

// Default visibility keeps these functions in the library's dynamic symbol table even when the
// build hides symbols by default.
#define RWTBSIMP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// False marks the professional kind, which the shared run receives along with its own tables,
// folder and counter.
const outside::claimimport::LibraryKind kKind{false, "BSCLAIM", "BSIMPPR", "IMP1500", common::idBSClaim};
}

RWTBSIMP_EXPORT std::int32_t Import1500Claims(common::TClaimImportRequest* request,
                                              common::TClaimImportStatusCallback callback, void* user) noexcept {
  return outside::claimimport::ImportClaims(kKind, request, callback, user);
}
RWTBSIMP_EXPORT std::int32_t CancelImport1500Claims() noexcept {
  outside::claimimport::CancelImport();
  return 0;
}
// RWTBCIMP exports this same name, so the two libraries cannot be linked statically into one
// program.
RWTBSIMP_EXPORT const char* GetImportStatusMessage(std::int32_t code) noexcept {
  return outside::claimimport::ImportStatusMessage(code);
}
