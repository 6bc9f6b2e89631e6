// The batch archive: all live and archive tables of the kind stay open from
// the opening step to the closing step.
//
// Its journal (<HEADER>_ARCHIVE_BATCH.JNL in the archive folder) gets one
// line "claim archive-number" per claim, written once the claim's archive
// header row exists and before its child rows are copied. A flush or close
// rewrites it with only the claims that are not known to be complete (a
// claim step that failed, claims of an earlier interrupted batch not run
// again yet), or removes it when there are none. A later batch that is given
// one of those claims tells from the two databases what is left to do: when
// some child table holds fewer archive rows than live rows, or the archive
// header row is missing, the copy was cut short and is made again at the
// recorded number; otherwise the copy is complete and only the live rows are
// deleted. (Copies and deletions go table by table in the same order, so a
// cut-short deletion never leaves fewer archive rows than live rows.)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/archive/archive_support.h"
#include "core/archive/claim_archive.h"
#include "platform/safefile/safe_file.h"

namespace core::archive {
namespace {

using namespace detail;
using recordsets::RecordSetKey;
using recordsets::TClaimBatchInfo;

struct JournalEntry {
  long claim = 0;
  long number = 0;
  bool done = false;
};

// What a batch keeps beside the caller's record, from step 0 to step 3.
struct BatchJournal {
  std::string dir;
  int dirFd = -1;  // dir, for the look-ups of single archives' journals
  std::string path;
  int fd = -1;
  std::map<long, long> pending;      // claims of an interrupted batch -> archive number
  std::vector<JournalEntry> window;  // claims since the last flush

