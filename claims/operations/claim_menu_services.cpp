#include "claims/operations/claim_menu_services.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"

#include <utility>

namespace claims::operations {

namespace {
std::function<void()>& MenuUB92() {
  static std::function<void()> menu;
  return menu;
}
std::function<void()>& Menu1500() {
  static std::function<void()> menu;
  return menu;
}
std::function<void(bool)>& ListWindow() {
  static std::function<void(bool)> show;
  return show;
}
}  // namespace

void SetClaimListWindow(std::function<void(bool professional)> show) { ListWindow() = std::move(show); }

void ShowClaimList(bool professional) {
  if (ListWindow()) {
    ListWindow()(professional);
    return;
  }
  platform::currentInteraction().message(
      core::NotAvailableText(professional ? "Professional Claim List" : "Institutional Claim List"),
      platform::MessageKind::information);
}

void SetClaimMenuUB92(std::function<void()> menu) { MenuUB92() = std::move(menu); }
void SetClaimMenu1500(std::function<void()> menu) { Menu1500() = std::move(menu); }

void ProcessClaimsFromMenu(bool institutional) {
  const core::Core& c = core::core();
  if (!core::HasSessionRight(c, institutional ? core::kRightProcessInstitutionalClaims
                                              : core::kRightProcessProfessionalClaims)) {
    core::ShowNotAuthorizedMessage("Process Claims");
    return;
  }
  const core::Settings& s = c.settings;
  if (institutional)
    core::ExecuteUB92ClaimProcessing("", s.InteractiveClaimProcessing, s.IncludeProcessErrorReportDetails, true,
                                     false);
  else
    core::Execute1500ClaimProcessing("", s.InteractiveClaimProcessing, s.IncludeProcessErrorReportDetails1500, true,
                                     false);
}

void ShowClaimMenuUB92() {
  if (MenuUB92()) {
    MenuUB92()();
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText("Institutional Claims Processing"),
                                         platform::MessageKind::information);
}

void ShowClaimMenu1500() {
  if (Menu1500()) {
    Menu1500()();
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText("Professional Claims Processing"),
                                         platform::MessageKind::information);
}

}  // namespace claims::operations
