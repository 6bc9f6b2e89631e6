// The processing reports on the report layer (TrepProcessUB92,
// TrepProcess1500): the clean claims (mode 0) or the error claims (mode 1)
// of a run with their edit messages and the category totals; their printing
// after a run and from the dialog's preview.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "claims/operations/processing/process_report_lines.h"
#include "claims/operations/processing/process_run_info.h"
#include "platform/reports/report.h"

class QWidget;

namespace core::gui {
class TFrmReportPreview;
}

namespace claims::operations::processing::qt {

// One printed row: a claim (Line < 0) or one of its error lines.
struct ProcessReportRow {
  std::size_t Claim = 0;  // its place in the run's claims
  int Line = -1;
};

class TrepProcessReport : public platform::reports::DataSource {
 public:
  explicit TrepProcessReport(const ProcessingKind& kind);

  platform::reports::Report Report;
  int Mode = kCleanClaimsReport;
  int MessageLimit = 5;
  TDateTime RunTime = 0;
  std::string Lob, Tob, Provider;  // the criteria texts
  const std::vector<TProcessClaimRecord>* Claims = nullptr;

  // Title, criteria, rows and totals from the fields above; each layout
  // starts here again.
  void ReportBeforePrint();

  std::string ReportTitle, CriteriaLine;
  std::vector<ProcessReportRow> Rows;
  ReportSummary Summary;

  const ProcessingKind& Kind() const { return kind_; }

  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;

 private:
  const ProcessingKind& kind_;
  std::vector<std::vector<std::string>> lines_;  // the error lines shown, per claim
  std::size_t current_ = 0;
};

class TrepProcessUB92 : public TrepProcessReport {
 public:
  TrepProcessUB92() : TrepProcessReport(InstitutionalProcessing()) {}
};
class TrepProcess1500 : public TrepProcessReport {
 public:
  TrepProcess1500() : TrepProcessReport(ProfessionalProcessing()) {}
};

// Test seams; empty members do the real thing.
struct ProcessReportHooks {
  // Prints a prepared report on the named printer (empty: the default).
  std::function<bool(platform::reports::Report&, const std::string& printerName)> Print;
  std::function<bool(bool showError)> CheckPrinter;  // CheckDefaultPrinter
  std::function<void(core::gui::TFrmReportPreview&)> Previewing;  // the preview shown, before its loop
};
ProcessReportHooks& processReportHooks();

// Sets a report up for mode from the run record and the criteria texts.
void SetUpProcessReport(TrepProcessReport& report, int mode, const TProcessClaimsInfo& info,
                        const std::string& lob, const std::string& tob, const std::string& provider);

// Prints the report of mode without preview on the kind's report printer
// (the default printer when it is not installed).
bool PrintProcessReport(const ProcessingKind& kind, int mode, const TProcessClaimsInfo& info);

// The printing after a run: the clean claims report, then the error claims
// report when there are error claims or the setting asks for it. progress
// shows the dialog's text; showError lets the printer check show its box.
void AutoPrintProcessReports(const ProcessingKind& kind, const TProcessClaimsInfo& info,
                             const std::function<void(const std::string&)>& progress, bool showError);

// CheckDefaultPrinter (or its test seam): false when no default printer is
// assigned, after its box when showError.
bool ProcessReportPrinterReady(bool showError);

// The preview of the report of mode, modal to the caller until closed.
void PreviewProcessReport(const ProcessingKind& kind, int mode, const TProcessClaimsInfo& info,
                          const std::string& lob, const std::string& tob, const std::string& provider);

}  // namespace claims::operations::processing::qt
