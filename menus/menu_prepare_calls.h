// The claims menus' calls into the prepare set-up dialog and the
// transmission log, kept in one place.
#pragma once

namespace common {
struct TPrepareClaimsRequest;
}
namespace prepare::run {
struct TLocalPrepareClaimsInfo;
}

namespace claims::operations::menus {

// The prepare set-up dialog of the claim type: true when it closed with OK
// and filled the request and the options.
bool RunPrepareSetup(bool institutional, common::TPrepareClaimsRequest& request,
                     prepare::run::TLocalPrepareClaimsInfo& info);

// The transmission log window of the claim type, modal.
void ShowTransmitLog(bool institutional);

}  // namespace claims::operations::menus
