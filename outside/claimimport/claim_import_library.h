// The run of both import library stand-ins; each library's exports call it
// with its kind.
#pragma once

#include <cstdint>

#include "common/claim_import_records.h"

namespace outside::claimimport {

struct LibraryKind {
  bool Institutional;
  const char* HeaderTable;   // BCCLAIM / BSCLAIM
  const char* ProcessTable;  // BCIMPPR / BSIMPPR
  const char* FolderName;    // IMPUB92 / IMP1500, below the server folder
  int ClaimCounter;
};

std::int32_t ImportClaims(const LibraryKind& kind, common::TClaimImportRequest* request,
                          common::TClaimImportStatusCallback callback, void* user) noexcept;
void CancelImport() noexcept;
const char* ImportStatusMessage(std::int32_t code) noexcept;

}  // namespace outside::claimimport
