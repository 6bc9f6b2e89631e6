#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine4.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/expression_cache.h"
#include "platform/engine/src/file_io.h"
#include "platform/engine/src/index.h"
#include "platform/engine/src/pack_journal.h"
#include "platform/engine/src/registry.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"
#include "platform/safefile/created_file.h"
#include "platform/safefile/safe_file.h"

namespace platform::engine {

namespace {

constexpr std::size_t kPendingBytes = 1u << 20;
constexpr std::size_t kDeferredPendingBytes = 16u << 20;
constexpr std::size_t kWindowBytes = 64u << 10;
constexpr std::size_t kChunkBytes = 16u << 10;
constexpr std::size_t kChunkCacheBytes = 256u << 20;
// A chunk is filled when a second record of it is read within this many
// reads of the first. A walk that meets each chunk once (every tenth row of
// a big table, or rows in a random order over more chunks than the cache
// holds) reads its records alone instead of a chunk each.
constexpr std::uint64_t kChunkSoonReads = kChunkCacheBytes / kChunkBytes / 4;
// Records of a chunk. Wide rows (a patient's is nearly 4 KB) are kept one
// by one: a chunk of a few would read their neighbours for little gain.
constexpr std::uint32_t kChunkMinRecords = 8;
std::uint32_t recordsPerChunk(std::size_t len) {
  const std::size_t per = kChunkBytes / len;
  return per < kChunkMinRecords ? 1u : static_cast<std::uint32_t>(per);
}
constexpr int kLockSleepMs = 20;
// Shared read-ahead: the first fill after a drop is small, so that a loop
// that locks every record pays little for the windows it throws away.
constexpr std::size_t kAheadFirstBytes = 4u << 10;
constexpr std::size_t kAheadMaxBytes = 128u << 10;
constexpr std::uint32_t kAheadNearRecords = 16;  // a forward gap still worth reading ahead (tag order)

std::string upperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// "a\b\name" → "a/b/name.DBF" when the name has no extension.
std::string tablePath(const char* name) {
  std::string path = toSlashes(name);
  const std::string file = fileNameOf(path);
  if (file.find('.') == std::string::npos) path += ".DBF";
  return path;
}

std::string siblingPath(const std::string& dbfPath, const char* extension) {
  return withoutExtension(dbfPath) + extension;
}

std::string baseName(const std::string& path) { return withoutExtension(fileNameOf(path)); }

// Tries tryLockRange until it succeeds or the attempts run out (-1: for ever).
bool acquire(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind, int attempts) {
  for (int i = 0;; ++i) {
    const LockResult r = tryLockRange(fd, offset, length, kind);
    if (r == LockResult::Locked) return true;
    if (r == LockResult::Error) return false;
    if (attempts >= 0 && i + 1 >= std::max(attempts, 1)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockSleepMs));
  }
}

int openLockFd(const std::string& path, bool* readOnly = nullptr) {
  return openTableOwnFile(path, true, true, readOnly);
}

// The name as given first, which is the usual case; only when it is not
// there is the folder searched case-insensitively (data copied from
// elsewhere), which costs a look-up more.
int openTableFile(const std::string& requested, std::string& path, bool& readOnly) {
  path = requested;
  int fd = openLockFd(path, &readOnly);
  if (fd >= 0 || errno != ENOENT) return fd;
  path = resolvePath(requested);
  return path == requested ? -1 : openLockFd(path, &readOnly);
}

void registerFields(Data4* d) {
  d->fields.resize(d->file->header.fields.size());
  d->memoFields.clear();
  for (std::size_t i = 0; i < d->fields.size(); ++i) {
    d->fields[i].data = d;
    d->fields[i].index = static_cast<int>(i);
    if (isMemoType(d->desc(static_cast<int>(i)).type)) d->memoFields.push_back(i);
  }
}

// The table handles open in the process, for code4openTables; guarded, as
// every thread opens and closes its own contexts' tables.
std::mutex& openTablesMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<const Data4*, std::string>& openTables() {
  static std::unordered_map<const Data4*, std::string> tables;
  return tables;
}

Data4* newHandle(Code4* c4, std::shared_ptr<DbfFile> file, const std::string& alias) {
  auto d = std::make_unique<Data4>();
  d->c4 = c4;
  d->file = std::move(file);
  d->alias = alias;
  registerFields(d.get());
  d->record.assign(d->file->header.recordLen, ' ');
  d->file->users += 1;
  d->handle = registerHandle(HandleKind::Table, d.get());
  if (d->handle == 0) {
    d->file->users -= 1;
    return nullptr;
  }
  c4->tables.push_back(d.get());
  {
    std::lock_guard<std::mutex> lock(openTablesMutex());
    openTables()[d.get()] = d->file->path;
  }
  return d.release();
}

// A new open file description of the file the table has open, for the
// handle's own locks, even when its name now names another file.
int reopenForLocks(const DbfFile& file) {
  char proc[48];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", file.fd);
  int fd = ::open(proc, O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) fd = ::open(proc, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return fd;
  fd = openLockFd(file.path);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != file.device || st.st_ino != file.inode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void blankBuffer(Data4* d) {
  d->keyHeld = false;
  std::memset(d->record.data(), ' ', d->record.size());
  forgetMemos(d);
}

// A shared record read out of order (d4go): an indexed table's through the
// buffers a tag move reads, while the index stamp they were filled under
// holds before and after the read (every write of a record moves it); else,
// and when the buffers cannot be filled (a file cut short), from the file.
int readOutOfOrder(Data4* d, std::uint32_t rec, char* out, bool buffered = true) {
  DbfFile& file = *d->file;
  IndexSet* set = file.index.get();
  std::uint64_t before = 0, after = 0;
  if (set && set->unlockedStamp(true, before)) {
    const std::uint64_t stamp = bufferStampOf(before);
    const int rc = file.readMapped(rec, out, stamp) ? 0 : buffered ? file.readStamped(rec, out, stamp) : e4read;
    if (rc == 0 && set->unlockedStamp(false, after) && after == before) return 0;
  }
  return file.readRecordWhole(rec, out);
}

// An indexed table on a file system that keeps mappings coherent (its data
// file is mapped, at the first window at the latest): a window read ahead
// holds while the index stamp it was filled under does, which every writer
// anywhere moves.
bool windowUnderStamp(DbfFile& file) { return file.index && file.mapped(); }

// The same buffers for a read in order, when they hold the record already:
// rows gone to back and forth cost no window of their neighbours.
bool heldUnderStamp(Data4* d, std::uint32_t rec, char* out) {
  DbfFile& file = *d->file;
  IndexSet* set = file.index.get();
  const char* copy = set ? file.heldCopy(rec) : nullptr;
  std::uint64_t before = 0, after = 0;
  if (!copy || !set->unlockedStamp(true, before) || file.bufferStamp != bufferStampOf(before)) return false;
  std::memcpy(out, copy, file.header.recordLen);
  return set->unlockedStamp(false, after) && after == before;
}

// A row this handle holds the lock of, as the file has it (a move to it
// sees the file as it is, cut short or not), kept for the handle's next
// read and write of it. Nobody else can have written it since the copy was
// kept: read again, it is taken from the file's mapping when that shows the
// very bytes of the copy, with no system call; anything else (a file cut
// short below it reads zeros or faults) goes to the file.
int readLocked(Data4* d, std::uint32_t rec, char* out) {
  DbfFile& file = *d->file;
  const std::size_t len = file.header.recordLen;
  const bool held = !d->fileLocked && !file.deferring() && d->holdsRecord(rec);
  if (held && rec >= 1 && rec <= file.header.count)
    if (const char* kept = d->heldRows.find(rec))
      if (const DataMapping* map = file.mapped();
          map && map->copy(out, len, file.recordOffset(rec)) && std::memcmp(out, kept, len) == 0)
        return 0;
  const int rc = file.readRecord(rec, out);
  if (rc == 0 && held) d->heldRows.put(rec, out, len);
  return rc;
}

// The record as the file holds it, for a write: a row this handle holds the
// lock of as its last read or write under the lock left it, no read again.
int readForWrite(Data4* d, std::uint32_t rec, char* out) {
  DbfFile& file = *d->file;
  if (!d->fileLocked && !file.deferring() && d->holdsRecord(rec))
    if (const char* kept = d->heldRows.find(rec)) {
      std::memcpy(out, kept, file.header.recordLen);
      return 0;
    }
  return file.readRecord(rec, out);
}

// A shared table's record: from this handle's window when the record is not
// locked by it and the read continues an ordered walk; else from the file.
int readShared(Data4* d, std::uint32_t rec, char* out) {
  DbfFile& file = *d->file;
  const std::uint32_t last = d->lastRead;
  d->lastRead = rec;
  const bool fromFile = d->fileLocked || file.deferring() || d->holdsRecord(rec);
  if (!readAheadOn(d)) {
    // The record alone: no buffer, but the mapping where the stamp proves it.
    d->dropAhead();
    return fromFile ? readLocked(d, rec, out) : readOutOfOrder(d, rec, out, false);
  }
  if (fromFile) return readLocked(d, rec, out);
  if (d->tagStamp) return file.readMapped(rec, out, d->tagStamp) ? 0 : file.readStamped(rec, out, d->tagStamp);
  if (rec < 1 || rec > file.header.count) return r4entry;
  const std::size_t len = file.header.recordLen;
  if (d->aheadCount && d->aheadChanges != file.changes) d->dropAhead();
  const bool stamped = windowUnderStamp(file);
  std::uint64_t now = 0;
  if (d->aheadCount && stamped && !(file.index->unlockedStamp(true, now) && bufferStampOf(now) == d->aheadStamp))
    d->dropAhead();
  if (d->aheadCount && rec >= d->aheadFirst && rec - d->aheadFirst < d->aheadCount) {
    std::memcpy(out, d->ahead.data() + static_cast<std::size_t>(rec - d->aheadFirst) * len, len);
    return 0;
  }
  if (heldUnderStamp(d, rec, out)) return 0;
  const bool forward = last != 0 && rec > last && rec - last <= kAheadNearRecords;
  const bool backward = last != 0 && rec + 1 == last;
  if (!forward && !backward) return readOutOfOrder(d, rec, out);
  const std::uint32_t most = static_cast<std::uint32_t>(std::max<std::size_t>(1, kAheadMaxBytes / len));
  const std::uint32_t span =
      d->aheadSpan ? std::min(most, d->aheadSpan * 2)
                   : static_cast<std::uint32_t>(std::max<std::size_t>(1, kAheadFirstBytes / len));
  const std::uint32_t count = file.header.count;
  std::uint32_t first = rec;
  std::uint32_t n = std::min(span, count - rec + 1);
  if (backward) {
    first = rec > span ? rec - span + 1 : 1;
    n = rec - first + 1;
  }
  if (n <= 1) return readOutOfOrder(d, rec, out);
  if (d->ahead.size() < static_cast<std::size_t>(n) * len) d->ahead.resize(static_cast<std::size_t>(most) * len);
  d->aheadCount = 0;
  // A file shorter than its count (mid-append or cut) falls back to the
  // record alone; so does a window whose stamp a writer moved meanwhile.
  // A small window (the first after a drop: a claim's few payer rows) is
  // copied from the mapping where the stamp proves it, sparing the read's
  // system call; a large one costs the same copy either way. Where no
  // stamp can prove it (no mapping), the window is read under the index lock.
  std::uint64_t after = 0;
  const bool fromMapping = stamped && static_cast<std::size_t>(n) * len <= kChunkBytes;
  std::optional<IndexLock> unstamped;
  if (!stamped && !file.indexLocksHeld) unstamped.emplace(file, false);
  if ((unstamped && unstamped->status()) || (stamped && !file.index->unlockedStamp(true, now)) ||
      !((fromMapping && file.readMappedRun(first, n, d->ahead.data(), bufferStampOf(now))) ||
        readAll(file.fd, d->ahead.data(), static_cast<std::size_t>(n) * len, file.recordOffset(first))) ||
      (stamped && !(file.index->unlockedStamp(false, after) && after == now))) {
    d->dropAhead();
    unstamped.reset();
    return file.readRecordWhole(rec, out);
  }
  unstamped.reset();
  d->aheadStamp = stamped ? bufferStampOf(now) : 0;
  d->aheadFirst = first;
  d->aheadCount = n;
  d->aheadSpan = span;
  d->aheadChanges = file.changes;
  std::memcpy(out, d->ahead.data() + static_cast<std::size_t>(rec - first) * len, len);
  return 0;
}

int readCurrent(Data4* d) {
  d->keyHeld = false;
  const int rc = d->shared() ? readShared(d, d->recNo, d->record.data())
                             : d->file->readRecord(d->recNo, d->record.data());
  forgetMemos(d);
  d->changed = false;
  return rc;
}

bool needsExclusiveUse(Data4* d) {
  if (!d->shared() || d->fileLocked) return false;
  return lockFile(d, false) != 0;
}

}  // namespace

int Data4::locks() {
  if (lockFd < 0) lockFd = reopenForLocks(*file);
  return lockFd;
}

// ---- DbfFile ----

DbfFile::~DbfFile() {
  if (fd >= 0) ::close(fd);
}

const std::string& DbfFile::layout() const {
  if (layout_.empty()) layout_ = ExpressionCache::layoutOf(header.fields);
  return layout_;
}

int DbfFile::refreshCount() {
  if (exclusive || deferring()) return 0;  // nobody else can append meanwhile
  unsigned char raw[4];
  // The mapping shows what a read would (file systems that keep it
  // coherent): made for a file counted again and again (a reading copy
  // refreshed at every use), else taken where one is kept already.
  const DataMapping* map = ++countReads > 1 ? mapped() : keptMapping();
  if (!(map && map->copy(raw, 4, 4)) && !readAll(fd, raw, 4, 4)) return e4read;
  header.count = static_cast<std::uint32_t>(raw[0]) | (static_cast<std::uint32_t>(raw[1]) << 8) |
                 (static_cast<std::uint32_t>(raw[2]) << 16) | (static_cast<std::uint32_t>(raw[3]) << 24);
  return 0;
}

const DataMapping* DbfFile::keptMapping() {
  if (!mapping && !mappingTried)
    if ((mapping = keptDataMapping(device, inode))) mappingTried = true;
  return mapping.get();
}

const DataMapping* DbfFile::mapFirst() {
  mappingTried = true;
  mapping = mapDataFile(fd, device, inode, kMaxTableSize);
  return mapping.get();
}

int DbfFile::readDateAndCount() {
  std::array<unsigned char, 7> raw;
  const DataMapping* map = mapped();
  if (!(map && map->copy(raw.data(), raw.size(), 1)) && !readAll(fd, raw.data(), raw.size(), 1)) return e4read;
  header.count = static_cast<std::uint32_t>(raw[3]) | (static_cast<std::uint32_t>(raw[4]) << 8) |
                 (static_cast<std::uint32_t>(raw[5]) << 16) | (static_cast<std::uint32_t>(raw[6]) << 24);
  dateAndCountOnDisk = raw;
  dateAndCountKnown = true;
  return 0;
}

int DbfFile::writeDateAndCount() {
  std::array<unsigned char, 7> raw;
  stampToday(header);
  encodeDateAndCount(header, raw.data());
  // Nobody else writes the header of a file we have to ourselves: bytes
  // it already holds need no write.
  const bool known = dateAndCountKnown && (exclusive || deferring());
  if (!(known && raw == dateAndCountOnDisk) && !writeAll(fd, raw.data(), raw.size(), 1)) return e4write;
  dateAndCountOnDisk = raw;
  dateAndCountKnown = true;
  headerDirty = false;
  return 0;
}

int DbfFile::readRecord(std::uint32_t rec, char* out) {
  const std::size_t len = header.recordLen;
  if (rec < 1 || rec > header.count) return r4entry;
  if (!exclusive && !deferring() && !bufferedReads) return readAll(fd, out, len, recordOffset(rec)) ? 0 : e4read;
  // Exclusive, or shared under our file lock (nobody else writes): buffered.
  if (pendingCount && rec >= pendingFirst) {
    std::memcpy(out, pending.data() + static_cast<std::size_t>(rec - pendingFirst) * len, len);
    return 0;
  }
  if (!deferred.empty())
    if (const char* held = deferred.find(rec)) {
      std::memcpy(out, held, len);
      return 0;
    }
  const std::uint32_t onDisk = pendingCount ? pendingFirst - 1 : header.count;
  const bool sequential = rec == nextSequential;
  nextSequential = rec + 1;
  if (windowCount && rec >= windowFirst && rec - windowFirst < windowCount) {
    std::memcpy(out, window.data() + static_cast<std::size_t>(rec - windowFirst) * len, len);
    return 0;
  }
  const std::uint32_t per = recordsPerChunk(len);
  const std::uint32_t index = (rec - 1) / per;
  const std::uint32_t first = index * per + 1;
  const Chunk* held = chunks.find(index);
  if (held && !held->bytes && held->singleRec == rec) {
    std::memcpy(out, held->single.get(), len);
    return 0;
  }
  const bool cached = held && rec - first < held->count;
  if (sequential && !cached) {
    const std::uint32_t perWindow = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWindowBytes / len));
    const std::uint32_t want = std::min(perWindow, onDisk - rec + 1);
    if (window.size() < static_cast<std::size_t>(perWindow) * len)
      window.resize(static_cast<std::size_t>(perWindow) * len);
    if (!readAll(fd, window.data(), static_cast<std::size_t>(want) * len, recordOffset(rec))) {
      windowCount = 0;
      return e4read;
    }
    windowFirst = rec;
    windowCount = want;
    std::memcpy(out, window.data(), len);
    return 0;
  }
  if (!cached) {
    // The first read in a chunk takes the record alone and only marks the
    // chunk: rows read once each (a screen of a list just opened) cost no
    // chunk of their neighbours; a second read there fills the chunk.
    ++chunkReads;
    if (!held || (!held->bytes && chunkReads - held->markedAt > kChunkSoonReads)) {
      if (!readAll(fd, out, len, recordOffset(rec))) return e4read;
      if (!held || !held->single) {
        if (chunkBytes + len > kChunkCacheBytes) dropWindow();
        chunkBytes += len;
      }
      std::unique_ptr<Chunk>& slot = chunks.slot(index);
      if (!slot) slot = std::make_unique<Chunk>();
      if (!slot->single) slot->single.reset(new char[len]);
      std::memcpy(slot->single.get(), out, len);
      slot->singleRec = rec;
      slot->markedAt = chunkReads;
      return 0;
    }
    if (!held->bytes) {
      if (chunkBytes + static_cast<std::size_t>(per) * len > kChunkCacheBytes) {
        dropWindow();
        chunks.slot(index) = std::make_unique<Chunk>();
      }
      Chunk& filling = *chunks.find(index);
      filling.bytes.reset(new char[static_cast<std::size_t>(per) * len]);
      chunkBytes += static_cast<std::size_t>(per) * len;
      if (filling.single) {
        filling.single.reset();
        filling.singleRec = 0;
        chunkBytes -= len;
      }
      held = chunks.find(index);
    }
    Chunk& c = *chunks.find(index);
    const std::uint32_t want = std::min(per, onDisk - first + 1);
    if (!readAll(fd, c.bytes.get(), static_cast<std::size_t>(want) * len, recordOffset(first))) {
      c.count = 0;
      return e4read;
    }
    c.count = want;
  }
  std::memcpy(out, held->bytes.get() + static_cast<std::size_t>(rec - first) * len, len);
  return 0;
}

