#include "platform/engine/src/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine4.h"
#include "platform/engine/src/file_io.h"

namespace platform::engine {

namespace {

constexpr std::uint32_t kDefaultBlock = 512;
constexpr std::uint32_t kMaxMemo = 0x7FFFFFF0u;
const unsigned char kIvMark[4] = {0xFF, 0xFF, 0x08, 0x00};

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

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
  exclusive_ = false;
}

int MemoFile::setExclusive() {
  unsigned char head[4];
  if (!readAll(fd_, head, 4, 0)) return e4memoFile;
  exclusive_ = false;
  size_ = fileSize();
  next_ = get32(head);
  exclusive_ = true;
  return 0;
}

int MemoFile::flush() {
  if (!exclusive_ || !headerDirty_) return 0;
  unsigned char head[4];
  put32(head, next_);
  if (!writeAll(fd_, head, 4, 0)) return e4write;
  headerDirty_ = false;
  return 0;
}

int MemoFile::create(const std::string& path, std::string_view tableName) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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

int MemoFile::open(const std::string& path, bool readOnly, bool dbase3) {
  close();
  path_ = path;
  readOnly_ = readOnly;
  dbase3_ = dbase3;
  fd_ = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd_ < 0 && !readOnly) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC), readOnly_ = true;
  if (fd_ < 0) return e4memoFile;
  const int rc = readHeader();
  if (rc) close();
  return rc;
}

int MemoFile::readHeader() {
  unsigned char header[24];
  if (!readAll(fd_, header, sizeof header, 0)) return e4memoFile;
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
  if (exclusive_) return size_;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

int MemoFile::read(std::uint32_t block, std::string& out) {
  out.clear();
  if (block == 0) return 0;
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

int MemoFile::write(std::uint32_t oldBlock, std::string_view data, std::uint32_t& block,
                    const std::function<bool(bool)>& appendLock) {
  block = 0;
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
  // Reuse the old space when the new memo fits in it.
  if (oldBlock != 0 && !dbase3_) {
    const std::uint64_t size = fileSize();
    const std::uint64_t start = static_cast<std::uint64_t>(oldBlock) * blockSize_;
    unsigned char head[8];
    if (start + 8 <= size && readAll(fd_, head, 8, start) && std::memcmp(head, kIvMark, 4) == 0) {
      const std::uint32_t oldLen = get32(head + 4);
      const std::uint64_t oldBlocks = (static_cast<std::uint64_t>(oldLen) + blockSize_ - 1) / blockSize_;
      if (oldLen >= 8 && start + oldLen <= size && blocks <= oldBlocks) {
        if (!writeAll(fd_, scratch_.data(), used, start)) return e4write;
        block = oldBlock;
        return 0;
      }
    }
  }
  if (exclusive_) {
    std::uint64_t next = next_;
    const std::uint64_t bySize = (size_ + blockSize_ - 1) / blockSize_;
    if (next < bySize) next = bySize;
    if (next == 0) next = 1;
    if (next + blocks > 0xFFFFFFFFull) return e4memo;
    if (!writeAll(fd_, scratch_.data(), scratch_.size(), next * blockSize_)) return e4write;
    next_ = static_cast<std::uint32_t>(next + blocks);
    size_ = static_cast<std::uint64_t>(next_) * blockSize_;
    headerDirty_ = true;
    block = static_cast<std::uint32_t>(next);
    return 0;
  }
  if (appendLock && !appendLock(true)) return e4lock;
  int rc = 0;
  unsigned char head[4];
  if (!readAll(fd_, head, 4, 0)) {
    rc = e4read;
  } else {
    const std::uint64_t size = fileSize();
    std::uint64_t next = get32(head);
    const std::uint64_t bySize = (size + blockSize_ - 1) / blockSize_;
    if (next < bySize) next = bySize;
    if (next == 0) next = 1;
    const std::uint64_t after = next + blocks;
    if (after > 0xFFFFFFFFull) {
      rc = e4memo;
    } else if (!writeAll(fd_, scratch_.data(), scratch_.size(), next * blockSize_)) {
      rc = e4write;
    } else {
      put32(head, static_cast<std::uint32_t>(after));
      if (!writeAll(fd_, head, 4, 0)) rc = e4write;
      block = static_cast<std::uint32_t>(next);
    }
  }
  if (appendLock) appendLock(false);
  return rc;
}

}  // namespace platform::engine
