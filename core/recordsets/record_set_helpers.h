// The shared pieces of the record-set routines of claims and documents and of
// the claim archive: the key text, opening and closing one table of a set, the
// row walks, header copies, the lock-attempt raise, the table lists, the batch
// record, and the journal that lets an interrupted multi-table operation be
// completed by running it again.
//
// Every helper opens the table it works on and closes it before it returns;
// the engine's error code is cleared after each one, successful or not. A
// caller's table handle is never unlocked or closed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace core {
class Core;
}

namespace core::recordsets {

// Where the routines work: the engine session, the data folder (ending in
// '/'), the signed-on user (clerk of copies), and the program state whose
// install folder receives the claim activity logs (none: nothing logged).
struct RecordSetContext {
  CODE4 code = 0;
  std::string dataDir;
  std::string userId;
  const Core* logCore = nullptr;
};

// The context of the running program (core::core()): CodeBaseSession,
// folders.DataDir and SessionUserID.
RecordSetContext ProgramContext();

// Document numbers. A real document number lies in 1..kMaxDocumentNumber; its
// shadow copy at the negated number. Beyond that range the 10-character key of
// one number equals the key of another number's shadow (or does not fit the
// N 10,0 key fields), so such numbers are refused.
inline constexpr long kMaxDocumentNumber = 999'999'999;
bool IsRealDocumentNumber(long number);
// A real number or the shadow of one.
bool IsRecordSetNumber(long number);

// The key text: the decimal text right-aligned and cut to 10 characters.
std::string RecordSetKey(long number);

// Writes msg to the claim activity log of the kind (institutional:
// BCCLMACT.LOG, professional: BSCLMACT.LOG).
void LogRecordSetFailure(const RecordSetContext& ctx, bool institutional, std::string_view msg);

// The reason of the last helper failure on this thread ("" after a success):
// "table could not be opened", "row lock refused", ...
const std::string& LastHelperFailure();

// ---- Tables of a set ----

struct TDatabaseFileIndexInfo {
  const char* TableName;
  const char* TagName;
  const char* KeyField;
  const char* ArchiveAlias;  // "" except for the archive header
};

// Header first, then the children in processing order.
extern const std::span<const TDatabaseFileIndexInfo> kClaimTablesUB92;     // 1 + 10
extern const std::span<const TDatabaseFileIndexInfo> kClaimTables1500;     // 1 + 12
// The same tables as the claim archive reaches them: header through "C_CLAIM"
// with the archive alias "BXCLAIM".
extern const std::span<const TDatabaseFileIndexInfo> kArchiveTablesUB92;
extern const std::span<const TDatabaseFileIndexInfo> kArchiveTables1500;
inline constexpr std::size_t kMaxClaimChildTables = 14;

// One open table of a step.
struct RecordSetTable {
  DATA4 data = 0;
  INDEX4 index = 0;     // the index file this open opened; 0 when cloned or the caller's
  bool cloned = false;  // a clone of a handle the session has open under the table's alias
  bool callers = false; // the caller's own handle
  bool changed = false; // rows were locked or changed through it
  explicit operator bool() const { return data != 0; }
};

// Opens tableName for one step, positioned on the top of tagName: a clone of
// the session's handle with that alias (no own index), else DataDir + name +
// ".DBF" with its ".MDX". With callerTable given and the alias open, the
// caller's handle itself (tag selected on it). data 0 on failure (missing
// file or tag); nothing is left open then.
RecordSetTable OpenRecordSetTable(const RecordSetContext& ctx, std::string_view tableName,
                                  std::string_view tagName, DATA4 callerTable = 0);
// Opens from a folder of one's own (always own handle, data and index file
// both required), for archive tables.
RecordSetTable OpenRecordSetTableIn(const RecordSetContext& ctx, std::string_view folder,
                                    std::string_view tableName, std::string_view tagName);
// Closes by the rules: own index closed; own or cloned data flushed, unlocked
// and closed; the caller's flushed when changed, never unlocked or closed.
// Clears the engine's error code. Empties t.
void CloseRecordSetTable(const RecordSetContext& ctx, RecordSetTable& t);

// Closes on scope exit.
class ScopedRecordSetTable {
 public:
  ScopedRecordSetTable(const RecordSetContext& ctx, RecordSetTable t) : ctx_(&ctx), t_(t) {}
  ~ScopedRecordSetTable() { CloseRecordSetTable(*ctx_, t_); }
  ScopedRecordSetTable(const ScopedRecordSetTable&) = delete;
  ScopedRecordSetTable& operator=(const ScopedRecordSetTable&) = delete;
  RecordSetTable& get() { return t_; }
  RecordSetTable* operator->() { return &t_; }
  explicit operator bool() const { return t_.data != 0; }

