// The prepare set-up dialogs as the claim menus call them: each shows its
// dialog modally and, when it closes with OK, fills the request and the
// options for ExecuteUB92ClaimPrepare / Execute1500ClaimPrepare and returns
// True; False when it was cancelled, with both left as they were. The caller
// holds exclusive system access around the dialog and the run. Implemented by
// the forms of prepare/gui/qt (library prepare_gui_qt).
#pragma once

namespace common {
struct TPrepareClaimsRequest;
}
namespace prepare::run {
struct TLocalPrepareClaimsInfo;
}

namespace prepare::gui {

bool RunUB92PrepareSetup(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info);
bool Run1500PrepareSetup(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info);

}  // namespace prepare::gui
