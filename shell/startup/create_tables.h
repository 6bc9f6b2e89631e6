// Creates (or brings up to date) every table of the structure dictionary in
// a data folder: what a fresh installation needs before the program starts.
#pragma once

#include <string>

namespace shell {

struct CreateTablesResult {
  bool ok = false;
  int tables = 0;       // tables the dictionary lists
  std::string message;  // what went wrong, for the person running it
};

// Loads struFile and runs the structure update on every table in dataDir.
CreateTablesResult CreateTablesFromDictionary(const std::string& dataDir, const std::string& struFile);

}  // namespace shell
