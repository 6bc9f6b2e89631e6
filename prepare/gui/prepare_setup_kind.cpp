/*
 * Supplies the two constant descriptions that let one set-up dialog state serve both claim types.
 * Each function builds its description on the first call and returns the same object from then on,
 * so callers may keep the reference, as PrepareSetupState does.
 */
#include "prepare/gui/prepare_setup_kind.h"

#include "core/settings.h"
#include "prepare/run/prepare_family.h"

namespace prepare::gui {

const PrepareSetupKind& InstitutionalPrepareSetup() {
  // The values go by position into PrepareSetupKind. Several neighbours share a type, so two
  // swapped captions, field names or settings pointers would still compile.
  static const PrepareSetupKind kind{run::InstitutionalPrepare(),
                                     "Institutional Claim Prepare For Transmission",
                                     "frmUB92PrepareSetup",
                                     &core::Settings::ForceUB92SingleLobPrepares,
                                     "BCPROV",
                                     "P_NAME",
                                     false,
                                     &core::Settings::EnableUB92CustomPrepareOutputFileName,
                                     &core::Settings::DefaultUB92PrepareOutputFile,
                                     "BCTRANS.DAT",
                                     &core::Settings::PrepareProviderSelection};
  return kind;
}

const PrepareSetupKind& ProfessionalPrepareSetup() {
  // The settings are held as pointers to members, not as values, so a reader such as
  // Core.settings.*Kind.forceSingleLob sees the setting as it is at that moment. The true marks
  // the provider list as limited to P_TYPE "G" and "S" rows.
  static const PrepareSetupKind kind{run::ProfessionalPrepare(),
                                     "Professional Claim Prepare For Transmission",
                                     "frm1500PrepareSetup",
                                     &core::Settings::Force1500SingleLobPrepares,
                                     "BSPROV",
                                     "P_G_LNAME",
                                     true,
                                     &core::Settings::Enable1500CustomPrepareOutputFileName,
                                     &core::Settings::Default1500PrepareOutputFile,
                                     "BSTRANS.DAT",
                                     &core::Settings::PrepareProviderSelection1500};
  return kind;
}

}  // namespace prepare::gui
