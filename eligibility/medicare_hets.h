// The real-time Medicare eligibility (HETS) request, as the reference hub
// starts it: the entry of a request and the display of its answer.
#pragma once

#include <string>

namespace eligibility {

// One request, handed from an entry to its answer and on to the next entry.
struct TMedicareHETSRequestInfo {
  std::string PatientPCN;
};

// Modal entry, pre-filled from the patient of that PCN (or from info when
// the PCN is empty); true when the request was sent and info is filled.
bool EnterMedicareHETSRequest(const std::string& PatientPCN, TMedicareHETSRequestInfo& Info);
// The answer to the last request; false when the user wants to correct the
// request and send it again, true when done.
bool ShowMedicareHETSResponse(TMedicareHETSRequestInfo& Info);

}  // namespace eligibility
