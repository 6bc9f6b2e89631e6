// Reading one patient, payer, provider or physician by key: each call opens
// its own read-only table, takes no lock, shows no message, and closes the
// table on every way out; a data access failure reaches the caller as the
// data access layer's exception. Callers test the result and Found: an
// ambiguous key gives True with Found False (payers, providers).
#pragma once

#include <string>

#include "reference/parties/lookups/party_records.h"

namespace reference::parties {

// Exact PCN on BY_PCN; inactive patients too.
bool RetrievePatient(bool Institutional, const std::string& PCN, TPatientSelection& Patient);
// The payer ID's rows (of LOB, or of every LOB) whose LOB is on the claim
// kinds' lists and whose usage suits them ("U" institutional only, "H"
// professional only).
bool RetrievePayer(const std::string& PayerID, const std::string& LOB, bool Institutional, bool Professional,
                   TPayerSelection& Payer);
// By record sequence first; then the exact key (falling back to the row for
// every payer), or a scan of the ID and LOB, the LOB, or the whole file.
bool RetrieveProviderUB92(std::int32_t RecSeq, const std::string& ProviderID, const std::string& LOB,
                          const std::string& PayerID, bool MatchPayer, TProviderSelection& Provider);
// By record sequence first, else a walk from the nearest key of the tag
// that covers the given parts. RecSeq 0 without a LOB opens nothing.
bool RetrieveProvider1500(const TProvider1500RetrievalOptions& Options, TProvider1500Selection& Provider);
// By UPIN, then (for a valid NPI the UPIN does not name once) by NPI; an ID
// two rows share gives False.
bool RetrievePhysician(const std::string& ID, TUPINSelection& Physician);

}  // namespace reference::parties
