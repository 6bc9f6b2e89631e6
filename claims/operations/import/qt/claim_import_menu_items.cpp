/*
 * Previews the report of the last import run once the printer check passes and the claim import
 * lock is won, and tells the user when the lock is taken.
 */
#include "claims/operations/import/qt/claim_import_menu_items.h"

#include "claims/operations/import/import_entry.h"
#include "claims/operations/import/import_kind.h"
#include "claims/operations/import/import_report.h"
#include "core/access_lock.h"
#include "core/gui/printer_selection.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::import::qt {

void PreviewLastClaimImportReport(bool institutional, bool rejects) {
  if (!core::CheckDefaultPrinter(true)) return;
  core::UserAccessControl& access = core::userAccess();
  // A negative result means the lock was not won; the guard below is created after this return, so
  // nothing is released then.
  if (access.AcquireClaimImportLock(true) < 0) {
    platform::currentInteraction().message(
        "Another user is currently importing claims or performing some other activity that requires exclusive "
        "claim import control. Please try viewing this report at a later time.",
        platform::MessageKind::error);
    return;
  }
  // Releases on any exit, exceptions included.
  struct Release {
    core::UserAccessControl& access;
    ~Release() { access.ReleaseClaimImportLock(); }
  } release{access};
  const ClaimImportKind& kind = ImportKindOf(institutional);
  PreviewImportReport(kind, rejects, LastImportReportRun(kind));
}

}  // namespace claims::operations::import::qt
