// The archives of staged ANSI responses (997 and 824 acknowledgments, 277
// claim status, 271 eligibility) that start-up housekeeping loads and purges,
// and what the claim menus open of the request runs and response logs.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"
#include "responses/archives/response_archive.h"
#include "responses/eligibility/eligibility_archive.h"

namespace responses {

// The 997/999, 824 and 277 loads and purges are those of the archives.
bool LoadEligibilityResponseArchive(bool isInstitutional);
bool PurgeEligibilityResponseArchive(bool isInstitutional);

// The 276 request run window, modal; the caller holds the claim status lock.
void RunUB92ClaimStatusRequestPrepare();
void Run1500ClaimStatusRequestPrepare();

// The response logs, modal; each takes its own lock. The acknowledgment and
// claim status and eligibility logs are the windows of responses_logs_qt.
void ShowAnsi997AcknowledgmentLog(bool isInstitutional);
void ShowClaimStatusResponseLog(bool isInstitutional);
void ShowEligibilityResponseLog(bool isInstitutional);

// The last 276 run's report over its process table (BCSTATPR / BSSTATPR,
// tag CLIST): the requested claims, or with errors the refused ones
// (TrepRequestUB92 / TrepRequestUB92Errors and their professional twins).
// The caller holds the claim status lock.
struct RequestReportSetup {
  bool institutional = true;
  bool errors = false;
  std::string alias, tag, filter;
  platform::delphi::TDateTime runDate = 0;
  int printerIndex = -1;  // -1: the default printer
};
void PreviewClaimStatusRequestReport(const RequestReportSetup& setup);

}  // namespace responses
