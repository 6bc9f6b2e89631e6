// A quick service-type request gets its line 1 from its header row, under
// the header's record lock; a request that has lines is left as it is.
#include "common/text_util.h"
#include "eligibility/library/process_table.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/prepare_table.h"
#include "outside/rwtbxelg/eligibility_library.h"

namespace rwtbxelg {
namespace {

std::int32_t complete(eligibility::TServiceTypeEligibilityRequest& request) {
  const bool institutional = request.Institutional != 0;
  const CODE4 session = static_cast<CODE4>(static_cast<std::int32_t>(request.Head.Head.CodeBaseHandle));
  const std::string dataDir = HeadFolder(request.Head.Head.DataDir);
  const long number = request.RequestNumber;
  // Numbers below 1 are answered as not found before any table is opened.
  if (number <= 0) return kGenerateNotFound;

  prepcore::PrepareTableSet tables;
  DATA4 header = 0, lines = 0;
  try {
    header = prepcore::OpenPrepareTable(session, dataDir, eligibility::EligibilityRequestTableName(institutional),
                                        "E_REQNUM", tables)
                 .data;
    lines = prepcore::OpenPrepareTable(session, dataDir,
                                       eligibility::EligibilityRequestLinesTableName(institutional), "EL_REQNUM", tables)
                .data;
  } catch (const prepcore::PrepareAbort&) {
    // CodeBase keeps an error on the session and refuses later work while it stands. The session
    // belongs to the caller, so the error is cleared before returning.
    code4errorCode(session, 0);
    return kGenerateTablesNotOpened;
  }
  // The seek runs without a lock and only finds the record number. The row may change until the
  // lock holds, so it is read again afterwards.
  if (d4seekDouble(header, static_cast<double>(number)) != 0) return kGenerateNotFound;
  const long rec = d4recNo(header);
  if (d4lock(header, rec) != 0) {
    code4errorCode(session, 0);
    return kGenerateLocked;
  }
  // The row as it is now, under the lock.
  d4go(header, rec);
  const prepcore::BoundTable h(session, header);
  std::int32_t result = kGenerateDone;
  if (d4seekDouble(lines, static_cast<double>(number)) != 0) {
    // A field missing from the table fails the assignment, and so the whole append.
    const auto assign = [&](const char* field, const std::string& value) {
      const FIELD4 f = d4field(lines, field);
      return f != 0 && f4assign(f, value.c_str()) == 0;
    };
    const std::string service = h.Text("E_SVTYPE"), facility = h.Text("E_FACTYPE");
    // f4str returns a buffer that its next call overwrites, so each date is copied at once.
    const std::string from = common::Trim(f4str(d4field(header, "E_SERVFROM")));
    const std::string thru = common::Trim(f4str(d4field(header, "E_SERVTHRU")));
    // The chain stops at the first failure, and d4append is reached only when every field was
    // assigned, so no half-filled line is stored.
    bool ok = d4appendStart(lines, 0) == 0 && d4blank(lines) == 0;
    ok = ok && f4assignLong(d4field(lines, "EL_REQNUM"), number) == 0 &&
         f4assignLong(d4field(lines, "EL_LINE"), 1) == 0 && assign("EL_SVTYPE", service);
    if (ok && (!from.empty() || !thru.empty()))
      ok = assign("EL_ELDTQ", "291") && assign("EL_ELDTFR", from) && assign("EL_ELDTTH", thru);
    if (ok && !facility.empty()) ok = assign("EL_AICD01", facility) && assign("EL_AICDQ01", "ZZ");
    ok = ok && d4append(lines) == 0;
    if (!ok) {
      code4errorCode(session, 0);
      result = kGenerateWriteFailed;
    }
    // A failed unlock turns success into a write failure but does not hide an earlier error.
    if (d4unlock(lines) != 0 && result == kGenerateDone) result = kGenerateWriteFailed;
  }
  if (d4unlock(header) != 0 && result == kGenerateDone) result = kGenerateWriteFailed;
  code4errorCode(session, 0);
  return result;
}

}  // namespace

std::int32_t CompleteServiceTypeRequest(eligibility::TServiceTypeEligibilityRequest& request) {
  try {
    return complete(request);
  } catch (...) {
    return kGenerateUnexpected;
  }
}

}  // namespace rwtbxelg
