/*
 * Works out what the hub window shows and allows from plain values, so that the rules can be
 * tested without a window. Placement is read from and saved to the core settings through one table
 * of fields per mode, and the choice between saved, centred and design position is made from those
 * values. Button states and column texts are computed from their arguments alone. The remembered
 * page lives in a static for the run, and the action guard holds its own flag.
 */
#include "reference/parties/hub/rules/hub_rules.h"


#include "core/core_state.h"
#include "platform/delphi/date_time.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::hub {

HubPlacement ChooseHubPlacement(const HubPlacementValues& saved, const HubRect& workArea, int screenWidth,
                                int screenHeight, const HubRect& design) {
  const HubPlacement centred{
      {(screenWidth - design.Width) / 2, (screenHeight - design.Height) / 2, design.Width, design.Height}, false,
      false};
  // Left alone marks a placement as never saved; the other four values are not looked at.
  if (saved.Left == -1) return centred;
  // A state of -1 beside a real Left is treated like 0, a normal window.
  if (saved.State == -1 || saved.State == 0) {
    const int right = workArea.Left + workArea.Width, bottom = workArea.Top + workArea.Height;
    // The window must lie within the work area widened by 10 pixels on each side, with strict
    // comparisons. For a work area from 0 to 1280, a left of -9 passes and -10 does not; 600 + 689
    // = 1289 passes and 600 + 690 = 1290 does not.
    if (saved.Left > workArea.Left - 10 && saved.Top > workArea.Top - 10 && saved.Left + saved.Width < right + 10 &&
        saved.Top + saved.Height < bottom + 10)
      return {{saved.Left, saved.Top, saved.Width, saved.Height}, false, false};
    return centred;
  }
  // A maximised window does not use its saved rectangle; it carries the centred one.
  if (saved.State == 1) return {centred.Rect, true, false};
  return {design, false, true};
}

namespace {

// Pointers to settings members let reading and saving share one mapping, so the two cannot
// disagree about the fields of a mode.
struct PlacementFields {
  int core::Settings::*Left;
  int core::Settings::*Top;
  int core::Settings::*Width;
  int core::Settings::*Height;
  int core::Settings::*State;
};

const PlacementFields* FieldsOf(HubMode mode) {
  using S = core::Settings;
  static const PlacementFields reference{&S::ReferenceDialogLeft, &S::ReferenceDialogTop, &S::ReferenceDialogWidth,
                                         &S::ReferenceDialogHeight, &S::ReferenceDialogState};
  static const PlacementFields ub92{&S::ProviderUB92LookupDialogLeft, &S::ProviderUB92LookupDialogTop,
                                    &S::ProviderUB92LookupDialogWidth, &S::ProviderUB92LookupDialogHeight,
                                    &S::ProviderUB92LookupDialogState};
  static const PlacementFields prof{&S::Provider1500LookupDialogLeft, &S::Provider1500LookupDialogTop,
                                    &S::Provider1500LookupDialogWidth, &S::Provider1500LookupDialogHeight,
                                    &S::Provider1500LookupDialogState};
  switch (mode) {
    case HubMode::Maintenance: return &reference;
    case HubMode::ProviderUB92Selection: return &ub92;
    case HubMode::Provider1500Selection: return &prof;
    // Null means that the mode keeps no placement. Both callers must test for it before they use
    // the fields.
    default: return nullptr;
  }
}

ReferencePage& RememberedPage() {
  static ReferencePage page = ReferencePage::Patient;
  return page;
}

}  // namespace

HubPlacementValues ReadHubPlacement(HubMode mode) {
  const PlacementFields* f = FieldsOf(mode);
  // The defaults are all -1, which ChooseHubPlacement turns into the centred position.
  if (!f) return {};
  const core::Settings& s = core::settings();
  return {s.*(f->Left), s.*(f->Top), s.*(f->Width), s.*(f->Height), s.*(f->State)};
}

void SaveHubPlacement(HubMode mode, const HubRect& rect, bool maximised) {
  const PlacementFields* f = FieldsOf(mode);
  if (!f) return;
  core::Settings& s = core::settings();
  s.*(f->Left) = rect.Left;
  s.*(f->Top) = rect.Top;
  s.*(f->Width) = rect.Width;
  s.*(f->Height) = rect.Height;
  // These are the values ChooseHubPlacement tests for; its unknown-state branch is not reached by
  // what is saved here.
  s.*(f->State) = maximised ? 1 : 0;
}

