// Reading one folder for a backup list: its entries sorted by name (case
// ignored), hidden ones (a leading dot) left out, links told apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace admin::backup {

struct ScannedEntry {
  enum Kind { File, Folder, Link, Other };
  std::string name;
  Kind kind = Other;
};

// The entries of folder; empty when it cannot be read.
std::vector<ScannedEntry> ScanFolder(const std::string& folder);

// base + relative ("\" or "/" separated), each component found whatever its
// case; components that do not exist are kept as written. Ends in "/".
std::string ResolveFolder(const std::string& base, std::string_view relative);

// The folder base + relative when it exists as a real folder (found whatever
// the case of its components; a symbolic link does not count), ending in "/".
std::optional<std::string> FindSubfolder(const std::string& base, std::string_view relative);

// True for an existing folder that is not a symbolic link.
bool IsRealFolder(const std::string& path);

}  // namespace admin::backup
