// The import report form: TrepImportUB92 and its professional twin
// TrepImport1500 over the process table of the last run, in detail or
// reject mode, grouped by LOB/payer and provider when sorted; and the
// printing and preview that the import run and dialog call.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "claims/operations/import/import_report.h"
#include "platform/reports/report.h"

namespace dbaccess {
class TCBTable;
}
namespace core::gui {
class TFrmReportPreview;
}

namespace claims::operations::import {
struct ClaimImportKind;
}

namespace claims::operations::import::qt {

// The rows of the table's current order and filter.
class ProcessRowsSource : public platform::reports::DataSource {
 public:
  explicit ProcessRowsSource(dbaccess::TCBTable& table) : table_(table) {}
  std::function<void()> OnFirst;  // every generation starts here
  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;
  dbaccess::TCBTable& Table() const { return table_; }

 private:
  dbaccess::TCBTable& table_;
};

class TrepImport {
 public:
  TrepImport(const ClaimImportKind& kind, dbaccess::TCBTable& processTableSet, const ImportReportSetup& setup,
             const ImportReportRun& run);
  virtual ~TrepImport();

  platform::reports::Report Report;
  ImportReportTotals Totals;
  const ImportReportSetup Setup;
  const ImportReportRun Run;

  void ReportBeforePrint();

 private:
  void buildHeader(double width);
  void buildGroups(double width);
  void buildDetail();
  void buildSummary(double width);
  std::string payerText(const std::string& payerID, const std::string& lob);
  bool counts() const;

  const ClaimImportKind& kind_;
  ProcessRowsSource source_;
  platform::reports::Group* lobPayer_ = nullptr;
  bool breakArmed_ = false;
  bool groupOpen_ = false, headerPending_ = false;
  int providerCount_ = 0, lobPayerCount_ = 0;
  double providerCharges_ = 0, lobPayerCharges_ = 0;
  std::string payerKey_, payerShown_;
};

class TrepImportUB92 : public TrepImport {
 public:
  TrepImportUB92(dbaccess::TCBTable& table, const ImportReportSetup& setup, const ImportReportRun& run);
};
class TrepImport1500 : public TrepImport {
 public:
  TrepImport1500(dbaccess::TCBTable& table, const ImportReportSetup& setup, const ImportReportRun& run);
};

// Opens the kind's process table for the mode: alias, tag, filter.
void OpenImportProcessTable(dbaccess::TCBTable& table, const ClaimImportKind& kind, bool rejects,
                            ImportReportSetup& setup);
std::unique_ptr<TrepImport> MakeImportReport(const ClaimImportKind& kind, dbaccess::TCBTable& table,
                                             const ImportReportSetup& setup, const ImportReportRun& run);

// Test seams; empty members do the real thing.
struct ImportReportHooks {
  std::function<bool(platform::reports::Report&)> Print;
  std::function<void(core::gui::TFrmReportPreview&)> Previewing;  // the preview shown, before its loop
};
ImportReportHooks& importReportHooks();

// Installs the printing and the preview behind PrintImportReport and PreviewImportReport.
void InstallImportReportForms();

}  // namespace claims::operations::import::qt
