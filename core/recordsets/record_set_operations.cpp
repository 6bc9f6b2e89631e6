/*
 * Deletes, copies, shadows and restores a numbered document whose rows lie in a header table and
 * its child tables. The live document is at N and its shadow copy at -N. DeleteSet and
 * DuplicateSet work through the tables one by one; PreserveSet uses both to rebuild -N from N,
 * DiscardSet clears -N, and RestoreSet brings -N back to N. Copies and restores keep a journal for
 * as long as they are incomplete, and the next run reads it to redo or resume the work.
 * ChangeHeaderRow and the Assign functions alter a single locked header row.
 */
#include "core/recordsets/record_set_operations.h"

#include <string>
#include <vector>

#include "core/recordsets/edit_sessions.h"

namespace core::recordsets::detail {

namespace {

// These words select the journal and also open its first line. parseRestoreLines compares that
// line with the word, so changing it makes restore journals already on disk unreadable.
constexpr std::string_view kRestoreOperation = kRestoreJournal;
constexpr std::string_view kCopyOperation = kCopyJournal;

// The header must be the first entry and the table list must not be empty: front() and subspan(1)
// are undefined on an empty span.
const TDatabaseFileIndexInfo& header(const RecordSetKind& kind) { return kind.tables.front(); }
std::span<const TDatabaseFileIndexInfo> children(const RecordSetKind& kind) { return kind.tables.subspan(1); }

void logLine(const RecordSetContext& ctx, const RecordSetKind& kind, const std::string& msg) {
  LogRecordSetFailure(ctx, kind.institutional, msg);
}

std::string subject(const RecordSetKind& kind, std::string_view routine, long number) {
  return std::string(routine) + ": " + std::string(kind.noun) + " " + std::to_string(number);
}

}  // namespace

// DeleteSet and DuplicateSet do not call this check, because PreserveSet and DiscardSet pass them
// the negative shadow number.
bool CheckNumber(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number) {
  if (IsRealDocumentNumber(number)) return true;
  logLine(ctx, kind,
          subject(kind, routine, number) + " refused: the number must lie between 1 and " +
              std::to_string(kMaxDocumentNumber) + ". Nothing was changed.");
  return false;
}

// The reason comes from LastHelperFailure(), so call this right after the step that failed. The
// number is the one the step worked on: when PreserveSet clears the shadow of claim 12, the line
// reads "claim -12 stopped: deleting the rows in ...". The closing promise rests on the order of
// steps and the journals in the operations below.
void LogStepFailure(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
                    std::string_view step, std::string_view table) {
  std::string msg = subject(kind, routine, number) + " stopped: " + std::string(step);
  if (!table.empty()) msg += " in " + std::string(table);
  if (!LastHelperFailure().empty()) msg += " failed (" + LastHelperFailure() + ")";
  else msg += " failed";
  msg += ". Running the same operation again completes it.";
  logLine(ctx, kind, msg);
}

// With checkExists a missing header means there is nothing to do, and child rows without a header
// stay. Without it every table is searched, which also catches such rows. callerTable is used for
// the header table only.
bool DeleteSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
               DATA4 callerTable, bool checkExists) {
  LockAttemptsRaiser raise(ctx.code);
  const std::string key = RecordSetKey(number);
  const auto& h = header(kind);
  if (checkExists && !RecordSetHeaderExists(ctx, h.TableName, h.TagName, key, callerTable)) return true;
  // Children first and the header last: a second run finds what is left.
  for (const auto& c : children(kind)) {
    if (!DeleteKeyRows(ctx, c.TableName, c.TagName, key)) {
      LogStepFailure(ctx, kind, routine, number, "deleting the rows", c.TableName);
      return false;
    }
  }
  if (!DeleteKeyRows(ctx, h.TableName, h.TagName, key, callerTable)) {
    LogStepFailure(ctx, kind, routine, number, "deleting the header", h.TableName);
    return false;
  }
  return true;
}

