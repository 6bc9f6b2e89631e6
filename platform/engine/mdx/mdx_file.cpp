// MDX file: header, tag table, tag headers, page cache and the B+ trees.
//
// Layout (pages of 512 bytes, blocks of blockPages pages):
//   pages 0..3   file header (bytes 0..47, change counter at 48) and the tag
//                table at 544: 47 entries of 32 bytes
//   per tag      a tag header block (root page at 0, key description at 8..23,
//                key expression at 24, FOR expression at 762) and its nodes
// Node block: entry count at 0, entries from 8, each a 4-byte record number
// (leaf) or child page (branch) followed by the key, padded to a multiple of
// 4. A branch of n keys carries n + 1 child pages, the last one alone after
// the n-th entry; each key is the last key (in tag order) of its child. A
// leaf has zero where a branch has its last child page.
// A tag whose header carries the counted mark keeps, at 4 in each branch,
// the entries under it (a leaf's are its count): a count or a move to the
// n-th entry is then a descent, whatever the range. dBASE readers ignore
// both; a tag without the mark (another writer's) gets it from a rebuild.
#include "platform/engine/mdx/mdx.h"
#include "platform/safefile/created_file.h"
#include "platform/safefile/followed_read.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <ctime>
#include <chrono>
#include <mutex>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "platform/engine/mdx/mdx_compare.h"

namespace platform::mdx {

namespace {

constexpr std::uint32_t kPageBytes = 512;
constexpr std::uint32_t kHeaderPages = 4;  // file header and tag table
constexpr std::uint32_t kHeaderBytes = kHeaderPages * kPageBytes;
static_assert(kHeaderBytes == StampState::kHeaderBytes);
constexpr std::uint32_t kTagTableOffset = 544;
constexpr std::uint32_t kTagEntryBytes = 32;
constexpr std::uint32_t kTagTableEntries = 48;
constexpr std::uint32_t kChangeCounterOffset = StampState::kChangeCounterOffset;
constexpr std::uint32_t kWriteMarkOffset = StampState::kWriteMarkOffset;
constexpr std::uint32_t kHeaderCompareBytes = 64;
constexpr std::uint32_t kDefaultBlockPages = 2;
constexpr std::uint32_t kKeyExpressionOffset = 24;
constexpr std::uint32_t kHasFilterOffset = 245;
constexpr std::uint32_t kHasKeysOffset = 246;
constexpr std::uint32_t kFilterOffset = 762;
constexpr std::uint32_t kCountedMarkOffset = 496;  // in the tag header, in bytes no dBASE field uses
constexpr std::uint8_t kCountedMark[4] = {'K', 'C', 'N', 'T'};
constexpr std::uint32_t kBranchTotalOffset = 4;
constexpr std::size_t kMaxDepth = 16;
constexpr std::size_t kMapBytes = 4096;  // the header lies in the first page, which the file always reaches
constexpr std::size_t kMinCache = 16;
// Tag headers that lie within this span of the file are read in one call.
constexpr std::uint64_t kTagHeaderSpanBytes = 128 * 1024;
constexpr std::uint64_t kOpeningBytes = 16 * 1024;  // the header and the tag headers of most files

// SIGBUS from an access to a shared mapping (a page the file no longer
// reaches, cut by another process; a page that cannot be backed, the disk
// full) jumps back to the access, which fails instead; any other SIGBUS
// goes to the handler there was before. Initial-exec: set twice on every
// access, where a lookup through the dynamic linker would cost more than
// the rest of the guard.
[[gnu::tls_model("initial-exec")]] thread_local sigjmp_buf* volatile tMapGuard = nullptr;
struct sigaction gPreviousBusHandler {};

void onBusError(int sig, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = tMapGuard) {
    tMapGuard = nullptr;
    siglongjmp(*guard, 1);
  }
  const struct sigaction& previous = gPreviousBusHandler;
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
    return;
  }
  if (previous.sa_handler == SIG_IGN) return;
  if (previous.sa_handler != SIG_DFL && previous.sa_handler) {
    previous.sa_handler(sig);
    return;
  }
  signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

// The header's words [off, off + len) (multiples of four) from `from` into
// the mapped page, each whole, as readers load them: whatever was written
// before goes first, the mark word last, and whatever is written after goes
// after it. false, with any of them stored or not, when the page faults.
[[gnu::noinline]] bool storeHeaderWords(std::uint8_t* page, const std::uint8_t* from, std::uint32_t off,
                                        std::uint32_t len) {
  const auto store = [&](std::uint32_t at, int order) {
    std::uint32_t word;
    std::memcpy(&word, from + at, 4);
    __atomic_store_n(reinterpret_cast<std::uint32_t*>(page + at), word, order);
  };
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;
  tMapGuard = &guard;
  __atomic_thread_fence(__ATOMIC_RELEASE);
  for (std::uint32_t at = off; at < off + len; at += 4)
    if (at != kWriteMarkOffset) store(at, __ATOMIC_RELAXED);
  if (off <= kWriteMarkOffset && kWriteMarkOffset < off + len) store(kWriteMarkOffset, __ATOMIC_RELEASE);
  __atomic_thread_fence(__ATOMIC_RELEASE);
  tMapGuard = nullptr;
  return true;
}

// Mapping a file's first page costs a system call each way, a page fault
// and, on close, a TLB shootdown; shared workstations open and close the
// same tables on every field exit. Mappings no handle uses any more are kept
// for a while, by device and inode, for the next open of the same file. An
// idle mapping keeps its inode alive, so a file swapped away must not stay
// mapped for long: idle ones go after a short time and past a small count.
class HeaderMaps {
 public:
  static HeaderMaps& instance() {
    static HeaderMaps* maps = new HeaderMaps();  // never destroyed: handles may close during exit
    return *maps;
  }

  // writable: only a page mapped for writing too (a file may have one of
  // each, a read-only handle's and a writer's).
  std::uint8_t* find(dev_t device, ino_t inode, bool writable = false) {
    std::lock_guard<std::mutex> guard(mutex_);
    dropStale(std::chrono::steady_clock::now());
    for (Entry& e : entries_)
      if (e.device == device && e.inode == inode && (e.writable || !writable)) {
        ++e.users;
        return e.page;
      }
    return nullptr;
  }

  void add(dev_t device, ino_t inode, std::uint8_t* page, bool writable) {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back({device, inode, page, writable, 1, {}});
  }

  void release(const std::uint8_t* page) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (Entry& e : entries_)
      if (e.page == page) {
        if (--e.users == 0) e.idleSince = now;
        break;
      }
    dropStale(now);
  }

 private:
  struct Entry {
    dev_t device;
    ino_t inode;
    std::uint8_t* page;
    bool writable;
    int users;
    std::chrono::steady_clock::time_point idleSince;
  };
  static constexpr std::size_t kMaxIdle = 16;
  static constexpr std::chrono::seconds kMaxIdleTime{10};

  void dropStale(std::chrono::steady_clock::time_point now) {
    std::size_t idle = 0;
    for (const Entry& e : entries_) idle += e.users == 0;
    for (std::size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.users != 0) continue;
      if (idle > kMaxIdle || now - e.idleSince > kMaxIdleTime) {
        ::munmap(e.page, kMapBytes);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        --idle;
      }
    }
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// A key's bytes (1..100), copied on every step of a walk and every move
// kept aside: keys up to 16 bytes, the usual ones, in two overlapping
// words each way instead of a call.
void copyKeyBytes(char* to, const void* from, std::size_t n) {
  const auto* src = static_cast<const char*>(from);
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else {
    std::memcpy(to, src, n);
  }
}
void put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

int fixedKeyLength(KeyType type) {
  switch (type) {
    case KeyType::numeric: return kNumericKeyLength;
    case KeyType::date: return kDateKeyLength;
    case KeyType::logical: return 1;
    case KeyType::character: return 0;
  }
  return 0;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool isPlainName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Text stored NUL-terminated in [from, limit); corrupt when unterminated.
bool readCString(const std::uint8_t* base, std::size_t from, std::size_t limit, std::string& out) {
  const auto* p = base + from;
  const auto* e = static_cast<const std::uint8_t*>(std::memchr(p, 0, limit - from));
  if (!e) return false;
  out.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(e - p));
  return true;
}

}  // namespace

