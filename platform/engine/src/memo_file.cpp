#include "platform/engine/src/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine4.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/file_io.h"
#include "platform/safefile/created_file.h"

namespace platform::engine {

namespace {

constexpr std::uint32_t kDefaultBlock = 512;
constexpr long long kSettledMs = 100;  // well past any local file system's time step
constexpr std::uint32_t kMaxMemo = 0x7FFFFFF0u;
const unsigned char kIvMark[4] = {0xFF, 0xFF, 0x08, 0x00};

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Memo files this process opened sound, as stat saw them then: while a file
// still shows the same identity, size and change times its header is the one
// checked, and a table's open need not read it again.
struct SoundFile {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified, changed;
  bool dbase3;
  std::uint32_t blockSize;
};
// A change is told by the times stat shows only once they are older than
// the file system's clock step (a rewrite within it may leave them), and
// only where that clock is this machine's (local file systems).
bool settledTimes(const struct stat& st) {
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const long long ageMs = (static_cast<long long>(now.tv_sec) - st.st_ctim.tv_sec) * 1000 +
                          (static_cast<long long>(now.tv_nsec) - st.st_ctim.tv_nsec) / 1000000;
  return ageMs >= kSettledMs;
}
bool sameTimes(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}
class SoundFiles {
 public:
  static SoundFiles& instance() {
    static SoundFiles* files = new SoundFiles();  // tables may close during exit
    return *files;
  }
  bool find(const struct stat& st, bool dbase3, std::uint32_t& blockSize) {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const SoundFile& f : files_)
      if (f.device == st.st_dev && f.inode == st.st_ino && f.size == st.st_size && f.dbase3 == dbase3 &&
          sameTimes(f.modified, st.st_mtim) && sameTimes(f.changed, st.st_ctim)) {
        blockSize = f.blockSize;
        return true;
      }
    return false;
  }
  void keep(const struct stat& st, bool dbase3, std::uint32_t blockSize) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::erase_if(files_, [&](const SoundFile& f) { return f.device == st.st_dev && f.inode == st.st_ino; });
    if (files_.size() >= kMost) files_.erase(files_.begin());
    files_.push_back({st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, dbase3, blockSize});
  }

 private:
  static constexpr std::size_t kMost = 64;
  std::mutex mutex_;
  std::vector<SoundFile> files_;
};

}  // namespace

bool parseMemoRef(const char* text, std::size_t len, std::uint32_t& block) {
  std::uint64_t value = 0;
  bool digits = false, after = false;
  for (std::size_t i = 0; i < len; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\0') {
      if (digits) after = true;
      continue;
    }
    if (c < '0' || c > '9' || after) return false;
    digits = true;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFFFFFFull) return false;
  }
  block = static_cast<std::uint32_t>(value);
  return true;
}

void formatMemoRef(std::uint32_t block, char* out, std::size_t len) {
  std::memset(out, ' ', len);
  if (block == 0) return;
  std::size_t i = len;
  while (block && i > 0) {
    out[--i] = static_cast<char>('0' + block % 10);
    block /= 10;
  }
}

MemoFile::~MemoFile() { close(); }

void MemoFile::close() {
  if (fd_ >= 0) {
    flush();
    ::close(fd_);
  }
  fd_ = -1;
  deferred_ = false;
  exclusive_ = false;
  own(false);
  held_.clear();
}

bool MemoFile::openLater(const std::string& path, bool readOnly, bool dbase3) {
  struct stat st {};
  std::uint32_t blockSize = 0;
  settled_ = false;
  if (::stat(path.c_str(), &st) != 0) return false;
  // A file changed lately is not kept by noteSound either: spare it the look.
  settled_ = settledTimes(st);
  if (!settled_ || !SoundFiles::instance().find(st, dbase3, blockSize)) return false;
  close();
  path_ = path;
  readOnly_ = readOnly;
  dbase3_ = dbase3;
  blockSize_ = blockSize;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  deferred_ = true;
  return true;
}

