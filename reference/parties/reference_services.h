// The reference files: parties (patients, payers, providers, submitters)
// and lookups. What the program shell opens of them.
#pragma once

namespace reference::parties {

// The reference hub window, modal, for maintenance (hub/window/).
void MaintainReferenceFiles();
// Frees the kept patient update form, when one is kept (patients/).
void FreePatientUpdateForm();

}  // namespace reference::parties
