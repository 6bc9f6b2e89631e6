/*
 * Answers a request for the communications set-up list with a message that it is not available.
 */
#include "prepare/datacomm_setup.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace prepare {

void ShowDataCommSetupList() {
  platform::currentInteraction().message(core::NotAvailableText("Data Communications Setup"),
                                         platform::MessageKind::information);
}

}  // namespace prepare