void headerDateToday(std::uint8_t out[3]) {
  // A write-back dates both headers of every row it flushes: the local
  // time is worked out once a second.
  thread_local std::time_t known = -1;
  thread_local std::uint8_t date[3];
  const std::time_t now = std::time(nullptr);
  if (now != known) {
    std::tm tm{};
    localtime_r(&now, &tm);
    date[0] = static_cast<std::uint8_t>(tm.tm_year);
    date[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    date[2] = static_cast<std::uint8_t>(tm.tm_mday);
    known = now;
  }
  std::memcpy(out, date, 3);
}

// ---- File core --------------------------------------------------------------

struct Probe {
  const std::uint8_t* key;
  int length;  // bytes of key that take part (a character prefix may be shorter)
  bool withRecno;
  std::uint32_t recno;
};

struct FileCore : StampState {
  // A block's bytes, carved from the core's slabs (see takeSlot).
  struct BlockBytes {
    std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint8_t* data() const { return bytes; }
  };
  struct Block {
    std::uint32_t page = 0;
    bool dirty = false;
    bool cached = false;  // the slot holds a page
    BlockBytes data;
    Block* newer = nullptr;  // neighbours in the recency list
    Block* older = nullptr;
    std::uint64_t moved = 0;  // tick of its last move to the front of the list
  };
  // Cached blocks by page number. Pages are numbered densely from the start
  // of the file (and checked against its size before they are read), so a
  // table of pages is the map: one lookup is two indexes. The table comes in
  // chunks made when a page of theirs is first cached, so a seek deep into a
  // large index, on a file opened for one lookup, clears and frees a few
  // chunks rather than a slot for every page before it. A chunk holds its
  // blocks' descriptions itself: a descent then waits for the slot and the
  // node, not for a description elsewhere in between.
  struct PageMap {
    static constexpr std::uint32_t kChunkBits = 8;
    static constexpr std::uint32_t kChunkPages = 1u << kChunkBits;
    using Chunk = std::array<Block, kChunkPages>;
    std::vector<std::unique_ptr<Chunk>> chunks;
    std::size_t count = 0;
    // Where the page's block is kept if cached, found without reading it;
    // nullptr when no page near it is.
    [[gnu::always_inline]] Block* slotOf(std::uint32_t page) const {
      const std::uint32_t c = page >> kChunkBits;
      if (c >= chunks.size() || !chunks[c]) return nullptr;
      return &(*chunks[c])[page & (kChunkPages - 1)];
    }
    [[gnu::always_inline]] Block* find(std::uint32_t page) const {
      Block* slot = slotOf(page);
      return slot && slot->cached ? slot : nullptr;
    }
    // The slot of a page not cached, now holding it (bytes still to be given).
    Block* add(std::uint32_t page) {
      const std::uint32_t c = page >> kChunkBits;
      if (c >= chunks.size()) chunks.resize(std::max<std::size_t>(std::size_t(c) + 1, chunks.size() * 2));
      if (!chunks[c]) chunks[c] = std::make_unique<Chunk>();
      Block& slot = (*chunks[c])[page & (kChunkPages - 1)];
      ++count;
      slot.cached = true;
      slot.dirty = false;
      slot.page = page;
      return &slot;
    }
    // Empties a cached page's slot; its bytes are handed back.
    BlockBytes take(Block* b) {
      --count;
      b->cached = false;
      b->dirty = false;
      return std::exchange(b->data, BlockBytes{});
    }
    std::size_t size() const { return count; }
  };
  std::uint64_t tick = 0;

  int fd = -1;
  bool readOnly = false;
  std::uint32_t blockPages = kDefaultBlockPages;
  std::uint32_t blockBytes = kDefaultBlockPages * kPageBytes;
  std::uint64_t fileSize = 0;
  std::uint32_t nextPage = 0;  // where a block is added at the end
  std::vector<std::uint8_t> opening;  // the file's first bytes as loadHeader read them, for parseTags
  std::vector<std::unique_ptr<Tag>> tags;
  std::vector<std::unique_ptr<Tag>> droppedTags;  // kept so handed-out pointers stay valid

  // Block bytes come from slabs of many blocks, freed with the core: a big
  // exclusive cache fills with new blocks on every split, and one allocation
  // per block cost more than the descent that needed it. A cache sized for a
  // whole large tree (exclusive use), once it holds a few megabytes, takes
  // huge pages: descents over the tree miss the TLB on every level otherwise,
  // and a new page costs one fault, not 512.
  static constexpr std::size_t kSlabBytes = 64u << 10;
  static constexpr std::size_t kHugeSlabBytes = 2u << 20;
  static constexpr std::size_t kHugeCacheBytes = 64u << 20;
  struct Slab {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    bool mapped = false;
    Slab(std::size_t n, bool huge) : size(n) {
      if (huge) {
        // Twice the size, cut to an aligned run, so that the kernel can back it with one huge page.
        void* p = ::mmap(nullptr, 2 * n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
          const auto base = reinterpret_cast<std::uintptr_t>(p);
          const std::uintptr_t aligned = (base + n - 1) & ~(std::uintptr_t(n) - 1);
          if (aligned > base) ::munmap(p, aligned - base);
          if (aligned + n < base + 2 * n) ::munmap(reinterpret_cast<void*>(aligned + n), base + 2 * n - aligned - n);
          bytes = reinterpret_cast<std::uint8_t*>(aligned);
          mapped = true;
          ::madvise(bytes, n, MADV_HUGEPAGE);
          return;
        }
      }
      bytes = new std::uint8_t[n];
    }
    Slab(const Slab&) = delete;
    Slab& operator=(const Slab&) = delete;
    ~Slab() {
      if (mapped)
        ::munmap(bytes, size);
      else
        delete[] bytes;
    }
  };
  std::vector<std::unique_ptr<Slab>> slabs;
  std::size_t slabUsed = 0, slabTotal = 0;
  std::uint8_t* carve(std::uint32_t bytes) {
    if (bytes > kSlabBytes) {
      // A slab of its own, full from the start: the next block takes a new one.
      slabs.push_back(std::make_unique<Slab>(bytes, false));
      slabUsed = bytes;
      return slabs.back()->bytes;
    }
    if (slabs.empty() || slabs.back()->size - slabUsed < bytes) {
      const bool huge = capacity * blockBytes >= kHugeCacheBytes && slabTotal >= 4 * kHugeSlabBytes;
      slabs.push_back(std::make_unique<Slab>(huge ? kHugeSlabBytes : kSlabBytes, huge));
      slabTotal += slabs.back()->size;
      slabUsed = 0;
    }
    std::uint8_t* p = slabs.back()->bytes + slabUsed;
    slabUsed += bytes;
    return p;
  }

  PageMap cache;
  // Cached blocks, most recent first; linked through the blocks, which stay
  // where they are in their chunks, so that caching one allocates nothing.
  Block* newest = nullptr;
  Block* oldest = nullptr;
  void linkNewest(Block* b) {
    b->older = newest;
    b->newer = nullptr;
    (newest ? newest->newer : oldest) = b;
    newest = b;
  }
  void unlink(Block* b) {
    (b->newer ? b->newer->older : newest) = b->older;
    (b->older ? b->older->newer : oldest) = b->newer;
    b->newer = b->older = nullptr;
  }
  std::vector<BlockBytes> spare;
  static constexpr std::size_t kDefaultCapacity = 4096;
  std::size_t capacity = kDefaultCapacity;
  // Pages that became dirty since the last flush (some may be clean again or
  // gone from the cache), so a flush does not walk the whole cache.
  std::vector<std::uint32_t> dirtyPages;
  bool pagesSinceMark = false;  // a page or a tag root written since the mark was set
  // Reused by the tag calls so the hot paths do not allocate.
  std::string keyScratch;
  std::vector<Cursor::Step> pathScratch;
  // A leaf split hands its separator, still in leafSplit, to the branch above.
  std::vector<std::uint8_t> leafSplit, branchSplit;

  // The first page (`mapped`) where it is mapped for writing too: the header's writes
  // go there as stores, sparing a system call each.
  std::uint8_t* storable = nullptr;
  // Which file fd is, for the shared header mappings; known once fstat said.
  dev_t device = 0;
  ino_t inode = 0;
  bool identified = false;
  bool keepable = false;  // see MdxFile::keepWhenClosed
  std::uint64_t tagReads = 0;  // see MdxFile::tagReads
  // The status change time fstat gave at the open, while nothing of ours
  // was written since: the close keeps the core under it without asking
  // again (a change by another process since shows as another time at the
  // next open, which then loads the file afresh).
  struct timespec openedChangeTime {};
  bool unwrittenSinceOpen = false;

  ~FileCore() {
    unmap();
    if (fd >= 0) ::close(fd);
  }
  void unmap() {
    if (mapped) HeaderMaps::instance().release(mapped);
    mapped = nullptr;
    storable = nullptr;
  }

  // -- raw I/O
  Status readAt(std::uint64_t off, void* buf, std::size_t len) {
    auto* p = static_cast<std::uint8_t*>(buf);
    while (len > 0) {
      const ssize_t r = ::pread(fd, p, len, static_cast<off_t>(off));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::ioError;
      }
      if (r == 0) return Status::corrupt;  // past the end: the file is short
      p += r;
      off += static_cast<std::uint64_t>(r);
      len -= static_cast<std::size_t>(r);
    }
    return Status::ok;
  }
  Status writeAt(std::uint64_t off, const void* buf, std::size_t len) {
    if (readOnly) return Status::readOnly;
    unwrittenSinceOpen = false;
    if (off >= kHeaderCompareBytes) pagesSinceMark = true;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    const std::uint64_t endOff = off + len;
    while (len > 0) {
      const ssize_t r = ::pwrite(fd, p, len, static_cast<off_t>(off));
      if (r < 0) {
        if (errno == EINTR) continue;
        return Status::ioError;
      }
      p += r;
      off += static_cast<std::uint64_t>(r);
      len -= static_cast<std::size_t>(r);
    }
    fileSize = std::max(fileSize, endOff);
    return Status::ok;
  }

  // -- header
  std::uint32_t pageCount() const { return get32(&header[32]); }
  std::uint32_t firstFree() const { return get32(&header[36]); }

  // The header goes out with the next flush; so does the counter bump.
  Status writeHeader() {
    headerDirty = true;
    return Status::ok;
  }
  Status writeHeaderNow() {
    put32(&header[32], nextPage);
    headerDateToday(&header[44]);
    put32(&header[kChangeCounterOffset], get32(&header[kChangeCounterOffset]) + 1);
    headerDirty = false;
    return putHeader(0, kHeaderCompareBytes);
  }
  // header[off, off + len) to the file: stored into the mapped page where
  // it is writable (the same bytes a write leaves there, on the file systems
  // that are mapped at all), else written, and so when the store faults.
  // Stores only under our mark, or of the mark alone: a process killed
  // between two words leaves the file marked (a write is never cut short
  // within a page).
  Status putHeader(std::uint32_t off, std::uint32_t len) {
    if (readOnly) return Status::readOnly;
    const bool underMark = ownMark || (off == kWriteMarkOffset && len == 4);
    if (storable && underMark && storeHeaderWords(storable, header.data(), off, len)) {
      unwrittenSinceOpen = false;
      return Status::ok;
    }
    return writeAt(off, &header[off], len);
  }

  Status writeTagRoot(Tag& t) {
    t.rootDirty_ = true;
    return Status::ok;
  }
  Status writeTagRootNow(Tag& t) {
    std::uint8_t buf[4];
    put32(buf, t.rootPage_);
    t.rootDirty_ = false;
    return writeAt(std::uint64_t(t.headerPage_) * kPageBytes, buf, 4);
  }

  bool pageInFile(std::uint32_t page) const {
    return page >= kHeaderPages &&
           (std::uint64_t(page) * kPageBytes + blockBytes) <= fileSize;
  }

  // -- cache (write-behind: changed blocks stay here until flushed or evicted)
  Status trim() {
    if (hold) return Status::ok;
    while (cache.size() > capacity && oldest) {
      Block* b = oldest;
      if (b->dirty) {
        const Status st = writeAt(std::uint64_t(b->page) * kPageBytes, b->data.data(), blockBytes);
        if (st != Status::ok) return st;
        b->dirty = false;
        --dirtyBlocks;
      }
      unlink(b);
      spare.push_back(cache.take(b));
    }
    return Status::ok;
  }

  // Forgets every cached block, changed ones included.
  void discardCache() {
    while (oldest) {
      Block* b = oldest;
      unlink(b);
      spare.push_back(cache.take(b));
    }
    dirtyBlocks = 0;
    dirtyPages.clear();
  }

  // Writes the changed blocks in page order, neighbours in one call.
  Status flushBlocks();

  Status flushAll() {
    Status st = flushBlocks();
    for (auto& t : tags)
      if (st == Status::ok && t->rootDirty_) st = writeTagRootNow(*t);
    // The mark goes last, in a write of its own, so that whoever sees it
    // clear also sees the bumped counter and uses no page cached before.
    // A write that changed no page may clear it with the counter: a reader
    // seeing it clear before the counter moves holds pages still current,
    // and records already written, under a stamp about to move.
    if (st == Status::ok && headerDirty && ownMark && !pagesSinceMark) {
      std::memset(&header[kWriteMarkOffset], 0, 4);
      st = writeHeaderNow();
      if (st == Status::ok) ownMark = false;
      return st;
    }
    if (st == Status::ok && headerDirty) st = writeHeaderNow();
    if (st == Status::ok && ownMark) st = clearMark();
    return st;
  }
  Status setMark() {
    static const std::uint8_t kMark[4] = {'W', 'R', 'I', 'T'};
    std::memcpy(&header[kWriteMarkOffset], kMark, 4);
    headerDirty = true;  // the counter moves with every marked write
    const Status st = putHeader(kWriteMarkOffset, 4);
    if (st == Status::ok) {
      ownMark = true;
      pagesSinceMark = false;
    }
    return st;
  }
  Status clearMark() {
    std::memset(&header[kWriteMarkOffset], 0, 4);
    const Status st = putHeader(kWriteMarkOffset, 4);
    if (st == Status::ok) ownMark = false;
    return st;
  }
  bool marked() const { return get32(&header[kWriteMarkOffset]) != 0; }

  Block* takeSlot(std::uint32_t page) {
    forget(page);
    Block* b = cache.add(page);
    if (!spare.empty()) {
      b->data = spare.back();
      spare.pop_back();
    }
    // Bytes of a smaller size (the file was reread with another) stay in the
    // slab until the core goes.
    if (b->data.size < blockBytes) b->data = {carve(blockBytes), blockBytes};
    std::memset(b->data.bytes, 0, blockBytes);
    linkNewest(b);
    b->moved = ++tick;
    return b;
  }

  // Recency is kept roughly: a block moved to the front lately (within a
  // quarter of the capacity) stays where it is, which spares the list work.
  // Nothing is evicted while the cache is less than half full or changes are
  // held, so recency is not kept then at all: a look at the block itself is
  // a cache miss on every level of every descent. Once it is kept again, the
  // blocks still in use reach the front long before the cache is full.
  [[gnu::always_inline]] void touch(Block* b) {
    ++tick;
    if (hold || cache.size() < capacity / 2) return;
    if (tick - b->moved > capacity / 4) {
      unlink(b);
      linkNewest(b);
      b->moved = tick;
    }
  }

  // Every step of every move asks for a block, nearly always cached: the
  // lookup inline, the read apart.
  [[gnu::always_inline]] Status getBlock(std::uint32_t page, Block*& out) {
    if (Block* b = cache.find(page)) {
      touch(b);
      out = b;
      return Status::ok;
    }
    return readBlock(page, out);
  }
  [[gnu::noinline]] Status readBlock(std::uint32_t page, Block*& out) {
    if (!pageInFile(page)) return Status::corrupt;
    Block* b = takeSlot(page);
    const Status st = readAt(std::uint64_t(page) * kPageBytes, b->data.data(), blockBytes);
    if (st != Status::ok) {
      forget(page);
      return st;
    }
    out = b;
    return Status::ok;
  }

  void forget(std::uint32_t page) {
    Block* b = cache.find(page);
    if (!b) return;
    if (b->dirty) {
      b->dirty = false;
      --dirtyBlocks;
    }
    unlink(b);
    spare.push_back(cache.take(b));
  }

  Status writeBlock(Block* b) {
    if (readOnly) return Status::readOnly;
    if (!b->dirty) {
      b->dirty = true;
      ++dirtyBlocks;
      if (dirtyPages.size() > 2 * dirtyBlocks + 64) compactDirtyPages();
      dirtyPages.push_back(b->page);
    }
    return Status::ok;
  }

  // Drops the entries of pages that are no longer dirty.
  void compactDirtyPages() {
    std::erase_if(dirtyPages, [this](std::uint32_t page) {
      const Block* block = cache.find(page);
      return !block || !block->dirty;
    });
  }

  // A fresh block, from the free list or the end of the file.
  Status allocPage(std::uint32_t& page) {
    if (readOnly) return Status::readOnly;
    std::uint32_t candidate = firstFree();
    if (candidate != 0) {
      Block* freed = nullptr;
      if (!isTagHeaderPage(candidate) && getBlock(candidate, freed) == Status::ok) {
        std::uint32_t next = get32(freed->data.data() + 4);
        if (next != 0 && (!pageInFile(next) || next == candidate)) next = 0;  // damaged chain: stop it
        put32(&header[36], next);
        const std::uint32_t avail = get32(&header[40]);
        put32(&header[40], avail > 0 ? avail - 1 : 0);
        page = candidate;
        forget(page);
        return Status::ok;
      }
      put32(&header[36], 0);
    }
    page = nextPage;
    if (std::uint64_t(nextPage) + blockPages > 0xFFFFFFFFull) return Status::ioError;
    nextPage += blockPages;
    return Status::ok;
  }

  Status freePage(std::uint32_t page) {
    forget(page);
    Block* b = takeSlot(page);
    put32(b->data.data() + 4, firstFree());
    const Status st = writeBlock(b);
    if (st != Status::ok) return st;
    put32(&header[36], page);
    put32(&header[40], get32(&header[40]) + 1);
    return Status::ok;
  }

  bool isTagHeaderPage(std::uint32_t page) const {
    for (const auto& t : tags)
      if (page >= t->headerPage_ && page < t->headerPage_ + blockPages) return true;
    return false;
  }

  // -- tag metadata
  void buildTagHeader(const Tag& t, std::uint8_t* block, std::uint32_t tagPages, bool hasKeys) const {
    std::memset(block, 0, blockBytes);
    put32(block + 0, t.rootPage_);
    put32(block + 4, tagPages);
    block[8] = static_cast<std::uint8_t>(0x10 | (t.descending_ ? 0x08 : 0) | (t.unique_ ? 0x40 : 0));
    block[9] = static_cast<std::uint8_t>(t.type_);
    block[11] = 0x1B;
    put16(block + 12, static_cast<std::uint16_t>(t.keyLength_));
    put16(block + 14, static_cast<std::uint16_t>(t.maxKeys_));
    put16(block + 16, t.type_ == KeyType::date ? 1 : 0);
    put16(block + 18, static_cast<std::uint16_t>(t.itemLength_));
    block[20] = 1;
    block[23] = t.unique_ ? 1 : 0;
    std::memcpy(block + kKeyExpressionOffset, t.expression_.data(), t.expression_.size());
    block[kHasFilterOffset] = t.filter_.empty() ? 0 : 1;
    block[kHasKeysOffset] = hasKeys ? 1 : 0;
    put32(block + 248, t.rootPage_);
    put32(block + 252, t.rootPage_);
    headerDateToday(block + 257);
    block[480] = isPlainName(t.expression_) ? 1 : 0;
    if (t.counted_) std::memcpy(block + kCountedMarkOffset, kCountedMark, 4);
    std::memcpy(block + kFilterOffset, t.filter_.data(), t.filter_.size());
  }

  void buildTagTable() {
    std::memset(&header[kTagTableOffset], 0, kHeaderBytes - kTagTableOffset);
    const int n = static_cast<int>(tags.size());
    // The tag entries also form a binary tree over the names (1-based links).
    std::vector<int> left(n, 0), right(n, 0), parent(n, 0);
    for (int i = 1; i < n; ++i) {
      int at = 0;
      for (;;) {
        int& link = tags[i]->name_ < tags[at]->name_ ? left[at] : right[at];
        if (link == 0) {
          link = i + 1;
          parent[i] = at + 1;
          break;
        }
        at = link - 1;
      }
    }
    for (int i = 0; i < n; ++i) {
      std::uint8_t* e = &header[kTagTableOffset + i * kTagEntryBytes];
      put32(e, tags[i]->headerPage_);
      std::memcpy(e + 4, tags[i]->name_.data(), tags[i]->name_.size());
      e[15] = 0x10;
      e[16] = static_cast<std::uint8_t>(left[i]);
      e[17] = static_cast<std::uint8_t>(right[i]);
      e[18] = static_cast<std::uint8_t>(parent[i]);
      e[19] = 0x02;
      e[20] = static_cast<std::uint8_t>(tags[i]->type_);
    }
    header[27] = static_cast<std::uint8_t>(n + 1);
    put16(&header[28], static_cast<std::uint16_t>(n));
  }

  // Reads the tag table and tag headers from `header`.
  Status parseTags(std::vector<std::unique_ptr<Tag>>& out) {
    const std::uint32_t used = get16(&header[28]);
    if (used > static_cast<std::uint32_t>(kMaxTags)) return Status::corrupt;
    // The tag headers usually lie side by side after the file header: one
    // read takes them all, where a read each would cost a call per tag.
    std::uint32_t first = UINT32_MAX, last = 0;
    for (std::uint32_t i = 0; i < used; ++i) {
      const std::uint32_t page = get32(&header[kTagTableOffset + i * kTagEntryBytes]);
      if (!pageInFile(page)) return Status::corrupt;
      first = std::min(first, page);
      last = std::max(last, page);
    }
    // Read over at once, so not cleared first.
    std::unique_ptr<std::uint8_t[]> read;
    const std::uint8_t* span = nullptr;
    if (used > 0 && (std::uint64_t(last - first) * kPageBytes + blockBytes <= kTagHeaderSpanBytes) &&
        std::uint64_t(last) * kPageBytes + blockBytes <= fileSize) {
      const std::size_t spanBytes = std::size_t(last - first) * kPageBytes + blockBytes;
      if (std::uint64_t(first) * kPageBytes + spanBytes <= opening.size()) {
        span = opening.data() + std::size_t(first) * kPageBytes;  // read with the header
      } else if (used > 1) {
        read.reset(new std::uint8_t[spanBytes]);
        if (Status st = readAt(std::uint64_t(first) * kPageBytes, read.get(), spanBytes); st != Status::ok)
          return st;
        span = read.get();
      }
    }
    std::vector<std::uint8_t> block(blockBytes);
    for (std::uint32_t i = 0; i < used; ++i) {
      const std::uint8_t* e = &header[kTagTableOffset + i * kTagEntryBytes];
      auto t = std::unique_ptr<Tag>(new Tag());
      t->core_ = this;
      t->headerPage_ = get32(e);
      std::string name;
      if (!readCString(e, 4, 15, name) || name.empty()) return Status::corrupt;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      t->name_ = upper(name);
      if (span) {
        std::memcpy(block.data(), &span[std::size_t(t->headerPage_ - first) * kPageBytes], blockBytes);
      } else if (Status st = readAt(std::uint64_t(t->headerPage_) * kPageBytes, block.data(), blockBytes);
                 st != Status::ok) {
        return st;
      }
      t->rootPage_ = get32(&block[0]);
      const std::uint8_t fmt = block[8];
      const char type = static_cast<char>(block[9]);
      if (type != 'C' && type != 'N' && type != 'D' && type != 'L') return Status::corrupt;
      t->type_ = static_cast<KeyType>(type);
      t->keyLength_ = get16(&block[12]);
      t->itemLength_ = get16(&block[18]);
      t->descending_ = (fmt & 0x08) != 0;
      t->unique_ = (fmt & 0x40) != 0 || block[23] != 0;
      const int fixed = fixedKeyLength(t->type_);
      if (t->keyLength_ < 1 || t->keyLength_ > 255 || (fixed != 0 && t->keyLength_ != fixed))
        return Status::corrupt;
      if (t->itemLength_ < t->keyLength_ + 4 || t->itemLength_ % 4 != 0 ||
          static_cast<std::uint32_t>(t->itemLength_) * 2 + 12 > blockBytes)
        return Status::corrupt;
      t->maxKeys_ = static_cast<int>((blockBytes - 12) / static_cast<std::uint32_t>(t->itemLength_));
      t->readLimit_ = (blockBytes - 8) / static_cast<std::uint32_t>(t->itemLength_);
      if (!readCString(block.data(), kKeyExpressionOffset, kHasFilterOffset, t->expression_))
        return Status::corrupt;
      if (block[kHasFilterOffset] != 0) {
        if (!readCString(block.data(), kFilterOffset, blockBytes, t->filter_)) return Status::corrupt;
      }
      if (!pageInFile(t->rootPage_)) return Status::corrupt;
      t->counted_ = std::memcmp(&block[kCountedMarkOffset], kCountedMark, 4) == 0;
      out.push_back(std::move(t));
    }
    return Status::ok;
  }

  // known: what fstat of fd said just now, when the caller asked already.
  Status loadHeader(const struct stat* known = nullptr) {
    struct stat sb{};
    if (known) sb = *known;
    else if (::fstat(fd, &sb) != 0) return Status::ioError;
    fileSize = static_cast<std::uint64_t>(sb.st_size);
    device = sb.st_dev;
    inode = sb.st_ino;
    identified = true;
    if (fileSize < kHeaderBytes) return Status::corrupt;
    // The tag headers mostly follow the file header: one read brings both.
    opening.resize(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kOpeningBytes)));
    Status st = readAt(0, opening.data(), opening.size());
    if (st != Status::ok) return st;
    std::memcpy(header.data(), opening.data(), kHeaderBytes);
    const std::uint32_t pages = get16(&header[20]);
    const std::uint32_t bytes = get16(&header[22]);
    if (pages < 1 || pages > 32 || bytes != pages * kPageBytes) return Status::corrupt;
    if (header[25] != kTagTableEntries || header[26] != kTagEntryBytes) return Status::corrupt;
    blockPages = pages;
    blockBytes = bytes;
    const std::uint32_t count = pageCount();
    if (std::uint64_t(count) * kPageBytes > fileSize) return Status::corrupt;  // truncated
    const std::uint64_t filePages = (fileSize + kPageBytes - 1) / kPageBytes;
    nextPage = static_cast<std::uint32_t>(std::max<std::uint64_t>(count, filePages));
    if (nextPage < kHeaderPages) nextPage = kHeaderPages;
    return Status::ok;
  }

  // -- comparisons in tag order
  // memcmp's sign for the short keys of a tag, without a call: eight bytes
  // at a time, compared as big-endian numbers.
  [[gnu::always_inline]] static int compareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    static_assert(std::endian::native == std::endian::little);
    for (; n >= 8; n -= 8, a += 8, b += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, b, 8);
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
    }
    for (; n > 0; --n, ++a, ++b)
      if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
  }
  // Out of line, so that the compare of a character key, inlined into every
  // search, carries none of the numeric one's code.
  [[gnu::noinline]] static int numericOrder(const std::uint8_t* a, const std::uint8_t* b) {
    return compareNumericKeys(a, b);
  }
  [[gnu::always_inline]] static int compareFull(const Tag& t, const std::uint8_t* a, const std::uint8_t* b) {
    int c;
    switch (t.type_) {
      case KeyType::numeric: c = numericOrder(a, b); break;
      case KeyType::date: c = compareDateKeys(a, b); break;
      default: c = compareBytes(a, b, static_cast<std::size_t>(t.keyLength_));
    }
    return t.descending_ ? -c : c;
  }
  [[gnu::always_inline]] static int compareProbe(const Tag& t, const std::uint8_t* key, const Probe& p) {
    if (p.length < t.keyLength_) {
      const int c = compareBytes(key, p.key, static_cast<std::size_t>(p.length));
      return t.descending_ ? -c : c;
    }
    return compareFull(t, key, p.key);
  }
  static int compareEntryProbe(const Tag& t, const std::uint8_t* key, std::uint32_t recno, const Probe& p) {
    const int c = compareProbe(t, key, p);
    if (c != 0 || !p.withRecno) return c;
    return (recno > p.recno) - (recno < p.recno);
  }

  // -- node access (inline: the compiler takes the walks' calls for cold)
  [[gnu::always_inline]] static std::uint32_t count(const Block* b) { return get32(b->data.data()); }
  [[gnu::always_inline]] static const std::uint8_t* item(const Tag& t, const Block* b, std::uint32_t i) {
    return b->data.data() + 8 + std::size_t(i) * std::size_t(t.itemLength_);
  }
  [[gnu::always_inline]] static std::uint8_t* item(const Tag& t, Block* b, std::uint32_t i) {
    return b->data.data() + 8 + std::size_t(i) * std::size_t(t.itemLength_);
  }
  // Entries that fit in a block when read (a leaf may use the last 4 bytes too).
  [[gnu::always_inline]] std::uint32_t readLimit(const Tag& t) const { return t.readLimit_; }

  // A descent reads a node's count, its tail and a binary search's worth of
  // entries, each on a line of its own: asked for together, a node that is
  // not in the processor's cache costs one wait instead of several.
  void prefetch(const Block* b) const {
    const std::uint8_t* p = b->data.data();
    for (std::uint32_t off = 0; off < blockBytes; off += 64) __builtin_prefetch(p + off);
  }

  // Validates the count and tells leaf from branch.
  Status inspect(const Tag& t, const Block* b, bool& leaf) const {
    const std::uint32_t n = count(b);
    if (n > readLimit(t)) return Status::corrupt;
    const std::size_t tail = 8 + std::size_t(n) * std::size_t(t.itemLength_);
    leaf = tail + 4 > blockBytes || get32(b->data.data() + tail) == 0;
    if (!leaf && n > std::uint32_t(t.maxKeys_)) return Status::corrupt;
    return Status::ok;
  }

  void clearTail(const Tag& t, Block* b, bool branch) const {
    const std::size_t used = 8 + std::size_t(count(b)) * std::size_t(t.itemLength_) + (branch ? 4 : 0);
    if (used < blockBytes) std::memset(b->data.data() + used, 0, blockBytes - used);
  }

  // -- entry totals (counted tags)
  static std::uint32_t branchTotal(const Block* b) { return get32(b->data.data() + kBranchTotalOffset); }
  Status entriesUnder(Tag& t, std::uint32_t page, std::uint32_t& entries) {
    Block* b;
    Status st = getBlock(page, b);
    if (st != Status::ok) return st;
    bool leaf;
    if ((st = inspect(t, b, leaf)) != Status::ok) return st;
    entries = leaf ? count(b) : branchTotal(b);
    return Status::ok;
  }
  // Entries under the children [from, to) of a branch.
  Status entriesOfChildren(Tag& t, std::uint32_t page, std::uint32_t from, std::uint32_t to, std::uint64_t& sum) {
    sum = 0;
    for (std::uint32_t i = from; i < to; ++i) {
      Block* b;
      Status st = getBlock(page, b);  // again each time: the child's read may move it in the cache
      if (st != Status::ok) return st;
      std::uint32_t n = 0;
      if ((st = entriesUnder(t, get32(item(t, b, i)), n)) != Status::ok) return st;
      sum += n;
    }
    return Status::ok;
  }
  // Sets a branch's total from its children (after a split made it).
  Status retotal(Tag& t, std::uint32_t page) {
    if (!t.counted_) return Status::ok;
    Block* b;
    Status st = getBlock(page, b);
    if (st != Status::ok) return st;
    std::uint64_t sum = 0;
    if ((st = entriesOfChildren(t, page, 0, count(b) + 1, sum)) != Status::ok) return st;
    if ((st = getBlock(page, b)) != Status::ok) return st;
    put32(b->data.data() + kBranchTotalOffset, static_cast<std::uint32_t>(sum));
    return writeBlock(b);
  }
  // One entry more (or less) under each branch of the path.
  Status adjustTotals(Tag& t, const std::vector<Cursor::Step>& path, std::size_t branches, int delta) {
    if (!t.counted_) return Status::ok;
    for (std::size_t l = 0; l < branches; ++l) {
      Block* b;
      Status st = getBlock(path[l].page, b);
      if (st != Status::ok) return st;
      put32(b->data.data() + kBranchTotalOffset, branchTotal(b) + static_cast<std::uint32_t>(delta));
      if ((st = writeBlock(b)) != Status::ok) return st;
    }
    return Status::ok;
  }
  Status totalEntries(Tag& t, std::uint64_t& entries) {
    std::uint32_t n = 0;
    const Status st = entriesUnder(t, t.rootPage_, n);
    entries = n;
    return st;
  }
  // Entries before a position (a leaf index may be the leaf's count).
  Status rankOf(Tag& t, const std::vector<Cursor::Step>& path, std::uint64_t& rank) {
    rank = 0;
    for (std::size_t l = 0; l + 1 < path.size(); ++l) {
      Block* b;
      Status st = getBlock(path[l].page, b);
      if (st != Status::ok) return st;
      const std::uint32_t n = count(b), i = static_cast<std::uint32_t>(path[l].index);
      if (i > n) return Status::corrupt;
      const std::uint64_t total = branchTotal(b);
      std::uint64_t sum = 0;
      // From the nearer end: half the children's reads at most.
      if (i <= n / 2) {
        if ((st = entriesOfChildren(t, path[l].page, 0, i, sum)) != Status::ok) return st;
        rank += sum;
      } else {
        if ((st = entriesOfChildren(t, path[l].page, i, n + 1, sum)) != Status::ok) return st;
        if (sum > total) return Status::corrupt;
        rank += total - sum;
      }
    }
    if (!path.empty()) rank += static_cast<std::uint64_t>(path.back().index);
    return Status::ok;
  }
  // The path of entry `index` (0-based); end past the last.
  Status descendToEntry(Tag& t, std::uint64_t index, std::vector<Cursor::Step>& path) {
    path.clear();
    std::uint32_t page = t.rootPage_;
    for (;;) {
      Block* b;
      Status st = getBlock(page, b);
      if (st != Status::ok) return st;
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      if ((st = checkDepth(t, path.size() + 1, leaf)) != Status::ok) return st;
      const std::uint32_t n = count(b);
      if (leaf) {
        if (index >= n) return path.empty() ? Status::end : Status::corrupt;
        path.push_back({page, static_cast<int>(index)});
        return Status::ok;
      }
      if (path.empty() && index >= branchTotal(b)) return Status::end;
      std::uint32_t child = 0;
      for (;; ++child) {
        if (child > n) return Status::corrupt;  // the totals do not add up
        std::uint32_t under = 0;
        if ((st = getBlock(page, b)) != Status::ok) return st;
        if ((st = entriesUnder(t, get32(item(t, b, child)), under)) != Status::ok) return st;
        if (index < under) break;
        index -= under;
      }
      if ((st = getBlock(page, b)) != Status::ok) return st;
      path.push_back({page, static_cast<int>(child)});
      page = get32(item(t, b, child));
    }
  }
  // Whether every branch's total is what lies under it; entries: the tag's.
  Status checkTotals(Tag& t, std::uint32_t page, std::size_t depth, std::uint64_t& entries) {
    if (depth > kMaxDepth) return Status::corrupt;
    Block* b;
    Status st = getBlock(page, b);
    if (st != Status::ok) return st;
    bool leaf;
    if ((st = inspect(t, b, leaf)) != Status::ok) return st;
    if (leaf) {
      entries = count(b);
      return Status::ok;
    }
    const std::uint32_t n = count(b), total = branchTotal(b);
    entries = 0;
    for (std::uint32_t i = 0; i <= n; ++i) {
      if ((st = getBlock(page, b)) != Status::ok) return st;
      std::uint64_t under = 0;
      if ((st = checkTotals(t, get32(item(t, b, i)), depth + 1, under)) != Status::ok) return st;
      entries += under;
    }
    return entries == total ? Status::ok : Status::corrupt;
  }

  Status checkDepth(Tag& t, std::size_t depth, bool leaf) {
    if (depth > kMaxDepth) return Status::corrupt;
    if (t.leafDepth_ < 0) {
      if (leaf) t.leafDepth_ = static_cast<int>(depth);
      return Status::ok;
    }
    if (leaf != (depth == static_cast<std::size_t>(t.leafDepth_))) return Status::corrupt;
    return Status::ok;
  }

  // Last (or first) entry of the subtree under `page`; key nullptr for an empty leaf.
  Status edgeEntryOf(Tag& t, std::uint32_t page, std::size_t depth, bool last, const std::uint8_t*& key,
                     std::uint32_t& recno) {
    for (;;) {
      Block* b;
      Status st = getBlock(page, b);
      if (st != Status::ok) return st;
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      if ((st = checkDepth(t, depth, leaf)) != Status::ok) return st;
      const std::uint32_t n = count(b);
      if (leaf) {
        if (n == 0) {
          key = nullptr;
          return Status::ok;
        }
        const std::uint8_t* at = item(t, b, last ? n - 1 : 0);
        key = at + 4;
        recno = get32(at);
        return Status::ok;
      }
      page = get32(item(t, b, last ? n : 0));
      ++depth;
    }
  }

  // lowerBound without the descent, for a path still current (nothing
  // changed since it was taken) whose leaf holds the first entry not below
  // the probe: the leaf's last entry is not below it, and an entry before
  // the place is below it, or else the bound its nearest ancestor keeps for
  // the leaves before (a branch key is the last of its child's entries).
  // Claims are read in key order, so a seek mostly lands where the last
  // walk ended, at the entry after it. false (the path untouched): descend.
  // The leaf's block, for the entry's load, in *in. atPlace: the place was
  // the path's own entry last time (a walk, then a seek of the key after
  // its last), so it is tried first, with two compares; it ends when a seek
  // lands elsewhere (seeks all over the tag try the leaf's ends first).
  bool lowerBoundInLeaf(Tag& t, const Probe& p, std::vector<Cursor::Step>& path, const Block** in, bool& atPlace) {
    if (path.empty() || (t.leafDepth_ >= 0 && path.size() != static_cast<std::size_t>(t.leafDepth_))) return false;
    Block* b = cache.find(path.back().page);  // the leaf as the path saw it, or a descent reads it
    if (!b) return false;
    bool leaf;
    if (inspect(t, b, leaf) != Status::ok || !leaf) return false;
    const std::uint32_t n = count(b);
    const auto at = static_cast<std::uint32_t>(path.back().index);
    if (n == 0 || at > n) return false;
    const auto below = [&](std::uint32_t i) __attribute__((always_inline)) {
      return compareProbe(t, item(t, b, i) + 4, p) < 0;
    };
    *in = b;
    if (atPlace) {
      if (at > 0 && at < n && !below(at) && below(at - 1)) {
        touch(b);
        return true;
      }
      atPlace = false;
    }
    // The place is in (lo, hi]: entry hi is not below the probe, entry lo
    // (lo < 0: every entry before the leaf) is. A key outside the leaf (a
    // seek far from the last) costs a compare or two before the descent.
    if (below(n - 1)) return false;
    std::int64_t lo = 0, hi = n - 1;
    if (!below(0)) {
      if (!beforeLeafBelow(t, path, p)) return false;
      lo = -1;
      hi = 0;
      atPlace = at == 0;
    } else if (at > 0 && at < n) {
      if (below(at)) {
        lo = at;
      } else if (below(at - 1)) {  // the place the last walk ended on
        lo = at - 1;
        hi = at;
        atPlace = true;
      } else {
        hi = at - 1;
      }
    }
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (below(static_cast<std::uint32_t>(mid)))
        lo = mid;
      else
        hi = mid;
    }
    touch(b);
    path.back().index = static_cast<int>(hi);
    return true;
  }
  // A seek ended past every entry of the tag at this leaf: its last entry
  // is the tag's (none in an empty root).
  void noteTail(Tag& t, std::uint32_t leafPage) {
    const Block* b = cache.find(leafPage);
    if (!b) return;
    const std::uint32_t n = count(b);
    if (n > readLimit(t) || (n == 0 && leafPage != t.rootPage_)) return;
    t.tailEmpty_ = n == 0;
    if (n > 0)
      t.tailKey_.assign(reinterpret_cast<const char*>(item(t, b, n - 1) + 4), static_cast<std::size_t>(t.keyLength_));
    t.tailGeneration_ = t.generation_;
  }
  // Nothing at or after the probe, by the last entry noted on the tag as it stands.
  static bool pastTail(const Tag& t, const Probe& p) {
    if (t.tailGeneration_ != t.generation_) return false;
    return t.tailEmpty_ || compareProbe(t, reinterpret_cast<const std::uint8_t*>(t.tailKey_.data()), p) < 0;
  }
  // Every entry before the path's leaf is below the probe: the key before
  // the path's child in its nearest ancestor that has one is (none: the
  // leaf is the first).
  bool beforeLeafBelow(const Tag& t, const std::vector<Cursor::Step>& path, const Probe& p) const {
    for (std::size_t l = path.size() - 1; l-- > 0;) {
      const auto i = static_cast<std::uint32_t>(path[l].index);
      if (i == 0) continue;
      const Block* b = cache.find(path[l].page);
      if (!b || i > count(b)) return false;
      return compareProbe(t, item(t, b, i - 1) + 4, p) < 0;
    }
    return true;
  }

  // Descends to the leaf position of the first entry not below the probe.
  // The leaf index may equal the leaf's count (the entry is further right).
  Status lowerBound(Tag& t, const Probe& p, std::vector<Cursor::Step>& path) {
    path.clear();
    std::uint32_t page = t.rootPage_;
    for (;;) {
      Block* b;
      Status st = getBlock(page, b);
      if (st != Status::ok) return st;
      prefetch(b);
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      if ((st = checkDepth(t, path.size() + 1, leaf)) != Status::ok) return st;
      const std::uint32_t n = count(b);
      if (leaf) {
        std::uint32_t lo = 0, hi = n;
        while (lo < hi) {
          const std::uint32_t mid = (lo + hi) / 2;
          const std::uint8_t* it = item(t, b, mid);
          if (compareEntryProbe(t, it + 4, get32(it), p) < 0)
            lo = mid + 1;
          else
            hi = mid;
        }
        path.push_back({page, static_cast<int>(lo)});
        return Status::ok;
      }
      std::uint32_t lo = 0, hi = n;
      while (lo < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (compareProbe(t, item(t, b, mid) + 4, p) < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      std::uint32_t chosen = lo;
      if (p.withRecno && lo < n) {
        // Equal keys may spread over several children: pick by their last entries.
        std::uint32_t eqEnd = lo, top = n;
        while (eqEnd < top) {
          const std::uint32_t mid = (eqEnd + top) / 2;
          if (compareProbe(t, item(t, b, mid) + 4, p) <= 0)
            eqEnd = mid + 1;
          else
            top = mid;
        }
        // The first child whose last entry is not below the probe. An append
        // brings the greatest record number of its key, so the end of the
        // equal children is looked at first, usually ending the search: when
        // the child after them (the one the descent then takes) begins below
        // the probe, so do all before it.
        const auto below = [&](std::uint32_t child, bool last, bool& isBelow) {
          const std::uint8_t* edgeKey = nullptr;
          std::uint32_t edgeRecno = 0;
          const Status s = edgeEntryOf(t, get32(item(t, b, child)), path.size() + 2, last, edgeKey, edgeRecno);
          isBelow = last ? !edgeKey || compareEntryProbe(t, edgeKey, edgeRecno, p) < 0
                         : edgeKey && compareEntryProbe(t, edgeKey, edgeRecno, p) < 0;
          return s;
        };
        std::uint32_t a = lo, z = eqEnd;
        if (a < z) {
          bool isBelow;
          if ((st = below(z, false, isBelow)) != Status::ok) return st;
          if (!isBelow && (st = below(z - 1, true, isBelow)) != Status::ok) return st;
          if (isBelow)
            a = z;
          else
            --z;
        }
        while (a < z) {
          const std::uint32_t mid = (a + z) / 2;
          bool isBelow;
          if ((st = below(mid, true, isBelow)) != Status::ok) return st;
          if (isBelow)
            a = mid + 1;
          else
            z = mid;
        }
        chosen = a;
      }
      path.push_back({page, static_cast<int>(chosen)});
      page = get32(item(t, b, chosen));
    }
  }

  // lowerBound for an entry in the leaf of the tag's last removal, while
  // the tag stands as that removal left it (the path still leads there):
  // the next row of a batch is often the next entry. Only the exact entry
  // counts, so equal keys in other leaves cannot mislead it. false (the
  // path untouched): descend.
  bool nearLastRemoval(Tag& t, const std::uint8_t* key, std::uint32_t recno, std::vector<Cursor::Step>& path) {
    if (t.removedAt_.empty() || t.removedGeneration_ != t.generation_) return false;
    Block* b = cache.find(t.removedAt_.back().page);
    if (!b) return false;
    bool leaf;
    if (inspect(t, b, leaf) != Status::ok || !leaf) return false;
    const std::uint32_t n = count(b);
    if (n == 0) return false;
    const auto exact = [&](std::uint32_t i) {
      const std::uint8_t* it = item(t, b, i);
      return get32(it) == recno && compareFull(t, it + 4, key) == 0;
    };
    // Mostly the entry that followed the one removed, now in its place.
    auto place = static_cast<std::uint32_t>(t.removedAt_.back().index);
    if (place >= n || !exact(place)) {
      const Probe p{key, t.keyLength_, true, recno};
      const auto below = [&](std::uint32_t i) {
        const std::uint8_t* it = item(t, b, i);
        return compareEntryProbe(t, it + 4, get32(it), p) < 0;
      };
      // An entry outside the leaf costs a compare or two.
      if (below(n - 1)) return false;
      std::uint32_t lo = 0, hi = n - 1;
      if (below(0)) {
        while (hi - lo > 1) {
          const std::uint32_t mid = lo + (hi - lo) / 2;
          if (below(mid))
            lo = mid;
          else
            hi = mid;
        }
        lo = hi;
      }
      if (!exact(lo)) return false;
      place = lo;
    }
    touch(b);
    path = t.removedAt_;
    path.back().index = static_cast<int>(place);
    return true;
  }

  // From a branch position at the top of path, down to the first (or last)
  // entry of that child.
  Status descendEdge(Tag& t, std::vector<Cursor::Step>& path, bool leftmost) {
    Block* b;
    Status st = getBlock(path.back().page, b);
    if (st != Status::ok) return st;
    std::uint32_t page = get32(item(t, b, static_cast<std::uint32_t>(path.back().index)));
    for (;;) {
      if ((st = getBlock(page, b)) != Status::ok) return st;
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      if ((st = checkDepth(t, path.size() + 1, leaf)) != Status::ok) return st;
      const std::uint32_t n = count(b);
      if (leaf) {
        if (n == 0) return Status::corrupt;  // only the root leaf may be empty
        path.push_back({page, leftmost ? 0 : static_cast<int>(n - 1)});
        return Status::ok;
      }
      const std::uint32_t child = leftmost ? 0 : n;
      path.push_back({page, static_cast<int>(child)});
      page = get32(item(t, b, child));
    }
  }

  Status edge(Tag& t, std::vector<Cursor::Step>& path, bool leftmost) {
    path.clear();
    Block* b;
    Status st = getBlock(t.rootPage_, b);
    if (st != Status::ok) return st;
    bool leaf;
    if ((st = inspect(t, b, leaf)) != Status::ok) return st;
    if ((st = checkDepth(t, 1, leaf)) != Status::ok) return st;
    const std::uint32_t n = count(b);
    if (leaf) {
      if (n == 0) return Status::end;
      path.push_back({t.rootPage_, leftmost ? 0 : static_cast<int>(n - 1)});
      return Status::ok;
    }
    path.push_back({t.rootPage_, leftmost ? 0 : static_cast<int>(n)});
    return descendEdge(t, path, leftmost);
  }

  // Moves the leaf position one entry on; end when there is none.
  Status step(Tag& t, std::vector<Cursor::Step>& path, bool forward) {
    Block* b;
    Status st = getBlock(path.back().page, b);
    if (st != Status::ok) return st;
    const int n = static_cast<int>(count(b));
    if (forward ? path.back().index + 1 < n : path.back().index > 0 && path.back().index <= n) {
      path.back().index += forward ? 1 : -1;
      return Status::ok;
    }
    if (!forward && path.back().index > n) {  // stale index past the end
      if (n == 0) return Status::corrupt;
      path.back().index = n - 1;
      return Status::ok;
    }
    path.pop_back();
    while (!path.empty()) {
      if ((st = getBlock(path.back().page, b)) != Status::ok) return st;
      const int children = static_cast<int>(count(b)) + 1;
      Cursor::Step& top = path.back();
      if (forward ? top.index + 1 < children : top.index > 0) {
        top.index += forward ? 1 : -1;
        if (top.index >= children) top.index = children - 1;
        return descendEdge(t, path, forward);
      }
      path.pop_back();
    }
    return Status::end;
  }

  // After lowerBound: when the leaf index is past the leaf's end, the entry is
  // the first of the next leaf.
  Status settle(Tag& t, std::vector<Cursor::Step>& path) {
    Block* b;
    Status st = getBlock(path.back().page, b);
    if (st != Status::ok) return st;
    const int n = static_cast<int>(count(b));
    if (path.back().index < n) return Status::ok;
    if (n == 0 && path.size() == 1) return Status::end;
    path.back().index = n - 1;
    return step(t, path, true);
  }

  // -- modification
  Status tighten(Tag& t, std::vector<Cursor::Step>& path, std::size_t level, const std::uint8_t* key) {
    // The key bounding the node at path[level] sits in the nearest ancestor
    // where the path does not take the last child.
    for (std::size_t l = level; l-- > 0;) {
      Block* b;
      Status st = getBlock(path[l].page, b);
      if (st != Status::ok) return st;
      if (static_cast<std::uint32_t>(path[l].index) < count(b)) {
        std::memcpy(item(t, b, static_cast<std::uint32_t>(path[l].index)) + 4, key,
                    static_cast<std::size_t>(t.keyLength_));
        return writeBlock(b);
      }
    }
    return Status::ok;
  }

  Status insertIntoParent(Tag& t, std::vector<Cursor::Step>& path, std::size_t level,
                          std::uint32_t leftPage, const std::uint8_t* sepKey, std::uint32_t rightPage) {
    const std::size_t item_ = static_cast<std::size_t>(t.itemLength_);
    const std::size_t klen = static_cast<std::size_t>(t.keyLength_);
    if (level == static_cast<std::size_t>(-1)) {
      std::uint32_t rootPage;
      Status st = allocPage(rootPage);
      if (st != Status::ok) return st;
      Block* r = takeSlot(rootPage);
      put32(r->data.data(), 1);
      put32(item(t, r, 0), leftPage);
      std::memcpy(item(t, r, 0) + 4, sepKey, klen);
      put32(item(t, r, 1), rightPage);
      if ((st = writeBlock(r)) != Status::ok) return st;
      if ((st = retotal(t, rootPage)) != Status::ok) return st;
      t.rootPage_ = rootPage;
      t.leafDepth_ = -1;
      return writeTagRoot(t);
    }
    Block* b;
    Status st = getBlock(path[level].page, b);
    if (st != Status::ok) return st;
    const std::uint32_t n = count(b);
    const std::uint32_t i = static_cast<std::uint32_t>(path[level].index);
    if (i > n) return Status::corrupt;
    if (n + 1 <= static_cast<std::uint32_t>(t.maxKeys_)) {  // room in the branch
      std::uint8_t* at = item(t, b, i);
      std::memmove(at + item_, at, (n - i) * item_ + 4);
      put32(at, leftPage);
      std::memcpy(at + 4, sepKey, klen);
      put32(at + item_, rightPage);
      put32(b->data.data(), n + 1);
      clearTail(t, b, true);
      return writeBlock(b);
    }
    // Works in a buffer one entry longer than a block.
    std::vector<std::uint8_t>& tmp = branchSplit;
    tmp.assign(blockBytes + item_, 0);
    std::memcpy(tmp.data(), b->data.data(), blockBytes);
    std::uint8_t* at = tmp.data() + 8 + i * item_;
    std::memmove(at + item_, at, (n - i) * item_ + 4);
    put32(at, leftPage);
    std::memcpy(at + 4, sepKey, klen);
    put32(at + item_, rightPage);
    const std::uint32_t total = n + 1;
    // Split the branch: keys 0..L-1 stay, key L moves up, the rest go right.
    const std::uint32_t L = total / 2;
    std::uint32_t newPage;
    if ((st = allocPage(newPage)) != Status::ok) return st;
    if ((st = getBlock(path[level].page, b)) != Status::ok) return st;  // alloc may not evict, but be safe
    Block* r = takeSlot(newPage);
    const std::uint32_t rightKeys = total - L - 1;
    std::memcpy(r->data.data() + 8, tmp.data() + 8 + (L + 1) * item_, rightKeys * item_ + 4);
    put32(r->data.data(), rightKeys);
    clearTail(t, r, true);
    std::string upKey(reinterpret_cast<const char*>(tmp.data() + 8 + L * item_ + 4), klen);
    std::memset(b->data.data() + 8, 0, blockBytes - 8);
    std::memcpy(b->data.data() + 8, tmp.data() + 8, L * item_ + 4);
    put32(b->data.data(), L);
    clearTail(t, b, true);
    if ((st = writeBlock(b)) != Status::ok) return st;
    if ((st = writeBlock(r)) != Status::ok) return st;
    if ((st = retotal(t, path[level].page)) != Status::ok) return st;
    if ((st = retotal(t, newPage)) != Status::ok) return st;
    return insertIntoParent(t, path, level - 1, path[level].page,
                            reinterpret_cast<const std::uint8_t*>(upKey.data()), newPage);
  }

  Status insertAt(Tag& t, std::vector<Cursor::Step>& path, const std::uint8_t* key, std::uint32_t recno) {
    const std::size_t item_ = static_cast<std::size_t>(t.itemLength_);
    const std::size_t klen = static_cast<std::size_t>(t.keyLength_);
    const std::size_t leafLevel = path.size() - 1;
    Block* b;
    Status st = getBlock(path[leafLevel].page, b);
    if (st != Status::ok) return st;
    const std::uint32_t n = count(b);
    const std::uint32_t i = static_cast<std::uint32_t>(path[leafLevel].index);
    if (i > n) return Status::corrupt;
    const std::uint32_t total = n + 1;
    if ((st = adjustTotals(t, path, leafLevel, +1)) != Status::ok) return st;
    if ((st = getBlock(path[leafLevel].page, b)) != Status::ok) return st;
    if (total <= static_cast<std::uint32_t>(t.maxKeys_)) {  // room in the leaf: no copy
      std::uint8_t* at = item(t, b, i);
      std::memmove(at + item_, at, (n - i) * item_);
      std::memset(at, 0, item_);
      put32(at, recno);
      std::memcpy(at + 4, key, klen);
      put32(b->data.data(), total);
      clearTail(t, b, false);
      return writeBlock(b);
    }
    std::vector<std::uint8_t>& tmp = leafSplit;
    tmp.assign(blockBytes + item_, 0);
    std::memcpy(tmp.data(), b->data.data(), 8 + n * item_);
    std::uint8_t* at = tmp.data() + 8 + i * item_;
    std::memmove(at + item_, at, (n - i) * item_);
    std::memset(at, 0, item_);
    put32(at, recno);
    std::memcpy(at + 4, key, klen);
    // Appending at the far right end keeps the old leaf full.
    bool rightmost = i == n;
    for (std::size_t l = 0; rightmost && l < leafLevel; ++l) {
      Block* pb;
      if ((st = getBlock(path[l].page, pb)) != Status::ok) return st;
      rightmost = static_cast<std::uint32_t>(path[l].index) == count(pb);
    }
    const std::uint32_t leftCount = rightmost ? n : total / 2;
    std::uint32_t newPage;
    if ((st = allocPage(newPage)) != Status::ok) return st;
    if ((st = getBlock(path[leafLevel].page, b)) != Status::ok) return st;
    Block* r = takeSlot(newPage);
    std::memcpy(r->data.data() + 8, tmp.data() + 8 + leftCount * item_, (total - leftCount) * item_);
    put32(r->data.data(), total - leftCount);
    std::memset(b->data.data() + 8, 0, blockBytes - 8);
    std::memcpy(b->data.data() + 8, tmp.data() + 8, leftCount * item_);
    put32(b->data.data(), leftCount);
    if ((st = writeBlock(b)) != Status::ok) return st;
    if ((st = writeBlock(r)) != Status::ok) return st;
    return insertIntoParent(t, path, leafLevel - 1, path[leafLevel].page,
                            tmp.data() + 8 + (leftCount - 1) * item_ + 4, newPage);
  }

  Status removeChild(Tag& t, std::vector<Cursor::Step>& path, std::size_t level) {
    const std::size_t item_ = static_cast<std::size_t>(t.itemLength_);
    Block* b;
    Status st = getBlock(path[level].page, b);
    if (st != Status::ok) return st;
    const std::uint32_t n = count(b);
    const std::uint32_t i = static_cast<std::uint32_t>(path[level].index);
    if (i > n) return Status::corrupt;
    if (n == 0) {  // its only child went: the branch goes too
      if (level == 0) {
        std::memset(b->data.data(), 0, blockBytes);
        t.leafDepth_ = -1;
        return writeBlock(b);
      }
      if ((st = freePage(path[level].page)) != Status::ok) return st;
      return removeChild(t, path, level - 1);
    }
    if (i < n) {
      std::uint8_t* at = item(t, b, i);
      std::memmove(at, at + item_, (n - i - 1) * item_ + 4);
      put32(b->data.data(), n - 1);
      clearTail(t, b, true);
      if ((st = writeBlock(b)) != Status::ok) return st;
    } else {
      // The last child went: the child before it becomes the last, and the
      // key that bounded it is now this branch's last key.
      std::string dropped(reinterpret_cast<const char*>(item(t, b, n - 1) + 4),
                          static_cast<std::size_t>(t.keyLength_));
      put32(b->data.data(), n - 1);
      clearTail(t, b, true);
      if ((st = writeBlock(b)) != Status::ok) return st;
      if ((st = tighten(t, path, level, reinterpret_cast<const std::uint8_t*>(dropped.data()))) != Status::ok)
        return st;
    }
    if (level == 0) return collapseRoot(t);
    return Status::ok;
  }

  Status collapseRoot(Tag& t) {
    for (std::size_t guard = 0; guard < kMaxDepth; ++guard) {
      Block* b;
      Status st = getBlock(t.rootPage_, b);
      if (st != Status::ok) return st;
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      if (leaf || count(b) != 0) return Status::ok;
      const std::uint32_t child = get32(item(t, b, 0));
      if (!pageInFile(child)) return Status::corrupt;
      const std::uint32_t old = t.rootPage_;
      t.rootPage_ = child;
      t.leafDepth_ = -1;
      if ((st = writeTagRoot(t)) != Status::ok) return st;
      if ((st = freePage(old)) != Status::ok) return st;
    }
    return Status::ok;
  }

  Status removeAt(Tag& t, std::vector<Cursor::Step>& path) {
    const std::size_t item_ = static_cast<std::size_t>(t.itemLength_);
    const std::size_t leafLevel = path.size() - 1;
    Block* b;
    Status st = getBlock(path[leafLevel].page, b);
    if (st != Status::ok) return st;
    const std::uint32_t n = count(b);
    const std::uint32_t i = static_cast<std::uint32_t>(path[leafLevel].index);
    if (i >= n) return Status::corrupt;
    // The ancestors' reads leave the leaf's block where it is (a block
    // stays in its slot until its own page is dropped).
    if ((st = adjustTotals(t, path, leafLevel, -1)) != Status::ok) return st;
    std::uint8_t* at = item(t, b, i);
    std::memmove(at, at + item_, (n - i - 1) * item_);
    put32(b->data.data(), n - 1);
    clearTail(t, b, false);
    if (n - 1 > 0 || leafLevel == 0) {
      if ((st = writeBlock(b)) != Status::ok) return st;
      if (i == n - 1 && n - 1 > 0) return tighten(t, path, leafLevel, item(t, b, n - 2) + 4);
      return Status::ok;
    }
    if ((st = freePage(path[leafLevel].page)) != Status::ok) return st;
    return removeChild(t, path, leafLevel - 1);
  }

  // Key bytes of the full length; character keys may come shorter (padded).
  // The key bytes to search with: the caller's own when they come at the
  // full length (the engine's keys do), else normalised into scratch;
  // nullptr for a key that cannot be the tag's.
  static const std::uint8_t* keyBytes(const Tag& t, std::string_view key, std::string& scratch) {
    if (key.size() == static_cast<std::size_t>(t.keyLength_)) return reinterpret_cast<const std::uint8_t*>(key.data());
    if (!normaliseKey(t, key, scratch)) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(scratch.data());
  }
  static bool normaliseKey(const Tag& t, std::string_view key, std::string& out) {
    const std::size_t len = static_cast<std::size_t>(t.keyLength_);
    if (t.type_ == KeyType::character || t.type_ == KeyType::logical) {
      out.assign(key.substr(0, len));
      out.resize(len, ' ');
      return true;
    }
    if (key.size() != len) return false;
    out.assign(key);
    return true;
  }

  Status begin(Tag& t, bool write) {
    if (fd < 0) return Status::invalidArgument;
    if (t.dropped_) return Status::tagDropped;
    if (write && readOnly) return Status::readOnly;
    return hold || cache.size() <= capacity ? Status::ok : trim();  // every move begins here
  }

  Status finishWrite(Tag& t) {
    ++t.generation_;
    return writeHeader();
  }

  // -- bulk build
  // Writes runs of consecutive blocks in one call.
  struct BlockWriter {
    FileCore& core;
    std::vector<std::uint8_t> run;
    std::uint32_t runStart = 0;
    Status put(std::uint32_t page, const std::uint8_t* data) {
      const std::size_t blocks = run.size() / core.blockBytes;
      if (!run.empty() && (page != runStart + blocks * core.blockPages || run.size() >= (1u << 20))) {
        const Status st = flush();
        if (st != Status::ok) return st;
      }
      if (run.empty()) {
        runStart = page;
        // Most flushes write a few blocks; a bulk build grows the run to its cap.
        if (run.capacity() == 0) run.reserve(std::size_t(core.blockBytes) * 8);
      }
      run.insert(run.end(), data, data + core.blockBytes);
      return Status::ok;
    }
    Status flush() {
      if (run.empty()) return Status::ok;
      const Status st = core.writeAt(std::uint64_t(runStart) * kPageBytes, run.data(), run.size());
      run.clear();
      return st;
    }
  };

  // Sorts and (for unique tags) thins the batch into entry order.
  // An unsigned number that orders like the key's value (ties need the full
  // key), so the sort compares integers most of the time.
  static std::uint64_t sortPrefix(const Tag& t, const std::uint8_t* k) {
    std::uint64_t v = 0;
    switch (t.type_) {
      case KeyType::numeric: {
        bool zero = true;
        for (int i = 2; i < kNumericKeyLength; ++i) zero = zero && k[i] == 0;
        if (zero) return std::uint64_t(1) << 56;
        const bool negative = (k[1] & 0x80) != 0;
        v = std::uint64_t(k[0]);
        for (int i = 2; i < 8; ++i) v = v << 8 | k[i];
        if (negative) return ~v & 0x00FFFFFFFFFFFFFFull;
        return std::uint64_t(2) << 56 | v;
      }
      case KeyType::date: {
        double d;
        std::memcpy(&d, k, sizeof d);
        if (d == 0.0) d = 0.0;  // -0 sorts with 0
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
      }
      default: {
        const int n = std::min(t.keyLength_, 8);
        for (int i = 0; i < 8; ++i) v = v << 8 | (i < n ? k[i] : 0);
        return v;
      }
    }
  }

  // The key's bytes 8 to 15 of a character key, as sortPrefix() takes the
  // first eight (0 for other types and short keys).
  static std::uint64_t sortPrefixNext(const Tag& t, const std::uint8_t* k) {
    if (t.type_ != KeyType::character || t.keyLength_ <= 8) return 0;
    const int n = std::min(t.keyLength_, 16);
    std::uint64_t v = 0;
    for (int i = 8; i < 16; ++i) v = v << 8 | (i < n ? k[i] : 0);
    return v;
  }

  // Sorts and (for unique tags) thins the batch into entry order.
  static void sortBatch(const Tag& t, const KeyBatch& batch, std::vector<std::uint32_t>& order,
                        std::size_t& dropped) {
    // The comparisons stay within the items: two prefixes cover a character
    // key of up to 16 bytes and a date whole, so only longer keys and
    // numbers that tie on them look at the keys themselves, which lie far
    // apart in the batch.
    struct Item {
      std::uint64_t prefix, next;
      std::uint32_t recno, index;
    };
    const bool prefixWhole = (t.type_ == KeyType::character && t.keyLength_ <= 16) || t.type_ == KeyType::date;
    std::vector<Item> items(batch.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto* key = reinterpret_cast<const std::uint8_t*>(batch.keyAt(i));
      items[i] = {sortPrefix(t, key), sortPrefixNext(t, key), batch.recnoAt(i), static_cast<std::uint32_t>(i)};
    }
    const bool desc = t.descending_;
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
      if (x.prefix != y.prefix) return desc ? x.prefix > y.prefix : x.prefix < y.prefix;
      if (x.next != y.next) return desc ? x.next > y.next : x.next < y.next;
      if (!prefixWhole) {
        const int c = compareFull(t, reinterpret_cast<const std::uint8_t*>(batch.keyAt(x.index)),
                                  reinterpret_cast<const std::uint8_t*>(batch.keyAt(y.index)));
        if (c != 0) return c < 0;
      }
      return x.recno != y.recno ? x.recno < y.recno : x.index < y.index;
    });
    order.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].index;
    dropped = 0;
    if (!t.unique_ || order.empty()) return;
    std::size_t kept = 1;
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (compareFull(t, reinterpret_cast<const std::uint8_t*>(batch.keyAt(order[i])),
                      reinterpret_cast<const std::uint8_t*>(batch.keyAt(order[kept - 1]))) == 0) {
        ++dropped;
        continue;
      }
      order[kept++] = order[i];
    }
    order.resize(kept);
  }

  // Builds the tree bottom-up; alloc hands out pages. Sets t.rootPage_.
  template <typename Alloc>
  Status buildTree(Tag& t, const KeyBatch& batch, const std::vector<std::uint32_t>& order, Alloc&& alloc,
                   BlockWriter& out, std::uint32_t& pagesUsed) {
    const std::size_t item_ = static_cast<std::size_t>(t.itemLength_);
    const std::size_t klen = static_cast<std::size_t>(t.keyLength_);
    const std::size_t perLeaf = static_cast<std::size_t>(t.maxKeys_);
    std::vector<std::uint8_t> block(blockBytes);
    struct Child {
      std::uint32_t page;
      const char* lastKey;
      std::uint32_t entries;
    };
    std::vector<Child> level;
    pagesUsed = 0;
    Status st;
    if (order.empty()) {
      std::uint32_t page;
      if ((st = alloc(page)) != Status::ok) return st;
      std::fill(block.begin(), block.end(), 0);
      if ((st = out.put(page, block.data())) != Status::ok) return st;
      t.rootPage_ = page;
      t.counted_ = true;
      pagesUsed = blockPages;
      return Status::ok;
    }
    level.reserve(order.size() / perLeaf + 1);
    for (std::size_t from = 0; from < order.size(); from += perLeaf) {
      const std::size_t n = std::min(perLeaf, order.size() - from);
      std::fill(block.begin(), block.end(), 0);
      put32(block.data(), static_cast<std::uint32_t>(n));
      std::uint8_t* p = block.data() + 8;
      for (std::size_t k = 0; k < n; ++k, p += item_) {
        const std::uint32_t e = order[from + k];
        put32(p, batch.recnoAt(e));
        std::memcpy(p + 4, batch.keyAt(e), klen);
      }
      std::uint32_t page;
      if ((st = alloc(page)) != Status::ok) return st;
      if ((st = out.put(page, block.data())) != Status::ok) return st;
      pagesUsed += blockPages;
      level.push_back({page, batch.keyAt(order[from + n - 1]), static_cast<std::uint32_t>(n)});
    }
    const std::size_t fan = perLeaf + 1;
    while (level.size() > 1) {
      std::vector<Child> upper;
      upper.reserve(level.size() / fan + 1);
      std::size_t nodes = (level.size() + fan - 1) / fan;
      for (std::size_t node = 0, from = 0; node < nodes; ++node) {
        std::size_t n = std::min(fan, level.size() - from);
        // Never leave a lone child for the last branch.
        if (node + 2 == nodes && level.size() - from - n == 1) --n;
        std::fill(block.begin(), block.end(), 0);
        put32(block.data(), static_cast<std::uint32_t>(n - 1));
        std::uint8_t* p = block.data() + 8;
        std::uint32_t entries = 0;
        for (std::size_t k = 0; k < n; ++k, p += item_) {
          put32(p, level[from + k].page);
          if (k + 1 < n) std::memcpy(p + 4, level[from + k].lastKey, klen);
          entries += level[from + k].entries;
        }
        put32(block.data() + kBranchTotalOffset, entries);
        std::uint32_t page;
        if ((st = alloc(page)) != Status::ok) return st;
        if ((st = out.put(page, block.data())) != Status::ok) return st;
        pagesUsed += blockPages;
        upper.push_back({page, level[from + n - 1].lastKey, entries});
        from += n;
      }
      level.swap(upper);
    }
    t.rootPage_ = level[0].page;
    t.counted_ = true;
    return Status::ok;
  }

  // Pages of a tag's tree (for reuse by a rebuild); bounded against cycles.
  Status collectPages(Tag& t, std::vector<std::uint32_t>& pages) {
    std::vector<std::pair<std::uint32_t, std::size_t>> stack{{t.rootPage_, 1}};
    const std::size_t limit = fileSize / blockBytes + 1;
    while (!stack.empty()) {
      auto [page, depth] = stack.back();
      stack.pop_back();
      if (depth > kMaxDepth || pages.size() > limit || isTagHeaderPage(page)) return Status::corrupt;
      Block* b;
      Status st = getBlock(page, b);
      if (st != Status::ok) return st;
      bool leaf;
      if ((st = inspect(t, b, leaf)) != Status::ok) return st;
      pages.push_back(page);
      if (leaf) continue;
      const std::uint32_t n = count(b);
      for (std::uint32_t i = 0; i <= n; ++i) stack.push_back({get32(item(t, b, i)), depth + 1});
    }
    std::sort(pages.begin(), pages.end());
    if (std::adjacent_find(pages.begin(), pages.end()) != pages.end()) return Status::corrupt;
    return Status::ok;
  }

  // Copies the entry under the path into the cursor; corrupt when it does not
  // follow the previous one (a revisited page or an unsorted file).
  static Status loadCurrent(FileCore& core, Tag& t, const std::vector<Cursor::Step>& path,
                            std::string& key, std::uint32_t& recno, int expectedDirection) {
    FileCore::Block* b;
    const Status st = core.getBlock(path.back().page, b);
    if (st != Status::ok) return st;
    return loadFrom(t, b, path, key, recno, expectedDirection);
  }
  // The same with the path's leaf block in hand.
  [[gnu::always_inline]] static Status loadFrom(const Tag& t, const Block* b, const std::vector<Cursor::Step>& path,
                                                std::string& key, std::uint32_t& recno, int expectedDirection) {
    const std::uint8_t* it = FileCore::item(t, b, static_cast<std::uint32_t>(path.back().index));
    const std::uint32_t newRecno = get32(it);
    if (expectedDirection != 0) {
      int c = FileCore::compareFull(t, it + 4, reinterpret_cast<const std::uint8_t*>(key.data()));
      if (c == 0) c = (newRecno > recno) - (newRecno < recno);
      if (c != expectedDirection) return Status::corrupt;
    }
    const auto length = static_cast<std::size_t>(t.keyLength_);
    if (key.size() == length)
      copyKeyBytes(key.data(), it + 4, length);  // a move's key, of the size of the last
    else
      key.assign(reinterpret_cast<const char*>(it + 4), length);
    recno = newRecno;
    return Status::ok;
  }
};