 private:
  const RecordSetContext* ctx_;
  RecordSetTable t_;
};

// ---- Row helpers (one table each) ----

// Locks record rec of t without giving up its other locks; marks t changed.
bool LockRecordSetRow(RecordSetTable& t, long rec);
// Copies fields 2..n of from's current row onto to's current row (fields by
// position, memo fields by their text). False when an assignment fails.
bool CopyFields2ToN(DATA4 from, DATA4 to);

// Positions on the first live row with key; false when there is none.
bool SeekFirstLiveRow(DATA4 d, const std::string& key);

bool RecordSetHeaderExists(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                           const std::string& key, DATA4 callerTable = 0);
// Locks and marks deleted every live row with key. A lock failure: false,
// the rows deleted before stay deleted.
bool DeleteKeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                   const std::string& key, DATA4 callerTable = 0);
// The walk of DeleteKeyRows on a handle that is already open (batches).
bool DeleteKeyRowsOn(RecordSetTable& t, const std::string& key, bool firstRowOnly = false);
// Appends a copy (memo texts included) of every live row with sourceKey,
// keyed by target. skipRow, when given, is asked about each source row (the
// handle on it) and true leaves the row out.
using RowFilter = bool (*)(DATA4 d);
bool DuplicateKeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                      std::string_view keyField, const std::string& sourceKey, long target,
                      RowFilter skipRow = nullptr);
// Locks every live row with sourceKey and sets its key field to target.
bool RekeyRows(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
               std::string_view keyField, const std::string& sourceKey, long target);
// Appends a header row keyed target and copies fields 2..n of the first live
// row with sourceKey into it (none: the row holds only its number).
bool AppendHeaderCopy(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                      std::string_view keyField, const std::string& sourceKey, long target);
// Copies fields 2..n of the first live row with sourceKey onto the caller's
// first live row with targetKey, in place. No caller table: false.
bool OverwriteHeader(const RecordSetContext& ctx, std::string_view tableName, std::string_view tagName,
                     const std::string& sourceKey, const std::string& targetKey, DATA4 callerTable);

// ---- Lock attempts ----

// Five times the setting read before (a setting of -1, wait for ever, stays;
// a value beyond the 16-bit setting becomes 32767). Returns the old setting.
int RaiseLockAttempts(CODE4 code);
void RestoreLockAttempts(CODE4 code, int saved);

class LockAttemptsRaiser {
 public:
  explicit LockAttemptsRaiser(CODE4 code) : code_(code), saved_(RaiseLockAttempts(code)) {}
  ~LockAttemptsRaiser() { RestoreLockAttempts(code_, saved_); }
  LockAttemptsRaiser(const LockAttemptsRaiser&) = delete;
  LockAttemptsRaiser& operator=(const LockAttemptsRaiser&) = delete;
  int saved() const { return saved_; }

 private:
  CODE4 code_;
  int saved_;
};

// ---- Batches ----

struct TClaimBatchInfo {
  std::uint8_t Step = 0;  // 0 open, 1 one claim, 2 flush, 3 close
  int SavedLockAttempts = 0;
  int NextArchiveNumber = 0;
  DATA4 HeaderTable = 0;
  INDEX4 HeaderIndex = 0;
  DATA4 ChildTables[kMaxClaimChildTables] = {};
  INDEX4 ChildIndexes[kMaxClaimChildTables] = {};
  DATA4 CallerHeaderTable = 0;
  DATA4 ArchiveHeaderTable = 0;
  INDEX4 ArchiveHeaderIndex = 0;
  DATA4 ArchiveChildTables[kMaxClaimChildTables] = {};
  INDEX4 ArchiveChildIndexes[kMaxClaimChildTables] = {};
  bool WindowLocked = false;  // the batch's own tables are under their file locks
  std::uint32_t ArchiveChildrenTried = 0;  // bit i: the window tried the file lock of ArchiveChildTables[i]
  std::uint32_t ChildrenTried = 0;         // the same for ChildTables[i]
  std::uint32_t ChildrenWritten = 0;       // bit i: the window changed rows of ChildTables[i]
};

