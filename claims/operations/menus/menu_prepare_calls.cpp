/*
 * Both entry points only show an information message that the institutional or professional
 * variant is not available; the set-up then answers false, so its caller gets no confirmed set-up
 * and the two records passed in stay untouched.
 */
#include "claims/operations/menus/menu_prepare_calls.h"

#include "core/neighbour_services.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::menus {

bool RunPrepareSetup(bool institutional, common::TPrepareClaimsRequest&, prepare::run::TLocalPrepareClaimsInfo&) {
  platform::currentInteraction().message(
      core::NotAvailableText(institutional ? "The institutional prepare set-up" : "The professional prepare set-up"),
      platform::MessageKind::information);
  return false;
}

void ShowTransmitLog(bool institutional) {
  platform::currentInteraction().message(
      core::NotAvailableText(institutional ? "The institutional transmission log" : "The professional transmission log"),
      platform::MessageKind::information);
}

}  // namespace claims::operations::menus
