/*
 * Hands the three party selections of the eligibility preferences on to the free functions of the
 * parties namespace, passing options, record and answer through unchanged.
 */
#include "eligibility/preferences/qt/reference_party_dialogs.h"

#include "reference/parties/hub/window/reference_selection.h"

namespace eligibility::qt {

bool ReferencePartyDialogs::SelectReferencePayer(const parties::TPayerSelectionOptions& options,
                                                 parties::TPayerSelection& payer) {
  // The parties:: qualifier is needed: the bare name would find this member first and call itself
  // without end.
  return parties::SelectReferencePayer(options, payer);
}

bool ReferencePartyDialogs::SelectProviderUB92(const parties::TProviderSelectionOptions& options,
                                               parties::TProviderSelection& provider) {
  return parties::SelectProviderUB92(options, provider);
}

bool ReferencePartyDialogs::SelectProvider1500(const parties::TProvider1500SelectionOptions& options,
                                               parties::TProvider1500Selection& provider) {
  return parties::SelectProvider1500(options, provider);
}

}  // namespace eligibility::qt
