/*
 * Opens the tables of a document's set, copies, re-keys and deletes rows by key, and keeps the
 * small journal files that mark a longer operation as begun. A failing step leaves its reason in
 * t_lastFailure and returns false without undoing earlier steps, so the order in which callers
 * take the steps matters. RowChangeAllowed is asked before row and journal changes, which lets
 * tests stop an operation at a chosen step. Claim batches keep their tables open instead, and
 * bracket their writes with BeginFlushWindow and EndFlushWindow.
 */
#include "core/recordsets/record_set_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sstream>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/safefile/safe_file.h"

namespace core::recordsets {

namespace {

// One reason per thread, kept until the next failure or the next call that clears it, as opening a
// table does.
thread_local std::string t_lastFailure;
// Steps still allowed before RowChangeAllowed refuses; a negative value switches the refusals off.
long g_failAfter = -1;
long g_counted = 0;
long g_killAt = 0;

bool fail(const char* why) {
  t_lastFailure = why;
  return false;
}

// The header has to stay first, because archiveList gives entry 0 the archive's tag and alias.
constexpr TDatabaseFileIndexInfo kUB92[] = {
    {"BCCLAIM", "CLM_ALL", "CLAIM", ""},        {"BCCCODES", "CD_CLAIM", "CD_CLAIM", ""},
    {"BCCPAYER", "CP_CLAIM", "CP_CLAIM", ""},   {"BCLINES", "L_CLAIM", "CLAIM", ""},
    {"BCCPYMNT", "CY_CLAIM", "CY_CLAIM", ""},   {"BCRSPNS", "CR_CLAIM", "CR_CLAIM", ""},
    {"BCCOB", "CO_CLAIM", "CO_CLAIM", ""},      {"BCLINESC", "LC_CLAIM", "LC_CLAIM", ""},
    {"BCRECRN", "RE_CLAIM", "RE_CLAIM", ""},    {"BCRECNM", "NM_CLAIM", "NM_CLAIM", ""},
    {"BCRECID", "ID_CLAIM", "ID_CLAIM", ""},
};
constexpr TDatabaseFileIndexInfo k1500[] = {
    {"BSCLAIM", "CLM_ALL", "CLAIM", ""},      {"BSCPAYER", "CP_CLAIM", "CP_CLAIM", ""},
    {"BSLINES", "L_CLAIM", "CLAIM", ""},      {"BSLINESA", "L_CLAIM", "CLAIM", ""},
    {"BSATTACH", "L_CLAIM", "CLAIM", ""},     {"BSATTCHD", "L_CLAIM", "CLAIM", ""},
    {"BSCPYMNT", "CY_CLAIM", "CY_CLAIM", ""}, {"BSRSPNS", "CR_CLAIM", "CR_CLAIM", ""},
    {"BSCOB", "CO_CLAIM", "CO_CLAIM", ""},    {"BSLINESC", "LC_CLAIM", "LC_CLAIM", ""},
    {"BSRECRN", "RE_CLAIM", "RE_CLAIM", ""},  {"BSRECNM", "NM_CLAIM", "NM_CLAIM", ""},
    {"BSRECID", "ID_CLAIM", "ID_CLAIM", ""},
};

// The archive lists differ from the live ones in the header entry alone, so a child table added
// above appears in both.
template <std::size_t N>
constexpr std::array<TDatabaseFileIndexInfo, N> archiveList(const TDatabaseFileIndexInfo (&live)[N]) {
  std::array<TDatabaseFileIndexInfo, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = live[i];
  out[0].TagName = "C_CLAIM";
  out[0].ArchiveAlias = "BXCLAIM";
  return out;
}
constexpr auto kArchiveUB92 = archiveList(kUB92);
constexpr auto kArchive1500 = archiveList(k1500);

static_assert(std::size(kUB92) == 11 && std::size(k1500) == 13);
static_assert(std::size(k1500) - 1 <= kMaxClaimChildTables);

}  // namespace

const std::span<const TDatabaseFileIndexInfo> kClaimTablesUB92{kUB92};
const std::span<const TDatabaseFileIndexInfo> kClaimTables1500{k1500};
const std::span<const TDatabaseFileIndexInfo> kArchiveTablesUB92{kArchiveUB92};
const std::span<const TDatabaseFileIndexInfo> kArchiveTables1500{kArchive1500};

RecordSetContext ProgramContext() {
  Core& c = core::core();
  return RecordSetContext{c.CodeBaseSession, c.folders.DataDir, c.SessionUserID, &c};
}

bool IsRealDocumentNumber(long number) { return number >= 1 && number <= kMaxDocumentNumber; }
bool IsRecordSetNumber(long number) {
  return number != 0 && number >= -kMaxDocumentNumber && number <= kMaxDocumentNumber;
}

// Right-aligned to ten characters, the text d4seek is given: 1234 becomes six blanks and "1234",
// -1234 five blanks and "-1234". A longer number loses its last digits, so numbers must be within
// range before they come here.
std::string RecordSetKey(long number) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%ld", number);
  std::string text(digits);
  if (text.size() > 10) text.resize(10);
  return std::string(10 - text.size(), ' ') + text;
}

