// Puts System Utilities, the close-time backup prompt and periodic pack and
// the command-line utility starts behind the administration services.
#pragma once

namespace admin::utilities::qt {

void InstallUtilityWindows();

// The utility start of the command line: an unattended backup or one of
// the dialog modes. True when a restore was completed.
bool RunCommandLineUtilityStart();

}  // namespace admin::utilities::qt
