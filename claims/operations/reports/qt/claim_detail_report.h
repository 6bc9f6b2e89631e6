// The claim detail report (TrepClaimDetail, professional TrepClaimDetail1500)
// over the claim list's current dataset, and the list's command that
// previews it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/operations/reports/claim_detail_rules.h"
#include "claims/operations/reports/claim_detail_tables.h"
#include "platform/reports/report.h"

namespace claims::operations::reports {

struct ClaimDetailOptions {
  std::string productName;           // the "ProductName" setting
  bool lineCount = false;            // IncludeUB92/1500ClaimDetailLineCount
  std::vector<std::string> checkList;  // 10-digit claim numbers; empty: every claim
  // The claim's NPI rule asks for the NPI (lob, payer); the program's rule
  // lists by default.
  std::function<bool(const std::string&, const std::string&)> npiRequired;
};

class TrepClaimDetail {
 public:
  // dataset: the list's rows; tables: lines and payments (kept by the caller).
  TrepClaimDetail(platform::reports::DataSource& dataset, ClaimDetailTables& tables, ClaimDetailOptions options,
                  bool professional = false);
  virtual ~TrepClaimDetail();

  platform::reports::Report Report;
  ClaimDetailTotals Totals;
  bool Professional() const { return professional_; }

  void ReportBeforePrint();
  void ReportAfterPrint();

 private:
  class Rows;
  bool QRBand1BeforePrint(const platform::reports::DataSource& row);
  bool QRSubDetail1BeforePrint(const platform::reports::DataSource& row);
  void Build();

  ClaimDetailTables& tables_;
  ClaimDetailOptions options_;
  bool professional_;
  std::unique_ptr<Rows> rows_;
  // The current claim's computed texts, set as its band prints.
  std::string units_;
  ClaimPaymentSums sums_;
};

class TrepClaimDetail1500 : public TrepClaimDetail {
 public:
  TrepClaimDetail1500(platform::reports::DataSource& dataset, ClaimDetailTables& tables, ClaimDetailOptions options)
      : TrepClaimDetail(dataset, tables, std::move(options), true) {}
};

// What PrintClaimDetailReport1Click needs of the claim list.
struct ClaimDetailReportRun {
  ClaimDetailReportRun(bool isProfessional, bool& busy, bool& running, platform::reports::DataSource& rows)
      : professional(isProfessional), listBusy(busy), reportRunning(running), dataset(rows) {}
  bool professional = false;
  bool& listBusy;
  bool& reportRunning;
  platform::reports::DataSource& dataset;
  std::string databaseName;         // the dataset's ("cdbOrb" or the archive's)
  std::string locationFilterText;   // the location box's text
  std::vector<std::string> checkList;
  // The list's work table, opened here on the payment table when payments
  // are included; nullptr: none.
  dbaccess::TCBTable* workTable = nullptr;
  std::function<void()> suspendDisplay, resumeDisplay, datasetToFirstRow;
  // CheckDefaultPrinter(True), and the preview (modal); defaults: the real ones.
  std::function<bool()> checkPrinter;
  std::function<void(platform::reports::Report&)> preview;
};
// False when it did not run (busy, already running, no printer).
bool PrintClaimDetailReport(ClaimDetailReportRun& run);

}  // namespace claims::operations::reports