bool DbfFile::readMappedRun(std::uint32_t rec, std::uint32_t n, char* out, std::uint64_t stamp) {
  if (rec < 1 || n == 0 || n > header.count || rec > header.count - n + 1 || stamp == 0) return false;
  if (!mapped()) return false;
  if (mappedStamp != stamp) {
    // Every writer moves the stamp, cuts (pack, zap) too: the size measured
    // under it holds until it moves, for every handle on the file.
    if (!mapping->sizeUnder(stamp, mappedSize)) {
      struct stat st {};
      if (::fstat(fd, &st) != 0) return false;
      mappedSize = static_cast<std::uint64_t>(st.st_size);
      mapping->measuredUnder(stamp, mappedSize);
    }
    mappedStamp = stamp;
  }
  const std::uint64_t offset = recordOffset(rec);
  const std::size_t len = header.recordLen, bytes = static_cast<std::size_t>(n) * len;
  if (offset + bytes > mappedSize || !mapping->copy(out, bytes, offset)) return false;
  // A record starts with its deletion flag: anything else (the zeros past
  // the end of a file cut behind the engine's back) is read from the file.
  for (std::size_t at = 0; at < bytes; at += len)
    if (out[at] != ' ' && out[at] != '*') return false;
  return true;
}

namespace {

// The record of every tag move: with the size already measured under this
// stamp, straight to the copy. Inline in the landing of a move.
[[gnu::always_inline]] inline bool copyMapped(DbfFile& file, std::uint32_t rec, char* out, std::uint64_t stamp) {
  if (stamp == 0 || file.mappedStamp != stamp || rec < 1 || rec > file.header.count)
    return file.readMappedRun(rec, 1, out, stamp);
  const std::uint64_t offset = file.recordOffset(rec);
  const std::size_t len = file.header.recordLen;
  return offset + len <= file.mappedSize && file.mapping->copy(out, len, offset) && (out[0] == ' ' || out[0] == '*');
}

}  // namespace

