/*
 * Works out what a claim import report contains and passes the printing or preview to callbacks
 * installed from outside. ImportReportRunOf or LastImportReportRun identifies the run,
 * ImportReportSetupOf chooses the order and filter of the process table, and ImportReportTotals
 * sums the rows by class. InstallImportReports has to come before a print or preview; without it a
 * print request ends as a log entry and a preview as a message.
 */
#include "claims/operations/import/import_report.h"

#include <exception>
#include <utility>

#include "claims/operations/import/import_kind.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/neighbour_services.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::import {
namespace {

// Held inside a function so that it is constructed on first use, even if the callbacks are
// installed while other static objects are still being set up.
ImportReportCalls& calls() {
  static ImportReportCalls c;
  return c;
}

std::string reportName(const ClaimImportKind& kind, bool rejects) {
  return std::string(kind.Word) + (rejects ? " claim import reject report" : " claim import report");
}

}  // namespace

// Method 1 ignores the file name. For the other methods an empty name keeps the default "<< N/A
// >>".
ImportReportRun ImportReportRunOf(const common::TClaimImportRequest& request, int method, const std::string& file) {
  ImportReportRun run;
  run.runDate = request.RunDateTime;
  if (method == kMethodIntermediate) {
    run.source = "Intermediate";
  } else if (!file.empty()) {
    run.source = file;
  }
  return run;
}

// The date stays 0 when the table can't be opened or has no row to read, so the caller gets a
// usable run in each case.
ImportReportRun LastImportReportRun(const ClaimImportKind& kind) {
  ImportReportRun run;
  try {
    dbaccess::TCBTable table;
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias(kind.ProcessTable);
    table.Open();
    table.SetTag("C_CLAIM");
    table.GoTop();
    if (!table.Eof() && table.ValidRecord()) run.runDate = table.FieldAsDate("DT_ENTERED");
  } catch (...) {
    // No table: the report says so when it opens it.
  }
  return run;
}

ImportReportSetup ImportReportSetupOf(const core::Core& core, const ClaimImportKind& kind, bool rejects,
                                      bool tableHasClistTag) {
  const core::Settings& s = core.settings;
  ImportReportSetup setup;
  setup.rejects = rejects;
  // Rejects leave early with an empty tag, no grouping and no forced page breaks, whatever the
  // sort settings say.
  if (rejects) {
    setup.filter = ".NOT.IMPORTED";
    return setup;
  }
  const bool sort = kind.Institutional ? s.ImportReportUB92SortByLobPayer : s.ImportReport1500SortByLobPayer;
  // Without the tag the rows come in claim order, which cannot be grouped.
  setup.sorted = sort && tableHasClistTag;
  setup.tag = setup.sorted ? "CLIST" : "C_CLAIM";
  // Page breaks depend on the grouping actually in effect: with both settings on but no CLIST tag,
  // the report uses C_CLAIM and forces none.
  setup.forcePageBreaks = setup.sorted && (kind.Institutional ? s.ImportReportUB92ForceLobPayerPageBreak
                                                              : s.ImportReport1500ForceLobPayerPageBreak);
  setup.filter = "IMPORTED";
  return setup;
}

// Trailing padding is dropped, so "MCA  " matches, but case counts. Some codes belong to one kind:
// "MCB" is medicare for professional claims and falls to other for institutional ones, while "HMO"
// is blue for both.
ImportClass ClassOfLob(std::string_view lob, bool institutional) {
  const std::string_view code = common::TrimRightView(lob);
  if (code == (institutional ? "MCA" : "MCB")) return ImportClass::medicare;
  if (code == (institutional ? "BC" : "BS") || code == "HMO") return ImportClass::blue;
  if (code == "MCD") return ImportClass::medicaid;
  if (code == "COM") return ImportClass::commercial;
  if (code == "CHA" || code == "TRI") return ImportClass::tricare;
  return ImportClass::other;
}

// There is no default case, so a compiler can warn when a class is added without a label; the last
// return serves values outside the enum.
const char* ClassLabel(ImportClass c, bool institutional) {
  switch (c) {
    case ImportClass::medicare: return "MEDICARE CLAIMS";
    case ImportClass::blue: return institutional ? "BLUE CROSS CLAIMS" : "BLUE SHIELD CLAIMS";
    case ImportClass::medicaid: return "MEDICAID CLAIMS";
    case ImportClass::commercial: return "COMMERCIAL CLAIMS";
    case ImportClass::tricare: return "TRICARE CLAIMS";
    case ImportClass::other: return "OTHER CLAIMS";
  }
  return "";
}

void ImportReportTotals::Add(bool rejects, bool imported, std::string_view lob, double amount, bool institutional) {
  // Equal flags mean the row belongs to the other report: an imported row is skipped when rejects
  // are listed, a rejected one when they are not.
  if (imported == rejects) return;
  // The enum value is the array index, so the order of ImportClass and the array size of 6 must
  // stay in step. An institutional "BC" row of 150.00 adds 1 to count[1] and 150.00 to charges[1],
  // and the same to the totals.
  const auto i = static_cast<std::size_t>(ClassOfLob(lob, institutional));
  ++count[i];
  charges[i] += amount;
  ++totalCount;
  totalCharges += amount;
}

// A date of 0 counts as not set. With only the through date set, the text begins with the blank.
std::string ServiceDatesText(platform::delphi::TDateTime from, platform::delphi::TDateTime thru) {
  std::string text = from == 0 ? "" : platform::delphi::FormatDateTime("mm/dd/yy", from);
  if (thru != 0) text += " " + platform::delphi::FormatDateTime("mm/dd/yy", thru);
  return text;
}

// The part after the semicolon formats negative amounts: 1234.5 gives "$1,234.50" and -12.5 gives
// "($12.50)".
std::string ChargesText(double amount) { return platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", amount); }

std::string ImportReportTitle(const core::Core& core, bool rejects) {
  return core.settings.ProductName + (rejects ? " CLAIM IMPORT REJECT DETAIL REPORT" : " CLAIM IMPORT DETAIL REPORT");
}

// Replaces both callbacks together; one left empty makes its report take the not-available path.
void InstallImportReports(ImportReportCalls c) { calls() = std::move(c); }

void PrintImportReport(const core::Core& core, const ClaimImportKind& kind, bool rejects, const ImportReportRun& run) {
  if (calls().print) {
    bool printed = false;
    try {
      // A false return and a standard exception are handled alike: one log line, and control goes
      // back to the import run.
      printed = calls().print(kind, rejects, run);
    } catch (const std::exception&) {
      printed = false;
    }
    if (!printed) core::WriteActivityLog(core, kind.ActivityLog, "Unable to print the " + reportName(kind, rejects));
    return;
  }
  // A program without the report forms (the scheduler's tests) says so in the log.
  core::WriteActivityLog(core, kind.ActivityLog, core::NotAvailableText(reportName(kind, rejects)));
}

// Unlike printing, nothing is caught here, so an exception from the preview reaches the caller.
void PreviewImportReport(const ClaimImportKind& kind, bool rejects, const ImportReportRun& run) {
  if (calls().preview) {
    calls().preview(kind, rejects, run);
    return;
  }
  platform::currentInteraction().message(core::NotAvailableText(reportName(kind, rejects)),
                                         platform::MessageKind::information);
}

}  // namespace claims::operations::import
