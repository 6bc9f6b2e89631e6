// The claim list's Reports menu: the claim detail report over the rows the
// list shows, current or archived.
#include <QComboBox>

#include "claims/operations/list/qt/claim_list_window.h"
#include "claims/operations/reports/claim_detail_tables.h"
#include "claims/operations/reports/qt/claim_detail_report.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::list::qt {

// While detailReportShowing_ is set, closeEvent refuses to close the window, which keeps query_
// and the callbacks below alive for the report.
void TfrmClaimList::PrintClaimDetailReport1Click() {
    reports::ClaimDatasetRows rows(*query_);
    reports::ClaimDetailReportRun run(professional_, busy_, detailReportShowing_, rows);
    run.databaseName = query_->DataBaseName();
    run.locationFilterText = platform::toAnsi(cbLocation->currentText());
    // The keys go over in the order the check marks are held, not in grid order; with nothing
    // checked the list stays empty.
    for (const auto& [key, row] : checked_.Entries()) run.checkList.push_back(key);
    run.workTable = WorkTable.get();
    run.suspendDisplay = [this] { SuspendDisplay(true); };
    run.resumeDisplay = [this] { SuspendDisplay(false); };
    run.datasetToFirstRow = [this] { ResetGrid(); };
    // The hook gets the run after its fields and callbacks are set and before printing starts.
    if (prepareDetailReport) prepareDetailReport(run);
    reports::PrintClaimDetailReport(run);
}

}  // namespace claims::operations::list::qt
