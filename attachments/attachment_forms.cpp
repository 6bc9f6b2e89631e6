#include "attachments/attachment_forms.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace attachments {

void FreePlanOfCareForm() {}  // no form is kept yet
void FreeMedicalAttachmentForm() {}
bool ForceCloseMedicalAttachmentForm() { return true; }  // no form is kept yet

void EnterMedicalAttachment(int) {
  platform::currentInteraction().message(core::NotAvailableText("Medical attachment entry"),
                                         platform::MessageKind::information);
}

void ShowMedicalAttachmentList() {
  platform::currentInteraction().message(core::NotAvailableText("The medical attachment list"),
                                         platform::MessageKind::information);
}

}  // namespace attachments