void LogRecordSetFailure(const RecordSetContext& ctx, bool institutional, std::string_view msg) {
  if (ctx.logCore == nullptr) return;
  WriteActivityLog(*ctx.logCore, institutional ? kInstitutionalActivityLog : kProfessionalActivityLog, msg);
}

const std::string& LastHelperFailure() { return t_lastFailure; }

namespace testing {
// FailAfter(6) lets six steps pass and refuses the seventh and those after it until it is set
// again.
void FailAfter(long n) {
  g_failAfter = n;
  g_counted = 0;
}
long CountedChanges() { return g_counted; }
void KillAfter(long n) {
  g_killAt = n;
  g_counted = 0;
}
}  // namespace testing

// With neither test setting active this counts the step and allows it. A failure counter that has
// reached 0 is left there, which keeps the refusals going.
bool RowChangeAllowed() {
  ++g_counted;
  if (g_killAt > 0 && g_counted >= g_killAt) std::raise(SIGKILL);
  if (g_failAfter < 0) return true;
  if (g_failAfter == 0) return false;
  --g_failAfter;
  return true;
}

bool FileStepAllowed() { return RowChangeAllowed(); }

// ---- Opening and closing ----

namespace {

// The result of d4top is not looked at, so an empty table passes; a missing tag does not.
bool selectTagAndTop(DATA4 d, std::string_view tagName) {
  const std::string tag(tagName);
  const TAG4 t4 = d4tag(d, tag.c_str());
  if (t4 == 0) return false;
  d4tagSelect(d, t4);
  d4top(d);
  return true;
}

}  // namespace

// A name the session already has open is worked through the caller's handle when one is given,
// otherwise through a clone, so that the row the caller stands on does not move. With no open
// table the files are opened from the data folder. On failure the result comes back empty.
RecordSetTable OpenRecordSetTable(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                                  DATA4 callerTable) {
  t_lastFailure.clear();
  RecordSetTable t;
  const std::string name(tableName);
  const DATA4 open = code4data(ctx.code, name.c_str());
  if (open != 0 && callerTable != 0) {
    t.data = callerTable;
    t.callers = true;
  } else if (open != 0) {
    t.data = d4openClone(open);
    t.cloned = true;
  } else {
    t.data = d4open(ctx.code, (ctx.dataDir + name + ".DBF").c_str());
    if (t.data != 0) t.index = i4open(t.data, (ctx.dataDir + name + ".MDX").c_str());
  }
  if (t.data == 0 || !selectTagAndTop(t.data, tagName)) {
    CloseRecordSetTable(ctx, t);
    fail("table could not be opened");
  }
  return t;
}

// Unlike OpenRecordSetTable, this opens the files even if the session has a table of that name,
// and it insists on the index. The folder must end in its separator, as the name is appended
// directly.
RecordSetTable OpenRecordSetTableIn(const RecordSetContext& ctx, std::string_view folder, std::string_view tableName,
                                    std::string_view tagName) {
  t_lastFailure.clear();
  RecordSetTable t;
  const std::string base = std::string(folder) + std::string(tableName);
  t.data = d4open(ctx.code, (base + ".DBF").c_str());
  if (t.data != 0) t.index = i4open(t.data, (base + ".MDX").c_str());
  if (t.data == 0 || t.index == 0 || !selectTagAndTop(t.data, tagName)) {
    CloseRecordSetTable(ctx, t);
    fail("table could not be opened");
  }
  return t;
}

