/*
 * Works out where the HTML help pages lie and whether the default topic is there. Each path is the
 * install folder with kHelpFolder joined on directly, so InstallDir must end in a slash.
 * InitializeHelp records the result in the single HelpState behind Help(), and the path functions
 * never read that state, so they also work before it and after FinalizeHelp.
 */
#include "shell/support/help_files.h"

#include "core/core_state.h"
#include "platform/paths/paths.h"

namespace shell {

HelpState& Help() {
  static HelpState state;
  return state;
}

void FindHtmlHelpServer(const core::Core& core, std::string& path) { path = core.folders.InstallDir + kHelpFolder; }
void FindHtmlHelpServer(std::string& path) { FindHtmlHelpServer(core::core(), path); }

bool LoadHtmlHelp(const core::Core& core) { return platform::fileExists(HelpDefaultTopicPath(core)); }
bool LoadHtmlHelp() { return LoadHtmlHelp(core::core()); }

void InitializeHelp(const core::Core& core, HelpState& state) {
  state.htmlHelp = LoadHtmlHelp(core);
  state.helpFile = HelpDefaultTopicPath(core);
}
void InitializeHelp() { InitializeHelp(core::core(), Help()); }

void FinalizeHelp() { Help() = HelpState{}; }

// Context 25 gives context-25.html, and 0 gives context-1.html; whether the page exists is left to
// the caller.
std::string HelpContextPath(const core::Core& core, int context) {
  if (context == 0) context = 1;
  std::string folder;
  FindHtmlHelpServer(core, folder);
  return platform::resolvePath(folder + "context-" + std::to_string(context) + ".html");
}

std::string HelpDefaultTopicPath(const core::Core& core) {
  std::string folder;
  FindHtmlHelpServer(core, folder);
  return platform::resolvePath(folder + kHelpDefaultTopic);
}

std::string MissingHelpText(const std::string& path) {
  return "Unable to display help. The help file \"" + path + "\" could not be found.";
}

}  // namespace shell
