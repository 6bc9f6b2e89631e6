// The claims menus (claim lists, processing, import and printing) that the
// main window opens.
#pragma once

#include <functional>

namespace claims::operations {

// The institutional (TfrmClaimMenu) and professional (TfrmClaimMenu1500)
// claims menus, modal.
void ShowClaimMenuUB92();
void ShowClaimMenu1500();

// The claims menus' process button: the Process right of the claim type,
// then the processing dialog with the user's processing settings.
void ProcessClaimsFromMenu(bool institutional);

// Until the claim list is built, the institutional menu is what the claim
// form installs here (empty: the function is reported as not available).
void SetClaimMenuUB92(std::function<void()> menu);
// The same for the professional menu.
void SetClaimMenu1500(std::function<void()> menu);

// The claim list window of a claim type, opened from the claims menus
// (empty until the window installs itself: reported as not available).
void ShowClaimList(bool professional);
void SetClaimListWindow(std::function<void(bool professional)> show);

}  // namespace claims::operations
