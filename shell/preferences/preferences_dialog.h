// The Preferences dialog: the settings a signed-on user may change, page by
// page, copied back into the in-memory settings on OK only.
#pragma once

#include <array>
#include <functional>

#include "core/forms/claim_field_list.h"

class QWidget;

namespace shell {

// Signs the user on, then shows the dialog modally on page startPage
// (0 General, 1 Claim List, 2 Claim Import, 3 Printing, 4 Data Comm,
// 5 ANSI-835, 6 Misc; a hidden page falls back to the first one shown).
void ShowPreferencesDialog(int startPage, QWidget* parent = nullptr);

// The claim list layouts the program works with (the main window keeps them
// and saves them at its end). The dialog edits copies and refills these on
// OK. Until a source is set it reads the per-user store and writes the
// layouts back there on OK.
using ClaimFieldListsSource =
    std::function<std::array<core::forms::TClaimFieldList, core::forms::kClaimListKindCount>&(bool institutional)>;
void SetPreferencesClaimFieldLists(ClaimFieldListsSource source);

}  // namespace shell
