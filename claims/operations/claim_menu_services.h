// The claims menus (claim lists, processing, import and printing) that the
// main window opens.
#pragma once

namespace claims::operations {

// The institutional (TfrmClaimMenu) and professional (TfrmClaimMenu1500)
// claims menus, modal.
void ShowClaimMenuUB92();
void ShowClaimMenu1500();

}  // namespace claims::operations
