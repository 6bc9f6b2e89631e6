// Start-up of KESTR32 up to the main window: formats, command line, folders,
// the technical report switch, the launch path, the site settings refresh,
// the user slot probe, the splash, the settings, the single-copy rule and the
// start banner. Every refusal shows one box and ends the program with exit
// code 0 before any window exists. What needs the windowing system (finding
// and raising a running copy, the splash, the report) comes in as hooks, so
// that the whole order runs headless.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace shell {

// The refusal texts (folders in lower case, as the user sees them).
std::string MissingFoldersText(const core::Folders& folders);
std::string MissingRegistryText();
std::string InvalidLaunchPathText(const core::Folders& folders);
// Why the start ends while a killed restore cannot be finished.
std::string InterruptedRestoreText(const std::string& error);
std::string TechnicalReportSavedText(std::string_view installDir);
std::string UnattendedBackupNotMadeText(const std::string& title);

// The lines of the start banner, each one entry of the claim activity logs.
std::vector<std::string> StartBannerLines(const core::Core& core, std::string_view versionText,
                                          std::string_view invocation);

// The command line as the process received it: the arguments joined by
// blanks, an argument holding a blank between double quotes.
std::string InvocationText(const std::vector<std::string>& argv);

struct StartupHooks {
  // True when a running copy with this application title exists.
  std::function<bool(const std::string& title)> findRunningCopy;
  // Brings that running copy to its normal state and to the front.
  std::function<void(const std::string& title)> showRunningCopy;
  // Writes the technical report (into the install folder, which the report
  // may first replace when the folders are missing).
  std::function<void()> writeTechnicalReport;
  // Takes a user slot and gives it back at once; false when no slot could be
  // had (the access-lock routine has told the user). Default: KSUSER.CTL.
  std::function<bool()> probeUserSlot;
  // Creates, shows and paints the splash window.
  std::function<void()> showSplash;
  // The application title of this process changes (after the search).
  std::function<void(const std::string& title)> setApplicationTitle;
};

enum class StartupEnd {
  None,                // go on: create the main window
  InvalidCommandLine,
  TechnicalReport,
  MissingFolders,
  InvalidLaunchPath,
  RestoreInterrupted,  // a killed restore waits for exclusive access to be finished
  SettingsNotRefreshed,
  NoUserSlot,
  RunningCopyShown,
  BackupNotMade,       // an unattended backup met a running copy: logged, the exit status says so
};

struct StartupResult {
  StartupEnd end = StartupEnd::None;
  bool splashShown = false;
  std::string title;  // the application title the run uses
  bool runMainWindow() const { return end == StartupEnd::None; }
  // The program's exit status when it ends here: a scheduled backup that was
  // not made must not pass for one that was.
  int exitStatus() const { return end == StartupEnd::BackupNotMade ? 2 : 0; }
};

// Runs steps 1 to 16. `arguments` are without the program name.
StartupResult RunProgramStartup(core::Core& core, platform::UserInteraction& interaction,
                                const std::vector<std::string>& arguments, const std::string& invocation,
                                const StartupHooks& hooks);

}  // namespace shell
