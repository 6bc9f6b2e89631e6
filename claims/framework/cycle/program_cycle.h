// The edit cycle of a claim kind in the running program: core(), the current
// interaction, the program's record-set context, the shared header table and
// the kind's claim list slot. The claim form registers how it is made.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "claims/framework/cycle/edit_cycle.h"

namespace claims::framework {

using ClaimFormFactory = std::function<std::unique_ptr<ClaimHostForm>()>;

ClaimCycleEnvironment ProgramCycleEnvironment(const ClaimKindDescription& kind,
                                              std::function<const ClaimFormFactory&()> factory);

// A claim kind's entry points in the running program: one edit cycle over the
// one kept form, made by the factory its claim form registers (the form is
// made on first use).
template <const ClaimKindDescription& (*Kind)()>
struct ProgramEntryPoints {
  static ClaimEditCycle& EditCycle() {
    static ClaimEditCycle cycle(Kind(), ProgramCycleEnvironment(Kind(), []() -> const ClaimFormFactory& {
                                  return factory();
                                }));
    return cycle;
  }
  static void SetClaimFormFactory(ClaimFormFactory make) { factory() = std::move(make); }

  // Opens stored claim claimNo modally (see ClaimEditCycle::ShowClaim).
  static bool ShowClaim(long claimNo, bool readOnly, bool useListTable, bool purgeOnCancel, bool validateOnOpen,
                        bool showCancelRun, edits::TEditValidationList* runList) {
    return EditCycle().ShowClaim(claimNo, readOnly, useListTable, purgeOnCancel, validateOnOpen, showCancelRun,
                                 runList);
  }
  // A new claim, keyed modally; its number when saved, else 0.
  static long EnterClaim() { return EditCycle().EnterClaim(); }
  // Validates and saves one claim of a processing run (result: ProcessClaimResult).
  static std::uint8_t ProcessClaim(long claimNo, bool interactive, edits::TEditValidationList* runList) {
    return EditCycle().ProcessClaim(claimNo, interactive, runList);
  }
  static void ProcessRunCleanup() { EditCycle().ProcessRunCleanup(); }
  // Frees the kept claim form and its frames, when one is kept.
  static void FreeClaim() { EditCycle().FreeClaim(); }
  // True when no claim form is shown; otherwise asks it to close once.
  static bool ForceCloseClaimForm() { return EditCycle().ForceCloseClaimForm(); }

 private:
  static ClaimFormFactory& factory() {
    static ClaimFormFactory make;
    return make;
  }
};

}  // namespace claims::framework
