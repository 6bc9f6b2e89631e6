// The program's command line: mode switches and the repair switches that run
// before anything else is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace core {

inline constexpr std::string_view kInvalidCommandLineMessage =
    "An invalid command line parameter has been specified. This program will now be terminated.";

// Examines the arguments (without the program name) in order, sets the mode
// flags of core.modes and performs the repair switches at once. False at the
// first argument that is not a switch or a bad drive argument.
bool ParseCommandLine(Core& core, const std::vector<std::string>& arguments);

// A single letter A-Z, alone, followed by ':' or by ":\" (upper case expected).
bool IsValidDriveArgument(std::string_view text);

// ParseCommandLine, and on failure the refusal message (error box, OK).
// False means the program must end.
bool ParseCommandLineOrRefuse(Core& core, const std::vector<std::string>& arguments,
                              platform::UserInteraction& interaction);

}  // namespace core