void MemoFile::noteSound() {
  struct stat st {};
  if (!settled_ || fd_ < 0 || ::fstat(fd_, &st) != 0) return;
  if (!settledTimes(st) || !platform::mdx::mapsCoherently(fd_)) return;
  SoundFiles::instance().keep(st, dbase3_, blockSize_);
}

int MemoFile::openDeferred() {
  const std::string path = path_;
  const bool owned = owned_;
  const std::uint64_t device = device_, inode = inode_;
  if (int rc = open(path, readOnly_, dbase3_)) return rc;
  struct stat st {};
  // Another file under the name (the table's files replaced since the
  // table's open) is not this table's memo file.
  if (::fstat(fd_, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != device ||
      static_cast<std::uint64_t>(st.st_ino) != inode) {
    close();
    return e4memoFile;
  }
  own(owned);
  return 0;
}

// Nobody else writes the file from here on: the header as open read it holds.
int MemoFile::setExclusive() {
  if (int rc = ready()) return rc;
  if (fd_ < 0) return e4memoFile;
  exclusive_ = false;
  size_ = fileSize();
  head_ = headerHead_;
  chainEmpty_ = false;
  headerDirty_ = false;
  exclusive_ = true;
  return 0;
}

void MemoFile::own(bool on) {
  owned_ = on && !exclusive_;
  sizeKnown_ = headKnown_ = false;
}

int MemoFile::flush() {
  if (!exclusive_ || !headerDirty_) return 0;
  unsigned char head[4];
  put32(head, head_);
  if (!writeAll(fd_, head, 4, 0)) return e4write;
  headerDirty_ = false;
  return 0;
}

int MemoFile::create(const std::string& path, std::string_view tableName) {
  // A link or anything else planted at the name is replaced, never written through.
  const int fd = platform::OpenCreatedFile(path, true, 0666);
  if (fd < 0) return e4create;
  unsigned char header[kDefaultBlock] = {};
  put32(header, 1);
  const std::size_t n = tableName.size() < 8 ? tableName.size() : 8;
  std::memcpy(header + 8, tableName.data(), n);
  header[20] = static_cast<unsigned char>(kDefaultBlock & 0xFF);
  header[21] = static_cast<unsigned char>(kDefaultBlock >> 8);
  const bool ok = writeAll(fd, header, sizeof header, 0);
  ::close(fd);
  return ok ? 0 : e4write;
}

int MemoFile::open(const std::string& path, bool readOnly, bool dbase3, bool* missing) {
  close();
  path_ = path;
  readOnly_ = readOnly;
  dbase3_ = dbase3;
  if (missing) *missing = false;
  fd_ = openTableOwnFile(path, !readOnly, true, &readOnly_);
  if (fd_ < 0) {
    if (missing) *missing = errno == ENOENT;
    return e4memoFile;
  }
  const int rc = readHeader();
  if (rc) close();
  return rc;
}

int MemoFile::readHeader() {
  unsigned char header[24];
  if (!readAll(fd_, header, sizeof header, 0)) return e4memoFile;
  headerHead_ = get32(header);
  blockSize_ = kDefaultBlock;
  if (!dbase3_) {
    const std::uint32_t size = static_cast<std::uint32_t>(header[20] | (header[21] << 8));
    if (size != 0) {
      // Block sizes are multiples of 64 up to 32 KB.
      if (size % 64 != 0 || size > 32768) return e4memoFile;
      blockSize_ = size;
    }
  }
  return 0;
}

std::uint64_t MemoFile::fileSize() {
  if (exclusive_ || (owned_ && sizeKnown_)) return size_;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return 0;
  if (owned_) size_ = static_cast<std::uint64_t>(st.st_size), sizeKnown_ = true;
  return static_cast<std::uint64_t>(st.st_size);
}

int MemoFile::read(std::uint32_t block, std::string& out) {
  out.clear();
  if (block == 0) return 0;
  if (int rc = ready()) return rc;
  if (fd_ < 0) return e4memoFile;
  const std::uint64_t size = fileSize();
  const std::uint64_t start = static_cast<std::uint64_t>(block) * blockSize_;
  if (start >= size) return e4memo;
  // One read brings the block header and, mostly, the whole memo.
  unsigned char first[4096];
  const std::size_t firstLen =
      size - start >= sizeof first ? sizeof first : static_cast<std::size_t>(size - start);
  if (!readAll(fd_, first, firstLen, start)) return e4read;
  const unsigned char* head = first;
  const std::size_t headLen = firstLen < 8 ? firstLen : 8;
  if (headLen == 8 && std::memcmp(head, kIvMark, 4) == 0) {
    const std::uint32_t len = get32(head + 4);
    if (len < 8 || len > kMaxMemo || start + len > size) return e4memo;
    out.resize(len - 8);
    const std::size_t have = firstLen - 8 < len - 8 ? firstLen - 8 : len - 8;
    std::memcpy(out.data(), first + 8, have);
    if (have < len - 8 && !readAll(fd_, out.data() + have, len - 8 - have, start + 8 + have)) return e4read;
    return 0;
  }
  if (!dbase3_) return e4memo;
  // dBASE III: up to the first 0x1A (0x1A 0x1A is the usual end) or the file end.
  std::uint64_t pos = start;
  char chunk[512];
  while (pos < size) {
    const std::size_t want = size - pos < sizeof chunk ? static_cast<std::size_t>(size - pos) : sizeof chunk;
    if (!readAll(fd_, chunk, want, pos)) return e4read;
    const void* end = std::memchr(chunk, 0x1A, want);
    if (end) {
      out.append(chunk, static_cast<const char*>(end) - chunk);
      return 0;
    }
    out.append(chunk, want);
    pos += want;
    if (out.size() > kMaxMemo) return e4memo;
  }
  return 0;
}

std::uint32_t MemoFile::endBlock() {
  ready();  // a file that cannot be opened has no blocks
  const std::uint64_t blocks = (fileSize() + blockSize_ - 1) / blockSize_;
  return blocks > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(blocks);
}

int MemoFile::readHead(std::uint32_t& head) {
  if (exclusive_ || (owned_ && headKnown_)) {
    head = head_;
    return 0;
  }
  unsigned char raw[4];
  if (!readAll(fd_, raw, 4, 0)) return e4read;
  head = get32(raw);
  if (owned_) head_ = head, headKnown_ = true;
  return 0;
}

// Exclusive files keep the end pointer in memory until flush(); a change of
// the free chain (now) goes out at once.
int MemoFile::writeHead(std::uint32_t head, bool now) {
  if (exclusive_) {
    head_ = head;
    headerDirty_ = true;
    if (!now) return 0;
  }
  unsigned char raw[4];
  put32(raw, head);
  headKnown_ = false;
  if (!writeAll(fd_, raw, 4, 0)) return e4write;
  if (exclusive_) headerDirty_ = false;
  if (owned_) head_ = head, headKnown_ = true;
  return 0;
}

// The chain up to the first link that cannot be a free run: past the end
// (the end itself closes the chain), out of block order, or a memo in use
// (a header left behind by a writer that stopped, or by an older writer
// that kept only the end there). Only the first runs are looked at, so a
// write costs a few reads however fragmented the file: blocks freed past
// them close the chain there, and what lay behind is left to compress.
int MemoFile::readChain(std::uint64_t end) {
  constexpr std::size_t kMostRuns = 32;
  runs_.clear();
  chainHead_ = 0;
  if (dbase3_ || (exclusive_ && chainEmpty_)) return readHead(chainHead_);
  if (int rc = readHead(chainHead_)) return rc;
  std::uint32_t at = chainHead_;
  while (at != 0 && at < end && runs_.size() < kMostRuns) {
    if (!runs_.empty() && at < static_cast<std::uint64_t>(runs_.back().block) + runs_.back().count) break;
    unsigned char raw[8];
    if (!readAll(fd_, raw, sizeof raw, static_cast<std::uint64_t>(at) * blockSize_)) return e4read;
    if (std::memcmp(raw, kIvMark, 4) == 0) break;
    const std::uint32_t count = get32(raw + 4);
    if (count == 0 || at + static_cast<std::uint64_t>(count) > end) break;
    runs_.push_back({at, count, get32(raw)});
    at = runs_.back().next;
  }
  if (exclusive_ && runs_.empty()) chainEmpty_ = true;
  return 0;
}

int MemoFile::linkFrom(const FreeRun* prev, std::uint32_t to) {
  if (!prev) return writeHead(to, true);
  unsigned char raw[4];
  put32(raw, to);
  return writeAll(fd_, raw, 4, static_cast<std::uint64_t>(prev->block) * blockSize_) ? 0 : e4write;
}

int MemoFile::writeRun(std::uint32_t block, std::uint32_t next, std::uint32_t count) {
  unsigned char raw[8];
  put32(raw, next);
  put32(raw + 4, count);
  return writeAll(fd_, raw, sizeof raw, static_cast<std::uint64_t>(block) * blockSize_) ? 0 : e4write;
}

// The first free run that holds the memo, taken out of the chain before
// anything is written there; else the end of the file.
int MemoFile::claim(std::uint32_t blocks, std::uint32_t& block, bool& pastEnd) {
  const std::uint32_t end = endBlock();
  if (int rc = readChain(end)) return rc;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const FreeRun& run = runs_[i];
    if (run.count < blocks) continue;
    std::uint32_t rest = run.next;
    if (run.count > blocks) {
      rest = run.block + blocks;
      if (int rc = writeRun(rest, run.next, run.count - blocks)) return rc;
    }
    if (int rc = linkFrom(i ? &runs_[i - 1] : nullptr, rest)) return rc;
    block = run.block;
    pastEnd = false;
    return 0;
  }
  std::uint64_t at = end;
  // Another tool may have named a next block past the end: kept.
  if (runs_.empty() && chainHead_ > at) at = chainHead_;
  if (at == 0) at = 1;
  if (at + blocks > 0xFFFFFFFFull) return e4memo;
  block = static_cast<std::uint32_t>(at);
  pastEnd = true;
  return 0;
}

