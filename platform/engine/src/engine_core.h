// The engine's objects behind the C handles: contexts, open files shared by
// clones, table handles with their record buffers, and fields.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/expr/expression.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/dbf_header.h"
#include "platform/engine/src/mapped_file.h"
#include "platform/engine/src/memo_file.h"

namespace platform::engine {

struct Code4;
struct Data4;
struct Tag4;
struct Expr4;
struct Relate4;
class IndexSet;

// Byte offsets of the lock scheme (see engine4.h).
inline constexpr std::uint64_t kLockBase = 1ull << 40;
inline constexpr std::uint64_t kOpenLockByte = kLockBase - 1;
inline constexpr std::uint64_t kMemoLockByte = kLockBase - 2;
inline constexpr std::uint64_t kIndexLockByte = kLockBase - 3;
inline constexpr std::uint64_t kAppendLockByte = kLockBase;
inline constexpr std::uint64_t kFileLockLength = (1ull << 32) + 1;
inline constexpr std::uint64_t kMaxTableSize = 0x7FFFFFFFull;  // 2 GB

// One open .DBF (and its .DBT), shared by a table handle and its clones.
struct DbfFile {
  std::string path;
  int fd = -1;  // all I/O; carries the open lock
  bool readOnly = false;
  bool exclusive = false;
  dev_t device = 0;
  ino_t inode = 0;
  DbfHeader header;  // header.count: records known, buffered appends included
  std::unique_ptr<MemoFile> memo;
  std::unique_ptr<IndexSet> index;  // the open index files, when any
  int users = 0;
  bool headerDirty = false;
  // The date and count as this process last wrote them; trusted only while
  // nobody else can write them (exclusive, or under our file lock).
  std::array<unsigned char, 7> dateAndCountOnDisk{};
  bool dateAndCountKnown = false;
  std::uint64_t changes = 0;  // record writes through any handle: stales read-ahead windows
  // A shared file whose changes wait in memory under this handle's file
  // lock: appends in `pending`, rewritten records here, index pages in the
  // index cache. flush() writes them out in the write order.
  Data4* deferOwner = nullptr;
  bool deferring() const { return deferOwner != nullptr; }
  // Rewritten records by number, one copy each in a pool kept from one
  // write-out to the next: a batch rewrites thousands between write-outs.
  class DeferredRecords {
   public:
    bool empty() const { return entries_.empty(); }
    const char* find(std::uint32_t rec) const {
      if (entries_.empty()) return nullptr;
      for (std::size_t i = slotOf(rec);; i = (i + 1) & (slots_.size() - 1)) {
        const std::uint32_t e = slots_[i];
        if (e == 0) return nullptr;
        if (entries_[e - 1].first == rec) return pool_.data() + entries_[e - 1].second;
      }
    }
    void put(std::uint32_t rec, const char* bytes, std::size_t len) {
      if ((entries_.size() + 1) * 2 > slots_.size()) rehash(std::max<std::size_t>(64, slots_.size() * 2));
      std::size_t i = slotOf(rec);
      for (;; i = (i + 1) & (slots_.size() - 1)) {
        const std::uint32_t e = slots_[i];
        if (e == 0) break;
        if (entries_[e - 1].first == rec) {
          std::memcpy(pool_.data() + entries_[e - 1].second, bytes, len);
          return;
        }
      }
      slots_[i] = static_cast<std::uint32_t>(entries_.size() + 1);
      entries_.emplace_back(rec, pool_.size());
      pool_.insert(pool_.end(), bytes, bytes + len);
    }
    // Ascending record numbers with their bytes.
    std::vector<std::pair<std::uint32_t, const char*>> inOrder() const {
      std::vector<std::pair<std::uint32_t, const char*>> all;
      all.reserve(entries_.size());
      for (const auto& [rec, offset] : entries_) all.emplace_back(rec, pool_.data() + offset);
      std::sort(all.begin(), all.end());
      return all;
    }
    void clear() {
      // A window of thousands leaves no table that size to clear after every small one.
      if (slots_.size() > 64 && slots_.size() > 8 * entries_.size())
        slots_.assign(std::max<std::size_t>(64, std::bit_ceil(4 * entries_.size())), 0);
      else
        std::fill(slots_.begin(), slots_.end(), 0);
      entries_.clear();
      pool_.clear();
    }

