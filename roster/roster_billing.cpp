/*
 * Opens the roster entry form directly, but reaches the claim generation dialog through a slot
 * that may be empty.
 */
#include "roster/roster_billing.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"
#include "roster/entry/roster_entry.h"
#include "roster/generation/roster_generation.h"

namespace rosterbilling {

namespace {
void notAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

int EnterNewRoster() { return EnterNewRosterForm(); }

bool GenerateRosterClaims(TRosterClaimsRequest& request) {
  // With the slot empty the user gets a message and the caller gets false, with the request left
  // as it was.
  if (RosterGenerationDialogs()) return RosterGenerationDialogs()(request);
  notAvailable("Roster claim generation");
  return false;
}

}  // namespace rosterbilling
