/*
 * Runs the helper program configured for start-up or shut-down and logs the outcome. The setting
 * is first turned into a command with a wait flag, then parsed, and finally handed to the
 * launcher: as a whole command when it waits, otherwise as program, parameters and folder. A bad
 * path or a failed launch ends in a warning in the log, and the caller gets no result.
 */
#include "shell/mainwindow/helper_program.h"

#include <algorithm>
#include <cctype>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"

namespace shell {

HelperCommand PrepareHelperCommand(std::string_view setting, bool atStartup) {
  HelperCommand h;
  h.word = atStartup ? "startup" : "shutdown";
  h.command = std::string(setting);
  if (!atStartup) return h;
  // The search runs on an upper-case copy of the same length, so the position found also fits the
  // original text: "/opt/sync /Wait" becomes "/opt/sync " with wait set.
  std::string upper = h.command;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::size_t at = upper.find("/WAIT");
  if (at != std::string::npos) {
    h.command.erase(at, 5);
    h.wait = true;
  }
  return h;
}

HelperLauncher DefaultHelperLauncher(const core::Core& core) {
  HelperLauncher l;
  // The lambda keeps a reference to core, so the launcher must not outlive it.
  l.runAndWait = [&core](const std::string& command, std::uint32_t& exitCode) {
    return core::RunHiddenAndWait(core, command, platform::kWaitForever, exitCode) && exitCode == 0;
  };
  // The show value is accepted but not used here.
  l.start = [](const std::string& program, const std::string& parameters, const std::string& folder, int) {
    platform::SpawnOptions options;
    options.program = program;
    options.arguments = platform::splitCommandLine(parameters);
    options.workingFolder = folder;
    return platform::spawnProcess(options).started();
  };
  return l;
}

void RunHelperProgram(const core::Core& core, bool atStartup, const HelperLauncher& launcher) {
  const std::string& setting =
      atStartup ? core.settings.StartupHelperProgramPath : core.settings.ShutdownHelperProgramPath;
  if (setting.empty()) return;
  core::WriteClaimActivityLog(core, "");
  const HelperCommand h = PrepareHelperCommand(setting, atStartup);
  std::string program, parameters;
  int show = core::kShowNormal;
  if (!core::ParseProgramCommand(core, h.command, program, parameters, show)) {
    core::WriteClaimActivityLog(core, "WARNING: Invalid " + h.word + " helper program path:");
    core::WriteClaimActivityLog(core, "  " + h.command);
    return;
  }
  bool ok = false;
  std::uint32_t exitCode = 0;
  if (h.wait) {
    std::string expanded;
    int ignoredShow = show;
    // The waiting path passes one complete command line, so macros are expanded here; program and
    // parameters from the parse serve only the other path.
    core::ExpandCommandMacros(core, h.command, expanded, ignoredShow);
    ok = launcher.runAndWait(expanded, exitCode);
  } else {
    // Keeps the final slash: "/opt/site/sync" gives "/opt/site/", and a bare program name gives an
    // empty folder.
    const std::size_t slash = program.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    ok = launcher.start(program, parameters, folder, show);
  }
  if (ok) {
    core::WriteClaimActivityLog(core, "Successfully launched the " + h.word + " helper program");
  } else {
    core::WriteClaimActivityLog(core, "WARNING: Unable to launch the " + h.word + " helper program");
    // Only the waiting launch fills in an exit code.
    if (h.wait) core::WriteClaimActivityLog(core, "         [Exit Code = " + std::to_string(exitCode) + "]");
  }
}

}  // namespace shell
