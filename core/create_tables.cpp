/*
 * Builds or updates the tables of a structure dictionary in a data folder. The dictionary file,
 * the folder and a possibly unfinished restore are checked before the engine starts, so a refusal
 * there touches no table. Then the dictionary is loaded, every entry is selected and updated, and
 * UTILMAST gets its counter record. Failures reach the caller as a message in the result, whether
 * thrown or handed to the file exception handler.
 */
#include "core/create_tables.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "core/restore_marks.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"

namespace core {
namespace {

// The system counters live in the one record of UTILMAST; a new file gets it
// with every counter at 0.
void SeedCounterRecord(const std::string& databaseName) {
  dbaccess::TCBTable counters;
  counters.DataBaseName = databaseName;
  counters.SetFileAlias("UTILMAST");
  counters.Open();
  counters.GoTop();
  // Only an empty table gets the record, so running the update again keeps counters already in
  // use.
  if (counters.Eof()) {
    counters.AppendStart();
    for (int i = 1; i <= 15; ++i) {
      const std::string field = "ID_" + std::to_string(i);
      // A counter field the dictionary does not define is skipped.
      if (counters.FieldNo(field) > 0) counters.ReplaceInteger(field, 0);
    }
    if (!counters.AppendEnd()) throw std::runtime_error("The counter record of UTILMAST could not be written.");
  }
  counters.Close();
}

}  // namespace

// The engine is attached and both paths are set before it starts.
CreateTablesDatabase::CreateTablesDatabase(const std::string& dataDir, const std::string& struFile) {
  db_.SetCBEngine(&engine_);
  db_.SetDataPath(dataDir);
  db_.StruFile = struFile;
  engine_.Start();
}

void CreateTablesDatabase::Close() {
  db_.CloseAll();
  engine_.Stop();
}

CreateTablesResult CreateTablesFromDictionary(const std::string& dataDir, const std::string& struFile) {
  CreateTablesResult result;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(struFile, ec)) {
    result.message = "The structure dictionary " + struFile + " does not exist or cannot be read.";
    return result;
  }
  if (!std::filesystem::is_directory(dataDir, ec)) {
    result.message = "The data folder " + dataDir + " does not exist.";
    return result;
  }
  if (core::RestoreLeftInDataFolder(dataDir)) {
    result.message = std::string("The data folder ") + dataDir + " is not ready: " + core::kRestoreLeftText + ".";
    return result;
  }
  std::string firstFailure;
  try {
    CreateTablesDatabase created(dataDir, struFile);
    {
      // The inner block destroys the dictionary before Close shuts the tables and the engine.
      dbaccess::TCBDataDictionary dict("cbdCreate");
      dict.SetDataBaseName(CreateTablesDatabase::kName);
      // Keeps the first failure only; a later one does not replace its message. Any failure also
      // holds back the seeding below and makes the result not ok.
      dict.OnFileException = [&](const std::exception& e) {
        if (firstFailure.empty()) firstFailure = e.what();
      };
      dict.LoadDictionary();
      result.tables = static_cast<int>(dict.Items().size());
      for (int i = 0; i < result.tables; ++i) dict.SetSelected(i, true);
      dict.UpdateStructures();
      for (const auto& file : dict.FileList()) {
        if (file.Name == "UTILMAST" && firstFailure.empty()) SeedCounterRecord(CreateTablesDatabase::kName);
      }
    }
    created.Close();
  } catch (const std::exception& e) {
    result.message = e.what();
    return result;
  }
  if (!firstFailure.empty()) {
    result.message = firstFailure;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace core
