// The archives of staged ANSI responses (997 and 824 acknowledgments, 277
// claim status, 271 eligibility) that start-up housekeeping loads and purges,
// and what the claim menus open of the response logs. The 276 request run
// and its report are those of responses::status_request::qt.
#pragma once

#include <string>

#include "platform/delphi/date_time.h"
#include "responses/archives/response_archive.h"
#include "responses/eligibility/eligibility_archive.h"

namespace responses {

// The 997/999, 824 and 277 loads and purges are those of the archives.
bool LoadEligibilityResponseArchive(bool isInstitutional);
bool PurgeEligibilityResponseArchive(bool isInstitutional);

// The response logs, modal; each takes its own lock. The acknowledgment and
// claim status and eligibility logs are the windows of responses_logs_qt.
void ShowAnsi997AcknowledgmentLog(bool isInstitutional);
void ShowClaimStatusResponseLog(bool isInstitutional);
void ShowEligibilityResponseLog(bool isInstitutional);

}  // namespace responses