bool DbfFile::readMapped(std::uint32_t rec, char* out, std::uint64_t stamp) { return copyMapped(*this, rec, out, stamp); }

int DbfFile::readStamped(std::uint32_t rec, char* out, std::uint64_t stamp) {
  if (bufferStamp != stamp) {
    dropWindow();
    bufferStamp = stamp;
  }
  bufferedReads = true;
  const int rc = readRecord(rec, out);
  bufferedReads = false;
  return rc;
}

int DbfFile::readRecordWhole(std::uint32_t rec, char* out) {
  if (exclusive || deferring() || indexLocksHeld) return readRecord(rec, out);
  const IndexLock lock(*this, false);
  if (lock.status()) return lock.status();
  return readRecord(rec, out);
}

const char* DbfFile::heldCopy(std::uint32_t rec) const {
  if (rec < 1 || rec > header.count) return nullptr;
  const std::size_t len = header.recordLen;
  if (windowCount && rec >= windowFirst && rec - windowFirst < windowCount)
    return window.data() + static_cast<std::size_t>(rec - windowFirst) * len;
  const std::uint32_t per = recordsPerChunk(len);
  const std::uint32_t index = (rec - 1) / per;
  const std::uint32_t first = index * per + 1;
  const Chunk* held = chunks.find(index);
  if (held && !held->bytes && held->singleRec == rec) return held->single.get();
  if (!held || rec - first >= held->count) return nullptr;
  return held->bytes.get() + static_cast<std::size_t>(rec - first) * len;
}

int DbfFile::writeRecord(std::uint32_t rec, const char* record) {
  const std::size_t len = header.recordLen;
  if (rec < 1 || rec > header.count) return r4entry;
  if (readOnly) return e4write;
  headerDirty = true;
  changes += 1;
  if ((exclusive || deferring()) && pendingCount && rec >= pendingFirst) {
    std::memcpy(pending.data() + static_cast<std::size_t>(rec - pendingFirst) * len, record, len);
    return 0;
  }
  if (deferring() && !exclusive) {
    deferred.put(rec, record, len);
    return 0;
  }
  if (!writeAll(fd, record, len, recordOffset(rec))) return e4write;
  if (exclusive) {
    keepWritten(rec, record);
  } else if (windowCount && rec >= windowFirst && rec - windowFirst < windowCount) {
    std::memcpy(window.data() + static_cast<std::size_t>(rec - windowFirst) * len, record, len);
  }
  return 0;
}

void DbfFile::keepWritten(std::uint32_t rec, const char* record) {
  const std::size_t len = header.recordLen;
  if (windowCount && rec >= windowFirst && rec - windowFirst < windowCount)
    std::memcpy(window.data() + static_cast<std::size_t>(rec - windowFirst) * len, record, len);
  const std::uint32_t per = recordsPerChunk(len);
  const std::uint32_t index = (rec - 1) / per;
  Chunk* held = chunks.find(index);
  if (held && rec - (index * per + 1) < held->count)
    std::memcpy(held->bytes.get() + static_cast<std::size_t>(rec - (index * per + 1)) * len, record, len);
  else if (held && !held->bytes && held->singleRec == rec)
    std::memcpy(held->single.get(), record, len);
}

int DbfFile::appendBuffered(const char* record, std::uint32_t& rec) {
  const std::size_t len = header.recordLen;
  if (recordOffset(header.count + 1) + len + 1 > kMaxTableSize) return e4write;
  if (pendingCapacity == 0) {
    // A shared file writes out a window whenever this fills: every write-out
    // also writes the index pages changed since the last.
    const std::size_t bytes = deferring() ? kDeferredPendingBytes : kPendingBytes;
    pendingCapacity = static_cast<std::uint32_t>(std::max<std::size_t>(1, bytes / len));
  }
  // The buffer grows with the rows: a file opened for a few appends under a
  // file lock must not clear megabytes it never uses.
  const std::size_t need = static_cast<std::size_t>(pendingCount + 1) * len + 1;
  if (pending.size() < need)
    pending.resize(std::min(std::max(need, pending.size() * 2),
                            static_cast<std::size_t>(pendingCapacity) * len + 1));
  if (pendingCount == 0) pendingFirst = header.count + 1;
  std::memcpy(pending.data() + static_cast<std::size_t>(pendingCount) * len, record, len);
  pendingCount += 1;
  header.count += 1;
  headerDirty = true;
  rec = header.count;
  // A deferring file writes out after the row's keys are in (appendRecord).
  if (pendingCount == pendingCapacity && !deferring()) return flush(false);
  return 0;
}

int DbfFile::writeOut() {
  if (!pendingCount && deferred.empty() && !headerDirty && !(index && index->hasChanges())) return 0;
  // Readers see all of it or none: the index lock held exclusively, the
  // mark, the records, the count (nobody else can append under our file
  // lock), the index pages and the counter, the mark cleared.
  std::optional<IndexLock> lock;
  lock.emplace(*this, true, true);
  if (lock->status()) return lock->status();
  if (index)
    if (int rc = index->beginWrite()) return rc;
  if (pendingCount) {
    const std::size_t bytes = static_cast<std::size_t>(pendingCount) * header.recordLen;
    pending[bytes] = kEndMark;
    if (!writeAll(fd, pending.data(), bytes + 1, recordOffset(pendingFirst))) return e4write;
    pendingCount = 0;
  }
  const auto rewritten = deferred.inOrder();
  const std::size_t len = header.recordLen;
  std::vector<char> run;
  for (auto it = rewritten.begin(); it != rewritten.end();) {
    // Neighbours in one write.
    auto end = std::next(it);
    std::uint32_t last = it->first;
    while (end != rewritten.end() && end->first == last + 1 && end->first - it->first < 256) last = (end++)->first;
    // Rows rewritten in the order of their numbers lie in the pool as they
    // lie in the file: written from where they are.
    const std::size_t count = static_cast<std::size_t>(end - it);
    bool inPlace = true;
    for (auto r = std::next(it); inPlace && r != end; ++r) inPlace = r->second == std::prev(r)->second + len;
    const char* bytes = it->second;
    if (!inPlace) {
      run.clear();
      run.reserve(count * len);
      for (auto r = it; r != end; ++r) run.insert(run.end(), r->second, r->second + len);
      bytes = run.data();
    }
    if (!writeAll(fd, bytes, count * len, recordOffset(it->first))) return e4write;
    it = end;
  }
  // Nobody else writes the file while we hold its lock: the buffers stay,
  // brought up to the records just written.
  for (const auto& [rec, bytes] : rewritten) keepWritten(rec, bytes);
  deferred.clear();
  if (memo) {
    if (int rc = memo->releaseHeld()) return rc;
    if (int rc = memo->flush()) return rc;
  }
  if (headerDirty)
    if (int rc = writeDateAndCount()) return rc;
  if (index)
    if (int rc = index->flush()) return rc;
  return 0;
}

int DbfFile::flush(bool withIndex) {
  if (readOnly) return 0;
  if (deferring() && !exclusive) return writeOut();
  if (pendingCount) {
    const std::size_t bytes = static_cast<std::size_t>(pendingCount) * header.recordLen;
    pending[bytes] = kEndMark;
    if (!writeAll(fd, pending.data(), bytes + 1, recordOffset(pendingFirst))) return e4write;
    pendingCount = 0;
  }
  if (memo) {
    if (int rc = memo->releaseHeld()) return rc;
    if (int rc = memo->flush()) return rc;
  }
  if (headerDirty && !exclusive) {
    // Only appends (under the append lock) and pack/zap write a shared
    // file's count: ours may be older than another process's appends.
    // The date only moves on to today: where the file shows today already
    // (through a mapping it has, no system call), it needs no write.
    unsigned char raw[7], onFile[3];
    stampToday(header);
    encodeDateAndCount(header, raw);
    const DataMapping* map = keptMapping();
    const bool dated = map && map->copy(onFile, 3, 1) && std::memcmp(onFile, raw, 3) == 0;
    if (!dated && !writeAll(fd, raw, 3, 1)) return e4write;
    headerDirty = false;
  } else if (headerDirty) {
    if (int rc = writeDateAndCount()) return rc;
  }
  if (index && withIndex)
    if (int rc = index->flush()) return rc;
  return 0;
}

// ---- contexts ----

Code4* newContext() {
  auto c4 = std::make_unique<Code4>();
  c4->handle = registerHandle(HandleKind::Context, c4.get());
  if (c4->handle == 0) return nullptr;
  return c4.release();
}

int closeContext(Code4* c4) {
  int result = 0;
  while (!c4->tables.empty()) {
    const int rc = closeTable(c4->tables.back());
    if (rc < 0 && result == 0) result = rc;
  }
  return result;
}

