/*
 * Runs the checks a program start must pass, in a fixed order, and supplies the texts shown or
 * logged when one fails. RunProgramStartup is the driver: every check either lets it go on or ends
 * it with a StartupEnd reason, after a message where the user needs one. The order matters,
 * because later steps rely on the folders, the settings and the window title that earlier ones
 * establish. Window and process work goes through optional hooks, which are tested before each
 * use. The remaining functions only build text and change nothing.
 */
#include "shell/startup/program_startup.h"

#include <algorithm>
#include <cctype>

#include "admin/backup/backup_engine.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/command_line.h"
#include "core/folders.h"
#include "core/maintenance/client_sync.h"
#include "core/settings_io.h"
#include "core/site_refresh.h"
#include "core/table_catalogue.h"
#include "platform/interaction/interaction.h"

namespace shell {
namespace {

// The character passes as unsigned char because tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lower(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string upper(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Server, data and install folder, as both folder refusals lay them out.
std::string folderLines(const core::Folders& f) {
  return "   Server = " + lower(f.ServerDir) + "\r\n" + "   Data = " + lower(f.DataDir) + "\r\n" +
         "   Install = " + lower(f.InstallDir) + "\r\n\r\n";
}

}  // namespace

// For the case where at least one folder is known; the paths are shown so that the user can see
// which one is wrong or empty.
std::string MissingFoldersText(const core::Folders& folders) {
  return "Access to critical program or database files is not currently available. Expected directory paths "
         "are:\r\n\r\n" +
         folderLines(folders) +
         "If this problem persists after several attempts, please report it to your distributor. This program "
         "will now be terminated.";
}

// For the case where none of the three folders is known, so there are no paths to show.
std::string MissingRegistryText() {
  return "Unable to retrieve critical program and database paths from the Windows registry. If you are attempting "
         "to run the program from a Windows user account other than the one from which the program was installed, "
         "you must first run the client installation program (WSSETUP.EXE) located in server's \"winkestr\" folder. "
         "Contact your distributor if you require assistance locating or running the client installation program, "
         "or if this message does not accurately describe your situation. This program will now be terminated.";
}

// The bracketed part appears only when the recovery itself reported an error. If exclusive access
// was not obtained, recovery is never tried and the error is empty.
std::string InterruptedRestoreText(const std::string& error) {
  return "A restore of this installation was interrupted and must be completed before the program can run. "
         "All other users must exit this program first. " +
         (error.empty() ? std::string() : "[Error = '" + error + "'] ") + "This program will now be terminated.";
}

std::string InvalidLaunchPathText(const core::Folders& folders) {
  return "The launch path to the main program executable is invalid. Clients must always execute the program "
         "directly from the local \"winkestr\" folder. Current directory paths are:\r\n\r\n" +
         folderLines(folders) +
         "The shortcut used to launch this program must be configured to execute the program from the \"Install\" "
         "path indicated above. Modify the shortcut's \"Target:\" and \"Starts in:\" properties as necessary to "
         "comply with this requirement. This program will now be terminated.";
}

// Goes to the activity log, not to a message box, so it has to make sense when read later.
std::string UnattendedBackupNotMadeText(const std::string& title) {
  return "Unattended backup operation not performed: \"" + title +
         "\" is already running for this user. Close the program before the scheduled backup time.";
}

// The file name is joined on directly, so installDir must end with its separator.
std::string TechnicalReportSavedText(std::string_view installDir) {
  return "The product technical diagnostic information has been saved to the file \"" + upper(installDir) +
         "TECHZN32.TXT\". This program will now be terminated.";
}

// Returns one string per log line, empty ones included as spacing. The service pack line is left
// out when there is none.
std::vector<std::string> StartBannerLines(const core::Core& core, std::string_view versionText,
                                          std::string_view invocation) {
  const auto& s = core.settings;
  const std::string stars(37, '*');
  std::vector<std::string> lines{"", "### PROGRAM STARTING ###", "", stars, s.ProductName + " Claims Processing System",
                                 stars, "Version = " + std::string(versionText)};
  if (!s.ServicePackLevel.empty()) lines.push_back("Service Pack = " + s.ServicePackLevel);
  lines.push_back("Server Dir = " + core.folders.ServerDir);
  lines.push_back("Install Dir = " + core.folders.InstallDir);
  lines.push_back("Data Dir = " + core.folders.DataDir);
  lines.push_back("Invocation = " + std::string(invocation));
  return lines;
}

// Puts quotes around arguments that contain a space: the arguments KESTR and MY FILE become KESTR
// "MY FILE". Quotes within an argument are copied as they are, so the result is meant for reading
// and not for splitting again.
std::string InvocationText(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& a : argv) {
    if (!text.empty()) text += ' ';
    if (a.find(' ') != std::string::npos) {
      text += '"' + a + '"';
    } else {
      text += a;
    }
  }
  return text;
}

