// The request list's changes to requests, on a handle of the header table
// of its own (tag E_REQNUM): hold and release, reactivate, delete with the
// lines, copy, the hold of a quick request the library failed on, and the
// bulk runs over the checked set.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/recordsets/document_record_sets.h"
#include "eligibility/document/request_document.h"
#include "eligibility/list/elig_list_rules.h"

namespace eligibility::list {

enum class StepResult { Done, Gone, NotEligible, Locked, Failed };

struct EligActionSetup {
  const document::RequestKind* kind = nullptr;
  core::recordsets::RecordSetContext records;  // engine, data folder, user
  DATA4 header = 0;                            // the action handle
  bool modifyRight = false, deleteRight = false;
  // Locks the current record; tableName empty: silently. Default: one try.
  std::function<bool(DATA4, std::string_view tableName)> lock;
  std::function<void(std::string_view)> log;  // the kind's activity log
};

class EligRequestActions {
 public:
  explicit EligRequestActions(EligActionSetup setup);

  // Positions the action handle on the request; false when gone.
  bool Seek(long request);
  // tableName: the lock label ("" in bulk runs).
  StepResult Hold(long request, bool hold, std::string_view tableName);
  StepResult Reactivate(long request, std::string_view tableName);
  StepResult Delete(long request, std::string_view tableName);
  // Locks the source, duplicates it to target with reset and lets the lock
  // go. Locked: the caller shows the copy's own message.
  // The new number is taken only once the source is locked, so a request
  // locked elsewhere burns none; target is -1 when none could be taken.
  StepResult Copy(long source, const std::function<long()>& takeNumber, long& target);
  // The quick request whose generation failed goes to "HLD" so no 270 run
  // sends it until the user releases it.
  StepResult HoldUngenerated(long request);
  // Whether the request passes the list's filter as it stands now.
  bool Passes(long request, const std::string& filter);
  // Clears E_RESPRPT of a request whose response left the archive.
  StepResult ClearResponseName(long request, std::string_view tableName);

 private:
  StepResult Change(long request, std::string_view tableName,
                    const std::function<bool(std::string_view location, std::string_view status)>& eligible,
                    const std::function<bool()>& write);
  std::string Field(const char* name) const;
  bool Assign(const char* name, std::string_view value);

  EligActionSetup s_;
};

// What a bulk run shows and asks.
class BulkRunHost {
 public:
  virtual ~BulkRunHost() = default;
  // "Processed i of n requests ..."
  virtual void Progress(int done, int total) = 0;
  // Escape was pressed since the last call (and is forgotten).
  virtual bool TakeAbortRequest() = 0;
  virtual bool ConfirmAbort() = 0;  // "Are you sure ... ?" Yes
};

struct BulkResult {
  int done = 0, skipped = 0;
  bool aborted = false, failed = false;
};

// Each checked entry in the set's order; Failed ends the run.
BulkResult RunBulk(const CheckedRequests& checked, const std::function<StepResult(long)>& step, BulkRunHost& host);

std::string ProgressText(int done, int total);

}  // namespace eligibility::list
