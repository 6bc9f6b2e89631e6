// Child-row work on the form's own table handles: appending a keyed row
// through a second handle, and renumbering the rows after a deleted one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/include/engine4.h"

namespace dbaccess {
class TCBTable;
}

namespace claims::framework {

// Writes the new row's key fields into the record buffer of the handle it
// is given; false refuses the row.
using ChildRowKeys = std::function<bool(DATA4 handle)>;

// Appends one row through a second handle of table's file, with five times
// the configured lock attempts, and returns its record number (0 on any
// failure). keys are written before the append, so the row is never seen
// without them, whatever happens to the caller's lock afterwards. The
// table's own handle keeps its position and locks; the lock attempts and
// the engine's error code are restored in every case.
std::int32_t AppendClaimChildRow(dbaccess::TCBTable& table, const ChildRowKeys& keys);

// The professional form's name of the same helper.
inline std::int32_t AppendBlankDetailRecord(dbaccess::TCBTable& table, const ChildRowKeys& keys) {
  return AppendClaimChildRow(table, keys);
}

// The record lock of the form's own handle on the appended row (d4lock by
// default; tests put a failing one in place).
using ChildRowLocker = std::function<int(DATA4 table, long recNo)>;

struct AppendedRow {
  std::int32_t recNo = 0;  // 0: the append or its keys failed
  int lockResult = 0;      // negative: the lock failed (the row exists, blank)
  bool ok() const { return recNo != 0 && lockResult >= 0; }
};

// The append with the form's own lock on the row: appends it blank, goes to
// it with the table's handle, locks it and then writes its keys.
AppendedRow AppendAndLockClaimChildRow(dbaccess::TCBTable& table, const ChildRowKeys& keys,
                                       const ChildRowLocker& lock = {});
// The roster's order: the row is appended with its keys, then locked, so no
// row without its number is ever seen and a failed lock leaves a row the
// discard of the roster's number finds.
AppendedRow AppendKeyedRowAndLock(dbaccess::TCBTable& table, const ChildRowKeys& keys, const ChildRowLocker& lock = {});

// Lowers seqField by one in every row of the claim (found through the claim
// tag) whose value is above `after` and that belongs (no test: every row).
// The table's tag, scope and position are put back. False when a row could
// not be locked (rows before it are renumbered).
bool RenumberClaimRows(dbaccess::TCBTable& table, const std::string& claimTag, std::int32_t claim,
                       const std::string& seqField, int after,
                       const std::function<bool(dbaccess::TCBTable&)>& belongs = {});

}  // namespace claims::framework
