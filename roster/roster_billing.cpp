#include "roster/roster_billing.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace rosterbilling {

namespace {
void notAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

int EnterNewRoster() {
  notAvailable("Roster billing entry");
  return 0;
}

bool GenerateRosterClaims(TRosterClaimsRequest&) {
  notAvailable("Roster claim generation");
  return false;
}

void ShowRosterList(bool) { notAvailable("The roster billing list"); }

}  // namespace rosterbilling