// The caller's handle stays open with its locks, while a clone or a table opened here is flushed,
// unlocked and closed. Emptying t means a second close touches no handle, and the error code is
// reset so that the session's next call does not start with an old error.
void CloseRecordSetTable(const RecordSetContext& ctx, RecordSetTable& t) {
  if (t.data != 0) {
    if (t.callers) {
      // The caller's table written out for every document kind, not left to
      // the caller: a delete whose children are gone must not stay in a
      // buffer that a killed program never writes (a header left without
      // its rows).
      if (t.changed) d4flush(t.data);
    } else {
      // The pending row goes out before its index file is let go.
      d4flush(t.data);
      if (t.index != 0) i4close(t.index);
      d4unlock(t.data);
      d4close(t.data);
    }
  } else if (t.index != 0) {
    i4close(t.index);
  }
  t = RecordSetTable{};
  code4errorCode(ctx.code, 0);
}

// ---- Rows ----

bool LockRecordSetRow(RecordSetTable& t, long rec) {
  if (!RowChangeAllowed()) return fail("row lock refused");
  t.changed = true;
  if (d4lockInternal(t.data, rec, 0, 1) != 0) return fail("row lock refused");
  return true;
}

// Field 1, the document number, is left out, so contents can move between a number and its negated
// number while each row keeps its own key.
bool CopyFields2ToN(DATA4 from, DATA4 to) {
  // The engine's field copy takes memo fields by their text.
  if (d4assignFields(to, from, 2) != 0) return fail("field could not be written");
  return true;
}

namespace {

// Opens the table for one operation, `fn` works on it, then it closes.
template <class Fn>
bool onTable(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName, DATA4 callerTable,
             Fn fn) {
  ScopedRecordSetTable t(ctx, OpenRecordSetTable(ctx, tableName, tagName, callerTable));
  if (!t) return false;
  return fn(t.get());
}

// The same for an operation on the rows of one key: `fn` has the key field too.
template <class Fn>
bool onKeyField(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                std::string_view keyField, Fn fn) {
  return onTable(ctx, tableName, tagName, 0, [&](RecordSetTable& t) {
    const FIELD4 kf = d4field(t.data, std::string(keyField).c_str());
    if (kf == 0) return fail("key field missing");
    return fn(t, kf);
  });
}

// Fields 2 to n of row `rec` of `to` overwritten from the current row of `from`.
bool copyOntoRow(RecordSetTable& to, long rec, DATA4 from) {
  // The target handle has to stand on rec already, because the fields are assigned to its current
  // row before that is written to rec. The lock comes first, as an engine that enforces locks
  // refuses changes to an unlocked row.
  if (!LockRecordSetRow(to, rec)) return false;
  if (!RowChangeAllowed()) return fail("row could not be written");
  if (!CopyFields2ToN(from, to.data)) return false;
  if (d4writeLow(to.data, rec, 0, 0) < 0) return fail("row could not be written");
  return true;
}

}  // namespace

bool SeekFirstLiveRow(DATA4 d, const std::string& key) {
  // Rows marked deleted can still turn up in the tag and are passed over. An engine error ends the
  // loop like a missing key, so false covers both.
  int r = d4seek(d, key.c_str());
  while (r == 0) {
    if (!d4deleted(d)) return true;
    r = d4seekNext(d, key.c_str());
  }
  return false;
}

bool RecordSetHeaderExists(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                           const std::string& key, DATA4 callerTable) {
  // False also means that the table could not be opened; LastHelperFailure tells the two apart,
  // being empty when the row is just missing.
  return onTable(ctx, tableName, tagName, callerTable,
                 [&](RecordSetTable& t) { return SeekFirstLiveRow(t.data, key); });
}

bool DeleteKeyRowsOn(RecordSetTable& t, const std::string& key, bool firstRowOnly) {
  t_lastFailure.clear();
  const DATA4 d = t.data;
  // No row with the key counts as success. After a failure the rows already deleted stay so, and
  // calling again goes on with the rest.
  int r = d4seek(d, key.c_str());
  while (r == 0) {
    if (d4deleted(d)) {
      r = d4seekNext(d, key.c_str());
      continue;
    }
    if (!LockRecordSetRow(t, d4recNoLow(d))) return false;
    if (!RowChangeAllowed()) return fail("row could not be deleted");
    d4delete(d);
    if (d4writeLow(d, d4recNoLow(d), 0, 0) < 0) return fail("row could not be written");
    if (firstRowOnly) return true;
    // The deleted row has left the tag: the next live row is the first again.
    r = d4seek(d, key.c_str());
  }
  return true;
}

bool DeleteKeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                   const std::string& key, DATA4 callerTable) {
  return onTable(ctx, tableName, tagName, callerTable, [&](RecordSetTable& t) { return DeleteKeyRowsOn(t, key); });
}