// ---- Flush windows of a batch ----
//
// For one flush window at a time a batch holds the file lock of each table
// it opened itself, when nobody else holds a lock on it (one attempt): the
// window's rows then go out together, in the engine's crash-safe order, at
// the flush. A table somebody is working in keeps the row-by-row record
// locks. The caller's own header table is never locked here. An archive
// child table is locked at its first write of the window (LockArchiveChild):
// most claims have rows in only a few of them. So are the live children when
// childrenAtFirstWrite (LockChild): a batch that only deletes finds a
// claim's rows missing from a table without its lock as well as with it.
// Those the last window wrote (ChildrenWritten) are locked at once then.
void BeginFlushWindow(CODE4 code, TClaimBatchInfo& b, bool childrenAtFirstWrite = false);
// Before a write to ArchiveChildTables[i] in an open window.
void LockArchiveChild(CODE4 code, TClaimBatchInfo& b, std::size_t i);
// Before a write to ChildTables[i] in a window opened with childrenAtFirstWrite.
void LockChild(CODE4 code, TClaimBatchInfo& b, std::size_t i);
// After the window's flush (and its journal): the file locks given up.
void EndFlushWindow(TClaimBatchInfo& b);

// ---- Journal of a multi-table operation ----
//
// A small text file in the data folder, named after the header table, the
// operation and the number ("BCCLAIM_RESTORE_1234.JNL"), rewritten whole
// through a temporary file and a rename, removed when the operation ends. A
// run that finds it knows a previous run of the same operation stopped half
// way and what it had finished.
class RecordSetJournal {
 public:
  RecordSetJournal(const RecordSetContext& ctx, std::string_view headerTable, std::string_view operation,
                   long number);
  const std::string& path() const { return path_; }
  bool exists() const;
  // The same, given the folder open (O_PATH): a name alone to look up.
  bool existsIn(int folderFd) const;
  // The stored lines ("" entries skipped); nullopt when there is no journal.
  std::optional<std::vector<std::string>> read() const;
  bool write(const std::vector<std::string>& lines);  // atomic
  bool remove();

 private:
  std::string path_;
  std::size_t nameAt_ = 0;  // where the file name starts in path_
};

// Removes what journal writers that are gone left in the data folder: the
// temporaries of the final names ours accepts (a journal's "<TABLE>_<OP>_<N>.JNL",
// the pack's "<TABLE>.PCK") whose writer no longer runs and holds no lock,
// and the fixed "<final>.tmp" of the writers before them. How many went.
int ClearDeadJournalTemporaries(const std::string& dataDir, const std::function<bool(std::string_view)>& ours);

// The operation names of the journals.
inline constexpr std::string_view kRestoreJournal = "RESTORE";
inline constexpr std::string_view kCopyJournal = "COPY";

// True while an interrupted restore of number waits for its second run;
// until then preserve, discard and cleanup of that number refuse, since the
// shadow copy still holds rows the restore has not moved back.
bool RestorePending(const RecordSetContext& ctx, std::string_view headerTable, long number);

namespace testing {
// Makes the n-th following row change (lock, delete, append, key or field
// write, journal write) fail as if the engine had refused it, and every one
// after it; -1 turns the failure off. For tests only.
void FailAfter(long n);
// How many row changes and file steps were counted since the last FailAfter
// or KillAfter.
long CountedChanges();
// Ends the process with SIGKILL at the n-th following row change or file
// step; 0 turns it off. For kill tests, in a forked child: what the parent
// finds afterwards is what a power cut at that point leaves.
void KillAfter(long n);
}  // namespace testing

// The injection point of the helpers: false when the test hook makes this
// change fail; never returns when the kill hook ends the process here.
bool RowChangeAllowed();

// The same injection point for a run's file steps (rename, copy, delete),
// counted with the row changes, so that a kill test reaches every step.
bool FileStepAllowed();

}  // namespace core::recordsets
