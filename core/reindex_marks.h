// Two persistent marks that make the next start reindex the tables: the
// site-wide mark of a fatal database error and the per-user mark of a run
// that did not end normally.
#pragma once

#include "core/core_state.h"

namespace core {

// ForceReindexOnError of the install copy of KESTR32.INI (False when missing).
bool ReadForceReindexOnError(const Core& core);
// Setting the mark needs EnableForcedReindexOnError; clearing it is always
// done, so a mark set before the option was switched off does not ask for a
// reindex at every start. Writes the server copy. False when the write failed.
bool WriteForceReindexOnError(Core& core, bool value);

// ProgramAbendOnPreviousExecution of the per-user store; False on any error.
bool ReadProgramAbendFlag(Core& core);
// Setting the mark needs EnableForcedReindexOnProgramAbend; clearing it is
// always done. False when the write failed.
bool WriteProgramAbendFlag(Core& core, bool value);

}  // namespace core
