// The run of both claim print library stand-ins: the claim read through the
// caller's engine session by its standard aliases (so an archived claim
// prints while the caller has switched the tables), one claim data sheet
// written as PDF into the install folder's private/print/, and opened with
// the request's PDF reader on preview.
#pragma once

#include <cstdint>

#include "common/claim_print_records.h"

namespace outside::claimprint {

struct PrintKind {
  bool Institutional;
  const char* Word;         // "UB92" / "1500"
  const char* HeaderTable;  // BCCLAIM / BSCLAIM
  const char* PayerTable;   // BCCPAYER / BSCPAYER
  const char* LineTable;    // BCLINES / BSLINES
  const char* AttachmentTable;  // "" / BSATTACH
};

// Result codes besides 0 and 17.
inline constexpr std::int32_t kNoRequest = 20;
inline constexpr std::int32_t kNoTables = 21;
inline constexpr std::int32_t kNoClaim = 22;
inline constexpr std::int32_t kNoSheet = 23;
inline constexpr std::int32_t kBadCode = 24;
inline constexpr std::int32_t kUnexpected = 99;

std::int32_t PrintClaim(const PrintKind& kind, common::TClaimPrintRequest* request, bool attachments) noexcept;
const char* PrintStatusMessage(std::int32_t code) noexcept;

}  // namespace outside::claimprint
