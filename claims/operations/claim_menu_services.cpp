#include "claims/operations/claim_menu_services.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

#include <utility>

namespace claims::operations {

namespace {
std::function<void()>& MenuUB92() {
  static std::function<void()> menu;
  return menu;
}
}  // namespace

void SetClaimMenuUB92(std::function<void()> menu) { MenuUB92() = std::move(menu); }

void ShowClaimMenuUB92() {
  if (MenuUB92()) {
    MenuUB92()();
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText("Institutional Claims Processing"),
                                         platform::MessageKind::information);
}

void ShowClaimMenu1500() {
  platform::currentInteraction().message(core::NotAvailableText("Professional Claims Processing"),
                                         platform::MessageKind::information);
}

}  // namespace claims::operations