bool DuplicateSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long source,
                  long target, const DuplicatePlan& plan) {
  // With equal numbers the clean-up below would delete the source itself whenever a copy journal
  // exists.
  if (source == target) {
    logLine(ctx, kind, subject(kind, routine, source) + " refused: a copy onto its own number. Nothing was changed.");
    return false;
  }
  LockAttemptsRaiser raise(ctx.code);
  const auto& h = header(kind);
  const std::string sourceKey = RecordSetKey(source);
  const std::string targetKey = RecordSetKey(target);
  RecordSetJournal journal(ctx, h.TableName, kCopyOperation, target);
  if (journal.exists()) {
    // A copy to this number stopped half way: what it left there goes first.
    for (const auto& c : children(kind)) {
      if (!DeleteKeyRows(ctx, c.TableName, c.TagName, targetKey)) {
        LogStepFailure(ctx, kind, routine, target, "removing an unfinished copy", c.TableName);
        return false;
      }
    }
    if (!DeleteKeyRows(ctx, h.TableName, h.TagName, targetKey)) {
      LogStepFailure(ctx, kind, routine, target, "removing an unfinished copy", h.TableName);
      return false;
    }
  }
  // The journal must be written before the first row at target. After a failed row step it stays
  // behind, and the next copy to the same target then removes the partial rows instead of adding a
  // second set to them.
  if (!journal.write({std::string(kCopyOperation) + " " + std::to_string(source) + " " + std::to_string(target)})) {
    LogStepFailure(ctx, kind, routine, target, "writing the journal", "");
    return false;
  }
  if (!AppendHeaderCopy(ctx, h.TableName, h.TagName, h.KeyField, sourceKey, target)) {
    LogStepFailure(ctx, kind, routine, target, "copying the header of " + std::to_string(source), h.TableName);
    return false;
  }
  const auto kids = children(kind);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // The plan is indexed by child, not by table: entry 0 is tables[1]. Its arrays hold
    // kMaxClaimChildTables entries, so a kind may not have more children than that.
    if (plan.skipChild[i]) continue;
    if (!DuplicateKeyRows(ctx, kids[i].TableName, kids[i].TagName, kids[i].KeyField, sourceKey, target,
                          plan.rowFilter[i])) {
      LogStepFailure(ctx, kind, routine, target, "copying the rows of " + std::to_string(source), kids[i].TableName);
      return false;
    }
  }
  // finish runs while the journal still exists, so a failed reset counts as an unfinished copy and
  // the next run makes the whole copy again.
  if (plan.finish && !plan.finish()) {
    LogStepFailure(ctx, kind, routine, target, "resetting the copied header", h.TableName);
    return false;
  }
  if (!journal.remove()) {
    LogStepFailure(ctx, kind, routine, target, "removing the journal", "");
    return false;
  }
  return true;
}

namespace {

// True means refuse. A restore that broke off may have moved some child rows from -N to N already,
// and the rest exist only at -N; clearing or rebuilding the shadow now would lose them.
bool restorePending(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number) {
  if (!RestorePending(ctx, header(kind).TableName, number)) return false;
  logLine(ctx, kind,
          subject(kind, routine, number) + " refused: an interrupted restore of the shadow copy is pending; "
                                           "running the restore again completes it. Nothing was changed.");
  return true;
}

// The shadow copy of an edit that did not end is the document as it was:
// it is rolled back from it (RollBackInterruptedEdit), never dropped.
bool editUnderWay(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number) {
  if (!EditUnderWay(ctx, header(kind).TableName, number)) return false;
  logLine(ctx, kind,
          subject(kind, routine, number) + " refused: an edit of it did not end and waits to be rolled back from "
                                           "the shadow copy. Nothing was changed.");
  return true;
}

}  // namespace

bool PreserveSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number) {
  // The number is checked first, so the journal lookups and the negation below see only a real
  // document number.
  if (!CheckNumber(ctx, kind, routine, number) || restorePending(ctx, kind, routine, number) ||
      editUnderWay(ctx, kind, routine, number))
    return false;
  // Every row at -N goes, also child rows an old shadow left without a header.
  if (!DeleteSet(ctx, kind, routine, -number, 0, false)) return false;
  // DuplicateSet clears its target only when a copy journal exists. Without the delete above, the
  // rows of an earlier finished shadow would stay and be doubled.
  return DuplicateSet(ctx, kind, routine, number, -number, DuplicatePlan{});
}

