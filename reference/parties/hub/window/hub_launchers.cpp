/*
 * Turns the name of a pressed button on the hub's Codes/Misc page into the maintenance window
 * behind it. RunHubLauncher looks the name up in a fixed table of callables and runs the one it
 * finds. The hub window reaches it through its Launch service and passes the button's object name,
 * so the keys here and the object names there must stay equal.
 */
#include "reference/parties/hub/window/hub_launchers.h"

#include <functional>
#include <map>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "reference/codes/ansi/misc_ansi_codes.h"
#include "reference/codes/assignments/forms/codes_list_window.h"
#include "reference/codes/assignments/forms/lob_assignment_window.h"
#include "reference/codes/assignments/forms/tob_list_window.h"
#include "reference/codes/chargemaster/charges_master_forms.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/codes/providers/provider_practice_areas.h"
#include "reference/codes/revenue/revenue_forms.h"
#include "reference/parties/hub/rules/hub_neighbours.h"
#include "reference/parties/physicians/physician_forms.h"
#include "reference/parties/submitters/submitter_forms.h"

namespace reference::parties::hub {

void RunHubLauncher(const std::string& launcher) {
  // Built at the first call and kept for the program's life. The keys are compared exactly, with
  // case, so "cmdTob" would not find "cmdTOB".
  static const std::map<std::string, std::function<void()>> launchers = {
      {"cmdHCPCS", [] { codes::MaintainHCPCSCodes(); }},
      {"cmdICD9", [] { codes::MaintainICDCodes(); }},
      {"cmdSubmitter", [] { submitters::MaintainSubmitters(); }},
      {"cmdDataComm",
       [] {
         // The one entry that checks a right itself: without the right the user gets the
         // not-authorized message, and with it but no neighbours installed nothing opens.
         if (core::HasSessionRight(core::core(), core::kRightMaintainDataCommunications)) {
           if (HubNeighbours* neighbours = hubNeighbours()) neighbours->ShowDataCommSetupList();
         } else
           core::ShowNotAuthorizedMessage("Data Communications Maintenance");
       }},
      {"cmdModifiers", [] { codes::assignments::ShowModList(); }},
      {"cmdPhysician", [] { physicians::MaintainPhysicians(); }},
      {"cmdMiscAnsi",
       [] {
         codes::ansi::TfrmMiscAnsiCodes form;
         form.exec();
       }},
      {"cmdFacility", [] { codes::facilities::MaintainFacilities(); }},
      {"cmdCodes", [] { codes::assignments::ShowCodesList(); }},
      {"cmdRevenueCode", [] { codes::MaintainRevenueCodes(); }},
      {"cmdTOB", [] { codes::assignments::MaintainTOBCodes(); }},
      {"cmdPOS", [] { codes::assignments::ShowPosList(); }},
      {"cmdChargesMaster", [] { codes::MaintainChargesMaster(); }},
      {"cmdSpecialty", [] { codes::providers::MaintainProviderSpecialties(); }}};
  const auto found = launchers.find(launcher);
  if (found != launchers.end()) found->second();
}

}  // namespace reference::parties::hub
