// The reprint of a logged run's transmission details or errors: what the
// log window hands the report of the run's process table.
#pragma once

#include <functional>
#include <string>

#include "platform/delphi/date_time.h"

namespace prepare::log {

struct TransmitLogReportRequest {
  bool institutional = true;
  bool errors = false;             // the errors report, else the details report
  std::string privateFolder;       // the folder of the copied detail table (database cdbPrivate)
  std::string tableName;           // its alias there ("dyna" + four digits)
  std::string tag = "CLIST";
  std::string filter;              // "PREPARED" (details) or ".NOT.PREPARED" (errors)
  platform::delphi::TDateTime prepareDate = 0;  // XLDATE
  std::string archiveFileName;     // XLFILENAME
  std::string outputFormatCode;    // XLFORMAT
  std::string printerName;         // PrepareReportPrinter / PrepareReportPrinter1500
};

// Shows the report's preview and returns when it has closed.
using TransmitLogReportFunction = std::function<void(const TransmitLogReportRequest&)>;

// The program's report of a logged run.
void ShowTransmitLogReport(const TransmitLogReportRequest& request);

}  // namespace prepare::log
