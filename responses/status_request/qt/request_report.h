// The claim status request reports on the report layer: TrepRequestUB92,
// TrepRequestUB92Errors, TrepRequest1500 and TrepRequest1500Errors over a
// claim status request process table (BCSTATPR / BSSTATPR), grouped by
// LOB/payer/sub-break and by provider, with the requested (or, for the
// error forms, the refused) claims counted into the summary.
#pragma once

#include <memory>
#include <string>

#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/reports/report.h"

namespace responses::status_request::qt {

struct RequestReportForm {
  bool institutional = true;
  bool errors = false;
};

class RequestRowsSource;

class TrepRequest {
 public:
  explicit TrepRequest(const RequestReportForm& form);
  ~TrepRequest();
  TrepRequest(const TrepRequest&) = delete;
  TrepRequest& operator=(const TrepRequest&) = delete;

  const RequestReportForm Form;
  dbaccess::TCBTable ProcessTableSet;  // on the private database
  platform::reports::Report Report;
  platform::delphi::TDateTime RequestDate;  // today at creation

  int Count = 0;
  double Charges = 0;

  // Title, counters; every layout starts with it.
  void ReportBeforePrint();

 private:
  void build();
  std::string payerText() const;
  std::string providerText() const;
  std::string npiText() const;

  std::unique_ptr<RequestRowsSource> source_;
  std::string title_, lob_, payer_, report_, provider_, npi_;
  bool groupOpen_ = false, headingPending_ = false;
};

// The calling order of the callers: the table of the kind opened on the
// database, tag CLIST, the filter of the form, the request date. Throws
// when the table does not open.
std::unique_ptr<TrepRequest> OpenRequestReport(const RequestReportForm& form, const std::string& database,
                                               platform::delphi::TDateTime requestDate);

// The preview of the request dialog's view buttons and the claim menus.
bool PreviewClaimStatusRequestReport(const RequestReportForm& form, platform::delphi::TDateTime requestDate);

}  // namespace responses::status_request::qt