// Each copy is appended from the current row with its key field changed, so a second run adds a
// second set; a caller that may repeat has to delete the target's rows first. The target must
// differ from the source key, or the copies would join the rows being read.
bool DuplicateKeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                      std::string_view keyField, const std::string& sourceKey, long target, RowFilter skipRow) {
  return onKeyField(ctx, tableName, tagName, keyField, [&](RecordSetTable& t, FIELD4 kf) {
    const DATA4 d = t.data;
    for (int r = d4seek(d, sourceKey.c_str()); r == 0; r = d4seekNext(d, sourceKey.c_str())) {
      if (d4deleted(d) || (skipRow != nullptr && skipRow(d))) continue;
      const long rec = d4recNoLow(d);
      if (!RowChangeAllowed()) return fail("row could not be appended");
      t.changed = true;
      // The 1 carries the memo texts over to the new row.
      if (d4appendStart(d, 1) != 0) return fail("row could not be appended");
      if (f4assignLong(kf, target) != 0 || d4append(d) != 0) return fail("row could not be appended");
      // Back to the source row, since d4seekNext goes on from the current row and the append has
      // moved it.
      d4goLow(d, rec, 0);
    }
    return true;
  });
}

bool RekeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
               std::string_view keyField, const std::string& sourceKey, long target) {
  // Rows already moved no longer match sourceKey, so an interrupted run is finished by the same
  // call.
  return onKeyField(ctx, tableName, tagName, keyField, [&](RecordSetTable& t, FIELD4 kf) {
    const DATA4 d = t.data;
    // A re-keyed row leaves the source key, so the next seek finds the next one.
    for (int r = d4seek(d, sourceKey.c_str()); r == 0; r = d4seekNext(d, sourceKey.c_str())) {
      if (d4deleted(d)) continue;
      const long rec = d4recNoLow(d);
      if (!LockRecordSetRow(t, rec)) return false;
      if (!RowChangeAllowed()) return fail("row could not be written");
      if (f4assignLong(kf, target) != 0 || d4writeLow(d, rec, 0, 0) < 0) return fail("row could not be written");
    }
    return true;
  });
}

bool AppendHeaderCopy(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                      std::string_view keyField, const std::string& sourceKey, long target) {
  ScopedRecordSetTable a(ctx, OpenRecordSetTable(ctx, tableName, tagName));
  if (!a) return false;
  RecordSetTable cloneB;
  cloneB.data = d4openClone(a->data);
  cloneB.cloned = true;
  ScopedRecordSetTable b(ctx, cloneB);
  if (!b || !selectTagAndTop(b->data, tagName)) return fail("table could not be opened");
  const FIELD4 kf = d4field(b->data, std::string(keyField).c_str());
  if (kf == 0) return fail("key field missing");

  if (!RowChangeAllowed()) return fail("row could not be appended");
  b->changed = true;
  if (d4appendBlank(b->data) != 0) return fail("row could not be appended");
  const long newRec = d4recNoLow(b->data);
  if (!RowChangeAllowed()) return fail("row could not be written");
  // The row is written with its number before the contents follow, so a stop in between leaves a
  // header that has its key and nothing else. The same remains, with true returned, when sourceKey
  // has no live row.
  if (f4assignLong(kf, target) != 0 || d4writeLow(b->data, newRec, 0, 1) < 0) return fail("row could not be written");

  // Fill the row just appended (not whichever row already carries the target).
  if (SeekFirstLiveRow(a->data, sourceKey)) {
    if (d4goLow(b->data, newRec, 0) != 0) return fail("row could not be read");
    if (!copyOntoRow(b.get(), newRec, a->data)) return false;
  }
  return true;
}

bool OverwriteHeader(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                     const std::string& sourceKey, const std::string& targetKey, DATA4 callerTable) {
  t_lastFailure.clear();
  if (callerTable == 0) {
    code4errorCode(ctx.code, 0);
    return fail("no caller table");
  }
  // Opened without callerTable, so the source is read through a handle of its own and the caller's
  // row is not moved by that seek.
  ScopedRecordSetTable src(ctx, OpenRecordSetTable(ctx, tableName, tagName));
  if (!src) return false;
  RecordSetTable callerView;
  callerView.data = callerTable;
  callerView.callers = true;
  ScopedRecordSetTable caller(ctx, callerView);
  if (!selectTagAndTop(callerTable, tagName)) return fail("tag missing on the caller's table");
  // If either row is missing, nothing is written and the result is still true.
  if (SeekFirstLiveRow(src->data, sourceKey) && SeekFirstLiveRow(callerTable, targetKey)) {
    if (!copyOntoRow(caller.get(), d4recNoLow(callerTable), src->data)) return false;
  }
  return true;
}