ReferencePage RememberedHubPage() { return RememberedPage(); }
void RememberHubPage(ReferencePage page) { RememberedPage() = page; }

HubButtonStates ComputeHubButtonStates(const HubButtonInputs& in) {
  HubButtonStates out;
  // The caller's permission and the user's right are both needed before anything may be changed.
  const bool canMaintain = in.AllowMaintenance && in.UpdateRight;
  auto list = [&](bool valid) {
    HubListButtons b;
    b.NewEnabled = canMaintain;
    // Without the right to change, the button stays enabled on a valid row and only its caption
    // falls back to "&View".
    b.UpdateEnabled = valid;
    b.UpdateCaption = canMaintain ? "&View/Update" : "&View";
    b.DeleteEnabled = canMaintain && valid;
    b.SelectEnabled = valid;
    return b;
  };
  out.Patient = list(in.PatientValid);
  out.Payer = list(in.PayerValid);
  out.ProviderUB92 = list(in.ProviderValid);
  out.Provider1500 = list(in.Provider1500Valid);
  out.PayerCopyEnabled = canMaintain && in.PayerValid;
  out.PlanOfCareVisible = in.EnableUB92PlanOfCare && in.OfferPlanOfCare;
  out.PlanOfCareEnabled = out.PlanOfCareVisible && in.ActivePage == ReferencePage::Patient && canMaintain && in.PatientValid;
  out.HetsMenuVisible = in.ShowMedicareHETSFeature && in.Maintenance && in.ActivePage == ReferencePage::Patient;
  out.HetsMenuEnabled = out.HetsMenuVisible && in.EnableMedicareHETSSupport && in.PatientValid;
  // The active page is left out on purpose of the rule: the popup menu is removed for good when
  // this is false, so switching pages must not clear it.
  out.KeepPopupMenu = in.ShowMedicareHETSFeature && in.Maintenance;
  out.PopupItemEnabled = in.EnableMedicareHETSSupport && in.PatientValid;
  return out;
}

bool ReuniteOffered(ReferencePage activePage, bool allowMaintenance, bool updateRight, bool validRow,
                    const std::string& providerType) {
  return activePage == ReferencePage::Provider1500 && allowMaintenance && updateRight && validRow &&
         lookups::TrimRight(providerType) == "G";
}

std::string PatientDobText(const std::string& stored) {
  // Exactly eight digits are required, so the conversions below cannot throw on stray characters.
  if (stored.size() != 8 || stored.find_first_not_of("0123456789") != std::string::npos) return {};
  const int year = std::stoi(stored.substr(0, 4)), month = std::stoi(stored.substr(4, 2)),
            day = std::stoi(stored.substr(6, 2));
  // Rejects days that do not exist: "20230230" gives blank, while "19620314" gives "03/14/1962".
  if (!platform::delphi::TryEncodeDate(year, month, day)) return {};
  return stored.substr(4, 2) + "/" + stored.substr(6, 2) + "/" + stored.substr(0, 4);
}

std::string PatientLobText(bool maintenance, bool professionalCaller, const std::string& primaryLob,
                           const std::string& alternateLob, const std::string& alternateFlag) {
  const bool alternate = lookups::TrimRight(alternateFlag) == "Y";
  const std::string primary = lookups::TrimRight(primaryLob);
  // The alternate LOB goes only to a professional caller and only when the flag is "Y"; otherwise
  // the primary is shown, even if it is blank.
  if (!maintenance) return professionalCaller && alternate ? lookups::TrimRight(alternateLob) : primary;
  auto shown = [](const std::string& lob) { return lob.empty() ? std::string("----") : lob; };
  // Without the flag the primary stands on both sides, so MCA with an unflagged MCB reads
  // "MCA/MCA", and a blank primary gives a blank text.
  const std::string first = shown(primary), second = shown(alternate ? lookups::TrimRight(alternateLob) : primary);
  if (first == "----" && second == "----") return {};
  return first + "/" + second;
}

bool ActionGuard::Run(const std::function<void()>& action) {
  if (busy_) return false;
  busy_ = true;
  // The destructor clears the flag on a normal return and on a throw. A refused call returns
  // before this object exists, so it cannot clear the flag of the action still running.
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{busy_};
  action();
  return true;
}

}  // namespace reference::parties::hub