namespace {

// The logs lie in the program folder, which other users reach: a line is
// appended to a regular file only, never through a link, nor waiting on a
// FIFO planted at the name.
void appendErrorLine(const Code4* c4, const std::string& line) {
  const std::string text = line + "\r\n";
  for (const std::string* file : {&c4->errorFile, &c4->errorFileAlso}) {
    if (file->empty()) continue;
    const int fd = platform::OpenRegularForWrite(*file, platform::OpenForWrite::append, 0666);
    if (fd < 0) continue;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
}

}  // namespace

int fail(Code4* c4, int code) {
  if (c4 && code < 0) {
    c4->errorCode = code;
    if (c4->quietLog == 0) appendErrorLine(c4, std::to_string(code) + ' ' + errorText(code));
  }
  return code;
}

void logNote(Code4* c4, const std::string& text) {
  if (c4) appendErrorLine(c4, text);
}

// ---- open, create, close ----

Data4* openTable(Code4* c4, const char* name) {
  if (!name || !*name) return fail(c4, e4open), nullptr;
  const std::string requested = tablePath(name);
  const bool exclusive = c4->accessMode != 0;
  trimDataMappings();

  auto file = std::make_shared<DbfFile>();
  bool noWrite = false;
  file->fd = openTableFile(requested, file->path, noWrite);
  if (file->fd < 0) return fail(c4, e4open), nullptr;
  const std::string& path = file->path;
  file->readOnly = c4->readOnly != 0 || noWrite;  // no write permission: the table is read-only
  file->exclusive = exclusive;
  struct stat st {};
  if (fstat(file->fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(c4, e4open), nullptr;
  file->device = st.st_dev;
  file->inode = st.st_ino;

  if (c4->singleOpen) {
    for (Data4* other : c4->tables)
      if (other->file->device == st.st_dev && other->file->inode == st.st_ino)
        return fail(c4, e4instance), nullptr;
  }

  // The open lock first, so that an exclusive owner's file is not read half-written.
  const LockResult access =
      tryLockRange(file->fd, kOpenLockByte, 1, exclusive ? LockKind::Exclusive : LockKind::Shared);
  if (access != LockResult::Locked) return fail(c4, exclusive ? e4inUse : e4exclusive), nullptr;
  // A pack or zap that stopped half-way is finished (or undone) before
  // anything of the file is read: one look for its journal otherwise.
  if (!file->readOnly) {
    const int pending = finishPendingPack(c4, file->fd, path, exclusive ? -1 : file->fd);
    if (pending < 0) return fail(c4, pending), nullptr;
    if (pending == 2 && fstat(file->fd, &st) != 0) return fail(c4, e4read), nullptr;
  }

  // One read brings the whole header of all but the widest tables (a
  // patient's 200-odd fields take 7 KB).
  // One pread: a short one is the whole file, and needs no second look.
  // A table opened again within a while finds its file still mapped: the
  // header is copied from there, up to the size just measured (a copy that
  // meets a page cut since fails, and the file is read).
  unsigned char first[8192];
  long long got = -1;
  // A shared table opened again soon after its close (a look-up's table,
  // opened and closed around each use) has its file mapped from now on.
  if (!exclusive && !file->keptMapping() && closedUnmapped(st.st_dev, st.st_ino)) file->mapFirst();
  if (const DataMapping* map = file->keptMapping()) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(st.st_size, sizeof first));
    if (map->copy(first, want, 0)) got = static_cast<long long>(want);
  }
  if (got < 0) {
    do got = ::pread(file->fd, first, sizeof first, 0);
    while (got < 0 && errno == EINTR);
  }
  if (got < 0) return fail(c4, e4read), nullptr;
  if (int rc = parseFixedHeader(first, static_cast<std::size_t>(got), file->header))
    return fail(c4, rc), nullptr;
  const std::size_t headerLen = file->header.headerLen;
  std::vector<unsigned char> rest;
  const unsigned char* raw = first;
  if (headerLen > sizeof first) {
    rest.resize(headerLen);
    const long long gotAll = readSome(file->fd, rest.data(), rest.size(), 0);
    if (gotAll < 0) return fail(c4, e4read), nullptr;
    if (static_cast<std::size_t>(gotAll) < rest.size()) return fail(c4, e4header), nullptr;
    raw = rest.data();
  } else if (static_cast<std::size_t>(got) < headerLen) {
    return fail(c4, e4header), nullptr;
  }
  if (int rc = parseHeader(raw, headerLen, file->header)) return fail(c4, rc), nullptr;
  // The size after the count: appenders write the record before the count.
  // A short first read that holds every record counted showed that size; so
  // does the size measured before the read when it holds them already (only
  // an append since could have made the count larger).
  const std::uint64_t needed =
      file->header.headerLen + static_cast<std::uint64_t>(file->header.count) * file->header.recordLen;
  if ((static_cast<std::size_t>(got) == sizeof first || needed > static_cast<std::uint64_t>(got)) &&
      needed > static_cast<std::uint64_t>(st.st_size)) {
    if (fstat(file->fd, &st) != 0) return fail(c4, e4read), nullptr;
    if (needed > static_cast<std::uint64_t>(st.st_size)) return fail(c4, e4count), nullptr;
  }

  if (file->header.hasMemoFields()) {
    file->memo = std::make_unique<MemoFile>();
    const bool dbase3 = file->header.version == kVersionMemoIII;
    const std::string memoPath = siblingPath(path, ".DBT");
    // Shared: a memo file found sound before and unchanged since is opened
    // at the first memo use (most lists show none).
    if (exclusive || !file->memo->openLater(memoPath, file->readOnly, dbase3)) {
      bool missing = false;
      int rc = file->memo->open(memoPath, file->readOnly, dbase3, &missing);
      if (missing) {
        const std::string folder = folderOf(path);
        const auto found = resolveCaseInsensitive(folder.empty() ? "./" : folder, fileNameOf(memoPath));
        rc = found ? file->memo->open(*found, file->readOnly, dbase3) : e4memoFile;
      }
      if (rc) return fail(c4, rc), nullptr;
      if (exclusive && !file->readOnly)
        if (int rc = file->memo->setExclusive()) return fail(c4, rc), nullptr;
      if (!exclusive) file->memo->noteSound();
    }
  }
  Data4* d = newHandle(c4, file, baseName(requested));
  if (!d) return fail(c4, e4memory), nullptr;
  if (d->file->header.productionIndex && c4->autoOpen && !openIndex(d, nullptr)) {
    const int code = c4->errorCode;
    closeTable(d);
    fail(c4, code);
    return nullptr;
  }
  return d;
}

Data4* cloneTable(Data4* src) {
  Data4* d = newHandle(src->c4, src->file, src->alias);
  if (!d) return fail(src->c4, e4open), nullptr;
  return d;
}

Data4* createTable(Code4* c4, const char* name, const std::vector<FieldDesc>& defs) {
  if (!name || !*name) return fail(c4, e4create), nullptr;
  DbfHeader header;
  header.fields = defs;
  if (header.fields.empty()) return fail(c4, e4fieldDef), nullptr;
  std::size_t recordLen = 1;
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    if (normaliseFieldDef(header.fields[i])) return fail(c4, e4fieldDef), nullptr;
    for (std::size_t j = 0; j < i; ++j)
      if (header.fields[j].name == header.fields[i].name) return fail(c4, e4fieldDef), nullptr;
    recordLen += header.fields[i].len;
  }
  if (recordLen > 0xFFFF || header.fields.size() > 255) return fail(c4, e4fieldDef), nullptr;

