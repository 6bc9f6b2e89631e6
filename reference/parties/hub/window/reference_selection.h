// The reference hub's ways in: MaintainReferenceFiles (reference_services.h)
// for upkeep, and one selection dialog per party kind, each the hub with
// only that party's page, no tabs and no menu. A Select routine returns true
// only when the user chose a row, which then fills the caller's record.
#pragma once

#include "reference/parties/lookups/party_records.h"

namespace reference::parties {

// institutional: the caller's claim kind (a professional caller gets the
// alternate insured sets where the patient has them).
bool SelectPatient(bool Institutional, TPatientSelectionOptions Options, TPatientSelection& Patient);
bool SelectReferencePayer(TPayerSelectionOptions Options, TPayerSelection& Payer);
// The caller's record is left as it was unless a row is chosen.
bool SelectProviderUB92(TProviderSelectionOptions Options, TProviderSelection& Provider);
bool SelectProvider1500(TProvider1500SelectionOptions Options, TProvider1500Selection& Provider);

}  // namespace reference::parties
