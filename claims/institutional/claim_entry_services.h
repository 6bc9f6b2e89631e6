// The institutional claim entry form, as the rest of the program sees it: the
// entry points of its edit cycle over the one kept form.
#pragma once

#include "claims/framework/cycle/program_cycle.h"

namespace claims::institutional {

// ShowClaim, EnterClaim, ProcessClaim, ProcessRunCleanup, FreeClaim,
// ForceCloseClaimForm; the claim form registers itself by SetClaimFormFactory.
using ClaimEntry = framework::ProgramEntryPoints<framework::InstitutionalClaimKind>;

}  // namespace claims::institutional
