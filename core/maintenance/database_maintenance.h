// The database maintenance runs: the record-count check of one table file,
// the reindex and pack of every maintained table of the catalogue through
// the structure dictionary, and the pack of one table file. Progress and
// errors go to both claim activity logs.
#pragma once

#include <string>

#include "core/core_state.h"
#include "core/maintenance/xmit_purge.h"
#include "core/table_catalogue.h"
#include "platform/engine/include/engine4.h"

namespace platform {
class UserInteraction;
}

namespace core {

// Checks data folder + fileName against its header's record count. Nothing
// is done when the size is right. With repair: a file one byte off a whole
// number of records gets its end mark, and one off by whole records gets
// the count they make. With truncateExcess, when that did not repair it: a
// file longer by a part of a record is cut behind the end mark where it
// belongs, or given one there when the excess is at most 3 % of the
// expected size; a larger excess is left. A pack a stopped writer left is
// finished first. False when the file cannot be opened, read or written,
// and when a repair is needed while another workstation has the table open.
bool CheckRepairRecordCount(const Core& core, const std::string& fileName, bool repair, bool truncateExcess);
bool CheckRepairRecordCount(const std::string& fileName, bool repair, bool truncateExcess);  // core()

// Reindexes every catalogue table with UserCanMaintain that the dictionary
// of the database knows, after the record-count check when either of its
// settings is on. True when every table was reindexed without error; with
// showErrors off no dialog is shown whatever happens.
bool ReindexDatabaseFiles(const Core& core, platform::UserInteraction& interaction, const TableCatalogList& catalog,
                          bool showErrors, const std::string& databaseName = kMainDatabaseName);
bool ReindexDatabaseFiles(bool showErrors);  // core(), current interaction, TableCatalog()

// As the reindex, then, only when it had no error, packs every maintained
// table (all) or those whose TableAllowFlags has kPackOnSelectedFlag.
bool PackDatabaseFiles(const Core& core, platform::UserInteraction& interaction, const TableCatalogList& catalog,
                       bool all, bool showErrors, const std::string& databaseName = kMainDatabaseName);
bool PackDatabaseFiles(bool all, bool showErrors);  // core(), current interaction, TableCatalog()

// Whether the latest reindex or pack run met an error of the data layer.
bool MaintenanceErrorOccurred();

// Packs one table (path and name; any extension is replaced by .DBF) with
// its .MDX when there is one, and compresses its memo file, exclusively on
// the engine (0: a context of its own). False on any failure, with the
// engine's error code cleared. Temporary files of the folder are cleaned up
// afterwards.
bool PackTableFile(const Core& core, CODE4 engine, const std::string& fileName);
bool PackTableFile(const std::string& fileName);  // core(), its CodeBaseSession

}  // namespace core
