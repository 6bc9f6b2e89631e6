/*
 * Opens the plan of care list through a callback registered at run time, so that this code needs
 * no knowledge of the window; while none is set, the user gets an information message instead.
 */
#include "attachments/plan_of_care_list.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace attachments {

namespace {

std::function<void(bool, const std::string&)>& ListWindow() {
  static std::function<void(bool, const std::string&)> show;
  return show;
}

}  // namespace

void SetPlanOfCareListWindow(std::function<void(bool ReadOnly, const std::string& PCN)> show) {
  ListWindow() = std::move(show);
}

void ShowPlanOfCareList(bool ReadOnly, const std::string& PCN) {
  if (ListWindow()) {
    ListWindow()(ReadOnly, PCN);
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText("Home Health Plan of Care List"),
                                         platform::MessageKind::information);
}

}  // namespace attachments