Status FileCore::flushBlocks() {
  if (dirtyBlocks == 0) return Status::ok;
  std::vector<Block*> dirty;
  dirty.reserve(dirtyBlocks);
  std::sort(dirtyPages.begin(), dirtyPages.end());
  dirtyPages.erase(std::unique(dirtyPages.begin(), dirtyPages.end()), dirtyPages.end());
  for (std::uint32_t page : dirtyPages)
    if (Block* block = cache.find(page); block && block->dirty) dirty.push_back(block);
  BlockWriter out{*this, {}, 0};
  for (Block* b : dirty) {
    const Status st = out.put(b->page, b->data.data());
    if (st != Status::ok) return st;
  }
  const Status st = out.flush();
  if (st != Status::ok) return st;
  for (Block* b : dirty) b->dirty = false;
  dirtyBlocks = 0;
  dirtyPages.clear();
  return Status::ok;
}

// ---- Tag --------------------------------------------------------------------

Status Tag::insert(std::string_view key, std::uint32_t recno) {
  Status st = core_->begin(*this, true);
  if (st != Status::ok) return st;
  const std::uint8_t* kp = FileCore::keyBytes(*this, key, core_->keyScratch);
  if (!kp) return Status::invalidArgument;
  std::vector<Cursor::Step>& path = core_->pathScratch;
  if (unique_) {
    if ((st = core_->lowerBound(*this, {kp, keyLength_, false, 0}, path)) != Status::ok) return st;
    st = core_->settle(*this, path);
    if (st == Status::ok) {
      FileCore::Block* b;
      if ((st = core_->getBlock(path.back().page, b)) != Status::ok) return st;
      const std::uint8_t* it = FileCore::item(*this, b, static_cast<std::uint32_t>(path.back().index));
      if (FileCore::compareFull(*this, it + 4, kp) == 0) return Status::duplicate;
    } else if (st != Status::end) {
      return st;
    }
  }
  if ((st = core_->lowerBound(*this, {kp, keyLength_, true, recno}, path)) != Status::ok) return st;
  {
    FileCore::Block* b;
    if ((st = core_->getBlock(path.back().page, b)) != Status::ok) return st;
    const auto idx = static_cast<std::uint32_t>(path.back().index);
    if (idx < FileCore::count(b)) {
      const std::uint8_t* it = FileCore::item(*this, b, idx);
      if (get32(it) == recno && FileCore::compareFull(*this, it + 4, kp) == 0) return Status::ok;
    }
  }
  if ((st = core_->insertAt(*this, path, kp, recno)) != Status::ok) {
    ++generation_;
    return st;
  }
  return core_->finishWrite(*this);
}

