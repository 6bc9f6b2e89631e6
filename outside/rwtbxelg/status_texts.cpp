/*
 * Maps the status codes of the three jobs, batch prepare, service type request and Medicare HETS,
 * to fixed English texts. Each function is a plain switch over string literals, so the pointers
 * need no freeing and stay valid between calls. The codes of single skipped rows are not listed
 * here; BuildRequestSegments supplies the texts for the ones it returns.
 */
#include "outside/rwtbxelg/eligibility_library.h"

namespace rwtbxelg {

const char* PrepareStatusText(std::int32_t code) {
  switch (code) {
    case kPrepareDone: return "Eligibility/benefit request file prepared";
    case kPrepareCancelled: return "Eligibility/benefit request prepare cancelled by the user";
    case kPrepareNoRequest: return "No eligibility/benefit prepare request was given";
    case kPrepareNoProcessTable: return "The eligibility/benefit request process table could not be opened";
    case kPrepareNoRequestTables: return "The eligibility/benefit request tables could not be opened";
    case kPrepareBadFileName: return "The request file name is not a plain file name in the server folder";
    case kPrepareFileNotWritten: return "The eligibility/benefit request file could not be written";
    case kPrepareProcessTableNotUpdated: return "The eligibility/benefit request process table could not be updated";
    case kPrepareUnexpected: return "Unexpected error while preparing the eligibility/benefit request file";
    // An unlisted code still gets a text, so callers need no null test.
    default: return "Unknown eligibility/benefit request prepare status";
  }
}

const char* GenerateStatusText(std::int32_t code) {
  switch (code) {
    case kGenerateDone: return "Service type request generated";
    case kGenerateNoRequest: return "No service type request was given";
    case kGenerateTablesNotOpened: return "The eligibility/benefit request tables could not be opened";
    // Also the answer for a request number of zero or less.
    case kGenerateNotFound: return "The service type request was not found";
    case kGenerateLocked: return "The service type request is in use elsewhere";
    // Covers a failed unlock too, not only a failed append.
    case kGenerateWriteFailed: return "The service type request line could not be written";
    case kGenerateUnexpected: return "Unexpected error while generating the service type request";
    default: return "Unknown service type request status";
  }
}

const char* HetsStatusText(std::int32_t code) {
  switch (code) {
    case kHetsDone: return "Medicare HETS request file prepared";
    case kHetsNoRequest: return "No Medicare HETS request was given";
    // An empty server folder gives this code as well.
    case kHetsBadFileName: return "The Medicare HETS request file name is not a plain file name in the server folder";
    case kHetsMissingValue: return "The Medicare HETS request lacks its submitter, provider NPI, subscriber name or ID";
    case kHetsSeparator: return "A Medicare HETS request value holds a separator character";
    // Also returned when no control number could be drawn, before any request file is begun.
    case kHetsFileNotWritten: return "The Medicare HETS request file could not be written";
    case kHetsUnexpected: return "Unexpected error while preparing the Medicare HETS request file";
    default: return "Unknown Medicare HETS request status";
  }
}

}  // namespace rwtbxelg
