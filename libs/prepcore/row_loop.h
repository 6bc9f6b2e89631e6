// The walk over a prepare process table that both prepare libraries make:
// the output file is created, the table locked as a whole and walked in the
// order of its selected tag; each row is handed to the library, its outcome
// written back into the row and flushed; the callback runs after every
// fifth row and a cancel is seen after the row in hand.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "libs/prepcore/run_context.h"

namespace prepcore {

// A run that cannot go on (the order keys of the process table run out):
// result 98 with this message, and no file.
class RunRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RowOutcome {
  // False: the row is left as it was (a row the caller could not lock).
  bool handled = false;
  // 0, or the row code written into ERRCODE with its text in ERRTEXT.
  int code = 0;
};

struct BreakCounts {
  std::int32_t sections = 0;  // SUBBRK
  std::int32_t batches = 0;   // PRVBRK
};

class ProcessRowHooks {
 public:
  virtual ~ProcessRowHooks() = default;
  // After the lock, before the walk (the sort of the process table).
  virtual void BeforeRows(PrepareRunContext&) {}
  // One row, the process table on it. Records go through ctx.output; a
  // ValueTooLarge refuses the row (row code 98, nothing of it written).
  virtual RowOutcome ProcessRow(PrepareRunContext& ctx) = 0;
  // The break counts stored into the row after it.
  virtual BreakCounts CurrentBreakCounts() const { return {}; }
  // The library's own state of the run (counters, break state, numbers)
  // before a row, and back to it when the row is refused.
  virtual void SaveRowState() {}
  virtual void RestoreRowState() {}
  // After the walk, also after a cancel: the open section's trailers.
  virtual void AfterRows(PrepareRunContext&) {}
};

// Runs the walk over `processTable` (opened by the run with its order tag
// selected). Result: 0, 1 (cancelled), 4 (an exception, a failed write) or
// 98 (the lock, or a trailer value that does not fit). The lock is released
// on every way out; the output file is deleted unless the result is 0. The
// prepared and skipped totals are stored into the request.
int RunProcessRows(PrepareRunContext& ctx, const PrepareTable& processTable, ProcessRowHooks& hooks);

// "Unable to lock prepare process table (rc = -50)".
// The message of a run ended by a file trailer value that does not fit.
std::string FileTrailerTooLargeMessage(const ValueTooLarge& refused);
std::string LockFailedMessage(int rc);

}  // namespace prepcore
