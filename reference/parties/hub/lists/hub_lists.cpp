/*
 * Passes the shown page on to its list and the release on to all four; Open and Close of the
 * patient and provider lists test the dataset first, so repeated calls do not reopen it.
 */
#include "reference/parties/hub/lists/hub_lists.h"

namespace reference::parties::hub {

void OpenActivePageList(HubLists& lists, ReferencePage page) {
  switch (page) {
    case ReferencePage::Patient: lists.Patients.Open(); break;
    case ReferencePage::Payer: lists.Payers.ShowPage(); break;
    case ReferencePage::ProviderUB92: lists.ProvidersUB92.Open(); break;
    case ReferencePage::Provider1500: lists.Providers1500.Open(); break;
    case ReferencePage::Other: break;
  }
}

void CloseHubLists(HubLists& lists) {
  lists.Payers.Close();
  lists.Patients.Close();
  lists.ProvidersUB92.Close();
  lists.Providers1500.Close();
}

}  // namespace reference::parties::hub
