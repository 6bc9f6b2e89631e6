#include "eligibility/medicare_hets.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace eligibility {

// Nothing is sent in this version: the entry says so and reports no request.
bool EnterMedicareHETSRequest(const std::string& PatientPCN, TMedicareHETSRequestInfo& Info) {
  if (!PatientPCN.empty()) Info.PatientPCN = PatientPCN;
  platform::currentInteraction().message(core::NotAvailableText("The real-time Medicare eligibility request"),
                                         platform::MessageKind::information);
  return false;
}

bool ShowMedicareHETSResponse(TMedicareHETSRequestInfo&) {
  platform::currentInteraction().message(core::NotAvailableText("The real-time Medicare eligibility response"),
                                         platform::MessageKind::information);
  return true;
}

}  // namespace eligibility
