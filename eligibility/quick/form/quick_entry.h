// The quick request form's entry points: one kept form for the claim kind
// of the last entry, run through the claim forms' edit cycle (the new row
// locked while the form is shown, a cancelled request deleted, the table's
// locks released at the end).
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "claims/framework/cycle/edit_cycle.h"

namespace eligibility::quick {

using LiteFormFactory = std::function<std::unique_ptr<claims::framework::ClaimHostForm>(bool institutional)>;

// The kind's cycle description, named after this form's entry point.
const claims::framework::ClaimKindDescription& LiteCycleKind(bool institutional);

class LiteEntryPoints {
 public:
  explicit LiteEntryPoints(std::function<claims::framework::ClaimCycleEnvironment(bool institutional)> environment);
  // The request's number when saved, else 0.
  long EnterEligibilityRequestLite(bool institutional);
  void FreeForm();
  claims::framework::ClaimHostForm* KeptForm() const;

 private:
  claims::framework::ClaimEditCycle& Cycle(bool institutional) { return *cycles_[institutional ? 0 : 1]; }
  std::array<std::unique_ptr<claims::framework::ClaimEditCycle>, 2> cycles_;
};

LiteEntryPoints& ProgramLiteEntryPoints();
// The Qt form registers how it is made.
void SetLiteFormFactory(LiteFormFactory factory);

}  // namespace eligibility::quick
