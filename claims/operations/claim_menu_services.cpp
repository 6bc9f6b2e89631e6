/*
 * Starts claim processing for one claim type. The flag picks the right to check, the routine to
 * run and the error report setting together; without the right the user gets a message and nothing
 * runs.
 */
#include "claims/operations/claim_menu_services.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"

namespace claims::operations {

void ProcessClaimsFromMenu(bool institutional) {
  const core::Core& c = core::core();
  if (!core::HasSessionRight(c, institutional ? core::kRightProcessInstitutionalClaims
                                              : core::kRightProcessProfessionalClaims)) {
    core::ShowNotAuthorizedMessage("Process Claims");
    return;
  }
  // The interactive setting is shared by both types; the error report detail has one setting for
  // each.
  const core::Settings& s = c.settings;
  if (institutional)
    core::ExecuteUB92ClaimProcessing("", s.InteractiveClaimProcessing, s.IncludeProcessErrorReportDetails, true,
                                     false);
  else
    core::Execute1500ClaimProcessing("", s.InteractiveClaimProcessing, s.IncludeProcessErrorReportDetails1500, true,
                                     false);
}

}  // namespace claims::operations