bool DiscardSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number) {
  if (!CheckNumber(ctx, kind, routine, number) || restorePending(ctx, kind, routine, number) ||
      editUnderWay(ctx, kind, routine, number))
    return false;
  if (!DeleteSet(ctx, kind, routine, -number, 0, false)) return false;
  // The copy journal goes after the rows. Removed first, it would leave a partial shadow that
  // RestoreSet, which relies on this journal to recognise one, could take for complete.
  RecordSetJournal copy(ctx, header(kind).TableName, kCopyOperation, -number);
  if (copy.exists() && !copy.remove()) {
    LogStepFailure(ctx, kind, routine, number, "removing the journal of an unfinished shadow copy", "");
    return false;
  }
  return true;
}

namespace {

// Phases of a child table in a restore: rows of N not yet deleted; deleted
// (re-keying from -N may be under way); re-keyed.
enum Phase : int { kPending = 0, kCleared = 1, kRekeyed = 2 };

struct RestoreState {
  std::vector<int> child;
  int header = 0;  // 1: the shadow header has been copied onto N
};

// Builds the whole journal anew on each call. For claim 17 with two children, the first re-keyed
// and the second cleared, the lines are the restore word with 17, the first table with 2, the
// second with 1 and the header table with 0.
std::vector<std::string> restoreLines(const RecordSetKind& kind, long number, const RestoreState& s) {
  std::vector<std::string> lines{std::string(kRestoreOperation) + " " + std::to_string(number)};
  const auto kids = children(kind);
  for (std::size_t i = 0; i < kids.size(); ++i)
    lines.push_back(std::string(kids[i].TableName) + " " + std::to_string(s.child[i]));
  lines.push_back(std::string(header(kind).TableName) + " " + std::to_string(s.header));
  return lines;
}

// Accepts just the layout restoreLines writes: the operation line, one line a child in table
// order, then the header. A phase is a single digit, at most 2 for a child and 1 for the header,
// so "BCCLAIM 2" is refused as a header line. On false, s may be partly filled and must not be
// used.
bool parseRestoreLines(const RecordSetKind& kind, long number, const std::vector<std::string>& lines, RestoreState& s) {
  const auto kids = children(kind);
  if (lines.size() != kids.size() + 2) return false;
  if (lines[0] != std::string(kRestoreOperation) + " " + std::to_string(number)) return false;
  auto phaseOf = [](const std::string& line, std::string_view table, int maxPhase, int& out) {
    const std::string prefix = std::string(table) + " ";
    if (line.size() != prefix.size() + 1 || line.compare(0, prefix.size(), prefix) != 0) return false;
    const int v = line.back() - '0';
    if (v < 0 || v > maxPhase) return false;
    out = v;
    return true;
  };
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (!phaseOf(lines[i + 1], kids[i].TableName, kRekeyed, s.child[i])) return false;
  return phaseOf(lines.back(), header(kind).TableName, 1, s.header);
}

}  // namespace

