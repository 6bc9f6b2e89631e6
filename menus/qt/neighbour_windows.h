// The program's windows behind the launches that start below them: the
// reference hub's plans of care, Medicare eligibility inquiry and data
// communication list, and the institutional claim form's Alt+H plan of
// care list.
#pragma once

#include <string>

#include "claims/institutional/keyboard/plan_of_care_list_window.h"
#include "reference/parties/hub/rules/hub_neighbours.h"

namespace claims::operations::menus::qt {

class ProgramHubNeighbours : public reference::parties::hub::HubNeighbours {
 public:
  void ShowPlanOfCareList(bool readOnly, const std::string& pcn) override;
  // The loop of RunHetsRequestLoop over the entry form and its answer; in
  // test mode it starts at the answer.
  void RequestMedicareEligibility(const std::string& pcn) override;
  void ShowDataCommSetupList() override;
};

class ProgramPlanOfCareListWindow : public institutional::keyboard::PlanOfCareListWindow {
 public:
  void Show(bool readOnly, const std::string& pcn) override;
};

// Gives both to the hub and the claim form while it lives.
class NeighbourWindows {
 public:
  NeighbourWindows();
  ~NeighbourWindows();
  NeighbourWindows(const NeighbourWindows&) = delete;
  NeighbourWindows& operator=(const NeighbourWindows&) = delete;

 private:
  ProgramHubNeighbours hub_;
  ProgramPlanOfCareListWindow planOfCareList_;
};

}  // namespace claims::operations::menus::qt