// ---- Lock attempts ----

int RaiseLockAttempts(CODE4 code) {
  // This call is made for its result, the setting in force. 10 attempts become 50, and 7000 stop
  // at the cap of 32767; the returned value goes back through RestoreLockAttempts.
  const int saved = code4lockAttempts(code, -5);
  if (saved < 0) return saved;  // -1 waits for ever already; other values are errors
  const long raised = std::min(5L * saved, 32767L);
  code4lockAttempts(code, static_cast<int>(raised));
  return saved;
}

void RestoreLockAttempts(CODE4 code, int saved) {
  if (saved >= 0 || saved == -1) code4lockAttempts(code, saved);
}

// ---- Flush windows ----

namespace {

// A header the caller owns is passed over, so a window neither locks it nor takes away the
// caller's lock.
template <typename F>
void forOwnTables(TClaimBatchInfo& b, bool children, bool archiveChildren, F&& f) {
  if (children)
    for (DATA4 d : b.ChildTables)
      if (d) f(d);
  if (b.HeaderTable && !b.CallerHeaderTable) f(b.HeaderTable);
  if (archiveChildren)
    for (DATA4 d : b.ArchiveChildTables)
      if (d) f(d);
  if (b.ArchiveHeaderTable) f(b.ArchiveHeaderTable);
}

// One attempt each: a table in use is worked under record locks.
template <typename F>
void withOneLockAttempt(CODE4 code, F&& f) {
  const int saved = code4lockAttempts(code, 1);
  f();
  code4lockAttempts(code, saved);
  code4errorCode(code, 0);
}

void lockAtFirstWrite(CODE4 code, const TClaimBatchInfo& b, const DATA4 (&tables)[kMaxClaimChildTables],
                      std::uint32_t& tried, std::size_t i) {
  // Child i has bit i: child 3 is the value 8. The bit is set before the attempt, so a refused
  // lock is not tried again in the same window.
  const std::uint32_t bit = 1u << i;
  if (!b.WindowLocked || i >= kMaxClaimChildTables || !tables[i] || (tried & bit)) return;
  tried |= bit;
  withOneLockAttempt(code, [&] { d4lockAll(tables[i]); });
}

}  // namespace

void BeginFlushWindow(CODE4 code, TClaimBatchInfo& b, bool childrenAtFirstWrite) {
  if (b.WindowLocked) return;
  // With childrenAtFirstWrite, only the children marked in ChildrenWritten are locked now and the
  // others wait for LockChild: a value of 5 locks children 0 and 2. Without it, every open child
  // is tried here.
  const std::uint32_t busy = childrenAtFirstWrite ? b.ChildrenWritten : ~0u;
  withOneLockAttempt(code, [&] {
    for (std::size_t i = 0; i < kMaxClaimChildTables; ++i)
      if (b.ChildTables[i] && (busy & (1u << i))) d4lockAll(b.ChildTables[i]);
    forOwnTables(b, false, false, [](DATA4 d) { d4lockAll(d); });
  });
  b.ArchiveChildrenTried = 0;
  // The children tried above are marked, so LockChild does not try them again, and the marks of
  // written children start over for this window.
  b.ChildrenTried = busy;
  b.ChildrenWritten = 0;
  // Says that the window is open, not that the locks were granted.
  b.WindowLocked = true;
}

void LockArchiveChild(CODE4 code, TClaimBatchInfo& b, std::size_t i) {
  lockAtFirstWrite(code, b, b.ArchiveChildTables, b.ArchiveChildrenTried, i);
}

void LockChild(CODE4 code, TClaimBatchInfo& b, std::size_t i) {
  lockAtFirstWrite(code, b, b.ChildTables, b.ChildrenTried, i);
}

void EndFlushWindow(TClaimBatchInfo& b) {
  if (!b.WindowLocked) return;
  forOwnTables(b, true, true, [](DATA4 d) { d4unlock(d); });
  b.WindowLocked = false;
}

// ---- Journal ----

