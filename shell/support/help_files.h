// The program's help. There is no help viewer of the platform here: the help
// is a folder of HTML pages under the install folder, opened in the desktop's
// browser. Help\Kestr32\index.html is the default topic, and context n is
// the page context-n.html of the same folder.
#pragma once

#include <string>

namespace core {
class Core;
}

namespace shell {

inline constexpr const char* kHelpFolder = "Help/Kestr32/";
inline constexpr const char* kHelpDefaultTopic = "index.html";
// The context of the main window and the claim archiving topic.
inline constexpr int kMainWindowHelpContext = 3;
inline constexpr int kClaimArchivingHelpContext = 25;

struct HelpState {
  bool htmlHelp = false;  // the help folder was found at creation
  std::string helpFile;   // the folder's default topic
};
// The program-wide state (set by InitializeHelp).
HelpState& Help();

// The help folder of the install folder (ends in '/').
void FindHtmlHelpServer(std::string& path);
void FindHtmlHelpServer(const core::Core& core, std::string& path);
// True when the help folder holds its default topic.
bool LoadHtmlHelp();
bool LoadHtmlHelp(const core::Core& core);

// Step 4 of main window creation: fills Help().
void InitializeHelp();
void InitializeHelp(const core::Core& core, HelpState& state);
// Destruction: the state goes back to "no help".
void FinalizeHelp();

// The page of a context (0 counts as 1), and the default topic.
std::string HelpContextPath(const core::Core& core, int context);
std::string HelpDefaultTopicPath(const core::Core& core);

// The message when a help page is missing.
std::string MissingHelpText(const std::string& path);

}  // namespace shell
