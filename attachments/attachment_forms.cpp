/*
 * Holds one window opener handed in from outside and runs it when the medical attachment list is
 * asked for, or shows a message while none is set.
 */
#include "attachments/attachment_forms.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace attachments {

namespace {

std::function<void()>& MedicalListWindow() {
  static std::function<void()> show;
  return show;
}

}  // namespace

void SetMedicalAttachmentListWindow(std::function<void()> show) { MedicalListWindow() = std::move(show); }

void ShowMedicalAttachmentList() {
  // An empty function tests false; calling it would throw std::bad_function_call.
  if (MedicalListWindow()) {
    MedicalListWindow()();
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText("Institutional Medical Attachment List"),
                                         platform::MessageKind::information);
}

}  // namespace attachments