RecordSetJournal::RecordSetJournal(const RecordSetContext& ctx, std::string_view headerTable,
                                   std::string_view operation, long number)
    : path_(ctx.dataDir + std::string(headerTable) + "_" + std::string(operation) + "_" + std::to_string(number) +
            ".JNL"),
      nameAt_(ctx.dataDir.size()) {}

bool RestorePending(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  return RecordSetJournal(ctx, headerTable, kRestoreJournal, number).exists();
}

bool RecordSetJournal::exists() const {
  struct stat st;
  return ::stat(path_.c_str(), &st) == 0;
}

bool RecordSetJournal::existsIn(int folderFd) const {
  if (folderFd < 0) return exists();
  struct stat st;
  // nameAt_ is the length of the folder, so the name behind it is looked up relative to folderFd;
  // a folder of "/d/" gives 3.
  return ::fstatat(folderFd, path_.c_str() + nameAt_, &st, 0) == 0;
}

std::optional<std::vector<std::string>> RecordSetJournal::read() const {
  // The data folder is shared: only the program's own journal, a regular
  // file, is read; a link, a FIFO or a device at its name is no journal of
  // the program's and is never waited on nor read without end.
  const platform::ReadResult journal = platform::ReadRegularFile(path_, platform::kTextFileReadCap);
  if (!journal.ok()) return std::nullopt;
  std::istringstream in(journal.bytes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are dropped and a line ended by CR LF loses its CR, so the stage compares equal
    // whichever line ending was written.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool RecordSetJournal::write(const std::vector<std::string>& lines) {
  if (!RowChangeAllowed()) return fail("journal could not be written");
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  // A fresh temporary of this writer's own, never through a link; the rename
  // and the folder are on disk before the step it announces begins.
  platform::SafeTemporary temp;
  if (!temp.Create(path_) || !temp.Write(text) || !temp.Commit()) return fail("journal could not be written");
  return true;
}

namespace {

// The final name a temporary of a journal writer stands for: the layer's
// "<final>.<pid>.<hex>.tmp", or "<final>.tmp" of the writers before it.
std::string finalNameOfTemporary(const std::string& name) {
  constexpr std::string_view tail = ".tmp";
  if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return "";
  // "BCCLAIM_EDIT_5.JNL.4321.0a1b2c3d4e5f6a7b.tmp" loses its tail, then the last dot finds the hex
  // part and the one before it the pid, leaving "BCCLAIM_EDIT_5.JNL". "BCCLAIM_EDIT_8.JNL.tmp" has
  // no second dot left and comes back as "BCCLAIM_EDIT_8.JNL".
  const std::string bare = name.substr(0, name.size() - tail.size());
  const auto hexAt = bare.rfind('.');
  const auto pidAt = hexAt == std::string::npos || hexAt == 0 ? std::string::npos : bare.rfind('.', hexAt - 1);
  if (pidAt != std::string::npos && platform::IsTemporaryNameFor(name, bare.substr(0, pidAt)))
    return bare.substr(0, pidAt);
  return bare;
}

}  // namespace

int ClearDeadJournalTemporaries(const std::string& dataDir, const std::function<bool(std::string_view)>& ours) {
  const std::string folder = dataDir.empty() ? "./" : dataDir;
  // Names are gathered first and files removed after the folder is closed, so the listing does not
  // change under readdir. A final name is kept once, since one call to ClearDeadTemporaries deals
  // with its temporaries together.
  std::vector<std::string> finals, legacy;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const std::string final = finalNameOfTemporary(name);
      if (final.empty() || !ours(final)) continue;
      if (name == final + ".tmp") legacy.push_back(name);
      else if (std::find(finals.begin(), finals.end(), final) == finals.end()) finals.push_back(final);
    }
    ::closedir(dir);
  }
  int removed = 0;
  for (const std::string& final : finals)
    removed += static_cast<int>(platform::ClearDeadTemporaries(folder + final).size());
  // The fixed name of the writers before the layer: no writer uses it now.
  for (const std::string& name : legacy) {
    struct stat st {};
    const std::string path = folder + name;
    // lstat looks at the entry itself, so a link is removed and not what it points to; a directory
    // stays.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  if (!legacy.empty()) platform::SyncFolderOf(folder + legacy.front());
  return removed;
}

bool RecordSetJournal::remove() {
  if (!RowChangeAllowed()) return fail("journal could not be removed");
  // A journal already gone counts as removed, so a repeated settling can finish.
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return fail("journal could not be removed");
  return true;
}

}  // namespace core::recordsets
