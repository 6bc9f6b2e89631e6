// The claim status request library behind RWTBCREQ and RWTBSREQ: it walks
// the run's process table in CLIST order through the caller's engine,
// writes the request file of the requestable rows, marks them and reports
// its counts in the request record.
#pragma once

#include <cstdint>

#include "responses/status_request/status_request_records.h"

namespace outside::status_request {

// Result codes; 5 is left to the caller (library missing or incomplete).
enum StatusRequestResult : std::int32_t {
  kRequestDone = 0,
  kRequestCancelled = 1,
  kRequestTableNotOpened = 2,
  kRequestBadFileName = 3,
  kRequestFileNotWritten = 4,
  kRequestTableNotUpdated = 6,
  kRequestFailed = 7,
};

// Why a row was not requested (ERRCODE).
enum SkipReason : int {
  kSkipClaimInUse = 1,
  kSkipNoPayer = 2,
  kSkipSeparator = 3,
};

std::int32_t PrepareClaimStatusRequest(responses::status_request::TClaimStatusPrepareRequest& request,
                                       const responses::status_request::ClaimStatusCallback& callback,
                                       bool institutional);
// Asks the running prepare to end after the row in hand.
void CancelClaimStatusRequest();
// A fixed text for every result code.
const char* ClaimStatusRequestMessage(std::int32_t code);

}  // namespace outside::status_request
