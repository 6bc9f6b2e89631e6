// What the hub opens of the subsystems above the reference files: a
// patient's plans of care, the real-time Medicare eligibility inquiry for a
// patient, and the data communication list. The program gives its windows
// at start; without them these do nothing.
#pragma once

#include <string>

namespace reference::parties::hub {

class HubNeighbours {
 public:
  virtual ~HubNeighbours() = default;
  // The plan of care list filtered on the patient, modal.
  virtual void ShowPlanOfCareList(bool readOnly, const std::string& pcn) = 0;
  // The inquiry for the patient, its answer and any corrections, modal.
  virtual void RequestMedicareEligibility(const std::string& pcn) = 0;
  // The data communication setup list, modal.
  virtual void ShowDataCommSetupList() = 0;
};

// The program's windows, or nullptr; not owned.
HubNeighbours* hubNeighbours();
void SetHubNeighbours(HubNeighbours* neighbours);

}  // namespace reference::parties::hub
