// The last import run's report as the claim menus once previewed it, under
// the claim import lock that it takes itself.
#pragma once

namespace claims::operations::import::qt {

// The last run's report of the kind (rejects: its rejected claims), previewed
// under the claim import lock.
void PreviewLastClaimImportReport(bool institutional, bool rejects);

}  // namespace claims::operations::import::qt
