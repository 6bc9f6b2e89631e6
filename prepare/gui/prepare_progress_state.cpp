/*
 * Keeps the progress window's state and prints the reports after a run.
 */
#include "prepare/gui/prepare_progress_state.h"

namespace prepare::gui {

bool PrepareProgressState::Activate() {
  if (!FirstActivation) return false;
  FirstActivation = false;
  return true;
}

void PrepareProgressState::RunEnded(bool succeeded, int prepared, int skipped) {
  Running = false;
  ResultOK = succeeded;
  // A failed run earns no view button, even if it had prepared rows.
  ShowViewResults = succeeded && prepared > 0;
  ShowViewErrors = succeeded && skipped > 0;
}

void AutoPrintPrepareReports(int prepared, int skipped, bool printErrorReport, PrepareReportPrinting& printing) {
  // With 0 prepared and 3 skipped both reports are printed; with neither, the printer is not even
  // checked.
  if (prepared <= 0 && skipped <= 0) return;
  if (!printing.CheckDefaultPrinter()) return;
  printing.Log("Auto-printing prepared claims reports");
  printing.Status("Printing prepared claims report ...");
  printing.Print(false);
  if (!printErrorReport && skipped <= 0) return;
  printing.Status("Printing error claims report ...");
  printing.Print(true);
}

}  // namespace prepare::gui
