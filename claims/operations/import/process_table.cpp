/*
 * Creates and removes the table that lists the claims of one import run, and reads claim numbers
 * back from it. Creation always starts from deleted files and takes fields and tags from the data
 * dictionary, then closes the table for the library to fill. ClaimsOfProcessTable works on the
 * engine's own handles instead of TCBTable and returns the numbers from a given first claim on.
 */
#include "claims/operations/import/process_table.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "claims/operations/import/import_environment.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"

namespace claims::operations::import {
namespace {

// Deletes the table's data and index files when present; false when one stays.
bool deleteTableFiles(const std::string& dataDir, const char* table) {
  bool ok = true;
  // A missing file counts as deleted, and a failure on the data file does not keep the index file
  // from being tried.
  for (const char* extension : {".DBF", ".MDX"}) {
    const auto path = platform::resolveCaseInsensitive(dataDir, std::string(table) + extension);
    if (!path) continue;
    if (!core::recordsets::FileStepAllowed() || std::remove(path->c_str()) != 0) ok = false;
  }
  return ok;
}

}  // namespace

bool CreateImportProcessTable(const ImportEnvironment& env, common::TClaimImportRequest& request) {
  env.Log(std::string("Creating ") + env.kind.Word + " claim import process table");
  try {
    // Rows of an earlier run must not survive into this one, so an old file that stays ends the
    // creation.
    if (!deleteTableFiles(env.core.folders.DataDir, env.kind.ProcessTable))
      throw std::runtime_error("The old process table could not be deleted.");
    dbaccess::TCBDataDictionary dictionary("cbdClaimImport");
    dictionary.SetDataBaseName(core::kMainDataBaseName);
    dictionary.LoadDictionary();
    const auto& files = dictionary.FileList();
    const auto entry = std::find_if(files.begin(), files.end(),
                                    [&](const dbaccess::TFileNode& f) { return f.Name == env.kind.ProcessTable; });
    if (entry == files.end()) throw std::runtime_error(std::string(env.kind.ProcessTable) + " is not defined.");
    dbaccess::TCBTable table;
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias(env.kind.ProcessTable);
    for (const auto& f : entry->Fields) table.AddFieldDef(f.Name, f.FieldType, f.Len, f.Dec);
    for (const auto& t : entry->Tags) table.AddTagDef(t.Name, t.Expression, t.Filter, t.Unique, t.Descending);
    // Thrown so that a refused step takes the same path through the catch below as a real failure.
    if (!core::recordsets::RowChangeAllowed()) throw std::runtime_error("The process table could not be created.");
    table.CreateFile();
    // The library opens the table itself.
    table.Close();
    // The name is handed over after the file exists and is closed, so the library is not pointed
    // at a table that could not be made.
    request.ProcessTableName.Set(env.kind.ProcessTable);
    return true;
  } catch (...) {
    env.Report("An unexpected exception error has occurred during import process table creation. No claims have "
               "been imported. " +
                   core::ComposeDatabaseConsistencyText() + " " +
                   core::ComposeDatabaseErrorAdviceText(env.core.settings) + " " + env.SupportContactText(),
               platform::MessageKind::error);
    // Besides the false result, the failure is noted in the shared core state, where it outlasts
    // this run.
    env.core.DatabaseErrorOccurred = true;
    return false;
  }
}

void RemoveImportProcessTable(const ImportEnvironment& env) {
  env.Log(std::string("Removing ") + env.kind.Word + " claim import process table");
  // A failure is reported but not returned, so the caller's cleanup goes on.
  if (!deleteTableFiles(env.core.folders.DataDir, env.kind.ProcessTable))
    env.Report("An unexpected exception error has occurred during import process table removal. Claim import "
               "results may be unreliable and should be reviewed manually. " +
                   env.SupportContactText(),
               platform::MessageKind::error);
}

std::vector<long> ClaimsOfProcessTable(std::uint32_t engine, const std::string& dataDir,
                                       const ClaimImportKind& kind, long firstClaim) {
  std::vector<long> claims;
  const CODE4 code = static_cast<CODE4>(engine);
  if (!platform::resolveCaseInsensitive(dataDir, std::string(kind.ProcessTable) + ".DBF")) return claims;
  const std::string path = dataDir + kind.ProcessTable;
  const DATA4 table = d4open(code, path.c_str());
  if (table == 0) {
    // The engine keeps its error code after a failed call; resetting it keeps this failure from
    // affecting later calls in the same session.
    code4errorCode(code, 0);
    return claims;
  }
  TAG4 tag = d4tag(table, "C_CLAIM");
  // When the tag is not found with the table, the index file is opened by name and the tag looked
  // up again.
  if (tag == 0 && i4open(table, (path + ".MDX").c_str()) != 0) tag = d4tag(table, "C_CLAIM");
  if (tag != 0) d4tagSelect(table, tag);
  const FIELD4 claim = d4field(table, "C_CLAIM");
  // The tag orders by number: a seek starts at the run's first claim.
  for (int r = tag != 0 ? d4seekDouble(table, static_cast<double>(firstClaim)) : d4top(table); r == 0 || r == 2;
       r = d4skip(table, 1)) {
    if (d4eof(table)) break;
    const long number = claim != 0 ? f4long(claim) : 0;
    // Needed for the untagged read, which also meets lower numbers; rows with number 0 are dropped
    // in either case.
    if (number >= firstClaim && number > 0) claims.push_back(number);
  }
  d4close(table);
  code4errorCode(code, 0);
  // Sorts from highest to lowest, which also puts duplicates side by side as unique requires: 501,
  // 503, 503 becomes 503, 501.
  std::sort(claims.rbegin(), claims.rend());
  claims.erase(std::unique(claims.begin(), claims.end()), claims.end());
  return claims;
}

}  // namespace claims::operations::import