  std::string requested = tablePath(name);
  const std::string folder = folderOf(requested);
  const std::string fileName = upperAscii(fileNameOf(requested));
  const std::string path = folder + fileName;
  const std::string memoPath = siblingPath(path, ".DBT");
  if (auto existing = resolveCaseInsensitive(folder.empty() ? "./" : folder, fileName)) {
    if (c4->safety) return fail(c4, e4exists), nullptr;
    // Replacing a table somebody has open would pull it from under them.
    // Only a regular file there is looked at: a link or a FIFO planted at
    // the name is replaced below, never opened.
    struct stat st {};
    const bool regular = ::lstat(existing->c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int probe = regular ? openLockFd(*existing) : -1;
    const bool inUse =
        probe >= 0 && tryLockRange(probe, kOpenLockByte, 1, LockKind::Exclusive) != LockResult::Locked;
    if (probe >= 0) ::close(probe);
    if (inUse) return fail(c4, e4inUse), nullptr;
    if (*existing != path) ::unlink(existing->c_str());
  }
  stampToday(header);
  const std::string bytes = buildHeader(header) + kEndMark;
  // The table's own file is taken over; a link or anything else planted at
  // the name is replaced, never truncated or written through.
  const int fd = platform::OpenCreatedFile(path, true, 0666);
  if (fd < 0) return fail(c4, e4create), nullptr;
  const bool ok =
      writeAll(fd, bytes.data(), bytes.size(), 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  ::close(fd);
  if (!ok) return fail(c4, e4write), nullptr;
  if (header.hasMemoFields()) {
    if (auto stale = resolveCaseInsensitive(folder.empty() ? "./" : folder, fileNameOf(memoPath)))
      if (*stale != memoPath) ::unlink(stale->c_str());
    if (int rc = MemoFile::create(memoPath, baseName(path))) return fail(c4, rc), nullptr;
  }
  return openTable(c4, path.c_str());
}

int closeTable(Data4* d) {
  Code4* c4 = d->c4;
  int rc = 0;
  if (d->appending) d->appending = false, d->changed = false;
  rc = writeCurrent(d);
  const int urc = unlockTable(d);
  if (rc == 0) rc = urc;
  std::vector<std::uint32_t> handles;
  handles.reserve(d->fields.size() + 1);
  for (const Field4& f : d->fields)
    if (f.handle) handles.push_back(f.handle);
  handles.push_back(d->handle);
  releaseHandles(handles.data(), handles.size());
  auto it = std::find(c4->tables.begin(), c4->tables.end(), d);
  if (it != c4->tables.end()) c4->tables.erase(it);
  {
    std::lock_guard<std::mutex> lock(openTablesMutex());
    openTables().erase(d);
  }
  d->file->users -= 1;
  if (d->file->users == 0) {
    const int frc = d->file->flush();
    if (rc == 0) rc = frc;
    if (!d->file->exclusive && !d->file->mappingTried) noteClosedUnmapped(d->file->device, d->file->inode);
  }
  if (d->lockFd >= 0) ::close(d->lockFd);
  delete d;
  return rc < 0 ? fail(c4, rc) : rc;
}

int removeTable(Data4* d) {
  const std::string path = d->file->path;
  const std::string memo = d->file->memo ? d->file->memo->path() : std::string();
  closeTable(d);
  int rc = ::unlink(path.c_str()) == 0 ? 0 : e4open;
  if (!memo.empty()) ::unlink(memo.c_str());
  if (auto mdx = resolveCaseInsensitive(folderOf(path).empty() ? "./" : folderOf(path),
                                        fileNameOf(siblingPath(path, ".MDX"))))
    ::unlink(mdx->c_str());
  return rc;
}

// ---- moving ----

int writeCurrent(Data4* d) {
  if (!d->changed || d->appending) return 0;
  if (d->recNo < 1 || d->recNo > d->count()) {
    d->changed = false;
    return 0;
  }
  return writeLow(d, d->recNo, false, true);
}

int goRecord(Data4* d, long rec, bool quietRange) {
  if (int rc = writeCurrent(d)) return rc;
  d->tagSynced = false;
  d->appending = false;
  if (rec >= 1 && d->shared() && static_cast<unsigned long>(rec) > d->count()) d->file->refreshCount();
  if (rec < 1 || static_cast<unsigned long>(rec) > d->count()) {
    if (d->c4->errGo && !quietRange) fail(d->c4, e4record);
    return r4entry;
  }
  d->recNo = static_cast<std::uint32_t>(rec);
  d->bof = d->eof = false;
  const int rc = readCurrent(d);
  return rc < 0 ? fail(d->c4, rc) : rc;
}

namespace {

// The handle on rec, its buffer filled with the record by a copy proven current.
void standOn(Data4* d, std::uint32_t rec) {
  d->tagSynced = false;
  d->appending = false;
  d->recNo = rec;
  d->lastRead = rec;
  d->bof = d->eof = false;
  d->keyHeld = false;
  forgetMemos(d);
  d->changed = false;
}

}  // namespace

int goRecordCopy(Data4* d, std::uint32_t rec, const char* copy, const ReadStamp& stamp) {
  if (int rc = writeCurrent(d)) return rc;
  if (!copy || !d->shared() || !readAheadOn(d) || d->fileLocked || d->holdsRecord(rec) || rec < 1 ||
      rec > d->count() || readStamp(d) != stamp)
    return goRecord(d, static_cast<long>(rec), true);
  std::memcpy(d->record.data(), copy, d->record.size());
  standOn(d, rec);
  return 0;
}

bool goRecordMapped(Data4* d, std::uint32_t rec, std::uint64_t stamp) {
  if (!copyMapped(*d->file, rec, d->record.data(), stamp)) return false;
  standOn(d, rec);
  return true;
}

bool readMappedSpans(Data4* d, std::uint32_t rec, const RecordSpans& spans, char* out) {
  DbfFile& file = *d->file;
  const std::uint64_t stamp = d->tagStamp;
  if (!stamp || !landsMapped(d, rec) || !file.mapping || file.mappedStamp != stamp) return false;
  const std::uint64_t offset = file.recordOffset(rec);
  if (offset + file.header.recordLen > file.mappedSize) return false;
  if (!file.mapping->copy(out, 1, offset) || (out[0] != ' ' && out[0] != '*')) return false;
  for (const auto& [at, length] : spans)
    if (!file.mapping->copy(out + at, length, offset + at)) return false;
  return true;
}

void prefetchSpans(const Data4* d, std::uint32_t rec, const RecordSpans& spans) {
  const DbfFile& file = *d->file;
  if (!file.mapping || rec < 1 || rec > file.header.count) return;
  const std::uint64_t offset = file.recordOffset(rec);
  if (offset + file.header.recordLen > file.mappedSize) return;
  for (const auto& [at, length] : spans) file.mapping->prefetch(offset + at, length);
}

int goEof(Data4* d) {
  if (int rc = writeCurrent(d)) return rc;
  d->tagSynced = false;
  d->appending = false;
  d->recNo = d->count() + 1;
  d->eof = true;
  blankBuffer(d);
  d->changed = false;
  return r4eof;
}

int goTop(Data4* d) {
  if (int rc = writeCurrent(d)) return rc;
  if (d->tag) return tagTop(d);
  if (d->shared()) d->file->refreshCount();
  if (d->count() == 0) {
    goEof(d);
    d->bof = true;
    return r4eof;
  }
  return goRecord(d, 1, true);
}

int goBottom(Data4* d) {
  if (int rc = writeCurrent(d)) return rc;
  if (d->tag) return tagBottom(d);
  if (d->shared()) d->file->refreshCount();
  if (d->count() == 0) {
    goEof(d);
    d->bof = true;
    return r4eof;
  }
  return goRecord(d, d->count(), true);
}

int skip(Data4* d, long n) {
  if (int rc = writeCurrent(d)) return rc;
  if (n == 0) {
    if (d->eof || d->recNo < 1) return d->eof ? r4eof : 0;
    return goRecord(d, d->recNo, true);
  }
  if (d->tag) return tagSkip(d, n);
  if (n > 0 && d->eof) return r4eof;
  long long count = d->count();
  const long long from = d->eof ? count + 1 : d->recNo;
  const long long target = from + n;
  // Other processes' appends are looked for only when the known end is passed.
  if (target > count && d->shared() && d->file->refreshCount() == 0) count = d->count();
  if (target > count) {
    goEof(d);
    return r4eof;
  }
  if (target < 1) {
    if (count == 0) {
      goEof(d);
      d->bof = true;
      return r4bof;
    }
    const int rc = goRecord(d, 1, true);
    d->bof = true;
    return rc ? rc : r4bof;
  }
  return goRecord(d, static_cast<long>(target), true);
}

int refreshRecord(Data4* d) {
  d->dropAhead();
  d->changed = false;
  d->appending = false;
  if (d->eof || d->recNo < 1 || d->recNo > d->count()) {
    forgetMemos(d);
    return 0;
  }
  const int rc = readCurrent(d);
  return rc < 0 ? fail(d->c4, rc) : rc;
}

int refreshTable(Data4* d) {
  if (int rc = writeCurrent(d)) return rc;
  d->dropAhead();
  // A shared file's buffers are read only under the index stamp they were
  // filled under, which every write moves: they are never stale.
  if (d->file->exclusive || d->file->deferring()) d->file->dropWindow();
  d->file->refreshCount();
  return 0;
}

long recCountDo(Data4* d) {
  d->dropAhead();
  if (int rc = d->file->refreshCount()) return fail(d->c4, rc);
  return static_cast<long>(d->count());
}

// ---- writing ----

int appendStart(Data4* d, int useMemo) {
  if (d->file->readOnly) return fail(d->c4, e4write);
  if (int rc = writeCurrent(d)) return rc;
  for (const std::size_t i : d->memoFields) {
    Field4& f = d->fields[i];
    const FieldDesc& desc = d->desc(f.index);
    if (useMemo && !d->eof && d->recNo >= 1) {
      if (int rc = loadMemo(&f)) return fail(d->c4, rc);
      f.memoChanged = !f.memo.empty();
    } else {
      f.memo.clear();
      f.memoLoaded = true;
      f.memoChanged = false;
    }
    // The new record gets memo blocks of its own.
    std::memset(d->record.data() + desc.offset, ' ', desc.len);
  }
  d->appending = true;
  d->changed = true;
  return 0;
}

int blankRecord(Data4* d) {
  if (int rc = checkAssign(d)) return rc;
  std::memset(d->record.data(), ' ', d->record.size());
  for (const std::size_t i : d->memoFields) {
    Field4& f = d->fields[i];
    f.memo.clear();
    f.memoLoaded = true;
    f.memoChanged = true;
  }
  d->changed = true;
  return 0;
}

namespace {
struct WriteWatch {
  WriteWatchFn watch = nullptr;
  void* context = nullptr;
  bool inside = false;  // the watch's own writes
};
thread_local WriteWatch tWriteWatch;
}  // namespace

void setWriteWatch(WriteWatchFn watch, void* context) {
  tWriteWatch.watch = watch;
  tWriteWatch.context = context;
}

void noteWrite(Data4* d, long rec) {
  WriteWatch& w = tWriteWatch;
  if (!w.watch || w.inside) return;
  w.inside = true;
  try {
    w.watch(w.context, d->handle, rec);
  } catch (...) {
    w.inside = false;
    throw;
  }
  w.inside = false;
}

int appendRecord(Data4* d) {
  Code4* c4 = d->c4;
  if (!d->appending) return fail(c4, e4append);
  DbfFile& file = *d->file;
  if (file.readOnly) return fail(c4, e4write);
  noteWrite(d, 0);
  if (d->record[0] != '*') d->record[0] = ' ';
  d->dropAhead();
  std::uint32_t rec = 0;
  IndexSet* index = file.index.get();
  if (!d->shared() || file.deferOwner == d) {
    // In memory until written out; an exclusive file marks its index at
    // once (its pages may go out early), a deferring one when it writes out.
    if (index)
      if (int rc = index->plan(*d, file.header.count + 1, nullptr, d->record.data()))
        return rc < 0 ? fail(c4, rc) : rc;
    if (int rc = writeMemos(d)) return fail(c4, rc);
    if (index && !d->shared())
      if (int rc = index->beginWrite()) return fail(c4, rc);
    if (int rc = file.appendBuffered(d->record.data(), rec)) return fail(c4, rc);
    if (index)
      if (int rc = index->apply(*d, rec)) return fail(c4, rc);
    if (file.deferring() && file.pendingFull())
      if (int rc = file.writeOut()) return fail(c4, rc);
  } else {
    // Serialised with every other appender by the append lock, and with
    // every index user by the index lock: the keys and unique tests, the
    // memos, the mark, the record and end mark, the header count, and only
    // then the index pages.
    const bool took = !d->fileLocked;
    if (took && !acquire(d->locks(), kAppendLockByte, 1, LockKind::Exclusive, c4->lockAttempts))
      return fail(c4, e4lock);
    int rc = file.refreshCount();
    if (rc == 0 && file.recordOffset(file.header.count + 1) + file.header.recordLen + 1 > kMaxTableSize)
      rc = e4write;
    std::optional<IndexLock> lock;
    if (rc == 0) {
      lock.emplace(file, true);
      rc = lock->status();
    }
    if (rc == 0 && index) rc = index->plan(*d, file.header.count + 1, nullptr, d->record.data());
    if (rc == 0) rc = writeMemos(d);
    if (rc == 0 && index) rc = index->beginWrite();
    if (rc == 0) {
      rec = file.header.count + 1;
      std::vector<char>& buf = d->record;
      buf.push_back(kEndMark);
      if (!writeAll(file.fd, buf.data(), buf.size(), file.recordOffset(rec))) rc = e4write;
      buf.pop_back();
      if (rc == 0) {
        file.header.count = rec;
        rc = file.writeDateAndCount();
      }
    }
    if (rc == 0 && index) rc = index->apply(*d, rec);
    if (index && lock && lock->status() == 0) {
      const int frc = index->flush();
      if (rc == 0) rc = frc;
    }
    lock.reset();
    if (took) unlockRange(d->lockFd, kAppendLockByte, 1);
    if (rc) return rc < 0 ? fail(c4, rc) : rc;
    // The new record stays locked for the caller's edits when it can be had at once.
    if (!d->fileLocked &&
        tryLockRange(d->locks(), kLockBase + rec, 1, LockKind::Exclusive) == LockResult::Locked) {
      d->noteLocked(rec);
      d->heldRows.put(rec, d->record.data(), d->record.size());
    }
  }
  d->appending = false;
  d->changed = false;
  d->recNo = rec;
  d->bof = d->eof = false;
  for (const std::size_t i : d->memoFields) d->fields[i].memoChanged = false;
  return 0;
}

int writeLow(Data4* d, long recArg, bool unlock, bool doLock) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  if (file.readOnly) return fail(c4, e4write);
  if (recArg < 1 || static_cast<unsigned long>(recArg) > d->count()) {
    if (d->shared()) file.refreshCount();
    if (recArg < 1 || static_cast<unsigned long>(recArg) > d->count()) return fail(c4, e4record);
  }
  noteWrite(d, recArg);
  const auto rec = static_cast<std::uint32_t>(recArg);
  bool took = false;
  if (d->shared() && !d->fileLocked && !d->holdsRecord(rec)) {
    if (doLock) {
      if (!acquire(d->locks(), kLockBase + rec, 1, LockKind::Exclusive, c4->lockAttemptsSingle))
        return fail(c4, e4lock);
      took = true;
    } else if (c4->lockEnforce) {
      return fail(c4, e4lock);
    }
  }
  // A buffer written over another record must not share its memo blocks
  // with the record it was read from.
  const bool otherRecord = rec != d->recNo;
  int rc = 0;
  std::vector<char> savedRecord;
  std::vector<bool> savedChanged;
  if (otherRecord && file.memo) {
    savedRecord = d->record;
    for (Field4& f : d->fields) savedChanged.push_back(f.memoChanged);
    for (Field4& f : d->fields) {
      if (!isMemoType(d->desc(f.index).type)) continue;
      if ((rc = loadMemo(&f)) != 0) break;
      if (!f.memo.empty()) f.memoChanged = true;
      std::memset(d->record.data() + d->desc(f.index).offset, ' ', d->desc(f.index).len);
    }
  }
  // The record reaches the file before the index pages that follow it
  // (see DbfFile::flush); a shared file's writer holds the index lock from
  // the unique tests to the last page.
  IndexSet* index = file.index.get();
  std::optional<IndexLock> lock;
  std::vector<char>& old = d->oldRecord;  // scratch: the record as it stands
  const bool ownMemoRefs = file.memo && !otherRecord;
  if (rc == 0) {
    // Without index files too: readers without locks wait for the record.
    lock.emplace(file, true);
    rc = lock->status();
  }
  if (rc == 0 && (index || ownMemoRefs)) {
    old.resize(file.header.recordLen);
    rc = readForWrite(d, rec, old.data());
  }
  if (rc == 0 && ownMemoRefs) keepFileMemoRefs(d, old.data());
  if (rc == 0 && index) rc = index->plan(*d, rec, old.data(), d->record.data());
  std::vector<std::uint32_t> replaced;
  if (rc == 0) rc = writeMemos(d, otherRecord, &replaced);
  if (rc == 0 && index && !file.deferring()) rc = index->beginWrite();
  if (rc == 0) rc = file.writeRecord(rec, d->record.data());
  if (!took && !d->fileLocked && d->holdsRecord(rec)) {
    if (rc == 0)
      d->heldRows.put(rec, d->record.data(), d->record.size());
    else
      d->heldRows.clear();  // what the file holds now is not known
  }
  // The old memos are freed only behind the record that no longer names them.
  if (rc == 0) releaseMemos(d, rec, replaced);
  if (rc == 0 && index) rc = index->apply(*d, rec);
  if (index && lock && lock->status() == 0 && !file.exclusive && !file.deferring()) {
    const int frc = index->flush();
    if (rc == 0) rc = frc;
  }
  lock.reset();
  d->dropAhead();
  if (took) unlockRange(d->lockFd, kLockBase + rec, 1);
  if (!savedRecord.empty()) {
    // The buffer still stands for its own record: its memo references and
    // pending memo changes come back.
    for (Field4& f : d->fields) {
      const FieldDesc& desc = d->desc(f.index);
      if (!isMemoType(desc.type)) continue;
      std::memcpy(d->record.data() + desc.offset, savedRecord.data() + desc.offset, desc.len);
      f.memoChanged = savedChanged[static_cast<std::size_t>(f.index)];
    }
  }
  if (rc) return rc < 0 ? fail(c4, rc) : rc;
  if (rec == d->recNo) {
    d->changed = false;
    for (const std::size_t i : d->memoFields) d->fields[i].memoChanged = false;
  }
  if (unlock) return unlockTable(d);
  return 0;
}

int flushTable(Data4* d) {
  d->uniqueSkipped = false;
  if (int rc = writeCurrent(d)) return rc;
  if (int rc = d->file->flush()) return fail(d->c4, rc);
  if (d->uniqueSkipped) {
    d->uniqueSkipped = false;
    return r4uniqueContinue;
  }
  return 0;
}

int markDeleted(Data4* d, bool deleted) {
  if (d->eof || d->recNo < 1) return 0;
  if (int rc = checkAssign(d)) return rc;
  const char flag = deleted ? '*' : ' ';
  if (d->record[0] != flag) {
    d->record[0] = flag;
    d->changed = true;
  }
  return 0;
}

// ---- locks ----

bool Data4::holdsLocked(std::uint32_t rec) const {
  return std::binary_search(lockedRecords.begin(), lockedRecords.end(), rec);
}

void Data4::noteLocked(std::uint32_t rec) {
  // Kept sorted; appends add at the end, so bulk appends stay linear.
  lockedRecords.insert(std::upper_bound(lockedRecords.begin(), lockedRecords.end(), rec), rec);
}

namespace {

// The buffers of a file whose lock is given up, kept under the index stamp
// (the same rule as reads through tags without the lock), or dropped.
void keepUnderStamp(DbfFile& file, bool written) {
  std::uint64_t stamp = 0;
  if (written && file.index && file.index->unlockedStamp(true, stamp)) {
    file.bufferStamp = bufferStampOf(stamp);
    return;
  }
  file.dropWindow();
  file.bufferStamp = 0;
}

// Under a fresh file lock: nobody wrote since the buffers' stamp was taken.
bool stillUnderStamp(const DbfFile& file) {
  std::uint64_t stamp = 0;
  return file.index && file.bufferStamp != 0 && file.index->unlockedStamp(true, stamp) &&
         bufferStampOf(stamp) == file.bufferStamp;
}

// The index files as our cached pages and headers have them: mapped, no
// mark, the counters ours, the same before and after, nothing of ours unwritten.
bool indexUnchanged(const DbfFile& file) {
  std::uint64_t before = 0, after = 0;
  return !file.index->hasChanges() && file.index->unlockedStamp(true, before) &&
         file.index->unlockedStamp(false, after) && before == after;
}

void autoUnlock(Data4* d) {
  if (d->c4->unlockAuto == 1) {
    for (Data4* other : d->c4->tables) unlockTable(other);
  } else if (d->c4->unlockAuto == 2) {
    unlockTable(d);
  }
}

}  // namespace

int lockRecord(Data4* d, long rec, bool doUnlock) {
  if (!d->shared() || d->fileLocked) return 0;
  if (rec < 1) return fail(d->c4, e4record);
  const auto r = static_cast<std::uint32_t>(rec);
  if (d->holdsRecord(r)) return 0;
  if (doUnlock) autoUnlock(d);
  if (!acquire(d->locks(), kLockBase + r, 1, LockKind::Exclusive, d->c4->lockAttempts))
    return fail(d->c4, e4lock);
  d->dropAhead();
  d->noteLocked(r);
  return 0;
}

int lockFile(Data4* d, bool doUnlock) {
  if (!d->shared() || d->fileLocked) return 0;
  if (doUnlock) autoUnlock(d);
  if (!acquire(d->locks(), kLockBase, kFileLockLength, LockKind::Exclusive, d->c4->lockAttempts))
    return fail(d->c4, e4lock);
  d->fileLocked = true;
  d->dropAhead();
  d->lockedRecords.clear();  // covered by the file lock
  d->heldRows.clear();
  DbfFile& file = *d->file;
  if (file.readOnly || file.deferring()) {
    file.refreshCount();
  } else {
    // Nobody else can write the table now: its changes wait in memory, as
    // an exclusive table's do, until the lock is given up or flushed. The
    // index is read fresh once, as it stands from here on: where the mapped
    // headers show no writer came since our pages were read (the proof a
    // read without the lock trusts; the file lock keeps every writer out
    // from here), they stand without a read under the index lock.
    if (file.index && !indexUnchanged(file)) {
      IndexLock fresh(file, false);
      if (fresh.status()) {
        unlockRange(d->lockFd, kLockBase, kFileLockLength);
        d->fileLocked = false;
        return fail(d->c4, fresh.status());
      }
    }
    // Others wrote the date and count until now: as they left them.
    file.dateAndCountKnown = false;
    file.readDateAndCount();
    file.deferOwner = d;
    if (file.memo) file.memo->own(true);
    if (!stillUnderStamp(file)) file.dropWindow();
    if (file.index) file.index->holdChanges(true);
  }
  return 0;
}

int lockAppend(Data4* d) {
  if (!d->shared() || d->fileLocked) return 0;
  // Holding the append byte alone would look like a record lock to unlock;
  // the whole file is the safe equivalent.
  return lockFile(d, false);
}

int lockTest(Data4* d, long rec) {
  if (!d->shared() || d->fileLocked) return 1;
  return rec >= 1 && d->holdsRecord(static_cast<std::uint32_t>(rec)) ? 1 : 0;
}

int unlockTable(Data4* d) {
  // Exclusive tables keep their buffered appends until d4flush or close.
  int rc = writeCurrent(d);
  DbfFile& file = *d->file;
  if (file.deferOwner == d) {
    // Written out while the file lock still keeps every other writer away.
    const int wrc = file.writeOut();
    if (rc == 0) rc = wrc;
    file.deferOwner = nullptr;
    file.dateAndCountKnown = false;
    if (file.memo) file.memo->own(false);
    // Others may write from here on: the buffers stay only under the index
    // stamp this write-out left, which the next writer anywhere moves.
    if (file.index) file.index->holdChanges(false);
    keepUnderStamp(file, wrc == 0);
  }
  if (d->fileLocked || !d->lockedRecords.empty()) {
    unlockRange(d->lockFd, kLockBase, kFileLockLength);
    d->fileLocked = false;
    d->lockedRecords.clear();
    d->heldRows.clear();
  }
  // What a seek found first holds only while nobody else can write.
  d->seekRec = d->followEntry = 0;
  return rc;
}

// ---- pack, zap, memo compress, repair ----

// After pack or zap: the header count, the end mark behind the last kept
// record, the file cut there (the journal's finish did all three already;
// this stamps the date), and the indexes rebuilt over what is left.
static int finishShortenedTable(Data4* d, std::uint32_t kept) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  file.header.count = kept;
  if (int rc = file.writeDateAndCount()) return fail(c4, rc);
  const char mark = kEndMark;
  const std::uint64_t end = file.recordOffset(kept + 1);
  if (!writeAll(file.fd, &mark, 1, end) || ::ftruncate(file.fd, static_cast<off_t>(end + 1)) != 0)
    return fail(c4, e4write);
  if (int rc = rebuildIndexes(d)) return fail(c4, rc);
  return 0;
}

