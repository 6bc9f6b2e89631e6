#include "claims/operations/claim_menu_services.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace claims::operations {

void ShowClaimMenuUB92() {
  platform::currentInteraction().message(core::NotAvailableText("Institutional Claims Processing"),
                                         platform::MessageKind::information);
}

void ShowClaimMenu1500() {
  platform::currentInteraction().message(core::NotAvailableText("Professional Claims Processing"),
                                         platform::MessageKind::information);
}

}  // namespace claims::operations
