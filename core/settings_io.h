// Loading every setting at start and saving the user-changeable ones at a
// normal end.
#pragma once

#include <string>
#include <string_view>

#include "core/core_state.h"

namespace core {

// Reads both stores into core.settings: the per-user store, then the install
// copy of KESTR32.INI, with the per-user override groups and the derived
// values. Never fails: a missing or unreadable value gives its default.
void LoadSettings(Core& core);

// Writes the per-user values back, and those site values that this run
// changed to the server copy of KESTR32.INI. False when a write failed.
bool SaveUserSettings(Core& core);

// Every run of adjacent double quotes becomes one.
std::string UndoubleQuotes(std::string_view text);

// Splits "caption|hint" at the first '|'.
void SplitCaptionHint(const std::string& text, std::string& caption, std::string& hint);

}  // namespace core
