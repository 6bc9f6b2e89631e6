// The stand-in of the outside eligibility library: the 270 batch of the
// prepare run, the completion of a quick service-type request and the
// Medicare HETS request, with the texts of their result codes.
#pragma once

#include <cstdint>
#include <string>

#include "eligibility/library/eligibility_records.h"
#include "platform/safefile/safe_file.h"

namespace rwtbxelg {

// Results of the 270 batch. 5 is the callers' own (library missing).
enum PrepareResult : std::int32_t {
  kPrepareDone = 0,
  kPrepareCancelled = 1,
  kPrepareNoRequest = 2,
  kPrepareNoProcessTable = 3,
  kPrepareNoRequestTables = 4,
  kPrepareBadFileName = 6,
  kPrepareFileNotWritten = 7,
  kPrepareProcessTableNotUpdated = 8,
  kPrepareUnexpected = 9,
};

// The codes a skipped row gets in ERRCODE.
enum RowError : std::int32_t {
  kRowInUse = 101,
  kRowRequestMissing = 102,
  kRowNoSourceId = 103,
  kRowNoReceiverId = 104,
  kRowNoSubscriberId = 105,
  kRowNoSubscriberName = 106,
  kRowSeparator = 107,
};

enum GenerateResult : std::int32_t {
  kGenerateDone = 0,
  kGenerateNoRequest = 2,
  kGenerateTablesNotOpened = 3,
  kGenerateNotFound = 4,
  kGenerateLocked = 6,
  kGenerateWriteFailed = 7,
  kGenerateUnexpected = 9,
};

enum HetsResult : std::int32_t {
  kHetsDone = 0,
  kHetsNoRequest = 2,
  kHetsBadFileName = 3,
  kHetsMissingValue = 4,
  kHetsSeparator = 6,
  kHetsFileNotWritten = 7,
  kHetsUnexpected = 9,
};

std::int32_t PrepareEligibilityBatch(eligibility::TEligibilityPrepareRequest& request,
                                     eligibility::EligibilityStatusCallback progress);
// Makes a running batch stop at its next row and return 1.
void CancelEligibilityBatch();
std::int32_t CompleteServiceTypeRequest(eligibility::TServiceTypeEligibilityRequest& request);
std::int32_t PrepareHetsRequest(eligibility::TMedicareHETSPrepareRequest& request);

// Fixed zero-terminated texts, "" never: an unknown code has its own text.
const char* PrepareStatusText(std::int32_t code);
const char* GenerateStatusText(std::int32_t code);
const char* HetsStatusText(std::int32_t code);

// --- shared by the three operations ---

// A folder of the request head as a folder value ('/' separators, closing '/').
std::string HeadFolder(const common::ShortString<255>& text);

// The next interchange control number (1..999,999,999), kept in
// RWTBXELG.ICN in the server folder under a lock; never below the count of
// seconds since 2024, so a lost or reset file does not bring back old
// numbers. 0 when the folder cannot be written.
std::int32_t NextInterchangeControlNumber(const std::string& serverDir);

// "CCYYMMDD" and "HHMM" of a date-time (now when 0).
std::string X12Date(double dateTime);
std::string X12Time(double dateTime);

// A file written complete under a temporary name beside its target and
// renamed over it only by Commit; dropped without Commit, an earlier file
// stays as it was.
// A request file written whole under a temporary name of the target's own
// pattern, held under a lock until it is renamed into place: one whose
// writer is gone is what a killed call left (prepcore::RemoveAbandonedOutputFiles
// finds it).
class StagedFile {
 public:
  bool Stage(const std::string& target, const std::string& bytes);
  bool Commit() { return temp_.Commit(); }

 private:
  platform::SafeTemporary temp_;
};

}  // namespace rwtbxelg
