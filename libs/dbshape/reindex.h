// The reindex of every database file: each catalogued table of the data
// folder, then each claim-archive table, with a header repair first.
#pragma once

#include <string>

#include "libs/dbshape/update_folders.h"

namespace dbshape {

class EngineContext;

// Whole records kept, a partial last one cut, the end mark and the count
// set to what the file holds (the engine's record-count repair). False when
// the file could not be repaired (also: opened by someone else).
bool RepairDbfHeader(const EngineContext& c4, const std::string& path);

// Opens the table with its index, rebuilds it; false with the detail text.
bool ReindexTable(const EngineContext& c4, const std::string& folder, const std::string& base, std::string& detail);

// The job of ReindexAllDatabaseFiles once the folders are known: "" on
// success, else the failure text.
std::string ReindexAllTables(const UpdateFolders& folders);

}  // namespace dbshape