void Tag::warm(Tag* const* tags, const std::string_view* keys, std::size_t count) {
  struct Walk {
    Tag* tag;
    Probe probe;
    std::uint32_t page;
    FileCore::Block* slot;
  };
  constexpr std::size_t kMaxWalks = 16;
  std::array<Walk, kMaxWalks> walks;
  std::size_t live = 0;
  for (std::size_t i = 0; i < count && live < kMaxWalks; ++i) {
    Tag* t = tags[i];
    if (!t || !t->core_ || t->dropped_ || t->core_->fd < 0) continue;
    const std::size_t length = std::min(keys[i].size(), static_cast<std::size_t>(t->keyLength_));
    if (length == 0 || (t->type_ != KeyType::character && length != keys[i].size())) continue;
    walks[live++] = {t, {reinterpret_cast<const std::uint8_t*>(keys[i].data()), static_cast<int>(length), false, 0},
                     t->rootPage_, nullptr};
  }
  // Each round takes every walk one level down: first the slots are asked
  // for, then the nodes, then each node is searched for the next page.
  for (std::size_t depth = 0; depth < kMaxDepth && live > 0; ++depth) {
    for (std::size_t w = 0; w < live; ++w) {
      walks[w].slot = walks[w].tag->core_->cache.slotOf(walks[w].page);
      if (walks[w].slot) __builtin_prefetch(walks[w].slot);
    }
    for (std::size_t w = 0; w < live; ++w)
      if (walks[w].slot && walks[w].slot->cached) walks[w].tag->core_->prefetch(walks[w].slot);
    std::size_t kept = 0;
    for (std::size_t w = 0; w < live; ++w) {
      Walk& walk = walks[w];
      if (!walk.slot || !walk.slot->cached) continue;
      const Tag& t = *walk.tag;
      bool leaf;
      if (walk.tag->core_->inspect(t, walk.slot, leaf) != Status::ok || leaf) continue;
      // An insert goes after the entries of its key: past every child that
      // ends in it.
      std::uint32_t lo = 0, hi = FileCore::count(walk.slot);
      while (lo < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (FileCore::compareProbe(t, FileCore::item(t, walk.slot, mid) + 4, walk.probe) <= 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      walk.page = get32(FileCore::item(t, walk.slot, lo));
      walks[kept++] = walk;
    }
    live = kept;
  }
}

Status Tag::remove(std::string_view key, std::uint32_t recno) {
  Status st = core_->begin(*this, true);
  if (st != Status::ok) return st;
  const std::uint8_t* kp = FileCore::keyBytes(*this, key, core_->keyScratch);
  if (!kp) return Status::invalidArgument;
  std::vector<Cursor::Step>& path = core_->pathScratch;
  FileCore::Block* b;
  if (!core_->nearLastRemoval(*this, kp, recno, path)) {
    if ((st = core_->lowerBound(*this, {kp, keyLength_, true, recno}, path)) != Status::ok) return st;
    if ((st = core_->getBlock(path.back().page, b)) != Status::ok) return st;
    const auto idx = static_cast<std::uint32_t>(path.back().index);
    if (idx >= FileCore::count(b)) return Status::notFound;
    const std::uint8_t* it = FileCore::item(*this, b, idx);
    if (get32(it) != recno || FileCore::compareFull(*this, it + 4, kp) != 0) return Status::notFound;
  } else if ((st = core_->getBlock(path.back().page, b)) != Status::ok) {
    return st;
  }
  const bool leafKeepsEntries = FileCore::count(b) > 1;
  if ((st = core_->removeAt(*this, path)) != Status::ok) {
    ++generation_;
    return st;
  }
  if ((st = core_->finishWrite(*this)) != Status::ok) return st;
  noteRemoval(path, leafKeepsEntries);
  return Status::ok;
}

void Tag::noteRemoval(const std::vector<PathStep>& path, bool leafKeepsEntries) {
  if (leafKeepsEntries) {
    removedAt_ = path;
    removedGeneration_ = generation_;
  } else {
    removedAt_.clear();
  }
}

Status Tag::remove(std::string_view key, std::uint32_t recno, Cursor& at) {
  if (at.tag_ != this || !at.valid_ || at.path_.empty() || at.currentRecno_ != recno) return remove(key, recno);
  Status st = core_->begin(*this, true);
  if (st != Status::ok) return st;
  if (at.generation_ != generation_) return remove(key, recno);
  const std::uint8_t* kp = FileCore::keyBytes(*this, key, core_->keyScratch);
  if (!kp) return Status::invalidArgument;
  FileCore::Block* b;
  if ((st = core_->getBlock(at.path_.back().page, b)) != Status::ok) return st;
  const auto idx = static_cast<std::uint32_t>(at.path_.back().index);
  if (idx >= FileCore::count(b)) return remove(key, recno);
  const std::uint8_t* it = FileCore::item(*this, b, idx);
  if (get32(it) != recno || FileCore::compareFull(*this, it + 4, kp) != 0) return remove(key, recno);
  std::vector<Cursor::Step>& path = core_->pathScratch;
  path = at.path_;
  const bool leafKeepsEntries = idx < FileCore::count(b) && FileCore::count(b) > 1;
  if ((st = core_->removeAt(*this, path)) != Status::ok) {
    ++generation_;
    return st;
  }
  if ((st = core_->finishWrite(*this)) != Status::ok) return st;
  // The path still names the leaf: its index is now the follower's, or
  // one past the leaf's end, which settle() carries to the next leaf.
  // (loadCurrent changes the key and record only when it succeeds.)
  if (leafKeepsEntries && core_->settle(*this, path) == Status::ok &&
      FileCore::loadCurrent(*core_, *this, path, at.currentKey_, at.currentRecno_, 0) == Status::ok) {
    at.path_.swap(path);
    at.generation_ = generation_;
  }
  return Status::ok;
}

Status Tag::replace(std::string_view oldKey, std::string_view newKey, std::uint32_t recno) {
  std::string a, b;
  if (!core_ || !FileCore::normaliseKey(*this, oldKey, a) || !FileCore::normaliseKey(*this, newKey, b))
    return Status::invalidArgument;
  if (a == b) return Status::ok;
  if (unique_) {
    const Status c = contains(b);
    if (c == Status::ok) return Status::duplicate;
    if (c != Status::end) return c;
  }
  Status st = remove(a, recno);
  if (st != Status::ok) return st;
  return insert(b, recno);
}

Status Tag::contains(std::string_view key) {
  Status st = core_->begin(*this, false);
  if (st != Status::ok) return st;
  std::string& k = core_->keyScratch;
  if (!FileCore::normaliseKey(*this, key, k)) return Status::invalidArgument;
  const auto* kp = reinterpret_cast<const std::uint8_t*>(k.data());
  std::vector<Cursor::Step>& path = core_->pathScratch;
  if ((st = core_->lowerBound(*this, {kp, keyLength_, false, 0}, path)) != Status::ok) return st;
  if ((st = core_->settle(*this, path)) != Status::ok) return st;
  FileCore::Block* b;
  if ((st = core_->getBlock(path.back().page, b)) != Status::ok) return st;
  const std::uint8_t* it = FileCore::item(*this, b, static_cast<std::uint32_t>(path.back().index));
  return FileCore::compareFull(*this, it + 4, kp) == 0 ? Status::ok : Status::end;
}

Status Tag::rebuild(const KeyBatch& batch, std::size_t* droppedDuplicates) {
  Status st = core_->begin(*this, true);
  if (st != Status::ok) return st;
  if (batch.keyLength() != keyLength_) return Status::invalidArgument;
  // A damaged tree is simply abandoned: rebuilding is how it gets repaired.
  std::vector<std::uint32_t> old;
  if (core_->collectPages(*this, old) != Status::ok) old.clear();
  std::vector<std::uint32_t> order;
  std::size_t dropped = 0;
  FileCore::sortBatch(*this, batch, order, dropped);
  if (droppedDuplicates) *droppedDuplicates = dropped;
  // Other tags' changes go out first: the cache is dropped below.
  if ((st = core_->flushBlocks()) != Status::ok) return st;
  core_->discardCache();
  // Old pages first, in file order, so a rebuild of the same size stays in place.
  std::size_t reuse = 0;
  auto alloc = [&](std::uint32_t& page) {
    if (reuse < old.size()) {
      page = old[reuse++];
      return Status::ok;
    }
    return core_->allocPage(page);
  };
  FileCore::BlockWriter writer{*core_, {}, 0};
  std::uint32_t pages = 0;
  st = core_->buildTree(*this, batch, order, alloc, writer, pages);
  if (st == Status::ok) st = writer.flush();
  for (; st == Status::ok && reuse < old.size(); ++reuse) st = core_->freePage(old[reuse]);
  leafDepth_ = -1;
  ++generation_;
  if (st != Status::ok) return st;
  std::vector<std::uint8_t> hdr(core_->blockBytes);
  rootDirty_ = false;
  core_->buildTagHeader(*this, hdr.data(), pages + core_->blockPages, !order.empty());
  if ((st = core_->writeAt(std::uint64_t(headerPage_) * kPageBytes, hdr.data(), hdr.size())) != Status::ok)
    return st;
  return core_->writeHeader();
}

Status Tag::check(std::size_t* entries) {
  Cursor c(*this);
  std::size_t n = 0;
  Status st = c.first();
  while (st == Status::ok) {
    ++n;
    st = c.next();
  }
  if (entries) *entries = n;
  if (st != Status::end) return st;
  if (!counted_) return Status::ok;
  std::uint64_t total = 0;
  if ((st = core_->checkTotals(*this, rootPage_, 1, total)) != Status::ok) return st;
  return total == n ? Status::ok : Status::corrupt;
}

Status Tag::entries(std::size_t& count) {
  count = 0;
  Status st = core_->begin(*this, false);
  if (st != Status::ok) return st;
  if (counted_) {
    std::uint64_t n = 0;
    st = core_->totalEntries(*this, n);
    count = static_cast<std::size_t>(n);
    return st;
  }
  Cursor c(*this);
  if ((st = c.first()) != Status::ok) return st == Status::end ? Status::ok : st;
  return c.countTo(nullptr, count);
}

// ---- Cursor -----------------------------------------------------------------

Cursor::Cursor(Tag& tag) : tag_(&tag) {}


Status Cursor::first() {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  valid_ = false;
  generation_ = tag_->generation_;
  if ((st = tag_->core_->edge(*tag_, path_, true)) != Status::ok) return st;
  if ((st = FileCore::loadCurrent(*tag_->core_, *tag_, path_, currentKey_, currentRecno_, 0)) != Status::ok) return st;
  valid_ = true;
  return Status::ok;
}

Status Cursor::last() {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  valid_ = false;
  generation_ = tag_->generation_;
  if ((st = tag_->core_->edge(*tag_, path_, false)) != Status::ok) return st;
  if ((st = FileCore::loadCurrent(*tag_->core_, *tag_, path_, currentKey_, currentRecno_, 0)) != Status::ok) return st;
  valid_ = true;
  return Status::ok;
}

Status Cursor::next() {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  if (!valid_) return Status::end;
  FileCore& core = *tag_->core_;
  if (generation_ != tag_->generation_) {
    // The tree changed under us: find our entry again.
    generation_ = tag_->generation_;
    const auto* kp = reinterpret_cast<const std::uint8_t*>(currentKey_.data());
    if ((st = core.lowerBound(*tag_, {kp, tag_->keyLength_, true, currentRecno_}, path_)) != Status::ok)
      return valid_ = false, st;
    st = core.settle(*tag_, path_);
    if (st != Status::ok) return valid_ = false, st;
    FileCore::Block* b;
    if ((st = core.getBlock(path_.back().page, b)) != Status::ok) return valid_ = false, st;
    const std::uint8_t* it = FileCore::item(*tag_, b, static_cast<std::uint32_t>(path_.back().index));
    if (get32(it) != currentRecno_ || FileCore::compareFull(*tag_, it + 4, kp) != 0) {
      // Our entry went; the one found is already the next.
      st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, 1);
      if (st != Status::ok) valid_ = false;
      return st;
    }
  } else if (!path_.empty()) {
    // The next entry in the same leaf, the common step of a walk: one
    // look at the block for the step and the load together.
    FileCore::Block* b;
    if ((st = core.getBlock(path_.back().page, b)) != Status::ok) return valid_ = false, st;
    const int n = static_cast<int>(std::min(FileCore::count(b), core.readLimit(*tag_)));
    if (path_.back().index >= 0 && path_.back().index + 1 < n) {
      ++path_.back().index;
      st = FileCore::loadFrom(*tag_, b, path_, currentKey_, currentRecno_, 1);
      if (st != Status::ok) valid_ = false;
      return st;
    }
  }
  st = core.step(*tag_, path_, true);
  if (st == Status::ok) st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, 1);
  if (st != Status::ok) valid_ = false;
  return st;
}

