// The launchers of the hub's Codes/Misc page: each opens its list modally
// and returns when it closes.
#pragma once

#include <string>

namespace reference::parties::hub {

// By the launcher button's name ("cmdHCPCS", "cmdICD9", ...); an unknown
// name does nothing.
void RunHubLauncher(const std::string& launcher);

}  // namespace reference::parties::hub
