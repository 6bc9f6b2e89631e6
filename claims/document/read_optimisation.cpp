#include "claims/document/read_optimisation.h"

#include "core/core_state.h"
#include "dbaccess/cb_table.h"

namespace claims::document {

bool ClaimTablesBuffered(const core::Core& core) {
  // Every workstation runs in multi-user mode, so only the setting and an
  // exclusive run decide.
  return !core.settings.DisableClaimTableOptimization ||
         (core.modes.ExclusiveSession && !core.settings.BypassUserMonitoring);
}

void OptimiseClaimTables(const core::Core& core, dbaccess::TCBTable& header,
                         std::span<dbaccess::TCBTable* const> tables) {
  const int buffered = ClaimTablesBuffered(core) ? 1 : 0;
  d4optimize(header.DataHandle(), buffered);
  for (dbaccess::TCBTable* t : tables)
    if (t && t->IsOpen()) d4optimize(t->DataHandle(), buffered);
  code4optStart(header.EngineHandle());
}

}  // namespace claims::document
