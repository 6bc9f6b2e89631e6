/*
 * Copies, deletes, preserves and restores whole claims, a claim being a header row and the rows of
 * several child tables under the same key. Two claim kinds share the code: a ClaimKind describes
 * the tables of each, and the public functions pick one and pass it to the common routines. Batch
 * delete spreads its work over several calls and keeps open tables, locks and the saved lock
 * attempts in the caller's TClaimBatchInfo between them. The functions in namespace core do the
 * same with the program's own context.
 */
#include "core/recordsets/claim_record_sets.h"

#include <algorithm>
#include <string>

#include "core/recordsets/record_set_operations.h"

namespace core::recordsets {

namespace {

using detail::RecordSetKind;

// The child indexes count from 0 without the header, so child i is tables[i + 1]: payments of a
// UB92 claim, child 3, are tables[4]. They must be changed together with the order of the table
// lists.
struct ClaimKind {
  RecordSetKind set;
  std::size_t paymentsChild;   // index among the children
  std::size_t responsesChild;
};

const ClaimKind& ub92() {
  // Built at the first call and kept for the rest of the program, so references and pointers to it
  // may be held.
  static const ClaimKind k{{"ClaimUB92", "claim", true, kClaimTablesUB92}, 3, 4};
  return k;
}
const ClaimKind& prof1500() {
  static const ClaimKind k{{"Claim1500", "claim", false, kClaimTables1500}, 5, 6};
  return k;
}

// Gives the name used in log entries, for example "Delete" and "ClaimUB92" make "DeleteClaimUB92".
std::string routine(const ClaimKind& k, const char* verb) { return std::string(verb) + std::string(k.set.suffix); }

// Both numbers are checked before anything is copied. clearSubmissionFields matters only together
// with resetHeader, as it is used nowhere but in the finishing step.
bool duplicate(const RecordSetContext& ctx, const ClaimKind& k, long source, long target, bool resetHeader,
               bool clearSubmissionFields, bool copyPayments, bool copyResponses) {
  const std::string name = routine(k, "Duplicate");
  if (!detail::CheckNumber(ctx, k.set, name, source) || !detail::CheckNumber(ctx, k.set, name, target)) return false;
  detail::DuplicatePlan plan;
  plan.skipChild[k.paymentsChild] = !copyPayments;
  plan.skipChild[k.responsesChild] = !copyResponses;
  if (resetHeader) {
    // The lambda refers to this call's own arguments, so the plan must not be kept beyond the call
    // of DuplicateSet.
    plan.finish = [&] {
      return ResetCopiedClaimHeader(ctx, k.set.tables[0].TableName, target, clearSubmissionFields, ctx.userId);
    };
  }
  return detail::DuplicateSet(ctx, k.set, name, source, target, plan);
}

bool deleteClaim(const RecordSetContext& ctx, const ClaimKind& k, long number, DATA4 callerTable, bool checkExists) {
  const std::string name = routine(k, "Delete");
  if (!detail::CheckNumber(ctx, k.set, name, number)) return false;
  return detail::DeleteSet(ctx, k.set, name, number, callerTable, checkExists);
}

// ---- Batch delete ----

void closeBatch(const RecordSetContext& ctx, TClaimBatchInfo& b, DATA4 callerTable) {
  // Runs over every slot, not just those the claim kind uses; batchOpen has set the others to 0.
  // Each handle is zeroed after closing so that it cannot be used again.
  for (std::size_t i = 0; i < kMaxClaimChildTables; ++i) {
    RecordSetTable t{b.ChildTables[i], b.ChildIndexes[i], false, false, true};
    CloseRecordSetTable(ctx, t);
    b.ChildTables[i] = 0;
    b.ChildIndexes[i] = 0;
  }
  // The header may be the caller's own table. It is recognised by the handle passed now or by the
  // one noted at opening, so it is still known when the closing call comes without callerTable.
  const bool callers =
      b.HeaderTable != 0 && (b.HeaderTable == callerTable || b.HeaderTable == b.CallerHeaderTable);
  RecordSetTable h{b.HeaderTable, b.HeaderIndex, false, callers, true};
  CloseRecordSetTable(ctx, h);
  b.HeaderTable = 0;
  b.HeaderIndex = 0;
  b.CallerHeaderTable = 0;
}

// Step 0 of a batch: raises the lock attempts and opens all tables of the kind, or leaves none of
// them open.
bool batchOpen(const RecordSetContext& ctx, const ClaimKind& k, DATA4 callerTable, TClaimBatchInfo& b) {
  b.SavedLockAttempts = RaiseLockAttempts(ctx.code);
  std::fill(std::begin(b.ChildTables), std::end(b.ChildTables), 0);
  b.ChildrenWritten = 0;
  std::fill(std::begin(b.ChildIndexes), std::end(b.ChildIndexes), 0);
  b.HeaderTable = b.HeaderIndex = 0;
  b.CallerHeaderTable = b.ArchiveHeaderTable = b.ArchiveHeaderIndex = 0;
  std::fill(std::begin(b.ArchiveChildTables), std::end(b.ArchiveChildTables), 0);
  std::fill(std::begin(b.ArchiveChildIndexes), std::end(b.ArchiveChildIndexes), 0);

  const auto& tables = k.set.tables;
  auto opened = [&](const RecordSetTable& t) {
    if (!t) return false;
    const int r = d4top(t.data);
    // d4top gives r4eof on an empty table, which is a good opening: a child table may well have no
    // rows.
    return r == 0 || r == r4eof;
  };
  RecordSetTable h = OpenRecordSetTable(ctx, tables[0].TableName, tables[0].TagName, callerTable);
  // Noted only when the caller's table was really taken for the header; closeBatch and batchClaim
  // rely on it.
  if (h.callers) b.CallerHeaderTable = callerTable;
  b.HeaderTable = h.data;
  b.HeaderIndex = h.index;
  bool ok = opened(h);
  const char* failed = tables[0].TableName;
  for (std::size_t i = 1; ok && i < tables.size(); ++i) {
    RecordSetTable c = OpenRecordSetTable(ctx, tables[i].TableName, tables[i].TagName);
    // The handles are stored before the result is judged, so closeBatch also reaches a table that
    // opened but could not be positioned. The loop ends at the first failure, and failed then
    // names that table.
    b.ChildTables[i - 1] = c.data;
    b.ChildIndexes[i - 1] = c.index;
    ok = opened(c);
    failed = tables[i].TableName;
  }
  // A failed opening cleans up after itself: tables closed, lock attempts back. The 0 in the log
  // entry stands for no claim, as none has been looked at yet.
  if (!ok) {
    closeBatch(ctx, b, callerTable);
    RestoreLockAttempts(ctx.code, b.SavedLockAttempts);
    detail::LogStepFailure(ctx, k.set, routine(k, "BatchDelete"), 0, "opening the tables", failed);
    return false;
  }
  return true;
}

// Step 1 of a batch, for one claim: the child rows go first, table by table, and the header last.
// When a child table fails, the header is still there, so the claim can be found and deleted
// again.
bool batchClaim(const RecordSetContext& ctx, const ClaimKind& k, long number, TClaimBatchInfo& b) {
  const std::string name = routine(k, "BatchDelete");
  if (!detail::CheckNumber(ctx, k.set, name, number)) return false;
  const std::string key = RecordSetKey(number);
  const auto& tables = k.set.tables;
  for (std::size_t i = 1; i < tables.size(); ++i) {
    RecordSetTable t{b.ChildTables[i - 1], b.ChildIndexes[i - 1], false, false, true};
    // A table is locked at the window's first claim with rows in it (most
    // claims have none in most tables); the rows are sought again under it.
    if (!(b.ChildrenTried & (1u << (i - 1)))) {
      const int found = d4seek(t.data, key.c_str());
      // A positive result means no such key, and the table is left unlocked. A negative one is an
      // error: it is neither skipped nor locked here, and the delete below decides.
      if (found > 0) continue;
      if (found == 0) LockChild(ctx.code, b, i - 1);
    }
    const bool deleted = DeleteKeyRowsOn(t, key);
    // Recorded before the result is checked, because a delete that failed part of the way may
    // already have changed rows.
    if (t.changed) b.ChildrenWritten |= 1u << (i - 1);
    if (!deleted) {
      detail::LogStepFailure(ctx, k.set, name, number, "deleting the rows", tables[i].TableName);
      // The failure is logged while the engine's error code still stands; then the code is cleared
      // so that it does not carry over into the next claim's calls.
      code4errorCode(ctx.code, 0);
      return false;
    }
  }
  // The record is put together again from the batch's handles, with the mark for a table that
  // belongs to the caller.
  RecordSetTable h{b.HeaderTable, b.HeaderIndex, false, b.HeaderTable == b.CallerHeaderTable, true};
  const bool ok = DeleteKeyRowsOn(h, key, true);
  if (!ok) detail::LogStepFailure(ctx, k.set, name, number, "deleting the header", tables[0].TableName);
  code4errorCode(ctx.code, 0);
  return ok;
}

// The caller sets Step and passes the same batch each time: 0 opens, 1 deletes one claim and may
// be repeated, 2 flushes, 3 closes. Three claims take the steps 0, 1, 1, 1, 2, 3. Step is not
// advanced here, and any other value is refused.
bool batchDelete(const RecordSetContext& ctx, const ClaimKind& k, long number, DATA4 callerTable,
                 TClaimBatchInfo& b) {
  switch (b.Step) {
    case 0:
      return batchOpen(ctx, k, callerTable, b);
    case 1:
      BeginFlushWindow(ctx.code, b, true);
      return batchClaim(ctx, k, number, b);
    case 2:
      // The children are flushed before the header, and both before the window is ended. Slots the
      // claim kind does not use hold 0 and are passed over.
      for (DATA4 d : b.ChildTables)
        if (d != 0) d4flush(d);
      if (b.HeaderTable != 0) d4flush(b.HeaderTable);
      EndFlushWindow(b);
      code4errorCode(ctx.code, 0);
      return true;
    case 3:
      closeBatch(ctx, b, callerTable);
      // The counterpart of the raise in step 0; a batch that is opened but never closed would keep
      // the raised attempts.
      RestoreLockAttempts(ctx.code, b.SavedLockAttempts);
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace detail {
// Finds the claim kind by its header table, compared exactly, case included. Null means that the
// table is not a claim header.
const RecordSetKind* ClaimSetKindOf(std::string_view headerTable) {
  for (const ClaimKind* k : {&ub92(), &prof1500()})
    if (headerTable == k->set.tables.front().TableName) return &k->set;
  return nullptr;
}
}  // namespace detail

// Makes the copied header look like a newly entered claim, unpaid and not yet sent. All changes
// are made in one ChangeHeaderRow call on the row of target, and the lambda's result tells it
// whether every field could be set.
bool ResetCopiedClaimHeader(const RecordSetContext& ctx, std::string_view tableName, long target,
                            bool clearSubmissionFields, std::string_view clerk) {
  using namespace detail;
  // The two header tables have different billing fields, so the table name decides which of them
  // are cleared below.
  const bool institutional = tableName == "BCCLAIM";
  const std::string user(clerk);
  return ChangeHeaderRow(ctx, tableName, "CLM_ALL", target, [&](DATA4 d) {
    bool ok = true;
    // After the first field that fails, the others are no longer tried and ok stays false.
    auto text = [&](const char* f, std::string_view v) { ok = ok && AssignText(d, f, v); };
    auto number = [&](const char* f, double v) { ok = ok && AssignNumber(d, f, v); };
    if (clearSubmissionFields) text("C_LOB", "");
    text("LOCATION", "CL");
    text("STATUS", "UNP");
    text("SOURCE", "K");
    if (clearSubmissionFields) {
      for (const char* f : {"C_PAYER_I", "C_PAYER_D", "C_PAYER_S", "C_PAYER_C"}) text(f, "");
      if (institutional) {
        text("C_BILLPROV", "");
        number("C_PROVID", 0);
        text("C_BILLNPI", "");
        text("C_CERT", "");
      } else {
        text("C_BILLPROV", "");
        number("C_BILLSEQ", 0);
        text("C_BILLTYPE", "");
        text("C_BILLPAY", "");
        text("C_BILLGPNO", "");
        text("C_BILLNPI", "");
      }
    }
    // From here on the fields are reset whatever clearSubmissionFields says: a copy must not carry
    // over the payment, batch or trace data of its source.
    number("C_PAIDAMT", 0.0);
    for (const char* f : {"C_PAIDDATE", "C_PROCDATE", "C_SERIAL"}) text(f, "");
    number("C_BATCH", 0);
    for (const char* f : {"C_TRACENO", "C_STREQIND", "C_STREQDT"}) text(f, "");
    text("CLERK", user);
    // The copy counts as entered today and never updated, under the clerk given.
    ok = ok && AssignToday(d, "DT_ENTERED");
    text("DT_UPDATED", "");
    return ok;
  });
}

bool DuplicateClaimUB92(const RecordSetContext& ctx, long source, long target, bool resetHeader,
                        bool clearSubmissionFields, bool copyPayments, bool copyResponses) {
  return duplicate(ctx, ub92(), source, target, resetHeader, clearSubmissionFields, copyPayments, copyResponses);
}
bool DeleteClaimUB92(const RecordSetContext& ctx, long number, DATA4 callerTable, bool checkExists) {
  return deleteClaim(ctx, ub92(), number, callerTable, checkExists);
}
bool PreserveClaimUB92(const RecordSetContext& ctx, long number) {
  return detail::PreserveSet(ctx, ub92().set, "PreserveClaimUB92", number);
}
bool DiscardPreservedClaimUB92(const RecordSetContext& ctx, long number) {
  return detail::DiscardSet(ctx, ub92().set, "DiscardPreservedClaimUB92", number);
}
// Does the same as DiscardPreservedClaimUB92; only the routine name passed on differs, which tells
// the two callers apart.
bool CleanupPreservedClaimUB92(const RecordSetContext& ctx, long number) {
  return detail::DiscardSet(ctx, ub92().set, "CleanupPreservedClaimUB92", number);
}
bool RestorePreservedClaimUB92(const RecordSetContext& ctx, long number, DATA4 callerTable) {
  return detail::RestoreSet(ctx, ub92().set, "RestorePreservedClaimUB92", number, callerTable);
}
bool BatchDeleteClaimsUB92(const RecordSetContext& ctx, long number, DATA4 callerTable, TClaimBatchInfo& batch) {
  return batchDelete(ctx, ub92(), number, callerTable, batch);
}

bool DuplicateClaim1500(const RecordSetContext& ctx, long source, long target, bool resetHeader,
                        bool clearSubmissionFields, bool copyPayments, bool copyResponses) {
  // The same routine as for UB92, but here payments and responses are children 5 and 6, so
  // tables[6] and tables[7].
  return duplicate(ctx, prof1500(), source, target, resetHeader, clearSubmissionFields, copyPayments, copyResponses);
}
bool DeleteClaim1500(const RecordSetContext& ctx, long number, DATA4 callerTable, bool checkExists) {
  return deleteClaim(ctx, prof1500(), number, callerTable, checkExists);
}
bool PreserveClaim1500(const RecordSetContext& ctx, long number) {
  return detail::PreserveSet(ctx, prof1500().set, "PreserveClaim1500", number);
}
bool DiscardPreservedClaim1500(const RecordSetContext& ctx, long number) {
  return detail::DiscardSet(ctx, prof1500().set, "DiscardPreservedClaim1500", number);
}
// As with UB92, this differs from the discard only in the routine name.
bool CleanupPreservedClaim1500(const RecordSetContext& ctx, long number) {
  return detail::DiscardSet(ctx, prof1500().set, "CleanupPreservedClaim1500", number);
}
bool RestorePreservedClaim1500(const RecordSetContext& ctx, long number, DATA4 callerTable) {
  return detail::RestoreSet(ctx, prof1500().set, "RestorePreservedClaim1500", number, callerTable);
}
bool BatchDeleteClaims1500(const RecordSetContext& ctx, long number, DATA4 callerTable, TClaimBatchInfo& batch) {
  return batchDelete(ctx, prof1500(), number, callerTable, batch);
}

}  // namespace core::recordsets

namespace core {

using recordsets::ProgramContext;

bool DuplicateClaimUB92(long source, long target, bool resetHeader, bool clearSubmissionFields, bool copyPayments,
                        bool copyResponses) {
  return recordsets::DuplicateClaimUB92(ProgramContext(), source, target, resetHeader, clearSubmissionFields,
                                        copyPayments, copyResponses);
}
bool DeleteClaimUB92(long number, DATA4 callerTable, bool checkExists) {
  return recordsets::DeleteClaimUB92(ProgramContext(), number, callerTable, checkExists);
}
bool PreserveClaimUB92(long number) { return recordsets::PreserveClaimUB92(ProgramContext(), number); }
bool DiscardPreservedClaimUB92(long number) { return recordsets::DiscardPreservedClaimUB92(ProgramContext(), number); }
bool CleanupPreservedClaimUB92(long number) { return recordsets::CleanupPreservedClaimUB92(ProgramContext(), number); }
bool RestorePreservedClaimUB92(long number, DATA4 callerTable) {
  return recordsets::RestorePreservedClaimUB92(ProgramContext(), number, callerTable);
}
// ProgramContext() is asked for anew at each step, so what has to last from step to step lives in
// batch alone.
bool BatchDeleteClaimsUB92(long number, DATA4 callerTable, recordsets::TClaimBatchInfo& batch) {
  return recordsets::BatchDeleteClaimsUB92(ProgramContext(), number, callerTable, batch);
}

bool DuplicateClaim1500(long source, long target, bool resetHeader, bool clearSubmissionFields, bool copyPayments,
                        bool copyResponses) {
  return recordsets::DuplicateClaim1500(ProgramContext(), source, target, resetHeader, clearSubmissionFields,
                                        copyPayments, copyResponses);
}
bool DeleteClaim1500(long number, DATA4 callerTable, bool checkExists) {
  return recordsets::DeleteClaim1500(ProgramContext(), number, callerTable, checkExists);
}
bool PreserveClaim1500(long number) { return recordsets::PreserveClaim1500(ProgramContext(), number); }
bool DiscardPreservedClaim1500(long number) { return recordsets::DiscardPreservedClaim1500(ProgramContext(), number); }
bool CleanupPreservedClaim1500(long number) { return recordsets::CleanupPreservedClaim1500(ProgramContext(), number); }
bool RestorePreservedClaim1500(long number, DATA4 callerTable) {
  return recordsets::RestorePreservedClaim1500(ProgramContext(), number, callerTable);
}
bool BatchDeleteClaims1500(long number, DATA4 callerTable, recordsets::TClaimBatchInfo& batch) {
  return recordsets::BatchDeleteClaims1500(ProgramContext(), number, callerTable, batch);
}

}  // namespace core
