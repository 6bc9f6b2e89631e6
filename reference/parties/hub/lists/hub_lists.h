// The four lists of the reference hub and the opening of the active page's
// list; the window shows the hourglass and holds screen updates around it.
#pragma once

#include "reference/parties/hub/lists/patient_hub_list.h"
#include "reference/parties/hub/lists/payer_hub_list.h"
#include "reference/parties/hub/lists/provider_hub_lists.h"

namespace reference::parties::hub {

// The pages of the hub in page-index order.
enum class ReferencePage { Patient = 0, Payer = 1, ProviderUB92 = 2, Provider1500 = 3, Other = 4 };

struct HubLists {
  PatientHubList Patients;
  PayerHubList Payers;
  ProviderUB92HubList ProvidersUB92;
  Provider1500HubList Providers1500;
};

// The patient and provider lists open once on their start rows; the payer
// list is chosen, filtered and put on its start payer every time its page
// is shown. The Codes/Misc page has no list.
void OpenActivePageList(HubLists& lists, ReferencePage page);
// Closes every open list (the hub's release).
void CloseHubLists(HubLists& lists);

}  // namespace reference::parties::hub