std::size_t Cursor::following(std::uint32_t* recnos, std::size_t most) const {
  if (!valid_ || path_.empty() || path_.back().index < 0 || generation_ != tag_->generation_ || !tag_->core_)
    return 0;
  const FileCore& core = *tag_->core_;
  const FileCore::Block* b = core.cache.find(path_.back().page);
  if (!b || !b->data.data()) return 0;
  const std::uint32_t n = std::min(FileCore::count(b), core.readLimit(*tag_));
  const auto from = static_cast<std::uint32_t>(path_.back().index) + 1;
  if (from >= n) return 0;
  const std::size_t got = std::min<std::size_t>(most, n - from);
  const std::uint8_t* it = FileCore::item(*tag_, b, from);
  const auto stride = static_cast<std::size_t>(tag_->itemLength_);
  for (std::size_t i = 0; i < got; ++i, it += stride) recnos[i] = get32(it);
  return got;
}

std::uint32_t Cursor::stepInLeaf(int step) {
  if (!valid_ || path_.empty() || generation_ != tag_->generation_ || tag_->dropped_ || !tag_->core_) return 0;
  FileCore& core = *tag_->core_;
  FileCore::Block* b = core.fd >= 0 ? core.cache.find(path_.back().page) : nullptr;
  const auto length = static_cast<std::size_t>(tag_->keyLength_);
  if (!b || !b->data.data() || currentKey_.size() != length) return 0;
  const int n = static_cast<int>(std::min(FileCore::count(b), core.readLimit(*tag_)));
  const int from = path_.back().index, to = from + step;
  if (from < 0 || from >= n || to < 0 || to >= n) return 0;
  const std::uint8_t* it = FileCore::item(*tag_, b, static_cast<std::uint32_t>(to));
  const std::uint32_t recno = get32(it);
  int c = FileCore::compareFull(*tag_, it + 4, reinterpret_cast<const std::uint8_t*>(currentKey_.data()));
  if (c == 0) c = (recno > currentRecno_) - (recno < currentRecno_);
  if (c != step) return 0;
  core.touch(b);
  path_.back().index = to;
  copyKeyBytes(currentKey_.data(), it + 4, length);
  currentRecno_ = recno;
  return recno;
}

