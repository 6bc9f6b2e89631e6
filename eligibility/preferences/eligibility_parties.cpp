/*
 * Forwards the virtual lookups by key to the reference party functions, so that a subclass has
 * just the selection dialogs to supply.
 */
#include "eligibility/preferences/eligibility_parties.h"

#include "reference/parties/lookups/party_lookups.h"

namespace eligibility {

bool EligibilityParties::RetrievePayer(const std::string& payerId, const std::string& lob, bool institutional,
                                       bool professional, parties::TPayerSelection& payer) {
  return parties::RetrievePayer(payerId, lob, institutional, professional, payer);
}

bool EligibilityParties::RetrieveProviderUB92(std::int32_t recSeq, parties::TProviderSelection& provider) {
  // Cleared first so that Found cannot be left over from an earlier use of the record; a call that
  // succeeds without finding a row still gives false.
  provider = {};
  return parties::RetrieveProviderUB92(recSeq, "", "", "", false, provider) && provider.Found;
}

bool EligibilityParties::RetrieveProvider1500(std::int32_t recSeq, parties::TProvider1500Selection& provider) {
  provider = {};
  parties::TProvider1500RetrievalOptions options;
  options.RecSeq = recSeq;
  return parties::RetrieveProvider1500(options, provider) && provider.Found;
}

}  // namespace eligibility