int beginFileRewrite(Data4* d) {
  Code4* c4 = d->c4;
  if (d->file->readOnly) return fail(c4, e4write);
  if (int rc = writeCurrent(d)) return rc;
  if (needsExclusiveUse(d)) return fail(c4, e4needExclusive);
  if (int rc = d->file->flush()) return fail(c4, rc);
  return 0;
}

namespace {

// Records of the table in chunks of about 1 MB (one at a time under the
// pack step hook, so that a test can stop between any two).
std::uint32_t recordsPerPackChunk(std::size_t len) {
  if (packStepHook()) return 1;
  return static_cast<std::uint32_t>(std::max<std::size_t>(1, kPendingBytes / len));
}

// The start of pack and zap: the file to this user, readers kept off the
// tags, the index marked, and a pack a stopped writer left finished first.
int beginShortening(Data4* d, std::optional<IndexLock>& lock) {
  Code4* c4 = d->c4;
  if (int rc = beginFileRewrite(d)) return rc;
  DbfFile& file = *d->file;
  lock.emplace(file, true, true);  // readers wait for the rebuilt tags
  if (lock->status()) return fail(c4, lock->status());
  file.dropWindow();
  file.changes += 1;  // every read-ahead window of this file is stale from here
  const int pending = finishPendingPack(c4, file.fd, file.path, -1);
  if (pending < 0 || pending == 1) return fail(c4, pending < 0 ? pending : e4lock);
  if (pending == 2)
    if (int rc = file.readDateAndCount()) return fail(c4, rc);
  return 0;
}

// Moves the staged records into place through the journal and finishes.
int finishThroughJournal(Data4* d, PackJournal& journal, const PackPlan& plan) {
  Code4* c4 = d->c4;
  if (int rc = journal.commit(plan)) return fail(c4, rc);
  if (int rc = journal.finish(d->file->fd)) return fail(c4, rc);
  return finishShortenedTable(d, plan.first - 1 + plan.moved);
}

}  // namespace

