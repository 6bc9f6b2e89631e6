#include "attachments/attachment_forms.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace attachments {

void ShowMedicalAttachmentList() {
  platform::currentInteraction().message(core::NotAvailableText("The medical attachment list"),
                                         platform::MessageKind::information);
}

}  // namespace attachments
