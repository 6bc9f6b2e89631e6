// The exports of RWTBCIMP, the institutional import library stand-in.
#include "common/system_counters.h"
#include "outside/claimimport/claim_import_library.h"

// C linkage keeps the exported names unmangled, so a loader can look them up exactly as they are
// spelled here.
#define RWTBCIMP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The true selects the institutional rules; the table, folder and counter names all travel with it
// in this one value.
const outside::claimimport::LibraryKind kKind{true, "BCCLAIM", "BCIMPPR", "IMPUB92", common::idBCClaim};
}

RWTBCIMP_EXPORT std::int32_t ImportUB92Claims(common::TClaimImportRequest* request,
                                              common::TClaimImportStatusCallback callback, void* user) noexcept {
  return outside::claimimport::ImportClaims(kKind, request, callback, user);
}
RWTBCIMP_EXPORT std::int32_t CancelImportUB92Claims() noexcept {
  // The cancel carries no request, so the 0 below only says that it was passed on.
  outside::claimimport::CancelImport();
  return 0;
}
RWTBCIMP_EXPORT const char* GetImportStatusMessage(std::int32_t code) noexcept {
  return outside::claimimport::ImportStatusMessage(code);
}
