#include "admin/admin_services.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace admin {
namespace {
void notAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

bool ShowSystemUtilities() {
  notAvailable("System Utilities");
  return false;
}

void RunCommandLineUtilityStart() { notAvailable("The backup, restore and maintenance utilities"); }

// There is no backup engine and no periodic pack decision in this version;
// closing must not be held up by a box about them.
void ShowBackupPromptOnClose() {}
void PerformPeriodicPack() {}

}  // namespace admin
