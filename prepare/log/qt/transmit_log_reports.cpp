// The reprint from the transmission log: the transmission report forms over
// the run's copied detail table.
#include "prepare/log/transmit_log_reports.h"

#include "prepare/reports/prepare_report_preview.h"

namespace prepare::log {

void ShowTransmitLogReport(const TransmitLogReportRequest& request) {
  reports::PrepareReportRun run;
  run.PrepareDate = request.prepareDate;
  if (!request.archiveFileName.empty()) run.ArchiveFileName = request.archiveFileName;
  run.OutputFormatCode = request.outputFormatCode;
  if (request.errors)
    reports::PreviewPrepareErrorReport(request.institutional, request.tableName, run);
  else
    reports::PreviewPrepareDetailReport(request.institutional, request.tableName, run);
}

}  // namespace prepare::log