  ~BatchJournal() {
    if (fd >= 0) ::close(fd);
    if (dirFd >= 0) ::close(dirFd);
  }
};

std::mutex& JournalsMutex() {
  static std::mutex m;
  return m;
}
std::map<const TClaimBatchInfo*, BatchJournal>& Journals() {
  static std::map<const TClaimBatchInfo*, BatchJournal> journals;
  return journals;
}
BatchJournal* FindJournal(const TClaimBatchInfo& batch) {
  std::lock_guard<std::mutex> lock(JournalsMutex());
  auto it = Journals().find(&batch);
  return it == Journals().end() ? nullptr : &it->second;
}
BatchJournal& NewJournal(const TClaimBatchInfo& batch) {
  std::lock_guard<std::mutex> lock(JournalsMutex());
  Journals().erase(&batch);
  return Journals()[&batch];
}
void DropJournal(const TClaimBatchInfo& batch) {
  std::lock_guard<std::mutex> lock(JournalsMutex());
  Journals().erase(&batch);
}

bool ParseEntry(const std::string& line, long& claim, long& number) {
  char* end = nullptr;
  errno = 0;
  claim = std::strtol(line.c_str(), &end, 10);
  if (errno || end == line.c_str() || *end != ' ') return false;
  const char* rest = end + 1;
  number = std::strtol(rest, &end, 10);
  if (errno || end == rest || (*end && *end != '\r')) return false;
  return recordsets::IsRealDocumentNumber(claim) && recordsets::IsRealDocumentNumber(number);
}

// The most of a journal read: a line per claim of a batch, and batches
// keep far fewer claims than this holds lines.
constexpr std::size_t kJournalReadCap = std::size_t{64} << 20;

// Entries of an earlier batch; a line cut short by a crash is ignored. Only
// the program's own journal is read: a link, a FIFO or a device at its name
// gives none (and the batch's first append there is refused).
std::vector<JournalEntry> ReadEntries(const std::string& path) {
  std::vector<JournalEntry> entries;
  const platform::ReadResult read = platform::ReadRegularFile(path, kJournalReadCap);
  if (!read.ok()) return entries;
  std::istringstream in(read.bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // no line end: the last write did not finish
    JournalEntry e;
    if (ParseEntry(line, e.claim, e.number)) entries.push_back(e);
  }
  return entries;
}

}  // namespace

std::string detail::BatchJournalPath(const std::string& dir, const ClaimKind& kind) {
  return dir + kind.header().TableName + "_ARCHIVE_BATCH.JNL";
}

bool detail::BatchJournalHolds(const std::string& dir, const ClaimKind& kind, long claim) {
  for (const JournalEntry& e : ReadEntries(BatchJournalPath(dir, kind)))
    if (e.claim == claim) return true;
  return false;
}

namespace {

std::string EntryLine(long claim, long number) {
  return std::to_string(claim) + " " + std::to_string(number) + "\r\n";
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool AppendEntry(BatchJournal& j, long claim, long number) {
  if (!recordsets::RowChangeAllowed()) return false;
  if (j.fd < 0) j.fd = platform::OpenRegularForWrite(j.path, platform::OpenForWrite::append);
  return j.fd >= 0 && WriteAll(j.fd, EntryLine(claim, number));
}

// Keeps only what is not known to be complete; called after the tables
// were flushed.
bool RewriteJournal(BatchJournal& j) {
  std::string text;
  for (const auto& [claim, number] : j.pending) text += EntryLine(claim, number);
  for (const JournalEntry& e : j.window)
    if (!e.done) text += EntryLine(e.claim, e.number);
  j.window.clear();
  if (j.fd >= 0) {
    ::close(j.fd);
    j.fd = -1;
  }
  if (text.empty()) return ::unlink(j.path.c_str()) == 0 || errno == ENOENT;
  if (!recordsets::RowChangeAllowed()) return false;
  // A fresh temporary renamed over the journal: a link at its name is
  // replaced, never written through.
  return platform::WriteFileDurably(j.path, text);
}

RecordSetTable Table(DATA4 data, INDEX4 index = 0) {
  RecordSetTable t;
  t.data = data;
  t.index = index;
  return t;
}

class BatchRun {
 public:
  BatchRun(const RecordSetContext& ctx, const ClaimKind& kind, TClaimBatchInfo& batch)
      : ctx_(ctx), kind_(kind), b_(batch), children_(kind.children().size()) {}

  bool open(const std::string& archiveDir, DATA4 callerTable) {
    b_.SavedLockAttempts = recordsets::RaiseLockAttempts(ctx_.code);
    const int saved = b_.SavedLockAttempts;
    const std::uint8_t step = b_.Step;
    b_ = TClaimBatchInfo{};
    b_.Step = step;
    b_.SavedLockAttempts = saved;
    DropJournal(b_);
    const std::string dir = NormalizeArchiveDir(archiveDir);
    if (dir.empty()) return openFailed("archive folder check", "no folder given");

    const TDatabaseFileIndexInfo& header = kind_.header();
    // Never the caller's table: the batch keeps its own header handle.
    RecordSetTable t = recordsets::OpenRecordSetTable(ctx_, header.TableName, header.TagName);
    b_.HeaderTable = t.data;
    b_.HeaderIndex = t.index;
    if (!t || !atTop(t.data)) return openFailed(std::string("opening of ") + header.TableName, {});
    for (std::size_t i = 0; i < children_; ++i) {
      const TDatabaseFileIndexInfo& child = kind_.children()[i];
      t = recordsets::OpenRecordSetTable(ctx_, child.TableName, child.TagName);
      b_.ChildTables[i] = t.data;
      b_.ChildIndexes[i] = t.index;
      if (!t || !atTop(t.data)) return openFailed(std::string("opening of ") + child.TableName, {});
    }
    b_.CallerHeaderTable = callerTable;
    t = OpenArchiveHeader(ctx_, dir, header);
    b_.ArchiveHeaderTable = t.data;
    b_.ArchiveHeaderIndex = t.index;
    if (!t || !atTop(t.data)) return openFailed(std::string("opening of archive ") + header.TableName, {});
    for (std::size_t i = 0; i < children_; ++i) {
      const TDatabaseFileIndexInfo& child = kind_.children()[i];
      t = OpenArchiveChild(ctx_, dir, child);
      b_.ArchiveChildTables[i] = t.data;
      b_.ArchiveChildIndexes[i] = t.index;
      if (!t || !atTop(t.data)) return openFailed(std::string("opening of archive ") + child.TableName, {});
    }
    // The batch numbers its claims from the last archive number on: the
    // archive's file lock, held until the batch closes, keeps every other
    // archiving workstation from numbering meanwhile, monitoring bypassed
    // or not.
    if (d4lockFile(b_.ArchiveHeaderTable) != 0)
      return openFailed("archive numbering", "the archive is locked by another user");
    long next = 0;
    if (!NextNumberAfterLast(b_.ArchiveHeaderTable, next)) return openFailed("archive numbering", {});

    BatchJournal& j = NewJournal(b_);
    j.path = BatchJournalPath(dir, kind_);
    j.dir = dir;
    j.dirFd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const JournalEntry& e : ReadEntries(j.path)) {
      // A number recorded but perhaps not yet in the archive is never handed out again.
      if (e.number >= next) next = e.number + 1;
      // Without its live header row the claim's deletion went to its end.
      if (recordsets::SeekFirstLiveRow(b_.HeaderTable, RecordSetKey(e.claim))) j.pending[e.claim] = e.number;
    }
    b_.NextArchiveNumber = static_cast<int>(next);
    code4errorCode(ctx_.code, 0);
    return true;
  }

  bool claim(long number) {
    BatchJournal* j = FindJournal(b_);
    if (!j || !b_.HeaderTable) return fail(number, "claim step", "batch not open");
    if (!recordsets::IsRealDocumentNumber(number)) return fail(number, "claim number check", "not a claim number");
    recordsets::BeginFlushWindow(ctx_.code, b_);
    const std::string key = RecordSetKey(number);
    const auto pending = j->pending.find(number);
    const bool ok = pending != j->pending.end() ? complete(*j, pending, key) : archiveNew(*j, number, key);
    code4errorCode(ctx_.code, 0);
    return ok;
  }

  bool flush() {
    flushAll();
    if (BatchJournal* j = FindJournal(b_))
      if (!RewriteJournal(*j)) fail(0, "journal rewrite", j->path);
    recordsets::EndFlushWindow(b_);
    code4errorCode(ctx_.code, 0);
    return true;
  }

  bool close() {
    closeAll();
    recordsets::RestoreLockAttempts(ctx_.code, b_.SavedLockAttempts);
    if (BatchJournal* j = FindJournal(b_))
      if (!RewriteJournal(*j)) fail(0, "journal rewrite", j->path);
    DropJournal(b_);
    code4errorCode(ctx_.code, 0);
    return true;
  }

 private:
  static bool atTop(DATA4 d) {
    const int rc = d4top(d);
    return rc == 0 || rc == r4eof;
  }

  bool fail(long number, const std::string& what, std::string_view detail) {
    LogFailure(ctx_, kind_, "Batch archive", number, what, detail);
    return false;
  }

  bool openFailed(const std::string& what, std::string_view detail) {
    closeAll();
    recordsets::RestoreLockAttempts(ctx_.code, b_.SavedLockAttempts);
    DropJournal(b_);
    code4errorCode(ctx_.code, 0);
    return fail(0, what, detail);
  }

  void flushAll() {
    for (std::size_t i = 0; i < children_; ++i)
      if (b_.ChildTables[i]) d4flush(b_.ChildTables[i]);
    if (b_.HeaderTable) d4flush(b_.HeaderTable);
    if (b_.CallerHeaderTable) d4flush(b_.CallerHeaderTable);
    for (std::size_t i = 0; i < children_; ++i)
      if (b_.ArchiveChildTables[i]) d4flush(b_.ArchiveChildTables[i]);
    if (b_.ArchiveHeaderTable) d4flush(b_.ArchiveHeaderTable);
  }

  static void closeOne(DATA4& data, INDEX4& index) {
    if (index) i4close(index);
    if (data) {
      d4flush(data);
      d4close(data);
    }
    data = 0;
    index = 0;
  }

  void closeAll() {
    for (std::size_t i = 0; i < children_; ++i) closeOne(b_.ChildTables[i], b_.ChildIndexes[i]);
    closeOne(b_.HeaderTable, b_.HeaderIndex);
    for (std::size_t i = 0; i < children_; ++i) closeOne(b_.ArchiveChildTables[i], b_.ArchiveChildIndexes[i]);
    closeOne(b_.ArchiveHeaderTable, b_.ArchiveHeaderIndex);
    if (b_.CallerHeaderTable) d4flush(b_.CallerHeaderTable);
  }

  std::string detail(long archiveNumber) const {
    std::string d = recordsets::LastHelperFailure();
    if (!d.empty()) d += ", ";
    return d + "archive number " + std::to_string(archiveNumber);
  }

  bool copyChildren(const std::string& key, long archiveNumber, long claimNumber) {
    for (std::size_t i = 0; i < children_; ++i) {
      const TDatabaseFileIndexInfo& child = kind_.children()[i];
      const int rc = d4seek(b_.ChildTables[i], key.c_str());
      if (rc < 0) return fail(claimNumber, std::string("seek in ") + child.TableName, detail(archiveNumber));
      if (rc != 0) continue;
      recordsets::LockArchiveChild(ctx_.code, b_, i);
      if (!CopyKeyRowsFound(b_.ChildTables[i], rc, key, b_.ArchiveChildTables[i], child.KeyField, archiveNumber))
        return fail(claimNumber, std::string("copy to archive ") + child.TableName, detail(archiveNumber));
    }
    return true;
  }

  bool deleteLive(const std::string& key, long archiveNumber, long claimNumber) {
    for (std::size_t i = 0; i < children_; ++i) {
      RecordSetTable t = Table(b_.ChildTables[i]);
      if (!recordsets::DeleteKeyRowsOn(t, key))
        return fail(claimNumber, std::string("deletion from ") + kind_.children()[i].TableName, detail(archiveNumber));
    }
    RecordSetTable header = b_.CallerHeaderTable ? CallerTableWithTag(b_.CallerHeaderTable, kind_.header().TagName)
                                                 : Table(b_.HeaderTable);
    if (!header || !recordsets::DeleteKeyRowsOn(header, key, true))
      return fail(claimNumber, std::string("deletion from ") + kind_.header().TableName, detail(archiveNumber));
    return true;
  }

  bool archiveNew(BatchJournal& j, long number, const std::string& key) {
    const TDatabaseFileIndexInfo& header = kind_.header();
    // A single archive of this claim stopped half way: only it knows its
    // archive number, so it has to finish the claim.
    RecordSetContext archiveCtx = ctx_;
    archiveCtx.dataDir = j.dir;
    recordsets::RecordSetJournal single(archiveCtx, header.TableName, "ARCHIVE", number);
    if (single.existsIn(j.dirFd)) return fail(number, "batch step", "an interrupted archive of the claim is pending");
    if (!recordsets::SeekFirstLiveRow(b_.HeaderTable, key)) {
      ++b_.NextArchiveNumber;  // the number is used up all the same
      return fail(number, std::string("search in ") + header.TableName, "no live header row");
    }
    const long archiveNumber = b_.NextArchiveNumber;
    if (!recordsets::IsRealDocumentNumber(archiveNumber))
      return fail(number, "archive numbering", detail(archiveNumber));
    if (!AppendCopiedRow(b_.HeaderTable, b_.ArchiveHeaderTable, header.KeyField, archiveNumber))
      return fail(number, std::string("copy to archive ") + header.TableName, detail(archiveNumber));
    if (!AppendEntry(j, number, archiveNumber)) {
      // Unrecorded, the new archive row would be left behind by a rerun.
      d4delete(b_.ArchiveHeaderTable);
      d4writeLow(b_.ArchiveHeaderTable, d4recNo(b_.ArchiveHeaderTable), 0, 0);
      return fail(number, "journal " + j.path, detail(archiveNumber));
    }
    // The number is taken once the header row is in: a failure further on
    // must not give it to the next claim as well.
    ++b_.NextArchiveNumber;
    j.window.push_back({number, archiveNumber, false});
    if (!copyChildren(key, archiveNumber, number)) return false;
    if (!deleteLive(key, archiveNumber, number)) return false;
    j.window.back().done = true;
    return true;
  }

  // A claim of an interrupted batch: finishes it at its recorded number.
  bool complete(BatchJournal& j, std::map<long, long>::iterator pending, const std::string& key) {
    const long number = pending->first;
    const long archiveNumber = pending->second;
    j.pending.erase(pending);
    // Its line is in the journal file already; the entry keeps it there
    // until the claim is complete.
    j.window.push_back({number, archiveNumber, false});
    for (std::size_t i = 0; i < children_; ++i) recordsets::LockArchiveChild(ctx_.code, b_, i);
    const std::string archiveKey = RecordSetKey(archiveNumber);
    bool copied = recordsets::SeekFirstLiveRow(b_.ArchiveHeaderTable, archiveKey);
    for (std::size_t i = 0; copied && i < children_; ++i)
      copied = CountKeyRows(b_.ArchiveChildTables[i], archiveKey) >= CountKeyRows(b_.ChildTables[i], key);
    if (!copied) {
      const TDatabaseFileIndexInfo& header = kind_.header();
      for (std::size_t i = 0; i < children_; ++i) {
        RecordSetTable t = Table(b_.ArchiveChildTables[i]);
        if (!recordsets::DeleteKeyRowsOn(t, archiveKey))
          return fail(number, std::string("removal of partial copy from archive ") + kind_.children()[i].TableName,
                      detail(archiveNumber));
      }
      if (recordsets::SeekFirstLiveRow(b_.HeaderTable, key)) {
        bool headerDone;
        if (recordsets::SeekFirstLiveRow(b_.ArchiveHeaderTable, archiveKey)) {
          RecordSetTable t = Table(b_.ArchiveHeaderTable);
          const long rec = d4recNo(t.data);
          headerDone = recordsets::LockRecordSetRow(t, rec) && recordsets::CopyFields2ToN(b_.HeaderTable, t.data) &&
                       d4writeLow(t.data, rec, 0, 1) == 0;
        } else {
          headerDone = AppendCopiedRow(b_.HeaderTable, b_.ArchiveHeaderTable, header.KeyField, archiveNumber);
        }
        if (!headerDone) return fail(number, std::string("copy to archive ") + header.TableName, detail(archiveNumber));
      }
      if (!copyChildren(key, archiveNumber, number)) return false;
    }
    if (!deleteLive(key, archiveNumber, number)) return false;
    j.window.back().done = true;
    return true;
  }

  const RecordSetContext& ctx_;
  const ClaimKind& kind_;
  TClaimBatchInfo& b_;
  std::size_t children_;
};

bool Batch(const RecordSetContext& ctx, const ClaimKind& kind, long number, const std::string& archiveDir,
           DATA4 callerTable, TClaimBatchInfo& batch) {
  BatchRun run(ctx, kind, batch);
  switch (batch.Step) {
    case 0: return run.open(archiveDir, callerTable);
    case 1: return run.claim(number);
    case 2: return run.flush();
    case 3: return run.close();
    default: return false;
  }
}

}  // namespace

bool BatchArchiveClaimsUB92(const RecordSetContext& ctx, long number, const std::string& archiveDir,
                            DATA4 callerTable, TClaimBatchInfo& batch) {
  return Batch(ctx, InstitutionalKind(), number, archiveDir, callerTable, batch);
}
bool BatchArchiveClaims1500(const RecordSetContext& ctx, long number, const std::string& archiveDir,
                            DATA4 callerTable, TClaimBatchInfo& batch) {
  return Batch(ctx, ProfessionalKind(), number, archiveDir, callerTable, batch);
}

}  // namespace core::archive
