// Eighteen yes/no options of claim import, prepare and print kept in small
// control files of the data folder, which outside programs read too.
#pragma once

#include <array>
#include <string>

namespace core {

inline constexpr int kControlFileFlagCount = 18;
using ControlFileFlags = std::array<bool, kControlFileFlagCount>;

struct ControlFileOption {
  const char* file;
  const char* section;
  const char* key;
  bool defaultValue;
};
// The options by index (the array layout the Preferences dialog relies on).
const std::array<ControlFileOption, kControlFileFlagCount>& controlFileOptions();

void SetDefaultControlFileFlags(ControlFileFlags& flags);
// Defaults first, then the values found in the control files of dataDir.
void LoadControlFileFlags(const std::string& dataDir, ControlFileFlags& flags);
// Writes every flag ("YES"/"NO") under its section; other lines stay. False
// when a file could not be written.
bool SaveControlFileFlags(const std::string& dataDir, const ControlFileFlags& flags);

}  // namespace core