Status Cursor::prev() {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  if (!valid_) return Status::end;
  FileCore& core = *tag_->core_;
  if (generation_ != tag_->generation_) {
    generation_ = tag_->generation_;
    const auto* kp = reinterpret_cast<const std::uint8_t*>(currentKey_.data());
    if ((st = core.lowerBound(*tag_, {kp, tag_->keyLength_, true, currentRecno_}, path_)) != Status::ok)
      return valid_ = false, st;
    st = core.settle(*tag_, path_);
    if (st == Status::end) {
      // Everything lies before our old entry: the predecessor is the last.
      if ((st = core.edge(*tag_, path_, false)) != Status::ok) return valid_ = false, st;
      st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, -1);
      if (st != Status::ok) valid_ = false;
      return st;
    }
    if (st != Status::ok) return valid_ = false, st;
  }
  st = core.step(*tag_, path_, false);
  if (st == Status::ok) st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, -1);
  if (st != Status::ok) valid_ = false;
  return st;
}

namespace {

// The bytes a seek compares: the key cut to the tag's length (character
// and logical keys) or whole. In place, unless they are the cursor's own
// key, which the move overwrites.
bool seekBytes(const Tag& t, std::string_view key, const std::string& own, std::string& scratch,
               std::string_view& out) {
  if (t.type() == KeyType::character || t.type() == KeyType::logical)
    key = key.substr(0, static_cast<std::size_t>(t.keyLength()));
  else if (key.size() != static_cast<std::size_t>(t.keyLength()))
    return false;
  const std::less<const char*> before;
  if (!key.empty() && !before(key.data(), own.data()) && before(key.data(), own.data() + own.size())) {
    scratch.assign(key);
    key = scratch;
  }
  out = key;
  return true;
}

}  // namespace

