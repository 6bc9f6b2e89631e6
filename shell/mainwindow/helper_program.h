// The start-up and shut-down helper programs a site may configure
// (StartupHelperProgramPath, ShutdownHelperProgramPath).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace core {
class Core;
}

namespace shell {

struct HelperCommand {
  std::string word;     // "startup" or "shutdown"
  std::string command;  // "/WAIT" taken out when it asked for the wait
  bool wait = false;
};

// Only a start-up command waits, when it holds "/WAIT" (any case): the first
// "/WAIT" is removed. At shut-down the command stays as it is.
HelperCommand PrepareHelperCommand(std::string_view setting, bool atStartup);

struct HelperLauncher {
  // Runs the whole command hidden and waits without a time limit; true with
  // exit code 0.
  std::function<bool(const std::string& command, std::uint32_t& exitCode)> runAndWait;
  // Starts the program with its parameters in its own folder; true when it started.
  std::function<bool(const std::string& program, const std::string& parameters, const std::string& folder,
                     int showCmd)>
      start;
};

// The launcher that runs children through the platform's process layer.
HelperLauncher DefaultHelperLauncher(const core::Core& core);

// Runs the configured helper and logs what happened in the claim activity logs.
void RunHelperProgram(const core::Core& core, bool atStartup, const HelperLauncher& launcher);

}  // namespace shell
