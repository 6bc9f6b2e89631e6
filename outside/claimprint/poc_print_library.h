// The plan of care export of the institutional print library stand-in: the
// plan of care read through the caller's engine session (BCPOC, BCPOCFRQ,
// BCPOCNAR), drawn as Form 485, Form 486 with its frequency lines and the
// addendum pages (Form 487) of its narratives, and written as one PDF into
// the install folder's private/print/; opened with the request's reader on
// preview.
#pragma once

#include <cstdint>

#include "common/poc_print_records.h"

namespace outside::claimprint {

// Result codes of the plan of care export besides 0 and the shared ones.
inline constexpr std::int32_t kNoPlanOfCare = 30;
inline constexpr std::int32_t kNoPocTables = 31;
inline constexpr std::int32_t kNoForm486 = 32;
inline constexpr std::int32_t kNoPocDocument = 33;
inline constexpr std::int32_t kBadForms = 34;

std::int32_t PrintPlanOfCare(common::TPocPrintRequest* request) noexcept;

}  // namespace outside::claimprint