int MemoFile::write(std::string_view data, std::uint32_t& block, const LockFn& lock) {
  block = 0;
  if (int rc = ready()) return rc;
  if (fd_ < 0) return e4memoFile;
  if (readOnly_) return e4write;
  if (data.empty()) return 0;
  if (data.size() > kMaxMemo - 8) return e4memo;
  const std::size_t overhead = dbase3_ ? 2 : 8;
  const std::size_t used = data.size() + overhead;
  const std::size_t blocks = (used + blockSize_ - 1) / blockSize_;
  scratch_.assign(blocks * blockSize_, '\0');
  if (dbase3_) {
    std::memcpy(scratch_.data(), data.data(), data.size());
    scratch_[data.size()] = 0x1A;
    scratch_[data.size() + 1] = 0x1A;
  } else {
    std::memcpy(scratch_.data(), kIvMark, 4);
    put32(reinterpret_cast<unsigned char*>(scratch_.data() + 4), static_cast<std::uint32_t>(used));
    std::memcpy(scratch_.data() + 8, data.data(), data.size());
  }
  if (lock && !lock(true)) return e4lock;
  std::uint32_t at = 0;
  bool pastEnd = false;
  int rc = claim(static_cast<std::uint32_t>(blocks), at, pastEnd);
  if (rc == 0 && !writeAll(fd_, scratch_.data(), scratch_.size(), static_cast<std::uint64_t>(at) * blockSize_))
    rc = e4write;
  if (rc) sizeKnown_ = false;  // a write cut short may have grown the file
  if (rc == 0 && pastEnd) {
    const std::uint32_t after = at + static_cast<std::uint32_t>(blocks);
    if (exclusive_ || (owned_ && sizeKnown_)) size_ = std::max(size_, static_cast<std::uint64_t>(after) * blockSize_);
    // The header names the end only while nothing is free.
    if (runs_.empty()) rc = writeHead(after, false);
  }
  if (lock) lock(false);
  if (rc == 0) block = at;
  return rc;
}