// Callers must look at the result's end, since refusals are reported there and not thrown. On a
// full pass the function leaves end at its initial value and fills in the title.
StartupResult RunProgramStartup(core::Core& core, platform::UserInteraction& interaction,
                                const std::vector<std::string>& arguments, const std::string& invocation,
                                const StartupHooks& hooks) {
  StartupResult result;
  // Works on the shared result, so an ending after the splash still reports splashShown.
  const auto end = [&](StartupEnd why) {
    result.end = why;
    return result;
  };
  // Steps 1 and 2: the formats are the platform's fixed ones and windows are
  // never ghosted here, so nothing is left to set.

  // 3. Command line.
  if (!core::ParseCommandLineOrRefuse(core, arguments, interaction)) return end(StartupEnd::InvalidCommandLine);

  // 4. Folders: judged only in step 7.
  const bool foldersOk = core::LoadDirectorySettings(core);

  // 5. Early search for a running copy, before this process takes the title.
  bool searched = false;
  // Holds the answer of the early search until step 14, the first place that acts on it, because
  // the settings that allow several copies are not loaded yet.
  bool found = false;
  std::string title = core::GetProductTitle(core);
  if (!title.empty()) {
    found = hooks.findRunningCopy && hooks.findRunningCopy(title);
    // Prevents a second search later: from the next line on this process carries the title too,
    // and a new search could find the process itself.
    searched = true;
    core::SetApplicationTitle(core, title);
    if (hooks.setApplicationTitle) hooks.setApplicationTitle(title);
  }

  // 6. Technical report, even with the folders missing.
  if (core.modes.TechReportRequested || core.modes.TechReportQuiet) {
    // The quiet switch alone is enough to ask for a report; it also suppresses the message below.
    // Either way the program ends here, before the folder check.
    if (hooks.writeTechnicalReport) hooks.writeTechnicalReport();
    if (!core.modes.TechReportQuiet) {
      interaction.message(TechnicalReportSavedText(core.folders.InstallDir), platform::MessageKind::information);
    }
    return end(StartupEnd::TechnicalReport);
  }

  // 7. Folder check.
  if (!foldersOk) {
    const auto& f = core.folders;
    const bool anyKnown = !f.ServerDir.empty() || !f.DataDir.empty() || !f.InstallDir.empty();
    const std::string relative = core::RelativeFolderSettingText(core);
    // The most specific text wins: a relative folder setting first, then the known paths, and the
    // registry text only if all three folders are empty.
    interaction.message(!relative.empty() ? relative : anyKnown ? MissingFoldersText(f) : MissingRegistryText(),
                        platform::MessageKind::error);
    return end(StartupEnd::MissingFolders);
  }

  // 8. Launch path.
  if (!core::IsRunningFromInstallDirectory(core)) {
    interaction.message(InvalidLaunchPathText(core.folders), platform::MessageKind::error);
    return end(StartupEnd::InvalidLaunchPath);
  }

  // A restore killed while it swapped the folders' files is finished before
  // anything reads them (the site settings file is one of them), under
  // exclusive access so that no other workstation has a table open.
  if (admin::backup::RestorePending(core.folders)) {
    core::UserAccessControl access(core);
    std::string error;
    // The session is registered before exclusive access is requested, and a negative return from
    // the request counts as refusal.
    const bool exclusive = access.RegisterUserSession() && access.AcquireExclusiveSystemAccess(false) >= 0;
    // Recovery runs only under exclusive access; the short-circuit keeps it from touching files
    // that another workstation may be using.
    if (!exclusive || !admin::backup::RecoverInterruptedRestore(core.folders, &error)) {
      interaction.message(InterruptedRestoreText(error), platform::MessageKind::error);
      return end(StartupEnd::RestoreInterrupted);
    }
    // Given back in the reverse order of taking, so that step 10 starts without a session from
    // this block.
    access.ReleaseExclusiveSystemAccess();
    access.UnregisterUserSession();
  }

  // 9. Site settings refresh (tolerated in restore mode).
  const core::RefreshOutcome refresh = core::RefreshLocalIniFileAtStartup(core, interaction);
  if (!refresh.continueStart) return end(StartupEnd::SettingsNotRefreshed);

  // 10. User slot probe; the real session is registered by the main window.
  const bool slot = hooks.probeUserSlot ? hooks.probeUserSlot() : [&] {
    // Registers and unregisters at once, which only shows that a slot is free at this moment; it
    // does not reserve one for the main window.
    core::UserAccessControl probe(core);
    if (!probe.RegisterUserSession()) return false;
    probe.UnregisterUserSession();
    return true;
  }();
  if (!slot) return end(StartupEnd::NoUserSlot);

  // 11. Splash, only after a good refresh.
  if (refresh.showSplash && hooks.showSplash) {
    hooks.showSplash();
    result.splashShown = true;
  }

  // 12, 13. Settings, and the title again (step 9 may have made the copy).
  core::LoadSettings(core);
  // Read again because the title may have been empty in step 5, or changed by the settings
  // refresh.
  title = core::GetProductTitle(core);

  // 14. Single copy.
  if (!core::ReadAllowMultipleCopies(core)) {
    // Searches now only if step 5 had no title to search for. In that case this process has not
    // taken the title yet, so it cannot find itself.
    if (!searched && !title.empty()) found = hooks.findRunningCopy && hooks.findRunningCopy(title);
    if (found && (core.modes.UnattendedFullBackup || core.modes.UnattendedLiteBackup)) {
      // Nobody watches an unattended backup: showing the running copy and
      // ending quietly would skip the night's backup without a trace.
      core::WriteClaimActivityLog(core, UnattendedBackupNotMadeText(title));
      return end(StartupEnd::BackupNotMade);
    }
    if (found) {
      // Without this hook the start still ends, just without bringing the other copy forward.
      if (hooks.showRunningCopy) hooks.showRunningCopy(title);
      return end(StartupEnd::RunningCopyShown);
    }
  }

  // 15. Title.
  core::SetApplicationTitle(core, title);
  // Needed even after step 5, since the title may differ from the one set there.
  if (hooks.setApplicationTitle) hooks.setApplicationTitle(title);
  result.title = title;

  // 16. Start banner.
  std::string version;
  core::GetProgramVersionText(core.settings.ProductVersion, version);
  // Written last, so the log shows the banner only for starts that passed every check.
  for (const auto& line : StartBannerLines(core, version, invocation)) core::WriteClaimActivityLog(core, line);
  return result;
}

}  // namespace shell