   private:
    // Open addressing over the entries, in the order they came: a batch puts
    // one record after another, which a node per record made a malloc each.
    std::size_t slotOf(std::uint32_t rec) const {
      return static_cast<std::size_t>((rec * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    void rehash(std::size_t size) {
      slots_.assign(size, 0);
      for (std::size_t e = 0; e < entries_.size(); ++e) {
        std::size_t i = slotOf(entries_[e].first);
        while (slots_[i] != 0) i = (i + 1) & (size - 1);
        slots_[i] = static_cast<std::uint32_t>(e + 1);
      }
    }
    std::vector<std::pair<std::uint32_t, std::size_t>> entries_;  // record, offset in the pool
    std::vector<std::uint32_t> slots_;  // a power of two of them; 0 free, else an entry's index + 1
    std::vector<char> pool_;
  };
  DeferredRecords deferred;

  // Exclusive files only: appended records not yet written; a window that
  // sequential reading refills; and, for reads out of order (walks in tag
  // order), the records read so far in chunks, up to a cap.
  std::vector<char> pending;
  std::uint32_t pendingFirst = 0;
  std::uint32_t pendingCount = 0;
  std::uint32_t pendingCapacity = 0;
  struct Chunk {
    // Unset while the chunk is only marked (one read of a record in it);
    // filled from the file before use.
    std::unique_ptr<char[]> bytes;
    std::uint32_t count = 0;  // records of the chunk read
    std::uint64_t markedAt = 0;  // chunkReads when last marked
    // While only marked: the one record last read in it, so that a walk
    // that meets the chunk again reads that record from memory.
    std::unique_ptr<char[]> single;
    std::uint32_t singleRec = 0;
  };
  // By chunk number, in pages of pointers made as they are first used: a
  // few rows read far into a big table cost no table of every chunk before them.
  class ChunkTable {
   public:
    Chunk* find(std::uint32_t i) const {
      const std::size_t p = i / kPage;
      return p < pages_.size() && pages_[p] ? (*pages_[p])[i % kPage].get() : nullptr;
    }
    std::unique_ptr<Chunk>& slot(std::uint32_t i) {
      const std::size_t p = i / kPage;
      if (p >= pages_.size()) pages_.resize(p + 1);
      if (!pages_[p]) pages_[p] = std::make_unique<Page>();
      return (*pages_[p])[i % kPage];
    }
    void clear() { pages_.clear(); }

   private:
    static constexpr std::size_t kPage = 64;
    using Page = std::array<std::unique_ptr<Chunk>, kPage>;
    std::vector<std::unique_ptr<Page>> pages_;
  };
  ChunkTable chunks;
  std::size_t chunkBytes = 0;
  std::uint64_t chunkReads = 0;  // reads out of order, to tell a chunk's neighbours read soon from late
  std::vector<char> window;
  std::uint32_t windowFirst = 0;
  std::uint32_t windowCount = 0;
  std::uint32_t nextSequential = 0;

  ~DbfFile();
  // The field layout as ExpressionCache keys it, made at the first use.
  const std::string& layout() const;
  mutable std::string layout_;
  // The place of the field named name[0..n) (case ignored), -1 for none.
  // Writers ask for hundreds of fields a row by name: hashed, the table of
  // names made at the first look-up (the fields stay while the file is open).
  int fieldNamed(const char* name, std::size_t n) const;
  // The same for a name ending at its NUL, trailing blanks ignored.
  int fieldNamed(const char* name) const;
  bool namesIndexed() const;  // the table of names made; false: they are walked
  // Each field's name in upper case as two words (zeros past its end) and
  // its length; the slots a power of two of them, -1 free, else a field's
  // place. No slots: a name longer than the words (the fields are walked).
  struct NameKey {
    std::uint64_t head = 0, tail = 0;
    std::size_t size = 0;
    bool operator==(const NameKey&) const = default;
  };
  mutable std::vector<NameKey> nameKeys_;
  mutable std::vector<std::int32_t> nameSlots_;
  std::uint64_t recordOffset(std::uint32_t rec) const {
    return header.headerLen + static_cast<std::uint64_t>(rec - 1) * header.recordLen;
  }
  int readRecord(std::uint32_t rec, char* out);
  // A shared record read where the index stamp cannot prove the copy (a
  // writer at work, our index pages older than the file's, no coherent
  // mapping): under the index lock, which every writer of an indexed file
  // holds across its record writes, so the row is never half written.
  int readRecordWhole(std::uint32_t rec, char* out);
  int indexLocksHeld = 0;  // IndexLocks of this process on the file now
  // A shared file's record for a tag move checked by the index stamp (see
  // engine4.h): through the buffers while the stamp they were filled under
  // holds; the move is repeated under the lock when a writer came between.
  int readStamped(std::uint32_t rec, char* out, std::uint64_t stamp);
  bool bufferedReads = false;  // readRecord buffers although shared (readStamped)
  // readStamped's copy of a record, when its buffers hold one (valid under bufferStamp).
  const char* heldCopy(std::uint32_t rec) const;
  std::uint64_t bufferStamp = 0;
  // A shared record for a read the index stamp proves (the buffer stamp of
  // it): copied from the file's mapping, within the size the file had under
  // that stamp; false when it cannot be (no mapping, past that size, the
  // page gone), and the caller reads the file.
  bool readMapped(std::uint32_t rec, char* out, std::uint64_t stamp);
  bool readMappedRun(std::uint32_t rec, std::uint32_t n, char* out, std::uint64_t stamp);  // n records from rec
  std::shared_ptr<const DataMapping> mapping;
  // Records a tag walk reaches next, asked of the mapping ahead of their
  // copies so that their memory waits overlap (a hint: nothing is read).
  void prefetchMapped(const std::uint32_t* recs, std::size_t n) const {
    if (!mapping || mappedStamp == 0) return;
    for (std::size_t i = 0; i < n; ++i)
      if (recs[i] >= 1 && recs[i] <= header.count && recordOffset(recs[i]) + header.recordLen <= mappedSize)
        mapping->prefetch(recordOffset(recs[i]), header.recordLen);
  }
  bool mappingTried = false;
  // The mapping, made at the first use; null where there is none.
  const DataMapping* mapped() { return mappingTried ? mapping.get() : mapFirst(); }
  const DataMapping* mapFirst();
  const DataMapping* keptMapping();  // the mapping when one is kept already; made by nobody
  std::uint64_t mappedStamp = 0;  // 0: no size measured yet
  std::uint64_t mappedSize = 0;
  int writeRecord(std::uint32_t rec, const char* record);
  // The window's and the chunks' copies of a record just written.
  void keepWritten(std::uint32_t rec, const char* record);
  int appendBuffered(const char* record, std::uint32_t& rec);
  // Pending appends and the end mark, the memo header, the table header,
  // then the index pages: no entry ever names a record not on disk.
  int flush(bool withIndex = true);
  int writeOut();  // flush() of a deferring shared file
  bool pendingFull() const { return pendingCapacity && pendingCount == pendingCapacity; }
  int refreshCount();  // shared files: the count from the header on disk
  std::uint32_t countReads = 0;  // refreshCount() calls
  // Under a file lock just taken: the date and count as the file has them
  // (through the mapping where there is one), so that a write-out that
  // changes neither (rewrites and deletes on the same day) writes no header.
  int readDateAndCount();
  int writeDateAndCount();
  void dropWindow() {
    chunks.clear();
    chunkBytes = 0;
    windowCount = 0;
    nextSequential = 0;
  }
};

struct Field4 {
  Data4* data = nullptr;
  int index = 0;
  std::uint32_t handle = 0;
  std::string text;  // f4str result
  std::string memo;  // memo contents of the current record
  bool memoLoaded = false;
  bool memoChanged = false;
};

struct Data4 {
  Code4* c4 = nullptr;
  std::uint32_t handle = 0;
  std::shared_ptr<DbfFile> file;
  // This handle's own open file description, for its locks: opened at the
  // first lock (a handle that only reads costs no open and close).
  int lockFd = -1;
  int locks();  // lockFd, opened when first needed; -1 when it cannot be (no lock is had then)
  std::string alias;
  std::vector<Field4> fields;  // sized once at open
  std::vector<std::size_t> memoFields;  // the memo fields' places in fields: a move forgets only theirs
  // How the last assignFields onto this handle went, by source handle and
  // first field: a batch copies row after row between the same two tables.
  struct FieldCopyStep {
    std::uint32_t field;  // len 0: this field alone, through assignField
    std::uint32_t toOffset, fromOffset, len;
  };
  struct FieldCopyPlan {
    std::uint32_t from = 0;
    int first = 0;
    std::vector<FieldCopyStep> steps;
  } copyPlan;
  std::vector<char> record;
  std::uint32_t recNo = 0;
  bool bof = false;
  bool eof = false;
  bool changed = false;
  bool appending = false;
  bool fileLocked = false;
  std::vector<std::uint32_t> lockedRecords;  // sorted
  // Rows of lockedRecords as this handle last read them from the file or
  // wrote them while it held their locks: every writer holds a row's lock
  // (or the file's) for its write, so nobody else can have changed them,
  // and a write of one needs no read of what it replaces. Dropped with the locks.
  DbfFile::DeferredRecords heldRows;
  int optimize = -1;
  // Shared tables: consecutive records read ahead for unlocked reads,
  // valid while the file's change count is the one seen at fill time.
  std::vector<char> ahead;
  std::uint32_t aheadFirst = 0;
  std::uint32_t aheadCount = 0;
  std::uint32_t aheadSpan = 0;  // records of the last fill; doubles while reading goes on in order
  std::uint32_t lastRead = 0;
  std::uint64_t aheadChanges = 0;
  std::uint64_t aheadStamp = 0;  // the index stamp of the fill, where windows are kept under it
  std::uint64_t aheadDrops = 0;  // every drop: copies read before it are stale
  // Tag order: the selected tag and this handle's position in it. The
  // cursor is trusted only while tagSynced (no move or write since the
  // last tag move).
  Tag4* tag = nullptr;
  std::unique_ptr<platform::mdx::Cursor> cursor;
  std::uint64_t tagStamp = 0;  // non-zero: a tag move without the lock, under this stamp
  std::uint32_t prefetchedAhead = 0;  // entries after the cursor's asked of the mapping already (a hint)
  bool tagSynced = false;
  // The buffer holds the row the last tag move landed on as it read it with
  // the cursor's entry (d4tagKeyCurrent); any other read of the buffer ends it.
  bool keyHeld = false;
  // The encoded key of the last seek in the selected tag under the file
  // lock and the record it found first. A delete of that record at the
  // cursor leaves the cursor on the entry that followed, now the first at or
  // after the key (followEntry: its record), which a seek of the same key
  // takes without a descent while the tag stays unchanged.
  std::string seekKey;
  std::uint32_t seekRec = 0;
  std::uint32_t followEntry = 0;
  bool uniqueSkipped = false;  // a write left a key out of a unique tag (d4flush: 25)
  // A tag move tried without the index lock, undone when a writer came between.
  std::vector<char> savedRecord;
  std::optional<platform::mdx::Cursor> savedCursor;
  std::vector<char> oldRecord;  // a write's scratch: the record as the file has it

  const FieldDesc& desc(int i) const { return file->header.fields[static_cast<std::size_t>(i)]; }
  std::uint32_t count() const { return file->header.count; }
  bool shared() const { return !file->exclusive; }
  bool holdsRecord(std::uint32_t rec) const { return !lockedRecords.empty() && holdsLocked(rec); }
  bool holdsLocked(std::uint32_t rec) const;
  void noteLocked(std::uint32_t rec);
  void dropAhead() {
    aheadCount = 0;
    aheadSpan = 0;
    aheadDrops += 1;
  }
};

struct Code4 {
  std::uint32_t handle = 0;
  int accessMode = 0;
  int readOnly = 0;
  int errDefaultUnique = 25;
  int autoOpen = 1;
  int safety = 1;
  int lockAttempts = 1;
  int lockAttemptsSingle = 1;
  int lockEnforce = 0;
  int unlockAuto = 0;
  int singleOpen = 1;
  int optimize = -1;
  int optimizeWrite = -1;
  int errOff = 0;
  int errFieldName = 1;
  int errTagName = 1;
  int errGo = 1;
  int errExpr = 1;
  bool optSuspended = false;
  int errorCode = 0;
  int quietLog = 0;  // > 0: a try that will be repeated; its errors are not logged
  std::string dateFormat = "MM/DD/YY";
  std::string errorFile;
  std::string errorFileAlso;  // a second log that gets every line as well
  std::vector<Data4*> tables;
  platform::expr::EvalContext eval;
  std::vector<Expr4*> exprs;
  std::vector<Relate4*> relations;
  // The last numeric seek's text and its encoded key (tagSeek).
  std::string lastSeekText, lastSeekKey;
};

// Frees the context's expressions and relations (capi_expr.cpp, relate.cpp).
void freeContextObjects(Code4* c4);
void freeRelations(Code4* c4);

// Sets the context's error code (for negative codes) and returns code.
int fail(Code4* c4, int code);
// A line in the context's error file that is no error of a call (a repair).
void logNote(Code4* c4, const std::string& text);
const char* errorText(long code);

// Table operations (table.cpp).
Code4* newContext();
int closeContext(Code4* c4);
Data4* openTable(Code4* c4, const char* name);
Data4* cloneTable(Data4* d);
Data4* createTable(Code4* c4, const char* name, const std::vector<FieldDesc>& fields);
int closeTable(Data4* d);
int removeTable(Data4* d);
int packTable(Data4* d);
int zapTable(Data4* d, long first, long last);
int compressMemo(Data4* d);
// The start of every rewrite of a whole file (pack, zap, memo compress,
// reindex): writable, the current record written, the file to this user
// alone (its file lock will do), nothing left buffered. 0, or the failure
// already reported.
int beginFileRewrite(Data4* d);
long repairRecordCount(Code4* c4, const char* path);
int finishPack(Code4* c4, const char* path);

int writeCurrent(Data4* d);
int goRecord(Data4* d, long rec, bool quietRange);

// Copies of records a caller kept from this handle's reads (a sorted
// query's rows) stand in for the file under the read-ahead rules while no
// drop and no write came between.
struct ReadStamp {
  std::uint64_t drops = 0;
  std::uint64_t changes = 0;
  bool operator==(const ReadStamp&) const = default;
};
inline bool readAheadOn(const Data4* d) {
  if (d->c4->optSuspended) return false;
  return (d->optimize != -1 ? d->optimize : d->c4->optimize) != 0;
}
inline ReadStamp readStamp(const Data4* d) { return {d->aheadDrops, d->file->changes}; }
// Positions on rec from the copy when it may stand in, else reads the file.
int goRecordCopy(Data4* d, std::uint32_t rec, const char* copy, const ReadStamp& stamp);
// A tag move without the lock lands on rec through the mapping, under the
// buffer stamp of its index stamp (the way readShared reads it then): no
// change waits in the buffer and nothing sends the read to the file.
inline bool landsMapped(const Data4* d, std::uint32_t rec) {
  const DbfFile& file = *d->file;
  return !d->changed && !file.exclusive && !d->fileLocked && !file.deferring() && readAheadOn(d) &&
         !d->holdsRecord(rec) && rec >= 1 && rec <= file.header.count;
}
// That read, the handle standing on rec; false when the copy fails (the
// buffer then holds anything, and the file is read).
bool goRecordMapped(Data4* d, std::uint32_t rec, std::uint64_t stamp);
// Parts of a record: (offset, length) within it.
using RecordSpans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
// A move without the lock reads only some fields of many records (a count
// testing each): the deletion flag and the spans of rec straight from the
// mapping into out (a record's length), under the move's stamp; the handle
// stays where it is. False where the mapping cannot give them as readShared
// would: the caller reads the record.
bool readMappedSpans(Data4* d, std::uint32_t rec, const RecordSpans& spans, char* out);
// Asks the mapping for those spans of rec ahead of their read (a hint: the
// page walks of records read one after another overlap).
void prefetchSpans(const Data4* d, std::uint32_t rec, const RecordSpans& spans);
int goTop(Data4* d);
int goBottom(Data4* d);
int skip(Data4* d, long n);
int goEof(Data4* d);
int refreshRecord(Data4* d);
int refreshTable(Data4* d);
long recCountDo(Data4* d);

int appendStart(Data4* d, int useMemo);
int blankRecord(Data4* d);
// The thread's write watch (code4writeWatch), told of a write to come.
void noteWrite(Data4* d, long rec);
using WriteWatchFn = void (*)(void* context, std::uint32_t table, long rec);
void setWriteWatch(WriteWatchFn watch, void* context);
int appendRecord(Data4* d);
int writeLow(Data4* d, long rec, bool unlock, bool doLock);
int flushTable(Data4* d);
int markDeleted(Data4* d, bool deleted);

int lockRecord(Data4* d, long rec, bool doUnlock);
int lockFile(Data4* d, bool doUnlock);
int lockAppend(Data4* d);
int lockTest(Data4* d, long rec);
int unlockTable(Data4* d);

// Fields (fields.cpp).
int checkAssign(Data4* d);
const char* fieldStr(Field4* f);
const char* memoStr(Field4* f, unsigned* len);
long long fieldLong(Field4* f);
double fieldDouble(Field4* f);
bool fieldTrue(Field4* f);
int assignText(Field4* f, const char* value, std::size_t len);
int assignLong(Field4* f, long long value);
int assignDouble(Field4* f, double value);
int assignField(Field4* to, Field4* from);
// Fields first..n by position (n the smaller count), each as assignField
// would copy it; stops at the first failure.
int assignFields(Data4* to, Data4* from, int first);
int assignMemo(Field4* f, const char* value, std::size_t len);
int loadMemo(Field4* f);
// Every move: inline, most tables have no memo field.
inline void forgetMemos(Data4* d) {
  for (const std::size_t i : d->memoFields) {
    d->fields[i].memoLoaded = false;
    d->fields[i].memoChanged = false;
  }
}
// Before a write of the buffer's own record: the memo references the file
// holds for memos the buffer did not change, so that a buffer read before
// another handle's rewrite never names blocks that rewrite freed.
void keepFileMemoRefs(Data4* d, const char* onFile);
// Writes the changed memos to new blocks and points the record buffer at
// them; the blocks they replace go to replaced (when given).
// freshBlocks: the buffer's references are another record's, never replaced.
int writeMemos(Data4* d, bool freshBlocks = false, std::vector<std::uint32_t>* replaced = nullptr);
// Frees the replaced memos of rec once the record is on disk (at once, or
// when the file writes out the records waiting in memory).
void releaseMemos(Data4* d, std::uint32_t rec, const std::vector<std::uint32_t>& replaced);

}  // namespace platform::engine
