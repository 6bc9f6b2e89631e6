/*
 * Turns one or two reads of the payer file into a unique, several or none answer, leaving the
 * payer found in the caller's selection.
 */
#include "claims/header/payer_retrieval.h"

namespace claims::header {

PayerMatch RetrieveColumnPayer(const std::string& id, const std::string& claimLob, ColumnRetrieval rules,
                               const PayerRetrieve& retrieve, reference::parties::TPayerSelection& payer) {
  const bool placeholder = id == kNeverLookedUpPayerId;
  // Cleared first, because the read under the claim's LOB may be skipped and an old Found would
  // then pass for a match.
  payer.Found = false;
  if (rules.underClaimLobFirst && (!placeholder || rules.placeholderUnderClaimLob)) retrieve(id, claimLob, payer);
  if (payer.Found) return PayerMatch::Unique;
  if (placeholder) return PayerMatch::None;
  const bool some = retrieve(id, "", payer);
  if (payer.Found) return PayerMatch::Unique;
  return some ? PayerMatch::Several : PayerMatch::None;
}

}  // namespace claims::header
