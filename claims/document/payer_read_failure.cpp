/*
 * Reports a failed payer read and ends the program. The message and the reindex request must come
 * before EndProgram, since control does not return from it.
 */
#include "claims/document/payer_read_failure.h"

#include <string>

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/reindex_marks.h"
#include "edits/program_exit.h"
#include "platform/interaction/interaction.h"

namespace claims::document {

void StopOnPayerReadFailure(core::Core& core, platform::UserInteraction& interaction, int slot, int rc) {
  static constexpr const char* kSlotNames[] = {"Primary", "Secondary", "Tertiary"};
  // slot is not checked and must be 0 to 2; slot 1 with rc -70 reads "Secondary payer read failed:
  // rc = -70".
  const std::string message = std::string(kSlotNames[slot]) + " payer read failed: rc = " + std::to_string(rc);
  if (core.settings.EnableDatabaseDebugMode) core::FireNetworkAnalyzerTrigger(core, message);
  interaction.message(core::DatabaseErrorText(core, message + "."), platform::MessageKind::error);
  core::WriteForceReindexOnError(core, true);
  edits::EndProgram(kPayerReadFailureExitCode);
}

}  // namespace claims::document
