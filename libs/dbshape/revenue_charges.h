// The revenue-code charges kept across a refresh of the revenue-code table:
// saved as "code|charge" lines in the private folder, put back by code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "libs/dbshape/update_folders.h"

namespace dbshape {

inline constexpr const char* kChargeDumpName = "revupdmp.txt";

// General decimal form, at most 15 significant digits, "." as separator.
std::string ChargeText(double charge);
// A line's charge: the text from the sixth character read as a decimal
// number; a text that is not a number reads as 0. nullopt: the line does
// not count (its "|" is not the fifth character).
struct ChargeLine {
  std::string code;
  double charge = 0;
};
std::optional<ChargeLine> ParseChargeLine(std::string_view line);

// The jobs once the folders are known: "" on success, else the text that
// goes between the brackets of the failure.
std::string BackupCharges(const UpdateFolders& folders);
std::string RestoreCharges(const UpdateFolders& folders);

inline std::string BackupFailureText(const std::string& text) {
  return "Error backing up Revenue Code charge data [" + text + "]";
}
inline std::string RestoreFailureText(const std::string& text) {
  return "Error restoring Revenue Code charge data [" + text + "]";
}

}  // namespace dbshape
