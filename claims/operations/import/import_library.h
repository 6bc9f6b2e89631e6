// The claim import library of a kind (RWTBCIMP / RWTBSIMP): loaded from the
// program folder, else its subfolder, for one call; its three exports bound
// by name; its result explained by its own message export.
#pragma once

#include <cstdint>

#include "common/claim_import_records.h"

namespace claims::operations::import {

struct ImportEnvironment;

inline constexpr std::int32_t kImportDone = 0;
inline constexpr std::int32_t kImportCancelled = 1;
inline constexpr std::int32_t kImportNotCalled = 3;
inline constexpr std::int32_t kImportPartial = 7;

// Calls the library with the host's progress method as callback; failures
// are reported here. The library is released before this returns.
std::int32_t CallImportLibrary(const ImportEnvironment& env, common::TClaimImportRequest& request);

// The cancel export of the library being called; nothing when none is.
void CancelImportLibraryCall();

}  // namespace claims::operations::import
