/*
 * Picks the institutional (UB92) or professional (1500) version of the prepare set-up and of the
 * transmission log from one flag, so callers need not include either subsystem's header.
 */
#include "menus/menu_prepare_calls.h"

#include "prepare/gui/prepare_setup.h"
#include "prepare/log/transmit_log.h"

namespace claims::operations::menus {

bool RunPrepareSetup(bool institutional, common::TPrepareClaimsRequest& request,
                     prepare::run::TLocalPrepareClaimsInfo& info) {
  return institutional ? prepare::gui::RunUB92PrepareSetup(request, info)
                       : prepare::gui::Run1500PrepareSetup(request, info);
}

void ShowTransmitLog(bool institutional) {
  if (institutional)
    prepare::ShowUB92TransmitLog();
  else
    prepare::Show1500TransmitLog();
}

}  // namespace claims::operations::menus