Status Cursor::seek(std::string_view key) {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  const bool wasCurrent = current();
  valid_ = false;
  generation_ = tag_->generation_;
  std::string_view k;
  if (!seekBytes(*tag_, key, currentKey_, probe_, k)) return Status::invalidArgument;
  FileCore& core = *tag_->core_;
  const Probe p{reinterpret_cast<const std::uint8_t*>(k.data()), static_cast<int>(k.size()), false, 0};
  if (FileCore::pastTail(*tag_, p)) return Status::end;
  const FileCore::Block* leafBlock = nullptr;
  if (wasCurrent && core.lowerBoundInLeaf(*tag_, p, path_, &leafBlock, seekAtPlace_)) {
    // The place is in the leaf in hand (its index below its count).
    st = FileCore::loadFrom(*tag_, leafBlock, path_, currentKey_, currentRecno_, 0);
  } else {
    if ((st = core.lowerBound(*tag_, p, path_)) != Status::ok) return st;
    const std::uint32_t leaf = path_.back().page;
    if ((st = core.settle(*tag_, path_)) != Status::ok) {
      if (st == Status::end) core.noteTail(*tag_, leaf);
      return st;
    }
    st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, 0);
  }
  if (st != Status::ok) return st;
  valid_ = true;
  return FileCore::compareProbe(*tag_, reinterpret_cast<const std::uint8_t*>(currentKey_.data()), p) == 0
             ? Status::ok
             : Status::after;
}

void Cursor::copyPosition(const Cursor& other) {
  copyEntry(other);
  // A few levels, copied in place: a move keeps one copy aside each time.
  const std::size_t depth = other.path_.size();
  if (path_.size() == depth)
    for (std::size_t i = 0; i < depth; ++i) path_[i] = other.path_[i];
  else
    path_.assign(other.path_.begin(), other.path_.end());
  generation_ = other.generation_;
}

void Cursor::copyEntry(const Cursor& other) {
  tag_ = other.tag_;
  generation_ = tag_->generation_ - 1;  // the tag's count only grows: never current again
  valid_ = other.valid_;
  if (currentKey_.size() == other.currentKey_.size())
    copyKeyBytes(currentKey_.data(), other.currentKey_.data(), currentKey_.size());
  else
    currentKey_ = other.currentKey_;
  currentRecno_ = other.currentRecno_;
}

bool Cursor::current() const { return valid_ && tag_ && generation_ == tag_->generation_; }

Status Cursor::matches(std::string_view key) {
  std::string_view k;
  if (!seekBytes(*tag_, key, currentKey_, probe_, k)) return Status::invalidArgument;
  const Probe p{reinterpret_cast<const std::uint8_t*>(k.data()), static_cast<int>(k.size()), false, 0};
  return FileCore::compareProbe(*tag_, reinterpret_cast<const std::uint8_t*>(currentKey_.data()), p) == 0
             ? Status::ok
             : Status::after;
}

Status Cursor::seekNext(std::string_view key) {
  std::string_view k;
  if (!seekBytes(*tag_, key, currentKey_, probe_, k)) return Status::invalidArgument;
  const Probe p{reinterpret_cast<const std::uint8_t*>(k.data()), static_cast<int>(k.size()), false, 0};
  if (!valid_ ||
      FileCore::compareProbe(*tag_, reinterpret_cast<const std::uint8_t*>(currentKey_.data()), p) != 0)
    return seek(key);
  const Status st = next();
  if (st != Status::ok) return st;
  return FileCore::compareProbe(*tag_, reinterpret_cast<const std::uint8_t*>(currentKey_.data()), p) == 0
             ? Status::ok
             : Status::after;
}

Status Cursor::seekEntry(std::string_view key, std::uint32_t recno) {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  valid_ = false;
  generation_ = tag_->generation_;
  std::string& k = probe_;
  if (!FileCore::normaliseKey(*tag_, key, k)) return Status::invalidArgument;
  FileCore& core = *tag_->core_;
  const Probe p{reinterpret_cast<const std::uint8_t*>(k.data()), tag_->keyLength_, true, recno};
  if ((st = core.lowerBound(*tag_, p, path_)) != Status::ok) return st;
  if ((st = core.settle(*tag_, path_)) != Status::ok) return st;
  if ((st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, 0)) != Status::ok) return st;
  valid_ = true;
  return FileCore::compareEntryProbe(*tag_, reinterpret_cast<const std::uint8_t*>(currentKey_.data()),
                                     currentRecno_, p) == 0
             ? Status::ok
             : Status::after;
}

Status Cursor::countTo(const Cursor* end, std::size_t& entries) {
  entries = 0;
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  if (!valid_) return Status::ok;
  const bool bounded = end && end->valid_;
  if (generation_ != tag_->generation_ || (bounded && end->generation_ != tag_->generation_))
    return Status::invalidArgument;
  FileCore& core = *tag_->core_;
  if (tag_->counted_) {
    std::uint64_t from = 0, to = 0;
    if ((st = core.rankOf(*tag_, path_, from)) != Status::ok) return st;
    if ((st = bounded ? core.rankOf(*tag_, end->path_, to) : core.totalEntries(*tag_, to)) != Status::ok) return st;
    entries = to > from ? static_cast<std::size_t>(to - from) : 0;
    return Status::ok;
  }
  std::vector<Step> path = path_;
  for (;;) {
    FileCore::Block* b;
    if ((st = core.getBlock(path.back().page, b)) != Status::ok) return st;
    const int n = static_cast<int>(FileCore::count(b));
    const int from = path.back().index;
    if (bounded && end->path_.back().page == path.back().page) {
      if (end->path_.back().index > from) entries += static_cast<std::size_t>(end->path_.back().index - from);
      return Status::ok;
    }
    if (n > from) entries += static_cast<std::size_t>(n - from);
    if (n == 0) return Status::ok;
    path.back().index = n - 1;
    st = core.step(*tag_, path, true);
    if (st == Status::end) return Status::ok;
    if (st != Status::ok) return st;
  }
}

Status Cursor::position(std::size_t& index) {
  index = 0;
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  if (!valid_) return Status::end;
  if (generation_ != tag_->generation_) {
    // Found again as next() would.
    const auto* kp = reinterpret_cast<const std::uint8_t*>(currentKey_.data());
    generation_ = tag_->generation_;
    if ((st = tag_->core_->lowerBound(*tag_, {kp, tag_->keyLength_, true, currentRecno_}, path_)) != Status::ok)
      return valid_ = false, st;
  }
  if (tag_->counted_) {
    std::uint64_t rank = 0;
    st = tag_->core_->rankOf(*tag_, path_, rank);
    index = static_cast<std::size_t>(rank);
    return st;
  }
  Cursor from(*tag_);
  if ((st = from.first()) != Status::ok) return st;
  return from.countTo(this, index);
}

Status Cursor::moveTo(std::size_t index) {
  Status st = tag_->core_->begin(*tag_, false);
  if (st != Status::ok) return st;
  valid_ = false;
  generation_ = tag_->generation_;
  FileCore& core = *tag_->core_;
  if (tag_->counted_) {
    st = core.descendToEntry(*tag_, index, path_);
  } else {
    // Leaf by leaf from the first.
    st = core.edge(*tag_, path_, true);
    while (st == Status::ok) {
      FileCore::Block* b;
      if ((st = core.getBlock(path_.back().page, b)) != Status::ok) return st;
      const std::size_t n = FileCore::count(b);
      const std::size_t left = n - static_cast<std::size_t>(path_.back().index);
      if (index < left) {
        path_.back().index += static_cast<int>(index);
        break;
      }
      index -= left;
      path_.back().index = static_cast<int>(n) - 1;
      st = core.step(*tag_, path_, true);
    }
  }
  if (st != Status::ok) return st;
  if ((st = FileCore::loadCurrent(core, *tag_, path_, currentKey_, currentRecno_, 0)) != Status::ok) return st;
  valid_ = true;
  return Status::ok;
}

// ---- MdxFile ----------------------------------------------------------------

MdxFile::MdxFile() : core_(std::make_unique<FileCore>()), stamp_(core_.get()) {}
MdxFile::MdxFile(std::unique_ptr<FileCore> core) : core_(std::move(core)), stamp_(core_.get()) {}
MdxFile::~MdxFile() { close(); }

namespace {

Status validateDefinitions(const std::vector<TagDefinition>& defs) {
  if (defs.size() > static_cast<std::size_t>(kMaxTags)) return Status::tooManyTags;
  std::vector<std::string> names;
  for (const auto& d : defs) {
    const std::string name = upper(d.name);
    if (name.empty() || name.size() > static_cast<std::size_t>(kMaxTagNameLength) || !isPlainName(name))
      return Status::invalidArgument;
    if (std::find(names.begin(), names.end(), name) != names.end()) return Status::invalidArgument;
    names.push_back(name);
    if (d.expression.empty() || d.expression.size() > static_cast<std::size_t>(kMaxExpressionLength) ||
        d.filter.size() > static_cast<std::size_t>(kMaxExpressionLength))
      return Status::invalidArgument;
    if (d.expression.find('\0') != std::string::npos || d.filter.find('\0') != std::string::npos)
      return Status::invalidArgument;
    if (d.type != KeyType::character && d.type != KeyType::numeric && d.type != KeyType::date &&
        d.type != KeyType::logical)
      return Status::invalidArgument;
    if (d.type == KeyType::character &&
        (d.keyLength < 1 || d.keyLength > kMaxCharacterKeyLength))
      return Status::invalidArgument;
  }
  return Status::ok;
}

}  // namespace

Status MdxFile::create(const std::string& path, std::string_view dataFileName,
                       const std::vector<TagDefinition>& defs, std::unique_ptr<MdxFile>& out,
                       bool production) {
  Status st = validateDefinitions(defs);
  if (st != Status::ok) return st;
  std::unique_ptr<MdxFile> f(new MdxFile());
  FileCore& c = *f->core_;
  // The program's own file is written over in place; a link or anything
  // else planted at the name is replaced first, never written through.
  c.fd = platform::OpenCreatedFile(path, false, 0644);
  if (c.fd < 0) return Status::ioError;
  // Other processes' handles on the file this one replaces know that file
  // by its header, counter included: the new file's counter goes on from
  // there, so that no handle takes the new tags' pages for the old ones.
  // The file is written over in place, marked before the first byte of it
  // changes: a reader without the lock sees a writer at work (its mapped
  // first page stays in the file all along), and a create that stops
  // halfway leaves a file the next lock holder rebuilds.
  std::uint8_t replaced[kHeaderCompareBytes];
  const bool replacing = ::pread(c.fd, replaced, sizeof replaced, 0) == static_cast<ssize_t>(sizeof replaced);
  c.header.fill(0);
  if (replacing) put32(&c.header[kChangeCounterOffset], get32(&replaced[kChangeCounterOffset]) + 1);
  if ((st = c.setMark()) != Status::ok) return st;
  c.header[0] = 2;
  headerDateToday(&c.header[1]);
  const std::string base = upper(dataFileName.substr(0, 16));
  std::memcpy(&c.header[4], base.data(), base.size());
  put16(&c.header[20], static_cast<std::uint16_t>(c.blockPages));
  put16(&c.header[22], static_cast<std::uint16_t>(c.blockBytes));
  c.header[24] = production ? 1 : 0;
  c.header[25] = kTagTableEntries;
  c.header[26] = kTagEntryBytes;
  c.nextPage = kHeaderPages;
  for (const auto& d : defs) {
    auto t = std::unique_ptr<Tag>(new Tag());
    t->core_ = &c;
    t->name_ = upper(d.name);
    t->expression_ = d.expression;
    t->filter_ = d.filter;
    t->type_ = d.type;
    const int fixed = fixedKeyLength(d.type);
    t->keyLength_ = fixed != 0 ? fixed : d.keyLength;
    t->itemLength_ = (t->keyLength_ + 4 + 3) / 4 * 4;
    t->maxKeys_ = static_cast<int>((c.blockBytes - 12) / static_cast<std::uint32_t>(t->itemLength_));
    t->readLimit_ = (c.blockBytes - 8) / static_cast<std::uint32_t>(t->itemLength_);
    t->unique_ = d.unique;
    t->descending_ = d.descending;
    t->counted_ = true;  // an empty root leaf
    t->headerPage_ = c.nextPage;
    t->rootPage_ = c.nextPage + c.blockPages;
    c.nextPage += 2 * c.blockPages;
    c.tags.push_back(std::move(t));
  }
  c.buildTagTable();
  put32(&c.header[32], c.nextPage);
  std::vector<std::uint8_t> image(std::size_t(c.nextPage) * kPageBytes, 0);
  for (const auto& t : c.tags)
    c.buildTagHeader(*t, image.data() + std::size_t(t->headerPage_) * kPageBytes, c.blockPages, false);
  headerDateToday(&c.header[44]);
  std::memcpy(image.data(), c.header.data(), kHeaderBytes);
  if ((st = c.writeAt(0, image.data(), image.size())) != Status::ok) return st;
  if (::ftruncate(c.fd, static_cast<off_t>(image.size())) != 0) return Status::ioError;
  // The mark stays until the first flush (or the reindex that fills the
  // tags) has moved the counter past every state between.
  c.pagesSinceMark = true;
  out = std::move(f);
  return Status::ok;
}

namespace {

// The parsed tags and cached pages of a file no handle has open any more,
// kept for the next open of the same file (shared workstations open and
// close the same tables on every lookup). They hold no descriptor and no
// mapping. The next open takes them only when the file's header still
// reads as they left it, as refresh() keeps its pages: every writer moves
// the change counter there.
class IdleCores {
 public:
  static IdleCores& instance() {
    static IdleCores* idle = new IdleCores();  // never destroyed: handles may close during exit
    return *idle;
  }

  void put(std::unique_ptr<FileCore> core, const struct timespec& changedAt) {
    std::unique_ptr<FileCore> replaced;  // freed outside the lock
    std::lock_guard<std::mutex> guard(mutex_);
    for (Entry& e : entries_)
      if (e.core->device == core->device && e.core->inode == core->inode) {
        replaced = std::exchange(e.core, std::move(core));
        e.changedAt = changedAt;
        e.at = std::chrono::steady_clock::now();
        return;
      }
    entries_.push_back({std::move(core), changedAt, std::chrono::steady_clock::now()});
    if (entries_.size() > kMostIdle) entries_.erase(entries_.begin());
  }

  // The core left by the last close of the file, when its status change
  // time is still the one seen then (a file made anew under a reused inode
  // has another).
  std::unique_ptr<FileCore> take(const struct stat& sb) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    std::unique_ptr<FileCore> found;
    for (std::size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      const bool same = e.core->device == sb.st_dev && e.core->inode == sb.st_ino;
      if (same && e.changedAt.tv_sec == sb.st_ctim.tv_sec && e.changedAt.tv_nsec == sb.st_ctim.tv_nsec)
        found = std::move(e.core);
      if (same || now - e.at > kMostIdleTime) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return found;
  }

