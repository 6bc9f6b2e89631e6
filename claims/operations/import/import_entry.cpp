/*
 * Connects the claim menus and the scheduler to the import run and cleans up after runs that died.
 * InstallClaimImport fills the two service slots, and a call through a slot goes either to the
 * installed dialog or to RunUnattendedImport. The menu functions for recovery and reversal take
 * the claim import lock themselves and share endInterruptedWork, whereas
 * FinishInterruptedImportWork expects its caller to hold it.
 */
#include "claims/operations/import/import_entry.h"

#include <utility>

#include "claims/operations/import/import_environment.h"
#include "claims/operations/import/import_journal.h"
#include "claims/operations/import/import_reversal.h"
#include "claims/operations/import/import_run.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"
#include "platform/interaction/unattended_interaction.h"
#include "platform/paths/paths.h"

namespace claims::operations::import {

// Runs with a host that is never visible and an environment marked as not interactive, so Report
// writes to the log without opening a box. With the intermediate method an empty name stays empty.
bool RunUnattendedImport(core::Core& core, const ClaimImportKind& kind, const std::string& fileName,
                         common::TClaimImportRequest& request, const std::function<bool()>& checkDefaultPrinter) {
  platform::UnattendedInteraction unattended;
  ImportRunHost none;
  ImportEnvironment env(core, kind, unattended, false, none);
  env.checkDefaultPrinter = checkDefaultPrinter;
  std::string file = fileName;
  if (file.empty() && env.settings.Method == kMethodPrintImage) file = env.settings.MapFile;
  if (file.empty() && env.settings.Method == kMethodEmc) file = env.settings.EmcFile;
  return ImportClaimFile(env, file, request);
}

void InstallClaimImport(InteractiveImport interactive, std::function<bool()> checkDefaultPrinter) {
  for (const bool institutional : {true, false}) {
    auto& slot = institutional ? core::neighbourServices().ExecuteUB92ClaimImport
                               : core::neighbourServices().Execute1500ClaimImport;
    // The callbacks are captured by copy because the slots outlive this call and its arguments.
    slot = [institutional, interactive, checkDefaultPrinter](const std::string& fileName,
                                                            common::TClaimImportRequest* request, bool isInteractive) {
      const ClaimImportKind& kind = ImportKindOf(institutional);
      // Without an installed dialog an interactive call returns false. A null request is allowed
      // here, since the dialog then uses one of its own, but the unattended run below needs a
      // record to fill.
      if (isInteractive) return interactive ? interactive(kind, request) : false;
      if (request == nullptr) return false;
      return RunUnattendedImport(core::core(), kind, fileName, *request, checkDefaultPrinter);
    };
  }
}

void ImportClaimsFromMenu(bool institutional) {
  const ClaimImportKind& kind = ImportKindOf(institutional);
  core::Core& program = core::core();
  if (!program.SessionRights[static_cast<std::size_t>(kind.ImportRight)]) {
    core::ShowNotAuthorizedMessage("Import Claims");
    return;
  }
  common::TClaimImportRequest request{};
  // The request lives only for this call and the entry's result is dropped; the user sees the
  // outcome in the dialog.
  institutional ? core::ExecuteUB92ClaimImport("", &request, true) : core::Execute1500ClaimImport("", &request, true);
}

namespace {
// Under the claim import lock, held by the caller.
void endInterruptedWork(core::Core& program, const ClaimImportKind& kind) {
  platform::UnattendedInteraction unattended;
  ImportRunHost none;
  const ImportEnvironment env(program, kind, unattended, false, none);
  // The interrupted import is ended first and the interrupted reversal after it, both with an
  // environment that shows no boxes.
  EndInterruptedImportRun(env);
  FinishInterruptedReversal(program, kind);
}
}  // namespace

void FinishInterruptedImportWork(bool institutional) {
  endInterruptedWork(core::core(), ImportKindOf(institutional));
}

// Runs when the claim menu opens, so it gives up without a message if the lock is refused.
void EndInterruptedImportRuns(bool institutional) {
  core::Core& program = core::core();
  const ClaimImportKind& kind = ImportKindOf(institutional);
  // Looks for leftovers before touching the lock: with neither journal present, opening the menu
  // never competes with a running import.
  if (!platform::fileExists(program.folders.DataDir + kind.JournalName) && !ReversalJournalExists(program, kind))
    return;
  // Under the import lock, so no run that starts meanwhile is taken for the dead one.
  core::UserAccessControl& access = core::userAccess();
  if (access.AcquireClaimImportLock(false) < 0) return;
  try {
    endInterruptedWork(program, kind);
  } catch (...) {
    // The lock has no scope object here, so it must be released by hand on this path as well as on
    // the normal one.
    access.ReleaseClaimImportLock();
    throw;
  }
  access.ReleaseClaimImportLock();
}

void ReverseClaimImportFromMenu(bool institutional, const std::function<void()>& utility) {
  core::Core& program = core::core();
  core::UserAccessControl& access = core::userAccess();
  if (access.AcquireClaimImportLock(false) < 0) {
    platform::currentInteraction().message(
        "Another user is currently importing claims or performing some other activity that requires exclusive "
        "claim import control. Please perform this reversal operation at a later time.",
        platform::MessageKind::error);
    return;
  }
  try {
    // Comes before the utility, so that the utility does not start on top of a half-finished
    // import or reversal.
    endInterruptedWork(program, ImportKindOf(institutional));
    if (utility) utility();
  } catch (...) {
    access.ReleaseClaimImportLock();
    throw;
  }
  access.ReleaseClaimImportLock();
}

}  // namespace claims::operations::import
