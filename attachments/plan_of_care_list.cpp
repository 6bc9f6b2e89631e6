#include "attachments/plan_of_care_list.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace attachments {

void ShowPlanOfCareList(bool, const std::string&) {
  platform::currentInteraction().message(core::NotAvailableText("Home Health Plan of Care List"),
                                         platform::MessageKind::information);
}

}  // namespace attachments
