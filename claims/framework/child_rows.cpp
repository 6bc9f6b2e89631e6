#include "claims/framework/child_rows.h"

#include <cstdio>

#include "dbaccess/cb_table.h"

namespace claims::framework {

namespace {

// The engine's lock attempts for a scope, and its error code cleared on the
// way out.
class LockAttemptsScope {
 public:
  LockAttemptsScope(CODE4 engine, int factor) : engine_(engine), saved_(code4lockAttempts(engine, -5)) {
    if (saved_ > 0) code4lockAttempts(engine_, saved_ * factor);
  }
  ~LockAttemptsScope() {
    code4lockAttempts(engine_, saved_);
    code4errorCode(engine_, 0);
  }
  LockAttemptsScope(const LockAttemptsScope&) = delete;
  LockAttemptsScope& operator=(const LockAttemptsScope&) = delete;

 private:
  CODE4 engine_;
  int saved_;
};

class CloneHandle {
 public:
  explicit CloneHandle(DATA4 of) : handle_(of ? d4openClone(of) : 0) {}
  ~CloneHandle() {
    if (handle_) d4close(handle_);
  }
  CloneHandle(const CloneHandle&) = delete;
  CloneHandle& operator=(const CloneHandle&) = delete;
  DATA4 get() const { return handle_; }
  // Closes now; false when the close failed.
  bool close() {
    const DATA4 h = handle_;
    handle_ = 0;
    return d4close(h) == 0;
  }

 private:
  DATA4 handle_;
};

}  // namespace

std::int32_t AppendClaimChildRow(dbaccess::TCBTable& table, const ChildRowKeys& keys) {
  if (!table.IsOpen()) return 0;
  LockAttemptsScope attempts(table.EngineHandle(), 5);
  CloneHandle clone(table.DataHandle());
  if (!clone.get()) return 0;
  if (d4appendStart(clone.get(), 0) != 0 || d4blank(clone.get()) != 0) return 0;
  if (keys && !keys(clone.get())) return 0;
  if (d4append(clone.get()) != 0) return 0;
  const long recNo = d4recNo(clone.get());
  const bool unlocked = d4unlock(clone.get()) == 0;
  const bool closed = clone.close();
  if (!unlocked || !closed || recNo <= 0) return 0;
  return static_cast<std::int32_t>(recNo);
}

AppendedRow AppendKeyedRowAndLock(dbaccess::TCBTable& table, const ChildRowKeys& keys, const ChildRowLocker& lock) {
  AppendedRow row;
  row.recNo = AppendClaimChildRow(table, keys);
  if (row.recNo == 0) return row;
  table.Go(row.recNo);
  row.lockResult = lock ? lock(table.DataHandle(), row.recNo) : d4lock(table.DataHandle(), row.recNo);
  return row;
}

AppendedRow AppendAndLockClaimChildRow(dbaccess::TCBTable& table, const ChildRowKeys& keys,
                                       const ChildRowLocker& lock) {
  // The row gets its keys only once the form holds it: a row it could not
  // lock stays blank, belongs to no claim, and a second try cannot make
  // two rows of one line.
  AppendedRow row;
  row.recNo = AppendClaimChildRow(table, {});
  if (row.recNo == 0) return row;
  table.Go(row.recNo);
  row.lockResult = lock ? lock(table.DataHandle(), row.recNo) : d4lock(table.DataHandle(), row.recNo);
  if (row.lockResult < 0) return row;
  if (keys && !keys(table.DataHandle())) {
    // Held by the form, so it can go again: no blank row is left behind.
    d4delete(table.DataHandle());
    table.FlushRecord();
    row.recNo = 0;
    return row;
  }
  table.FlushRecord();
  return row;
}

bool RenumberClaimRows(dbaccess::TCBTable& table, const std::string& claimTag, std::int32_t claim,
                       const std::string& seqField, int after,
                       const std::function<bool(dbaccess::TCBTable&)>& belongs) {
  dbaccess::TStateRecord saved;
  table.GetState(saved);
  table.SetTag(claimTag);
  const std::string key = std::to_string(claim);
  table.SetScope(key, key);
  const bool text = table.FieldType(seqField) == 'C';
  const int width = table.FieldLength(seqField);
  bool ok = true;
  for (table.GoTop(); !table.Eof(); table.Skip(1)) {
    if (belongs && !belongs(table)) continue;
    const int value = text ? std::atoi(table.FieldAsString(seqField).c_str()) : table.FieldAsInteger(seqField);
    if (value <= after) continue;
    if (d4lockTest(table.DataHandle(), table.RecNo()) != 1 && !table.RecordLock()) {
      ok = false;
      break;
    }
    if (text) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%0*d", width, value - 1);
      table.ReplaceString(seqField, buffer);
    } else {
      table.ReplaceInteger(seqField, value - 1);
    }
    table.FlushRecord();
  }
  table.SetState(saved);
  return ok;
}

}  // namespace claims::framework
