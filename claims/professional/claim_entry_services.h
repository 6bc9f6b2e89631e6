// The professional claim entry form, as the program shell sees it.
#pragma once

namespace claims::professional {

// Frees the kept claim form and its frames, when one is kept.
void FreeClaim();

}  // namespace claims::professional