int MemoFile::extent(std::uint32_t block, std::uint32_t& blocks) {
  blocks = 0;
  if (dbase3_ || block == 0) return e4memo;
  if (int rc = ready()) return rc;
  const std::uint64_t start = static_cast<std::uint64_t>(block) * blockSize_;
  const std::uint64_t size = fileSize();
  unsigned char head[8];
  if (start + 8 > size) return e4memo;
  if (!readAll(fd_, head, sizeof head, start)) return e4read;
  const std::uint32_t len = get32(head + 4);
  if (std::memcmp(head, kIvMark, 4) != 0 || len < 8 || len > kMaxMemo || start + len > size) return e4memo;
  blocks = static_cast<std::uint32_t>((static_cast<std::uint64_t>(len) + blockSize_ - 1) / blockSize_);
  return 0;
}

// Into the chain at its place in block order, joined with the runs it
// touches. Every step leaves a chain that names only free blocks: the new
// run's own header first, the link to it last.
int MemoFile::releaseLocked(std::uint32_t block) {
  std::uint32_t blocks = 0;
  if (extent(block, blocks) != 0) return 0;
  const std::uint32_t end = endBlock();
  if (int rc = readChain(end)) return rc;
  std::size_t i = 0;
  while (i < runs_.size() && runs_[i].block < block) ++i;
  const FreeRun* prev = i ? &runs_[i - 1] : nullptr;
  const FreeRun* succ = i < runs_.size() ? &runs_[i] : nullptr;
  if (prev && static_cast<std::uint64_t>(prev->block) + prev->count > block) return 0;  // free already
  if (succ && static_cast<std::uint64_t>(block) + blocks > succ->block) return 0;
  std::uint32_t count = blocks;
  std::uint32_t next = succ ? succ->block : end;
  if (succ && block + blocks == succ->block) {
    count += succ->count;
    next = succ->next;
  }
  if (exclusive_) chainEmpty_ = false;
  if (prev && prev->block + prev->count == block) return writeRun(prev->block, next, prev->count + count);
  if (int rc = writeRun(block, next, count)) return rc;
  return linkFrom(prev, block);
}

