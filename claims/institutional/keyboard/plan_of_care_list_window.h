// The plan of care list that Alt+H opens sits above the claims: the program
// gives its window at start; without one Alt+H opens nothing.
#pragma once

#include <string>

namespace claims::institutional::keyboard {

class PlanOfCareListWindow {
 public:
  virtual ~PlanOfCareListWindow() = default;
  // The patient's plans of care, modal.
  virtual void Show(bool readOnly, const std::string& pcn) = 0;
};

// The program's window, or nullptr; not owned.
PlanOfCareListWindow* planOfCareListWindow();
void SetPlanOfCareListWindow(PlanOfCareListWindow* window);

}  // namespace claims::institutional::keyboard
