#include "roster/roster_billing.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"
#include "roster/library/roster_library.h"

namespace rosterbilling {

namespace {
void notAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

int EnterNewRoster() {
  // The library is bound before anything is locked or changed, and freed
  // when this returns.
  const std::unique_ptr<RosterLibrary> library = LoadRosterLibrary();
  if (!library) {
    platform::currentInteraction().message(RosterLibraryLoadFailureText(), platform::MessageKind::error);
    return 0;
  }
  notAvailable("Roster billing entry");
  return 0;
}

bool GenerateRosterClaims(TRosterClaimsRequest&) {
  notAvailable("Roster claim generation");
  return false;
}

void ShowRosterList(bool) { notAvailable("The roster billing list"); }

}  // namespace rosterbilling
