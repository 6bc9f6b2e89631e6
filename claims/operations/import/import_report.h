// The import reports over the process table of the last run: the detail
// report of the imported claims and the reject report. Here is what they
// compute without Qt (the set-up of the table, the line-of-business classes
// of the summary, the totals, the texts of a row); the report form
// (TrepImportUB92 / TrepImport1500) is on the Qt side, which installs the
// printing and the preview.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/claim_import_records.h"
#include "platform/delphi/date_time.h"

namespace core {
class Core;
}

namespace claims::operations::import {

struct ClaimImportKind;

// The run a report shows: its start and its input.
struct ImportReportRun {
  platform::delphi::TDateTime runDate = 0;
  std::string source = "<< N/A >>";
};
// The map file name (method 0), "Intermediate" (1) or the EMC file name (2).
ImportReportRun ImportReportRunOf(const common::TClaimImportRequest& request, int method, const std::string& file);

// The claim menus' run: the date of the table's first row in claim order,
// the source left at "<< N/A >>".
ImportReportRun LastImportReportRun(const ClaimImportKind& kind);

// How the report opens the process table.
struct ImportReportSetup {
  bool rejects = false;
  bool sorted = false;           // LOB/payer/provider order and grouping
  bool forcePageBreaks = false;  // each LOB/payer group and the summary on a new page
  std::string tag;               // "" record order
  std::string filter;
};
ImportReportSetup ImportReportSetupOf(const core::Core& core, const ClaimImportKind& kind, bool rejects,
                                      bool tableHasClistTag);

enum class ImportClass { medicare, blue, medicaid, commercial, tricare, other };
inline constexpr std::array kImportClasses{ImportClass::medicare, ImportClass::blue,    ImportClass::medicaid,
                                           ImportClass::commercial, ImportClass::tricare, ImportClass::other};
ImportClass ClassOfLob(std::string_view lob, bool institutional);
const char* ClassLabel(ImportClass c, bool institutional);

// The counters of one report, reset when it starts.
struct ImportReportTotals {
  std::array<int, 6> count{};
  std::array<double, 6> charges{};
  int totalCount = 0;
  double totalCharges = 0;
  // A row counts when IMPORTED agrees with the mode.
  void Add(bool rejects, bool imported, std::string_view lob, double amount, bool institutional);
};

// "mm/dd/yy", followed by a blank and the through date when it is set.
std::string ServiceDatesText(platform::delphi::TDateTime from, platform::delphi::TDateTime thru);
// "$#,##0.00;($#,##0.00)".
std::string ChargesText(double amount);
std::string ImportReportTitle(const core::Core& core, bool rejects);

// The printing of the run's automatic printing (false: not printed) and the
// import dialog's preview, installed by the report form's side. Stays: the
// import run is without Qt and runs unattended for the scheduler.
struct ImportReportCalls {
  std::function<bool(const ClaimImportKind&, bool rejects, const ImportReportRun&)> print;
  std::function<void(const ClaimImportKind&, bool rejects, const ImportReportRun&)> preview;
};
void InstallImportReports(ImportReportCalls calls);

// Prints one report (rejects: the reject report) of the kind's last run; a
// failure is logged, and the run goes on.
void PrintImportReport(const core::Core& core, const ClaimImportKind& kind, bool rejects, const ImportReportRun& run);
// Previews one report; the caller holds the claim import lock.
void PreviewImportReport(const ClaimImportKind& kind, bool rejects, const ImportReportRun& run);

}  // namespace claims::operations::import
