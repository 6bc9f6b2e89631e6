/*
 * Changes single requests through one handle of the header table and runs such changes over a
 * checked set. The status and location changes share Change, which seeks, checks, locks, checks
 * again, writes and unlocks; delete and copy do their own locking and leave the work to the record
 * set functions. The methods all move the same handle, so its current record does not outlast the
 * next call. Expected obstacles come back as a StepResult, which RunBulk counts or stops on.
 */
#include "eligibility/list/elig_list_actions.h"

#include <cstdio>

namespace eligibility::list {

namespace {
// Bytes up to 32 count as blank. The cast keeps characters above 127 from turning negative and
// being cut off as well.
std::string Trim(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}
}  // namespace

EligRequestActions::EligRequestActions(EligActionSetup setup) : s_(std::move(setup)) {
  // The default lock makes one attempt and ignores the label; d4lock returns 0 on success.
  if (!s_.lock) s_.lock = [](DATA4 d, std::string_view) { return d4lock(d, d4recNo(d)) == 0; };
  // Seek searches by number in the selected tag, so this order must stay selected on the handle.
  if (const TAG4 tag = d4tag(s_.header, "E_REQNUM")) d4tagSelect(s_.header, tag);
}

bool EligRequestActions::Seek(long request) {
  if (request <= 0) return false;
  // Only 0 is an exact match; d4seekDouble returns other codes when it stops on a later key or at
  // the end. A record marked deleted can still be found through the index, hence the second check.
  return d4seekDouble(s_.header, static_cast<double>(request)) == 0 && d4deleted(s_.header) == 0;
}

bool EligRequestActions::Passes(long request, const std::string& filter) {
  if (!Seek(request)) return false;
  const EXPR4 e = expr4parse(s_.header, filter.c_str());
  if (!e) {
    // Clears the parse error, because a pending error makes later CodeBase calls on this session
    // fail. A filter that cannot be parsed counts as not passed.
    code4errorCode(s_.records.code, 0);
    return false;
  }
  const bool passes = expr4true(e) == 1;
  expr4free(e);
  return passes;
}

std::string EligRequestActions::Field(const char* name) const {
  const FIELD4 f = d4field(s_.header, name);
  return f ? Trim(f4str(f)) : std::string();
}

bool EligRequestActions::Assign(const char* name, std::string_view value) {
  const FIELD4 f = d4field(s_.header, name);
  return f && f4assign(f, std::string(value).c_str()) == 0;
}

// The first eligibility check spares a lock, and any message tied to it, for a request that is
// plainly unsuitable. Only the check under the lock decides. The write callback just fills the
// record buffer; the flush here stores it.
StepResult EligRequestActions::Change(long request, std::string_view tableName,
                                      const std::function<bool(std::string_view, std::string_view)>& eligible,
                                      const std::function<bool()>& write) {
  if (!Seek(request)) return StepResult::Gone;
  if (!eligible(Field("E_LOCATION"), Field("E_STATUS"))) return StepResult::NotEligible;
  const long rec = d4recNo(s_.header);
  if (!s_.lock(s_.header, tableName)) {
    code4errorCode(s_.records.code, 0);
    return StepResult::Locked;
  }
  // Read again under the lock: another station may have changed it.
  d4go(s_.header, rec);
  // The number is compared again so that the change cannot land on a record that now belongs to
  // another request.
  StepResult result = StepResult::Done;
  if (d4deleted(s_.header) != 0 || static_cast<long>(f4long(d4field(s_.header, "E_REQNUM"))) != request)
    result = StepResult::Gone;
  else if (!eligible(Field("E_LOCATION"), Field("E_STATUS")))
    result = StepResult::NotEligible;
  else if (!write() || d4flush(s_.header) != 0)
    result = StepResult::Failed;
  // Drops the changed mark so that a half-filled buffer is not written by the unlock or the next
  // move, for example when Reactivate has set the location but fails on the trace number.
  if (result != StepResult::Done) d4changed(s_.header, 0);
  d4unlock(s_.header);
  return result;
}

// Holding and releasing have different conditions. A release sets UNP whatever the status was
// before the hold, since that status is not kept.
StepResult EligRequestActions::Hold(long request, bool hold, std::string_view tableName) {
  const bool modify = s_.modifyRight;
  return Change(
      request, tableName,
      [&](std::string_view loc, std::string_view status) {
        return hold ? IsHoldable(modify, loc, status) : IsHeld(modify, loc, status);
      },
      [&] { return Assign("E_STATUS", hold ? "HLD" : "UNP"); });
}

// Moves a submitted request back to EL and empties the traces of its submission. The assignments
// stop at the first failure, and Change then discards the buffer.
StepResult EligRequestActions::Reactivate(long request, std::string_view tableName) {
  return Change(
      request, tableName, [](std::string_view loc, std::string_view) { return loc == "TR"; },
      [&] {
        return Assign("E_LOCATION", "EL") && Assign("E_STATUS", "UNP") && Assign("E_TRACENO", "") &&
               Assign("E_RESPRPT", "") && Assign("E_PROCDATE", "");
      });
}

StepResult EligRequestActions::ClearResponseName(long request, std::string_view tableName) {
  return Change(
      request, tableName, [](std::string_view, std::string_view) { return true; },
      [&] { return Assign("E_RESPRPT", ""); });
}

// Asks for no modify right and passes an empty label, so the lock stays silent. Success and
// failure are both logged when a log is set.
StepResult EligRequestActions::HoldUngenerated(long request) {
  const StepResult r = Change(
      request, "", [](std::string_view loc, std::string_view) { return loc == "EL"; },
      [&] { return Assign("E_STATUS", "HLD"); });
  if (s_.log)
    s_.log(r == StepResult::Done
               ? "Eligibility request " + std::to_string(request) + " held: its service type request was not generated."
               : "Eligibility request " + std::to_string(request) + " could not be held after a failed generation.");
  return r;
}

StepResult EligRequestActions::Delete(long request, std::string_view tableName) {
  // The right is checked before the handle is moved or anything is locked.
  if (!s_.deleteRight) return StepResult::NotEligible;
  if (!Seek(request)) return StepResult::Gone;
  if (!s_.lock(s_.header, tableName)) {
    code4errorCode(s_.records.code, 0);
    return StepResult::Locked;
  }
  const bool ok = core::recordsets::DeleteDocument(s_.records, s_.kind->RecordSets, request, s_.header, false);
  d4unlock(s_.header);
  return ok ? StepResult::Done : StepResult::Failed;
}

StepResult EligRequestActions::Copy(long source, const std::function<long()>& takeNumber, long& target) {
  // The target tells how far the copy came: 0 when the source was gone or locked, -1 when no
  // number was given, otherwise the number taken, even if the duplication then fails.
  target = 0;
  if (!Seek(source)) return StepResult::Gone;
  if (!s_.lock(s_.header, "")) {
    code4errorCode(s_.records.code, 0);
    return StepResult::Locked;
  }
  target = takeNumber();
  if (target == -1) {
    d4unlock(s_.header);
    return StepResult::Failed;
  }
  const bool ok = core::recordsets::DuplicateDocument(s_.records, s_.kind->RecordSets, source, target, 0, true);
  d4unlock(s_.header);
  return ok ? StepResult::Done : StepResult::Failed;
}

// The step must not alter the checked set, which is being walked. Locked, gone and ineligible
// requests count as skipped and the run goes on.
BulkResult RunBulk(const CheckedRequests& checked, const std::function<StepResult(long)>& step, BulkRunHost& host) {
  BulkResult r;
  const int total = checked.Count();
  int i = 0;
  for (const auto& [key, entry] : checked.Entries()) {
    // Taking the request also forgets it, so after a declined confirmation the run continues
    // without asking again.
    if (host.TakeAbortRequest() && host.ConfirmAbort()) {
      r.aborted = true;
      break;
    }
    const StepResult s = step(entry.claim);
    ++i;
    // A failed step is in neither count and reports no progress. With 5 requests and a failure on
    // the third, done and skipped add up to 2 and the last progress was 2 of 5.
    if (s == StepResult::Failed) {
      r.failed = true;
      break;
    }
    if (s == StepResult::Done)
      ++r.done;
    else
      ++r.skipped;
    host.Progress(i, total);
  }
  return r;
}

std::string ProgressText(int done, int total) {
  return "Processed " + std::to_string(done) + " of " + std::to_string(total) + " requests ...";
}

}  // namespace eligibility::list
