// The claims menus' processing start, as the processing run gives it.
#pragma once

namespace claims::operations {

// The claims menus' process button: the Process right of the claim type,
// then the processing dialog with the user's processing settings.
void ProcessClaimsFromMenu(bool institutional);

}  // namespace claims::operations