 private:
  struct Entry {
    std::unique_ptr<FileCore> core;
    struct timespec changedAt;
    std::chrono::steady_clock::time_point at;
  };
  static constexpr std::size_t kMostIdle = 8;
  static constexpr std::chrono::seconds kMostIdleTime{60};
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// Pages a core may keep while idle: more is an exclusive run's cache.
constexpr std::size_t kMostIdleBytes = 8u << 20;

// The header bytes of a mapped first page, when no writer is at work on
// the file: its mark clear and its counter the same after the copy as before
// (every writer marks the file before its first change and moves the counter
// before it clears the mark).
bool unlockedHeader(const std::uint8_t* page, std::uint8_t* out) {
  const auto* counter = reinterpret_cast<const std::uint32_t*>(page + kChangeCounterOffset);
  const auto* mark = reinterpret_cast<const std::uint32_t*>(page + kWriteMarkOffset);
  const std::uint32_t before = __atomic_load_n(counter, __ATOMIC_ACQUIRE);
  if (__atomic_load_n(mark, __ATOMIC_ACQUIRE) != 0) return false;
  std::memcpy(out, page, kHeaderCompareBytes);
  __atomic_thread_fence(__ATOMIC_ACQUIRE);
  return __atomic_load_n(mark, __ATOMIC_ACQUIRE) == 0 && __atomic_load_n(counter, __ATOMIC_ACQUIRE) == before;
}

}  // namespace

Status MdxFile::open(const std::string& path, std::unique_ptr<MdxFile>& out, bool readOnly) {
  return open(path, out, readOnly, nullptr);
}

Status MdxFile::open(const std::string& path, std::unique_ptr<MdxFile>& out, bool readOnly,
                     const std::function<bool()>& lock) {
  bool locked = !lock;  // no lock asked for: the caller holds it or needs none
  // The data folder is shared: a FIFO or a device at the name, or a link to
  // one, is refused unread and never waited on; a site's link to a regular
  // file is followed.
  platform::ReadResult refused;
  struct stat sb {};
  const int fd = platform::OpenRegularFollowingLinks(path, refused, sb, readOnly ? O_RDONLY : O_RDWR);
  if (fd < 0) {
    if (!locked) lock();  // a missing file fails as it did under the lock
    return Status::ioError;
  }
  std::unique_ptr<FileCore> idle = IdleCores::instance().take(sb);
  const auto adopt = [&] {
    idle->fd = fd;
    idle->readOnly = readOnly;
    idle->keepable = false;
    idle->capacity = FileCore::kDefaultCapacity;  // the opener sets its own
    idle->openedChangeTime = sb.st_ctim;
    idle->unwrittenSinceOpen = true;
    out.reset(new MdxFile(std::move(idle)));
    return Status::ok;
  };
  if (!locked) {
    std::uint8_t now[kHeaderCompareBytes];
    const std::uint8_t* page = idle ? HeaderMaps::instance().find(sb.st_dev, sb.st_ino) : nullptr;
    const bool same = page && static_cast<std::uint64_t>(sb.st_size) == idle->fileSize &&
                      unlockedHeader(page, now) && std::memcmp(now, idle->header.data(), sizeof now) == 0;
    if (page) HeaderMaps::instance().release(page);
    if (same) return adopt();
    // Under the lock from here, the file measured again: a writer may have
    // grown or rewritten it since the look, and the core left by the close
    // holds only while the change time is still the one it was taken for.
    const struct timespec seen = sb.st_ctim;
    if (!lock() || ::fstat(fd, &sb) != 0) {
      ::close(fd);
      return Status::ioError;
    }
    if (sb.st_ctim.tv_sec != seen.tv_sec || sb.st_ctim.tv_nsec != seen.tv_nsec) idle.reset();
  }
  if (idle) {
    std::uint8_t now[kHeaderCompareBytes];
    idle->fd = fd;  // for the read below
    // The header as the file has it: from its first page where that is
    // still mapped (the same bytes a read brings, on the file systems that
    // are mapped at all), else read.
    bool read = false;
    if (const std::uint8_t* page = HeaderMaps::instance().find(sb.st_dev, sb.st_ino)) {
      std::memcpy(now, page, sizeof now);
      HeaderMaps::instance().release(page);
      read = true;
    }
    if (static_cast<std::uint64_t>(sb.st_size) == idle->fileSize &&
        (read || idle->readAt(0, now, sizeof now) == Status::ok) &&
        std::memcmp(now, idle->header.data(), sizeof now) == 0)
      return adopt();
    idle->fd = -1;
  }
  std::unique_ptr<MdxFile> f(new MdxFile());
  FileCore& c = *f->core_;
  c.readOnly = readOnly;
  c.fd = fd;
  Status st = c.loadHeader(&sb);
  if (st != Status::ok) return st;
  if ((st = c.parseTags(c.tags)) != Status::ok) return st;
  c.openedChangeTime = sb.st_ctim;
  c.unwrittenSinceOpen = true;
  out = std::move(f);
  return Status::ok;
}

Status MdxFile::close() {
  if (!core_ || core_->fd < 0) return Status::ok;
  FileCore& c = *core_;
  const Status st = c.readOnly ? Status::ok : c.flushAll();
  const bool keep = st == Status::ok && c.keepable && c.identified && !c.hold && !c.ownMark && !c.headerDirty &&
                    c.dirtyBlocks == 0 && c.slabTotal <= kMostIdleBytes && c.droppedTags.empty();
  struct stat sb {};
  if (keep && c.unwrittenSinceOpen) sb.st_ctim = c.openedChangeTime;
  const bool kept = keep && (c.unwrittenSinceOpen || (::fstat(c.fd, &sb) == 0 && sb.st_dev == c.device &&
                                                      sb.st_ino == c.inode &&
                                                      static_cast<std::uint64_t>(sb.st_size) == c.fileSize));
  if (!kept) c.discardCache();
  c.unmap();
  const int rc = ::close(c.fd);
  c.fd = -1;
  if (kept && rc == 0) {
    IdleCores::instance().put(std::exchange(core_, std::make_unique<FileCore>()), sb.st_ctim);
    stamp_ = core_.get();
  }
  if (st != Status::ok) return st;
  return rc == 0 ? Status::ok : Status::ioError;
}

Status MdxFile::flush(bool durable) {
  if (core_->fd < 0) return Status::invalidArgument;
  if (core_->readOnly) return Status::ok;
  const Status st = core_->flushAll();
  if (st != Status::ok || !durable) return st;
  return ::fdatasync(core_->fd) == 0 ? Status::ok : Status::ioError;
}

Status MdxFile::refresh() {
  FileCore& c = *core_;
  if (c.fd < 0) return Status::invalidArgument;
  // Our own changes first: only the lock holder has any, and after they are
  // out the file header equals ours.
  // A holder of changes is the only writer: its header already differs
  // from the file's (free list, page count) and its pages must not go.
  if (c.hold) return Status::ok;
  Status st = c.readOnly ? Status::ok : c.flushAll();
  if (st != Status::ok) return st;
  // The header as the file has it: from the mapped first page where there
  // is one (the bytes a read brings), else read; a page the file no longer
  // reaches is read, and fails as a short file.
  std::uint8_t now[kHeaderCompareBytes];
  if (!(c.mapped && guardedCopy(now, c.mapped, sizeof now)) && (st = c.readAt(0, now, sizeof now)) != Status::ok)
    return st;
  if (std::memcmp(now, c.header.data(), sizeof now) == 0) return Status::ok;
  c.discardCache();
  const auto saved = c.header;
  if ((st = c.loadHeader()) != Status::ok) {
    c.header = saved;
    return st;
  }
  std::vector<std::unique_ptr<Tag>> fresh;
  if ((st = c.parseTags(fresh)) != Status::ok) return st;
  // Keep our Tag objects (handed out to the engine) and update them in place.
  std::vector<std::unique_ptr<Tag>> next;
  for (auto& nt : fresh) {
    auto it = std::find_if(c.tags.begin(), c.tags.end(),
                           [&](const std::unique_ptr<Tag>& t) { return t && t->name_ == nt->name_; });
    if (it != c.tags.end()) {
      Tag& keep = **it;
      const std::uint64_t gen = keep.generation_;
      keep = std::move(*nt);
      keep.generation_ = gen + 1;
      next.push_back(std::move(*it));
    } else {
      next.push_back(std::move(nt));
    }
  }
  for (auto& old : c.tags) {
    if (!old) continue;
    old->dropped_ = true;
    ++old->generation_;
    c.droppedTags.push_back(std::move(old));
  }
  c.tags = std::move(next);
  ++c.tagReads;
  return Status::ok;
}

Status MdxFile::beginWrite() {
  FileCore& c = *core_;
  if (c.fd < 0) return Status::invalidArgument;
  if (c.readOnly) return Status::readOnly;
  return c.ownMark ? Status::ok : c.setMark();
}

bool mapsCoherently(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case RAMFS_MAGIC:
      return true;
    default:
      return false;
  }
}

bool guardMappedFaults() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = onBusError;
    // NODEFER: the jump leaves the handler without restoring the mask.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    return sigaction(SIGBUS, &sa, &gPreviousBusHandler) == 0;
  }();
  return installed;
}

bool guardedCopy(void* out, const void* from, std::size_t size) {
  sigjmp_buf guard;
  if (sigsetjmp(guard, 0) != 0) return false;
  tMapGuard = &guard;
  std::memcpy(out, from, size);
  tMapGuard = nullptr;
  return true;
}

bool MdxFile::mapHeader() {
  FileCore& c = *core_;
  if (c.mapped) return true;
  if (c.fd < 0) return false;
  if (!c.identified) {  // a file this handle created
    struct stat sb {};
    if (::fstat(c.fd, &sb) != 0) return false;
    c.device = sb.st_dev;
    c.inode = sb.st_ino;
    c.identified = true;
  }
  // A handle that may write takes a page mapped writable, mapping one of
  // its own beside a read-only handle's; any other takes whichever there is.
  HeaderMaps& maps = HeaderMaps::instance();
  if (!c.readOnly && (c.storable = maps.find(c.device, c.inode, true))) {
    c.mapped = c.storable;
    return true;
  }
  if (c.readOnly && (c.mapped = maps.find(c.device, c.inode))) return true;
  if (!mapsCoherently(c.fd)) return false;  // network and other file systems: under the lock
  if (!c.readOnly && guardMappedFaults()) {
    void* p = ::mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, c.fd, 0);
    if (p != MAP_FAILED) {
      c.mapped = c.storable = static_cast<std::uint8_t*>(p);
      maps.add(c.device, c.inode, c.storable, true);
      return true;
    }
  }
  // A read-only handle's page: this one's header goes by writes.
  if (!c.readOnly && (c.mapped = maps.find(c.device, c.inode))) return true;
  void* p = ::mmap(nullptr, kMapBytes, PROT_READ, MAP_SHARED, c.fd, 0);
  if (p == MAP_FAILED) return false;
  c.mapped = static_cast<const std::uint8_t*>(p);
  maps.add(c.device, c.inode, static_cast<std::uint8_t*>(p), false);
  return true;
}

bool MdxFile::headerMapped() const { return core_->mapped != nullptr; }

bool MdxFile::writeMarked() const { return !core_->ownMark && core_->marked(); }

void MdxFile::holdChanges(bool hold) {
  core_->hold = hold;
  if (!hold) core_->trim();
}

bool MdxFile::hasChanges() const {
  const FileCore& c = *core_;
  if (c.dirtyBlocks || c.headerDirty || c.ownMark) return true;
  for (const auto& t : c.tags)
    if (t->rootDirty_) return true;
  return false;
}

std::uint64_t MdxFile::tagReads() const { return core_->tagReads; }

int MdxFile::tagCount() const { return static_cast<int>(core_->tags.size()); }

Tag* MdxFile::tag(int index) {
  if (index < 0 || index >= tagCount()) return nullptr;
  return core_->tags[static_cast<std::size_t>(index)].get();
}

Tag* MdxFile::findTag(std::string_view name) {
  const std::string wanted = upper(name);
  for (auto& t : core_->tags)
    if (t->name_ == wanted) return t.get();
  return nullptr;
}

Tag* MdxFile::nextTag(const Tag* tag) {
  auto& tags = core_->tags;
  if (!tag) return tags.empty() ? nullptr : tags.front().get();
  for (std::size_t i = 0; i + 1 < tags.size(); ++i)
    if (tags[i].get() == tag) return tags[i + 1].get();
  return nullptr;
}

std::string MdxFile::dataFileName() const {
  std::string name;
  readCString(core_->header.data(), 4, 20, name);  // 16 bytes, may be unterminated
  if (name.empty() && core_->header[4] != 0)
    name.assign(reinterpret_cast<const char*>(&core_->header[4]), 16);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool MdxFile::production() const { return core_->header[24] != 0; }

void MdxFile::keepWhenClosed() { core_->keepable = true; }

void MdxFile::setCacheCapacity(std::size_t blocks) {
  core_->capacity = std::max(blocks, kMinCache);
}

namespace {
std::atomic<void (*)()> reindexStepHook{nullptr};
void reindexStep() {
  if (auto hook = reindexStepHook.load(std::memory_order_relaxed)) hook();
}
}  // namespace

void setReindexStepHook(void (*hook)()) { reindexStepHook = hook; }

Status MdxFile::reindex(const std::vector<KeyBatch>& batches, std::vector<std::size_t>* droppedDuplicates) {
  FileCore& c = *core_;
  if (c.fd < 0) return Status::invalidArgument;
  if (c.readOnly) return Status::readOnly;
  if (batches.size() != c.tags.size()) return Status::invalidArgument;
  for (std::size_t i = 0; i < batches.size(); ++i)
    if (batches[i].keyLength() != c.tags[i]->keyLength_) return Status::invalidArgument;
  if (droppedDuplicates) droppedDuplicates->assign(batches.size(), 0);
  c.discardCache();  // every page is written anew
  // Marked while the pages are rewritten, if no writer marked it before.
  if (!c.marked())
    if (Status st = c.setMark(); st != Status::ok) return st;
  // The tag headers lie side by side after the file header, the trees
  // after them, so that the trees are rewritten without touching a tag's
  // definition: a rebuild stopped half-way leaves the file marked with every
  // tag readable, and the next writer rebuilds it from the table.
  std::vector<std::uint8_t> hdr(c.blockBytes);
  const auto slot = [&](std::size_t i) { return kHeaderPages + static_cast<std::uint32_t>(i) * c.blockPages; };
  const auto writeTagTable = [&] {
    c.buildTagTable();
    return c.writeAt(kHeaderCompareBytes, &c.header[kHeaderCompareBytes], kHeaderBytes - kHeaderCompareBytes);
  };
  bool inSlots = true;
  for (std::size_t i = 0; i < c.tags.size(); ++i) inSlots = inSlots && c.tags[i]->headerPage_ == slot(i);
  Status st = Status::ok;
  if (!inSlots) {
    // Moved there once, through copies past the end of the file: the tag
    // table points at the old headers, then at the copies, then at the
    // slots; each step leaves every header it points at whole.
    const std::uint32_t end = std::max<std::uint32_t>(c.nextPage, slot(c.tags.size()));
    for (int pass = 0; pass < 2 && st == Status::ok; ++pass) {
      reindexStep();
      for (std::size_t i = 0; i < c.tags.size() && st == Status::ok; ++i) {
        Tag& t = *c.tags[i];
        t.headerPage_ = pass == 0 ? end + static_cast<std::uint32_t>(i) * c.blockPages : slot(i);
        c.buildTagHeader(t, hdr.data(), c.blockPages, false);
        st = c.writeAt(std::uint64_t(t.headerPage_) * kPageBytes, hdr.data(), hdr.size());
      }
      if (st == Status::ok && ::fdatasync(c.fd) != 0) st = Status::ioError;
      if (st == Status::ok) reindexStep();
      if (st == Status::ok) st = writeTagTable();
      if (st == Status::ok && ::fdatasync(c.fd) != 0) st = Status::ioError;
    }
    if (st != Status::ok) return st;
  }
  std::uint32_t next = slot(c.tags.size());
  auto alloc = [&](std::uint32_t& page) {
    page = next;
    next += c.blockPages;
    return Status::ok;
  };
  FileCore::BlockWriter writer{c, {}, 0};
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < batches.size() && st == Status::ok; ++i) {
    Tag& t = *c.tags[i];
    std::size_t dropped = 0;
    FileCore::sortBatch(t, batches[i], order, dropped);
    if (droppedDuplicates) (*droppedDuplicates)[i] = dropped;
    reindexStep();
    std::uint32_t pages = 0;
    if ((st = c.buildTree(t, batches[i], order, alloc, writer, pages)) != Status::ok) break;
    if ((st = writer.flush()) != Status::ok) break;
    reindexStep();
    t.headerPage_ = slot(i);
    t.leafDepth_ = -1;
    ++t.generation_;
    t.rootDirty_ = false;
    c.buildTagHeader(t, hdr.data(), pages + c.blockPages, !order.empty());
    st = c.writeAt(std::uint64_t(t.headerPage_) * kPageBytes, hdr.data(), hdr.size());
  }
  if (st == Status::ok) st = writer.flush();
  if (st != Status::ok) return st;
  c.nextPage = next;
  put32(&c.header[36], 0);
  put32(&c.header[40], 0);
  reindexStep();
  if ((st = writeTagTable()) != Status::ok) return st;
  // The page count before the cut: a count past the end reads as a cut file.
  put32(&c.header[32], next);
  if ((st = c.writeAt(32, &c.header[32], 4)) != Status::ok) return st;
  c.unwrittenSinceOpen = false;
  reindexStep();
  if (::ftruncate(c.fd, static_cast<off_t>(std::uint64_t(next) * kPageBytes)) != 0) return Status::ioError;
  c.fileSize = std::uint64_t(next) * kPageBytes;
  if (!c.ownMark) std::memset(&c.header[kWriteMarkOffset], 0, 4);  // a stopped writer's mark: rebuilt now
  if ((st = c.writeHeaderNow()) != Status::ok) return st;
  return c.ownMark ? c.clearMark() : Status::ok;
}

}  // namespace platform::mdx
