// The professional claim entry form, as the rest of the program sees it: the
// entry points of its edit cycle over the one kept form.
#pragma once

#include <cstdint>

#include "claims/framework/cycle/program_cycle.h"

namespace edits {
class TEditValidationList;
}

namespace claims::professional {

// Opens stored claim claimNo modally (see ClaimEditCycle::ShowClaim).
bool ShowClaim(long claimNo, bool readOnly, bool useListTable, bool purgeOnCancel, bool validateOnOpen,
               bool showCancelRun, edits::TEditValidationList* runList);
// A new claim, keyed modally; its number when saved, else 0.
long EnterClaim();
// Validates and saves one claim of a processing run (result: ProcessClaimResult).
std::uint8_t ProcessClaim(long claimNo, bool interactive, edits::TEditValidationList* runList);
void ProcessRunCleanup();
// Frees the kept claim form and its frames, when one is kept.
void FreeClaim();
// True when no claim form is shown; otherwise asks it to close once.
bool ForceCloseClaimForm();

// The claim form registers how it is made (the kept form is made on first use).
void SetClaimFormFactory(framework::ClaimFormFactory factory);
framework::ClaimEditCycle& EditCycle();

}  // namespace claims::professional
