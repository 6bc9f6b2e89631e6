/*
 * Forwards the main window's administration calls to function slots that the user interface fills
 * through SetUtilityWindows. A call whose slot is empty either says the utility is not available
 * and returns false, or, at close, does nothing.
 */
#include "admin/admin_services.h"

#include <utility>

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace admin {
namespace {
UtilityWindows& windows() {
  static UtilityWindows w;
  return w;
}
void notAvailable(const char* what) {
  platform::currentInteraction().message(core::NotAvailableText(what), platform::MessageKind::information);
}
}  // namespace

// Replaces all four slots at once, so a slot left empty in w switches that utility off even if it
// was installed before.
void SetUtilityWindows(UtilityWindows w) { windows() = std::move(w); }

bool ShowSystemUtilities() {
  if (windows().showSystemUtilities) return windows().showSystemUtilities();
  notAvailable("System Utilities");
  return false;
}

bool RunCommandLineUtilityStart() {
  if (windows().runCommandLineUtilityStart) return windows().runCommandLineUtilityStart();
  notAvailable("The backup, restore and maintenance utilities");
  return false;
}

// Without the windows closing must not be held up by a box about them.
void ShowBackupPromptOnClose() {
  if (windows().showBackupPromptOnClose) windows().showBackupPromptOnClose();
}
void PerformPeriodicPack() {
  if (windows().performPeriodicPack) windows().performPeriodicPack();
}

}  // namespace admin
