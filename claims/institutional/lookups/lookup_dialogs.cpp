/*
 * Supplies the default bodies for the searches that open no dialog: each passes its arguments
 * unchanged to the reference function of the same name and returns its answer, so an
 * implementation that overrides just the selection dialogs still searches the reference tables.
 */
#include "claims/institutional/lookups/lookup_dialogs.h"

#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::institutional::lookups {

bool LookupDialogs::FindICDCode(const codes::TICDSelectionOptions& options, const std::string& code) {
  // The namespace qualifier is needed: the bare name would resolve to this member and recurse
  // without end.
  return codes::FindICDCode(options, code);
}

bool LookupDialogs::RetrieveProviderUB92(std::int32_t recSeq, const std::string& providerId, const std::string& lob,
                                         const std::string& payerId, bool matchPayer,
                                         parties::TProviderSelection& provider) {
  return parties::RetrieveProviderUB92(recSeq, providerId, lob, payerId, matchPayer, provider);
}

bool LookupDialogs::IsAccommodationRevenueCode(const std::string& revCode, const std::string& lob,
                                               const std::string& tob) {
  return codes::IsAccommodationRevenueCode(revCode, lob, tob);
}

}  // namespace claims::institutional::lookups