int packTable(Data4* d) {
  Code4* c4 = d->c4;
  std::optional<IndexLock> lock;
  if (int rc = beginShortening(d, lock)) return rc;
  DbfFile& file = *d->file;
  if (file.index)
    if (int rc = file.index->beginWrite()) return fail(c4, rc);
  const std::size_t len = file.header.recordLen;
  const std::uint32_t count = file.header.count;
  const std::uint32_t perChunk = recordsPerPackChunk(len);
  std::vector<char> chunk(static_cast<std::size_t>(perChunk) * len);
  // Records before the first deleted one stay where they are; from there
  // on the kept ones are staged in the journal.
  PackJournal journal;
  PackPlan plan;
  plan.countBefore = count;
  plan.recordLen = static_cast<std::uint16_t>(len);
  plan.headerLen = file.header.headerLen;
  for (std::uint32_t first = 1; first <= count; first += perChunk) {
    const std::uint32_t n = std::min(perChunk, count - first + 1);
    if (!readAll(file.fd, chunk.data(), n * len, file.recordOffset(first))) return fail(c4, e4read);
    std::size_t out = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* rec = chunk.data() + i * len;
      if (rec[0] == '*') {
        if (plan.first == 0) {
          plan.first = first + i;
          if (int rc = journal.create(file.path, file.fd)) return fail(c4, rc);
        }
        continue;
      }
      if (plan.first == 0) continue;
      if (out != i * len) std::memmove(chunk.data() + out, rec, len);
      out += len;
    }
    if (out) {
      packStep();
      if (int rc = journal.append(chunk.data(), out)) return fail(c4, rc);
      plan.moved += static_cast<std::uint32_t>(out / len);
    }
  }
  if (int rc = plan.first ? finishThroughJournal(d, journal, plan) : finishShortenedTable(d, count)) return rc;
  goEof(d);
  return 0;
}

int zapTable(Data4* d, long first, long last) {
  Code4* c4 = d->c4;
  std::optional<IndexLock> lock;
  if (int rc = beginShortening(d, lock)) return rc;
  DbfFile& file = *d->file;
  const long long count = file.header.count;
  long long lo = std::max<long long>(first, 1);
  long long hi = std::min<long long>(last, count);
  if (lo <= hi) {
    if (file.index)
      if (int rc = file.index->beginWrite()) return fail(c4, rc);
    const std::size_t len = file.header.recordLen;
    const std::uint32_t per = recordsPerPackChunk(len);
    std::vector<char> chunk(static_cast<std::size_t>(per) * len);
    PackJournal journal;
    if (int rc = journal.create(file.path, file.fd)) return fail(c4, rc);
    PackPlan plan;
    plan.first = static_cast<std::uint32_t>(lo);
    plan.countBefore = static_cast<std::uint32_t>(count);
    plan.recordLen = static_cast<std::uint16_t>(len);
    plan.headerLen = file.header.headerLen;
    for (long long from = hi + 1; from <= count; from += per) {
      const std::uint32_t n = static_cast<std::uint32_t>(std::min<long long>(per, count - from + 1));
      if (!readAll(file.fd, chunk.data(), n * len, file.recordOffset(static_cast<std::uint32_t>(from))))
        return fail(c4, e4read);
      packStep();
      if (int rc = journal.append(chunk.data(), n * len)) return fail(c4, rc);
      plan.moved += n;
    }
    if (int rc = finishThroughJournal(d, journal, plan)) return rc;
  }
  goEof(d);
  return 0;
}

