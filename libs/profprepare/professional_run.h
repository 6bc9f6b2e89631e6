// The professional prepare run over BSPREPPR. Until the claim load and the
// record writers are in place, electronic claims are refused with a row
// message instead of being marked prepared: no claim is ever marked without
// its records in the file.
#pragma once

#include <memory>

#include "libs/prepcore/export_frame.h"

namespace profprepare {

inline constexpr const char* kProcessTableName = "BSPREPPR";
inline constexpr const char* kClaimRecordsNotWritten =
    "Professional claim records cannot be written by this library version.";

std::unique_ptr<prepcore::PrepareRunHooks> MakeProfessionalRun();

}  // namespace profprepare
