/*
 * Closes the tables this program holds when the backup context asks for it. When the hook ends,
 * the edit engine is opened again as often as it was closed; shared tables are not reopened here.
 */
#include "admin/backup/program_tables.h"

#include <cstdint>

#include "admin/statistics/statistics_thread.h"
#include "core/activity_log.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/edit_engine_services.h"

namespace admin::backup {

ProgramTablesHook::ProgramTablesHook(BackupContext& ctx) : ctx_(ctx) {
  // The callback captures this, so the destructor has to clear it.
  ctx_.closeProgramTables = [this] { CloseProgramTables(); };
}

ProgramTablesHook::~ProgramTablesHook() {
  ctx_.closeProgramTables = nullptr;
  for (; editEngineOpens_ > 0; --editEngineOpens_) edits::OpenEditEngine("");
}

void ProgramTablesHook::CloseProgramTables() {
  for (int slot = 0; slot < core::kSharedTableCount; ++slot) core::CloseSharedTable(static_cast<std::uint8_t>(slot));
  // Opens are counted, so one close may not be enough.
  while (edits::EditEngineOpenCount() > 0) {
    edits::CloseEditEngine();
    ++editEngineOpens_;
  }
  if (!StopStatisticsThread(true, 60000)) {
    core::WriteClaimActivityLog("Warning: the statistics thread is still active during the backup or restore.");
  }
}

}  // namespace admin::backup
