// TrepEligibilityRequest and TrepEligibilityRequestErrors: the requests a
// 270 run wrote, or skipped with their errors, from its kept process table
// in ELIST order, grouped by LOB, information source and submitter break
// (repeated on each page) and by information receiver.
#pragma once

#include <memory>
#include <string>

#include "eligibility/eligibility_forms.h"
#include "eligibility/prepare/report_texts.h"
#include "platform/engine/include/engine4.h"
#include "platform/reports/report.h"

namespace eligibility::qt {

class ProcessRowsSource;

class TrepEligibilityRequest {
 public:
  // table: the process table (full path without extension), opened here on
  // tag ELIST; rows are those with REQUESTED (the error report: without).
  TrepEligibilityRequest(CODE4 session, const std::string& table, const EligibilityReportSetup& setup,
                         const std::string& productName, PayerNameLookup payerName, ProviderNameLookup providerName);
  virtual ~TrepEligibilityRequest();
  TrepEligibilityRequest(const TrepEligibilityRequest&) = delete;
  TrepEligibilityRequest& operator=(const TrepEligibilityRequest&) = delete;

  bool IsOpen() const;
  platform::reports::Report Report;
  int TotalRequests() const { return total_; }

 private:
  void build();

  EligibilityReportSetup setup_;
  std::string title_;
  PayerNameLookup payerName_;
  ProviderNameLookup providerName_;
  std::unique_ptr<ProcessRowsSource> source_;
  int total_ = 0;
  bool groupOpen_ = false, headingPending_ = false;
};

class TrepEligibilityRequestErrors : public TrepEligibilityRequest {
 public:
  using TrepEligibilityRequest::TrepEligibilityRequest;
};

// The names the report prints, from the program's payer and provider tables
// of the claim type.
PayerNameLookup ProgramPayerNames(bool institutional);
ProviderNameLookup ProgramProviderNames(bool institutional);

// The report of the setup over the process table of its claim type, in the
// preview window. The caller holds the eligibility lock.
void ShowEligibilityRequestReport(const EligibilityReportSetup& setup);

}  // namespace eligibility::qt