namespace {

// A dBASE III memo file, rewritten as a dBASE IV one beside it and renamed
// over it (the version byte follows).
int compressByCopy(Data4* d) {
  DbfFile& file = *d->file;
  const std::string memoPath = file.memo->path();
  // Under a fresh name made exclusively, beside the memo file: nothing
  // planted at a name known beforehand receives the memo texts.
  platform::SafeTemporary made;
  if (!made.Create(memoPath, 0666)) return e4create;
  const std::string temp = made.Release();
  if (int rc = MemoFile::create(temp, baseName(file.path))) return ::unlink(temp.c_str()), rc;
  MemoFile fresh;
  if (int rc = fresh.open(temp, false, false)) return ::unlink(temp.c_str()), rc;
  std::vector<char> rec(file.header.recordLen);
  std::string text;
  int rc = 0;
  for (std::uint32_t r = 1; r <= file.header.count && rc == 0; ++r) {
    if ((rc = file.readRecord(r, rec.data())) != 0) break;
    bool touched = false;
    for (const FieldDesc& f : file.header.fields) {
      if (!isMemoType(f.type)) continue;
      std::uint32_t block = 0, moved = 0;
      if (!parseMemoRef(rec.data() + f.offset, f.len, block))
        block = 0;  // unreadable: dropped
      else if ((rc = file.memo->read(block, text)) != 0) {
        if (rc != e4memo) break;
        rc = 0;
        text.clear();
      }
      if (!text.empty() && (rc = fresh.write(text, moved, nullptr)) != 0) break;
      char ref[10];
      formatMemoRef(text.empty() ? 0 : moved, ref, sizeof ref);
      if (std::memcmp(ref, rec.data() + f.offset, f.len) != 0) {
        std::memcpy(rec.data() + f.offset, ref, f.len);
        touched = true;
      }
      text.clear();
    }
    if (rc == 0 && touched) rc = file.writeRecord(r, rec.data());
  }
  fresh.close();
  if (rc == 0 && std::rename(temp.c_str(), memoPath.c_str()) != 0) rc = e4write;
  if (rc) {
    ::unlink(temp.c_str());
    return rc;
  }
  // The old memo file keeps the version byte's dialect; a rewrite is dBASE IV.
  if (file.header.version == kVersionMemoIII) {
    const unsigned char v = kVersionMemo;
    writeAll(file.fd, &v, 1, 0);
    file.header.version = kVersionMemo;
  }
  if ((rc = file.memo->open(memoPath, false, false)) != 0) return rc;
  if (file.exclusive && (rc = file.memo->setExclusive()) != 0) return rc;
  return 0;
}

struct MemoUse {
  std::uint32_t block, blocks, rec;
  std::uint16_t offset, len;  // the reference in the record
};

// Points every record of uses at block (the records go straight to the file).
int pointRecordsAt(DbfFile& file, const MemoUse* first, const MemoUse* last, std::uint32_t block,
                   std::vector<char>& rec) {
  for (const MemoUse* u = first; u != last; ++u) {
    if (int rc = file.readRecord(u->rec, rec.data())) return rc;
    formatMemoRef(block, rec.data() + u->offset, u->len);
    if (int rc = file.writeRecord(u->rec, rec.data())) return rc;
  }
  return 0;
}

// Slides every memo down to the lowest free blocks, in block order, and
// cuts the file behind the last. A memo moves only into blocks nobody
// names, its records follow, and its old blocks are reused only after
// that, so a stop at any point leaves every record with its text. A memo
// that cannot move in one step (the gap below it is smaller) goes past
// the end first. Memos that overlap (a damaged file) stay where they are.
int compressInPlace(Data4* d) {
  DbfFile& file = *d->file;
  MemoFile& memo = *file.memo;
  const std::size_t len = file.header.recordLen;
  std::vector<MemoUse> uses;
  std::vector<char> rec(len);
  for (std::uint32_t r = 1; r <= file.header.count; ++r) {
    if (int rc = file.readRecord(r, rec.data())) return rc;
    bool cleared = false;
    for (const FieldDesc& f : file.header.fields) {
      if (!isMemoType(f.type)) continue;
      std::uint32_t block = 0, blocks = 0;
      const bool named = parseMemoRef(rec.data() + f.offset, f.len, block);
      if (named && block == 0) continue;
      if (named) {
        const int rc = memo.extent(block, blocks);
        if (rc == 0) {
          uses.push_back({block, blocks, r, static_cast<std::uint16_t>(f.offset), static_cast<std::uint16_t>(f.len)});
          continue;
        }
        if (rc != e4memo) return rc;
      }
      // What names no memo is dropped.
      formatMemoRef(0, rec.data() + f.offset, f.len);
      cleared = true;
    }
    if (cleared)
      if (int rc = file.writeRecord(r, rec.data())) return rc;
  }
  std::sort(uses.begin(), uses.end(), [](const MemoUse& a, const MemoUse& b) {
    return a.block != b.block ? a.block < b.block : a.rec < b.rec;
  });
  // Every block not named by a record is free from here; the chain would
  // name blocks that memos move into.
  if (int rc = memo.forgetFreeChain()) return rc;
  std::uint64_t low = 1;  // the first block not yet filled
  for (std::size_t i = 0; i < uses.size();) {
    std::size_t j = i + 1;  // uses[i, j): records sharing the memo
    while (j < uses.size() && uses[j].block == uses[i].block) ++j;
    const std::uint32_t block = uses[i].block;
    std::uint32_t blocks = uses[i].blocks;
    for (std::size_t k = i; k < j; ++k) blocks = std::max(blocks, uses[k].blocks);
    const std::uint64_t end = static_cast<std::uint64_t>(block) + blocks;
    const bool overlaps = block < low || (j < uses.size() && uses[j].block < end);
    if (overlaps || block == low) {
      low = std::max(low, end);
      i = j;
      continue;
    }
    const auto to = static_cast<std::uint32_t>(low);
    if (low + blocks > block) {
      const std::uint32_t past = memo.endBlock();
      if (int rc = memo.copyBlocks(block, blocks, past)) return rc;
      if (int rc = pointRecordsAt(file, &uses[i], &uses[j], past, rec)) return rc;
      if (int rc = memo.copyBlocks(past, blocks, to)) return rc;
    } else if (int rc = memo.copyBlocks(block, blocks, to)) {
      return rc;
    }
    if (int rc = pointRecordsAt(file, &uses[i], &uses[j], to, rec)) return rc;
    low += blocks;
    i = j;
  }
  return memo.cutAt(static_cast<std::uint32_t>(low));
}

}  // namespace

int compressMemo(Data4* d) {
  Code4* c4 = d->c4;
  DbfFile& file = *d->file;
  if (!file.memo) return 0;
  if (int rc = beginFileRewrite(d)) return rc;
  // Rewritten references move the index's change counter as any record
  // write does, so that no reader keeps copies of records naming old
  // blocks; readers wait for the mark to clear.
  IndexLock lock(file, true, true);
  if (lock.status()) return fail(c4, lock.status());
  if (file.index)
    if (int rc = file.index->beginWrite()) return fail(c4, rc);
  // The records go straight to the file, each as its memo moves.
  struct NoDeferral {
    DbfFile& file;
    Data4* owner;
    ~NoDeferral() { file.deferOwner = owner; }
  } noDeferral{file, file.deferOwner};
  file.deferOwner = nullptr;
  file.dropWindow();
  file.changes += 1;  // every read-ahead window of this file is stale from here
  int rc = file.memo->dbase3() ? compressByCopy(d) : compressInPlace(d);
  if (file.index) {
    const int frc = file.index->flush();
    if (rc == 0) rc = frc;
  }
  for (Data4* other : c4->tables)
    if (other->file.get() == &file) forgetMemos(other);
  if (rc) return fail(c4, rc);
  if (!d->eof && d->recNo >= 1 && d->recNo <= d->count()) readCurrent(d);
  return 0;
}

long repairRecordCount(Code4* c4, const char* name) {
  DbfFile file;  // closes the descriptor, and with it the lock, at the end
  file.path = resolvePath(tablePath(name));
  file.exclusive = true;
  file.fd = openTableOwnFile(file.path, true);
  const int fd = file.fd;
  if (fd < 0) return fail(c4, e4open);
  if (tryLockRange(fd, kOpenLockByte, 1, LockKind::Exclusive) != LockResult::Locked) return fail(c4, e4inUse);
  if (const int pending = finishPendingPack(c4, fd, file.path, -1); pending < 0) return fail(c4, pending);
  unsigned char fixed[kFixedHeader];
  const long long got = readSome(fd, fixed, sizeof fixed, 0);
  DbfHeader& header = file.header;
  if (got < 0) return fail(c4, e4read);
  if (int rc = parseFixedHeader(fixed, static_cast<std::size_t>(got), header)) return fail(c4, rc);
  struct stat st {};
  if (fstat(fd, &st) != 0) return fail(c4, e4read);
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size < header.headerLen) return fail(c4, e4header);
  // Every whole record counts, whatever its first byte. What lies behind
  // them goes when it is an end mark and what follows it, the start of a
  // record (an append torn off), or a little else (at most 3 per cent of
  // the file); more bytes of something else are left where they are.
  const std::uint64_t whole = (size - header.headerLen) / header.recordLen;
  if (whole > 0xFFFFFFFFull) return fail(c4, e4count);
  header.count = static_cast<std::uint32_t>(whole);
  const std::uint64_t end = header.headerLen + whole * header.recordLen;
  bool cut = true;
  if (size > end) {
    char first = 0;
    if (!readAll(fd, &first, 1, end)) return fail(c4, e4read);
    cut = first == kEndMark || first == ' ' || first == '*' || 100.0 * double(size - end) / double(end + 1) <= 3.0;
  }
  const char mark = kEndMark;
  unsigned char raw[7];
  stampToday(header);
  encodeDateAndCount(header, raw);
  if ((cut && (!writeAll(fd, &mark, 1, end) || ::ftruncate(fd, static_cast<off_t>(end + 1)) != 0)) ||
      !writeAll(fd, raw, sizeof raw, 1))
    return fail(c4, e4write);
  // The production index follows the records kept: entries of records cut
  // off, or missing for records kept, would name the wrong rows.
  if (header.productionIndex) {
    std::vector<unsigned char> all(header.headerLen);
    if (!readAll(fd, all.data(), all.size(), 0)) return fail(c4, e4read);
    if (int rc = parseHeader(all.data(), all.size(), header)) return fail(c4, rc);
    if (header.hasMemoFields()) {
      const std::string folder = folderOf(file.path);
      if (auto memoPath = resolveCaseInsensitive(folder.empty() ? "./" : folder,
                                                 fileNameOf(siblingPath(file.path, ".DBT")))) {
        file.memo = std::make_unique<MemoFile>();
        if (file.memo->open(*memoPath, true, header.version == kVersionMemoIII) != 0) file.memo.reset();
      }
    }
    if (int rc = rebuildProductionIndex(file, c4)) return fail(c4, rc);
  }
  return static_cast<long>(whole);
}

int finishPack(Code4* c4, const char* name) {
  std::string path;
  bool readOnly = false;
  const int fd = openTableFile(tablePath(name), path, readOnly);
  if (fd < 0) return fail(c4, e4open);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (readOnly) return fail(c4, e4write);
  if (tryLockRange(fd, kOpenLockByte, 1, LockKind::Shared) != LockResult::Locked) return fail(c4, e4lock);
  const int pending = finishPendingPack(c4, fd, path, fd);
  if (pending < 0) return fail(c4, pending);
  return pending == 1 ? fail(c4, e4lock) : 0;
}

}  // namespace platform::engine

extern "C" int code4openTables(OPEN4TABLE callback, void* user) {
  std::vector<std::string> paths;
  {
    std::lock_guard<std::mutex> lock(platform::engine::openTablesMutex());
    for (const auto& [handle, path] : platform::engine::openTables()) paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  if (callback) {
    for (const std::string& path : paths) callback(path.c_str(), user);
  }
  return static_cast<int>(paths.size());
}
