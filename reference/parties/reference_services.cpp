#include "reference/parties/reference_services.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace reference::parties {

void MaintainReferenceFiles() {
  platform::currentInteraction().message(core::NotAvailableText("Reference File Maintenance"),
                                         platform::MessageKind::information);
}

}  // namespace reference::parties
