// The transmission detail report (the rows prepared) and the transmission
// errors detail report (the rows not prepared) of either claim type over a
// prepare process table: the table of a run's private copy (BCPREPPR /
// BSPREPPR) or a copy of an archived one. The table is opened on the
// workstation's private database, its CLIST tag selected and filtered on
// "PREPARED" or ".NOT.PREPARED"; printing goes to the claim type's report
// printer setting (the default printer when that one is not installed).
// Implemented by the report forms in prepare/reports/qt (prepare_reports_qt).
#pragma once

#include <string>

#include "platform/delphi/date_time.h"

namespace prepare::reports {

inline constexpr const char* kPrivateDatabaseName = "cdbPrivate";

// The run values in the page heading.
struct PrepareReportRun {
  platform::delphi::TDateTime PrepareDate = 0;  // 0: today
  std::string ArchiveFileName = "<< UNKNOWN >>";
  std::string OutputFormatCode;  // "E", or "A" + the ANSI version text
};

// Previews: the default-printer check first (its message shown), then the
// shared preview window, modal to the caller until it closes. False when
// the check failed or the table could not be opened.
bool PreviewPrepareDetailReport(bool institutional, const std::string& table, const PrepareReportRun& run);
bool PreviewPrepareErrorReport(bool institutional, const std::string& table, const PrepareReportRun& run);

// Prints without preview; the caller has made the default-printer check.
// False when the table could not be opened or the printing failed.
bool PrintPrepareDetailReport(bool institutional, const std::string& table, const PrepareReportRun& run);
bool PrintPrepareErrorReport(bool institutional, const std::string& table, const PrepareReportRun& run);

}  // namespace prepare::reports
