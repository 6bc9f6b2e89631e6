// The start-up refresh of the install folder's copy of KESTR32.INI from the
// server folder's master copy.
#pragma once

#include <string>
#include <string_view>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace core {

inline constexpr std::string_view kRefreshFailedMessage =
    "Unable to retrieve configuration settings from the server installation directory. If this problem persists "
    "after several attempts, please report it to your distributor. This program will now be terminated.";

// Copies the server copy over the install copy (through a temporary file in
// the install folder renamed over it, so a failed copy leaves the old copy in
// place) and reads the keys the splash window needs. True when the install
// folder holds a usable copy afterwards.
bool RefreshLocalIniFile(Core& core);

// The display form of a Copyright value: "Copyright " (any case) becomes the
// copyright sign and a blank.
std::string MakeCopyrightNotice(std::string_view copyright);

struct RefreshOutcome {
  bool continueStart;  // false: the program ends
  bool showSplash;     // the refresh succeeded
};
// The refresh as the start-up runs it: on failure outside restore mode the
// refusal message (error box, OK) and the end of the program.
RefreshOutcome RefreshLocalIniFileAtStartup(Core& core, platform::UserInteraction& interaction);

}  // namespace core
