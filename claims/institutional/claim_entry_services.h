// The institutional claim entry form, as the program shell sees it.
#pragma once

namespace claims::institutional {

// Frees the kept claim form and its frames, when one is kept.
void FreeClaim();

}  // namespace claims::institutional
