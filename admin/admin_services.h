// The administration utilities as the main window uses them: System
// Utilities, the utility starts of the command line, the backup prompt and
// periodic pack at close. The claim activity schedule is in
// admin/schedule/, the usage statistics in admin/statistics/.
#pragma once

#include <functional>

namespace admin {

// System Utilities, modal. True when a restore was done in it.
bool ShowSystemUtilities();

// The utility a /BACKUP, /BACKUPQUIET, /BACKUPLITEQUIET, /RESTORE or
// /MAINTAIN start runs from the one-shot timer.
// True when a restore was completed.
bool RunCommandLineUtilityStart();

// At close: the backup prompt and the periodic pack.
void ShowBackupPromptOnClose();
void PerformPeriodicPack();

// The windows behind these, installed by the program's user interface.
// Stays: the main window's rules that call these are without Qt.
struct UtilityWindows {
  std::function<bool()> showSystemUtilities;
  std::function<bool()> runCommandLineUtilityStart;
  std::function<void()> showBackupPromptOnClose;
  std::function<void()> performPeriodicPack;
};
void SetUtilityWindows(UtilityWindows windows);

}  // namespace admin
