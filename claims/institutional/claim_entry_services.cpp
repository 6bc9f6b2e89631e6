/*
 * Forwards the program's calls on the institutional claim form to a single edit cycle. The cycle
 * is made on first use and reaches the form through a factory that the form registers with
 * SetClaimFormFactory.
 */
#include "claims/institutional/claim_entry_services.h"

#include <utility>

namespace claims::institutional {

namespace {

// A function-local static exists from its first use, so a registration made during program start
// finds it whatever the order in which files are initialised.
framework::ClaimFormFactory& factory() {
  static framework::ClaimFormFactory make;
  return make;
}

}  // namespace

// The lambda returns the factory held at the time it is called, not a copy taken when the cycle
// was made, so a factory set later is seen as well.
framework::ClaimEditCycle& EditCycle() {
  static framework::ClaimEditCycle cycle(
      framework::InstitutionalClaimKind(),
      framework::ProgramCycleEnvironment(framework::InstitutionalClaimKind(),
                                         []() -> const framework::ClaimFormFactory& { return factory(); }));
  return cycle;
}

void SetClaimFormFactory(framework::ClaimFormFactory make) { factory() = std::move(make); }

bool ShowClaim(long claimNo, bool readOnly, bool useListTable, bool purgeOnCancel, bool validateOnOpen,
               bool showCancelRun, edits::TEditValidationList* runList) {
  return EditCycle().ShowClaim(claimNo, readOnly, useListTable, purgeOnCancel, validateOnOpen, showCancelRun,
                               runList);
}

long EnterClaim() { return EditCycle().EnterClaim(); }

std::uint8_t ProcessClaim(long claimNo, bool interactive, edits::TEditValidationList* runList) {
  return EditCycle().ProcessClaim(claimNo, interactive, runList);
}

void ProcessRunCleanup() { EditCycle().ProcessRunCleanup(); }

void FreeClaim() { EditCycle().FreeClaim(); }

bool ForceCloseClaimForm() { return EditCycle().ForceCloseClaimForm(); }

}  // namespace claims::institutional
