// The eligibility party services over the reference hub's selection dialogs.
#pragma once

#include "eligibility/preferences/eligibility_parties.h"

namespace eligibility::qt {

// Adds no state of its own: each override gives the options and the caller's selection record to
// the parties function of the same name, whose bool is the answer returned to the preferences.
class ReferencePartyDialogs : public EligibilityParties {
 public:
  bool SelectReferencePayer(const parties::TPayerSelectionOptions& options, parties::TPayerSelection& payer) override;
  bool SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                          parties::TProviderSelection& provider) override;
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                          parties::TProvider1500Selection& provider) override;
};

}  // namespace eligibility::qt
