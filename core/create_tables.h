// Creates (or brings up to date) every table of the structure dictionary in
// a data folder: what a fresh installation needs before the program starts.
#pragma once

#include <string>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"

namespace core {

// The engine and the database kName over a data folder, started; the tables
// of the creation tools are opened through it.
class CreateTablesDatabase {
 public:
  static constexpr const char* kName = "cdbCreate";
  CreateTablesDatabase(const std::string& dataDir, const std::string& struFile);
  // Closes every table and stops the engine.
  void Close();
  dbaccess::TCBEngine& Engine() { return engine_; }

 private:
  dbaccess::TCBEngine engine_{"cbeCreate"};
  dbaccess::TCBDataBase db_{kName};
};

struct CreateTablesResult {
  bool ok = false;
  int tables = 0;       // tables the dictionary lists
  std::string message;  // what went wrong, for the person running it
};

// Loads struFile and runs the structure update on every table in dataDir.
CreateTablesResult CreateTablesFromDictionary(const std::string& dataDir, const std::string& struFile);

}  // namespace core
