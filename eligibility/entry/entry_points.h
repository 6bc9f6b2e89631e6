// The edit cycles of the two kinds of request over the one kept form: the
// eligibility texts and record sets given to the claim forms' cycle, and
// the entry points the request list and the main window call (declared in
// eligibility/eligibility_forms.h).
#pragma once

#include <functional>
#include <memory>

#include "claims/framework/cycle/edit_cycle.h"
#include "eligibility/document/request_document.h"

namespace eligibility::entry {

// The cycle's description of a kind: E_REQNUM, the counter, the
// eligibility record sets and texts.
const claims::framework::ClaimKindDescription& CycleKind(bool institutional);

using RequestFormFactory =
    std::function<std::unique_ptr<claims::framework::ClaimHostForm>(const document::RequestKind& kind)>;

// Both kinds' cycles; one form is kept at a time, and asking for the other
// kind frees it first.
class EntryPoints {
 public:
  // environment(institutional): the cycle's environment of that kind.
  explicit EntryPoints(std::function<claims::framework::ClaimCycleEnvironment(bool institutional)> environment);
  bool ShowEligibilityRequest(bool institutional, long requestNumber, bool readOnly, bool purgeWhenCancelled,
                              bool saveAndClose);
  long EnterEligibilityRequest(bool institutional);
  void FreeForm();
  claims::framework::ClaimEditCycle& Cycle(bool institutional) { return *cycles_[institutional ? 0 : 1]; }
  claims::framework::ClaimHostForm* KeptForm() const;

 private:
  claims::framework::ClaimEditCycle& Take(bool institutional);
  std::unique_ptr<claims::framework::ClaimEditCycle> cycles_[2];
};

// The running program's: core(), the current interaction, the shared
// tables; the Qt form registers how it is made.
EntryPoints& ProgramEntryPoints();
void SetRequestFormFactory(RequestFormFactory factory);

}  // namespace eligibility::entry
