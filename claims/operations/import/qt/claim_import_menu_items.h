// The claim menus' import items, shared by both kinds: "&Last Claim Import
// Report" with its accepted and rejected claims, and "&Reverse Claim Import".
#pragma once

class QGridLayout;
class QWidget;

namespace claims::operations::import::qt {

// Adds the items to a menu's grid from `row` on; returns the next free row.
int AddClaimImportMenuItems(QWidget& menu, QGridLayout& grid, int row, bool institutional);

// The last run's report of the kind (rejects: its rejected claims), previewed
// under the claim import lock.
void PreviewLastClaimImportReport(bool institutional, bool rejects);

}  // namespace claims::operations::import::qt