int MemoFile::release(std::uint32_t block, const LockFn& lock) {
  if (block == 0 || readOnly_ || dbase3_) return 0;
  if (int rc = ready()) return rc;
  if (fd_ < 0) return 0;
  if (lock && !lock(true)) return e4lock;
  const int rc = releaseLocked(block);
  if (lock) lock(false);
  return rc;
}

int MemoFile::releaseHeld() {
  int result = 0;
  for (const std::uint32_t block : held_) {
    const int rc = release(block, nullptr);
    if (rc && !result) result = rc;
  }
  held_.clear();
  return result;
}

int MemoFile::copyBlocks(std::uint32_t from, std::uint32_t blocks, std::uint32_t to) {
  if (int rc = ready()) return rc;
  sizeKnown_ = false;
  scratch_.assign(static_cast<std::size_t>(blocks) * blockSize_, '\0');
  const long long got = readSome(fd_, scratch_.data(), scratch_.size(), static_cast<std::uint64_t>(from) * blockSize_);
  if (got < 0) return e4read;
  const std::uint64_t at = static_cast<std::uint64_t>(to) * blockSize_;
  if (!writeAll(fd_, scratch_.data(), scratch_.size(), at)) return e4write;
  if (exclusive_) size_ = std::max(size_, at + scratch_.size());
  return 0;
}

int MemoFile::forgetFreeChain() {
  if (int rc = ready()) return rc;
  held_.clear();
  if (exclusive_) chainEmpty_ = true;
  return writeHead(endBlock(), true);
}

int MemoFile::cutAt(std::uint32_t end) {
  if (int rc = ready()) return rc;
  held_.clear();
  sizeKnown_ = false;
  if (end == 0) end = 1;
  if (int rc = writeHead(end, true)) return rc;
  if (::ftruncate(fd_, static_cast<off_t>(static_cast<std::uint64_t>(end) * blockSize_)) != 0) return e4write;
  if (exclusive_) {
    size_ = static_cast<std::uint64_t>(end) * blockSize_;
    chainEmpty_ = true;
  }
  return 0;
}

}  // namespace platform::engine
