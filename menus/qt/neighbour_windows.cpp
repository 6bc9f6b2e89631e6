/*
 * Opens the program's plan of care, Medicare eligibility and data communication windows for code
 * that knows only an interface. A NeighbourWindows object registers its two members with the
 * reference hub and the institutional claim form, and later launches come back through them.
 */
#include "menus/qt/neighbour_windows.h"

#include "attachments/plan_of_care/list/qt/poc_list_window.h"
#include "core/core_state.h"
#include "eligibility/hets/qt/hets_forms.h"
#include "eligibility/hets/response/qt/hets_response_forms.h"
#include "menus/hets_request_loop.h"
#include "prepare/datacomm/datacomm_setup.h"

namespace claims::operations::menus::qt {

void ProgramHubNeighbours::ShowPlanOfCareList(bool readOnly, const std::string& pcn) {
  attachments::plan_of_care::list::qt::ShowPlanOfCareList(readOnly, pcn);
}

void ProgramHubNeighbours::RequestMedicareEligibility(const std::string& pcn) {
  RunHetsRequestLoop(pcn, eligibility::hets::qt::EnterMedicareHETSRequest,
                     eligibility::hets::qt::ShowMedicareHETSResponse, core::settings().EnableMedicareHETSTestMode);
}

void ProgramHubNeighbours::ShowDataCommSetupList() { prepare::ShowDataCommSetupList(); }

void ProgramPlanOfCareListWindow::Show(bool readOnly, const std::string& pcn) {
  attachments::plan_of_care::list::qt::ShowPlanOfCareList(readOnly, pcn);
}

// Both setters receive the addresses of members, so the object has to stay alive for as long as
// launches can come; the destructor hands over null instead.
NeighbourWindows::NeighbourWindows() {
  reference::parties::hub::SetHubNeighbours(&hub_);
  institutional::keyboard::SetPlanOfCareListWindow(&planOfCareList_);
}

NeighbourWindows::~NeighbourWindows() {
  institutional::keyboard::SetPlanOfCareListWindow(nullptr);
  reference::parties::hub::SetHubNeighbours(nullptr);
}

}  // namespace claims::operations::menus::qt