bool RestoreSet(const RecordSetContext& ctx, const RecordSetKind& kind, std::string_view routine, long number,
                DATA4 callerTable) {
  if (!CheckNumber(ctx, kind, routine, number)) return false;
  if (callerTable == 0) {
    logLine(ctx, kind, subject(kind, routine, number) + " refused: no header table was given. Nothing was changed.");
    return false;
  }
  LockAttemptsRaiser raise(ctx.code);
  const auto& h = header(kind);
  const auto kids = children(kind);
  const std::string key = RecordSetKey(number);
  const std::string shadowKey = RecordSetKey(-number);
  RecordSetJournal journal(ctx, h.TableName, kRestoreOperation, number);
  // child needs its full size here, since parseRestoreLines assigns by index and does not grow it.
  RestoreState state{std::vector<int>(kids.size(), kPending), 0};

  auto record = [&]() {
    if (journal.write(restoreLines(kind, number, state))) return true;
    LogStepFailure(ctx, kind, routine, number, "writing the journal", "");
    return false;
  };

  // A stored journal skips the shadow checks below: a restore that stopped near its end may have
  // deleted the shadow header already, and it must still be able to finish.
  if (const auto stored = journal.read()) {
    if (!parseRestoreLines(kind, number, *stored, state)) {
      logLine(ctx, kind,
              subject(kind, routine, number) + " stopped: its journal " + journal.path() +
                  " cannot be read. Nothing was changed.");
      return false;
    }
  } else {
    // A fresh restore needs a complete shadow copy: without one it would only
    // take the claim's rows away.
    if (RecordSetJournal(ctx, h.TableName, kCopyOperation, -number).exists()) {
      logLine(ctx, kind,
              subject(kind, routine, number) + " refused: the shadow copy is incomplete. Nothing was changed.");
      return false;
    }
    // A shadow header alone does not prove a complete copy, because DuplicateSet copies the header
    // before the child rows. That is why the copy journal is ruled out first.
    if (!RecordSetHeaderExists(ctx, h.TableName, h.TagName, shadowKey)) {
      logLine(ctx, kind, subject(kind, routine, number) + " refused: there is no shadow copy. Nothing was changed.");
      return false;
    }
    // The all-pending journal is written before any row of N is deleted; from here on PreserveSet
    // and DiscardSet refuse this number.
    if (!record()) return false;
  }

  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (state.child[i] != kPending) continue;
    if (!DeleteKeyRows(ctx, kids[i].TableName, kids[i].TagName, key)) {
      LogStepFailure(ctx, kind, routine, number, "deleting the edited rows", kids[i].TableName);
      return false;
    }
    // This phase must be on disk before rows are moved back to N. If the journal still said
    // pending, the next run would delete the rows already moved, which no longer exist at -N.
    state.child[i] = kCleared;
    if (!record()) return false;
  }
  // Re-keying can be repeated: a second run finds at -N just the rows not yet moved. With two
  // children stored as 2 and 1, it deletes nothing, skips the first table and goes on with the
  // second.
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (state.child[i] != kCleared) continue;
    if (!RekeyRows(ctx, kids[i].TableName, kids[i].TagName, kids[i].KeyField, shadowKey, number)) {
      LogStepFailure(ctx, kind, routine, number, "moving the rows back from " + std::to_string(-number),
                     kids[i].TableName);
      return false;
    }
    state.child[i] = kRekeyed;
    if (!record()) return false;
  }
  // The header is copied over, not moved, so the shadow header survives a failure here and the
  // step can run again. State 1 is recorded before that header is deleted; otherwise a rerun would
  // look for a source that is gone.
  if (state.header == 0) {
    if (!OverwriteHeader(ctx, h.TableName, h.TagName, shadowKey, key, callerTable)) {
      LogStepFailure(ctx, kind, routine, number, "restoring the header", h.TableName);
      return false;
    }
    state.header = 1;
    if (!record()) return false;
  }
  if (!DeleteKeyRows(ctx, h.TableName, h.TagName, shadowKey)) {
    LogStepFailure(ctx, kind, routine, number, "deleting the shadow header", h.TableName);
    return false;
  }
  if (!journal.remove()) {
    LogStepFailure(ctx, kind, routine, number, "removing the journal", "");
    return false;
  }
  return true;
}

// The row is locked before assign sees it, and RowChangeAllowed is asked first, so a refusal
// leaves the fields as they were. A false from assign returns before the write.
bool ChangeHeaderRow(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName, long target,
                     const std::function<bool(DATA4)>& assign) {
  ScopedRecordSetTable t(ctx, OpenRecordSetTable(ctx, tableName, tagName));
  if (!t) return false;
  const DATA4 d = t->data;
  if (!SeekFirstLiveRow(d, RecordSetKey(target))) return true;
  const long rec = d4recNoLow(d);
  if (!LockRecordSetRow(t.get(), rec)) return false;
  if (!RowChangeAllowed() || !assign(d)) return false;
  return d4writeLow(d, rec, 0, 0) >= 0;
}

// The length is passed along, so value need not end in a zero byte.
bool AssignText(DATA4 d, const char* field, std::string_view value) {
  const FIELD4 f = d4field(d, field);
  return f != 0 && f4assignN(f, value.data(), static_cast<unsigned>(value.size())) == 0;
}

bool AssignNumber(DATA4 d, const char* field, double value) {
  const FIELD4 f = d4field(d, field);
  return f != 0 && f4assignDouble(f, value) == 0;
}

bool AssignMemo(DATA4 d, const char* field, std::string_view value) {
  const FIELD4 f = d4field(d, field);
  return f != 0 && f4memoAssignN(f, value.data(), static_cast<unsigned>(value.size())) == 0;
}

// date4today fills eight characters, year, month and day; the ninth stays zero and ends the text
// for the conversion to string_view.
bool AssignToday(DATA4 d, const char* field) {
  char today[9] = {};
  date4today(today);
  return AssignText(d, field, today);
}

}  // namespace core::recordsets::detail
