// The reference hub window's rules without Qt: its modes, where it is
// placed, the page a maintenance hub reopens on, what every button and menu
// item of it offers, the display texts of its list columns, the guard that
// keeps a second click from starting an action.
#pragma once

#include <functional>
#include <string>

#include "reference/parties/hub/lists/hub_lists.h"

namespace reference::parties::hub {

enum class HubMode { Maintenance, PatientSelection, PayerSelection, ProviderUB92Selection, Provider1500Selection };


// ---------------------------------------------------------------- placement

struct HubRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const HubRect&, const HubRect&) = default;
};

// The five saved values of a mode (all -1 when never saved).
struct HubPlacementValues {
  int Left = -1, Top = -1, Width = -1, Height = -1, State = -1;
  friend bool operator==(const HubPlacementValues&, const HubPlacementValues&) = default;
};

struct HubPlacement {
  HubRect Rect;
  bool Maximised = false;
  bool KeepDesign = false;  // an unknown state: the design position stays
};

// screen: the full-screen client size; design: the window's design rect.
HubPlacement ChooseHubPlacement(const HubPlacementValues& saved, const HubRect& workArea, int screenWidth,
                                int screenHeight, const HubRect& design);

// The values the mode reads and saves (patient and payer selection keep
// none: Left -1, and saving does nothing).
HubPlacementValues ReadHubPlacement(HubMode mode);
void SaveHubPlacement(HubMode mode, const HubRect& rect, bool maximised);

// The page a maintenance hub opens on: the one the last one closed on in
// this run (Patient before the first close).
ReferencePage RememberedHubPage();
void RememberHubPage(ReferencePage page);

// ---------------------------------------------------------------- buttons

// What UpdateButtonStates reads.
struct HubButtonInputs {
  bool AllowMaintenance = true;
  bool UpdateRight = true;  // right 17
  bool Maintenance = true;  // the hub's mode
  ReferencePage ActivePage = ReferencePage::Patient;
  bool PatientValid = false, PayerValid = false, ProviderValid = false, Provider1500Valid = false;
  bool EnableUB92PlanOfCare = true, OfferPlanOfCare = true;
  bool ShowMedicareHETSFeature = false, EnableMedicareHETSSupport = false;
};

struct HubListButtons {
  bool NewEnabled = false;
  bool UpdateEnabled = false;
  std::string UpdateCaption;
  bool DeleteEnabled = false;
  bool SelectEnabled = false;
};

struct HubButtonStates {
  HubListButtons Patient, Payer, ProviderUB92, Provider1500;
  bool PayerCopyEnabled = false;
  bool PlanOfCareVisible = false, PlanOfCareEnabled = false;
  bool HetsMenuVisible = false, HetsMenuEnabled = false;
  bool KeepPopupMenu = false;  // false: the patient grid's popup menu goes for good
  bool PopupItemEnabled = false;
};

HubButtonStates ComputeHubButtonStates(const HubButtonInputs& in);

// "Reunite Group With Members" is offered on a group row of the
// professional page of a hub that may change it.
bool ReuniteOffered(ReferencePage activePage, bool allowMaintenance, bool updateRight, bool validRow,
                    const std::string& providerType);

// ---------------------------------------------------------------- columns

// The stored date ("YYYYMMDD") as "mm/dd/yyyy"; blank for a blank or
// invalid date.
std::string PatientDobText(const std::string& stored);
// The LOB column: in maintenance the primary and alternate LOB ("----" for
// none) joined with "/", blank when both are none; in patient selection the
// one LOB the caller receives.
std::string PatientLobText(bool maintenance, bool professionalCaller, const std::string& primaryLob,
                           const std::string& alternateLob, const std::string& alternateFlag);

// ---------------------------------------------------------------- actions

// A second click while an action runs does nothing.
class ActionGuard {
 public:
  bool Busy() const { return busy_; }
  // Runs the action unless one runs; false when it was ignored. The guard
  // is cleared also when the action throws.
  bool Run(const std::function<void()>& action);

 private:
  bool busy_ = false;
};

}  // namespace reference::parties::hub
