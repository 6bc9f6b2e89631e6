// The transmission detail and error report forms on the report layer:
// TrepPrepareUB92, TrepPrepareUB92Errors, TrepPrepare1500 and
// TrepPrepare1500Errors over a prepare process table, grouped by LOB/payer
// and provider, with the footers, the summary and the page breaks; and the
// printing and preview behind prepare_report_preview.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/cb_table.h"
#include "platform/reports/report.h"
#include "prepare/reports/prepare_report_preview.h"
#include "prepare/reports/prepare_report_rules.h"

namespace core::gui {
class TFrmReportPreview;
}

namespace prepare::reports::qt {

// The rows of the table's tag and filter, each read once as it becomes current.
class PrepareRowsSource : public platform::reports::DataSource {
 public:
  explicit PrepareRowsSource(dbaccess::TCBTable& table) : table_(table) {}
  std::function<void()> OnFirst;  // every layout starts here
  bool first() override;
  bool next() override;
  // The stored text of a field of the table ("" for one it lacks).
  std::string fieldText(std::string_view field) const override;
  const PrepareReportRow& Row() const { return row_; }

 private:
  bool read();
  dbaccess::TCBTable& table_;
  PrepareReportRow row_;
};

class TrepPrepare {
 public:
  explicit TrepPrepare(const PrepareReportForm& form);
  virtual ~TrepPrepare();
  TrepPrepare(const TrepPrepare&) = delete;
  TrepPrepare& operator=(const TrepPrepare&) = delete;

  const PrepareReportForm Form;
  // The form's dataset; the caller names its database and file before opening it.
  dbaccess::TCBTable ProcessTableSet;
  platform::reports::Report Report;

  platform::delphi::TDateTime PrepareDate;  // today at creation
  std::string ArchiveFileName = "<< UNKNOWN >>";
  std::string OutputFormatCode;

  // The group keys from the open table's fields.
  void ConfigureGroupBreaks();
  // Title, run values, page breaks, counters and the frequency check; every
  // layout starts with it.
  void ReportBeforePrint();

  PrepareReportCounters Counters;
  bool FrequencyAvailable = false;
  std::string ReportTitle;

 private:
  void buildPageBands(double width);
  void buildGroups(double width);
  void buildDetail();
  void buildSummary(double width);
  std::string groupKey(const std::vector<std::string>& fields) const;
  std::string payerText(const PrepareReportRow& row) const;

  PrepareRowsSource source_;
  PrepareTableFields fields_;
  PrepareGroupKeys keys_;
  bool pageBreaks_ = false, breakArmed_ = false;
  bool groupOpen_ = false, headingPending_ = false;
  std::string lob_, payerShown_, report_;
  platform::reports::Group* lobPayer_ = nullptr;
};

class TrepPrepareUB92 : public TrepPrepare {
 public:
  TrepPrepareUB92() : TrepPrepare({true, false}) {}
};
class TrepPrepareUB92Errors : public TrepPrepare {
 public:
  TrepPrepareUB92Errors() : TrepPrepare({true, true}) {}
};
class TrepPrepare1500 : public TrepPrepare {
 public:
  TrepPrepare1500() : TrepPrepare({false, false}) {}
};
class TrepPrepare1500Errors : public TrepPrepare {
 public:
  TrepPrepare1500Errors() : TrepPrepare({false, true}) {}
};

std::unique_ptr<TrepPrepare> MakePrepareReport(const PrepareReportForm& form);

// The calling order of every caller: the table opened on the database,
// the group breaks, tag CLIST, the filter of the mode, the run values.
// Throws when the table does not open.
std::unique_ptr<TrepPrepare> OpenPrepareReport(const PrepareReportForm& form, const std::string& database,
                                               const std::string& table, const PrepareReportRun& run);

// The claim type's report printer setting when that printer is installed,
// else empty (the default printer).
std::string PrepareReportPrinterName(bool institutional);

// Test seams; empty members do the real thing.
struct PrepareReportHooks {
  // Prints a laid-out report on the named printer (empty: the default).
  std::function<bool(platform::reports::Report&, const std::string& printerName)> Print;
  std::function<bool(bool showError)> CheckPrinter;               // CheckDefaultPrinter
  std::function<void(core::gui::TFrmReportPreview&)> Previewing;  // the preview shown, before its loop
  std::function<std::vector<std::string>()> Printers;             // the installed printers' names
};
PrepareReportHooks& prepareReportHooks();

}  // namespace prepare::reports::qt
