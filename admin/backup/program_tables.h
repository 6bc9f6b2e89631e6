// What the program holds open in the installation's tables, closed before a
// backup or restore and given back after it.
#pragma once

#include "admin/backup/backup_engine.h"

namespace admin::backup {

// Installs the context's hook that closes the shared table slots, the edit
// engine (its tables and rule cache) and stops the statistics thread; the
// edit engine's opens are taken back when the scope ends, so the windows
// that had it open keep it, and the hook is taken out again.
class ProgramTablesHook {
 public:
  explicit ProgramTablesHook(BackupContext& ctx);
  ~ProgramTablesHook();
  ProgramTablesHook(const ProgramTablesHook&) = delete;
  ProgramTablesHook& operator=(const ProgramTablesHook&) = delete;

  void CloseProgramTables();

 private:
  BackupContext& ctx_;
  int editEngineOpens_ = 0;
};

}  // namespace admin::backup
