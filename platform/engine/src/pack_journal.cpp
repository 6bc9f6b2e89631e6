#include "platform/engine/src/pack_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "engine4.h"
#include "platform/engine/mdx/mdx.h"
#include "platform/engine/src/dbf_header.h"
#include "platform/engine/src/engine_core.h"
#include "platform/engine/src/file_io.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"

namespace platform::engine {

namespace {

// Header of the journal; the records follow it.
constexpr char kMagic[12] = {'K', 'E', 'S', 'T', 'R', '3', '2', ' ', 'P', 'A', 'C', 'K'};
constexpr std::size_t kJournalHeader = 64;
constexpr std::size_t kDoneAt = 32;  // set once the table is whole again
constexpr std::size_t kCopyBytes = 1u << 20;

std::atomic<PackStepHook> stepHook{nullptr};
std::atomic<long> stepCount{0};

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
std::uint32_t get32(const unsigned char* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

int writePlan(int fd, const PackPlan& plan) {
  unsigned char raw[kJournalHeader] = {};
  std::memcpy(raw, kMagic, sizeof kMagic);
  put32(raw + 16, plan.first);
  put32(raw + 20, plan.moved);
  put32(raw + 24, plan.countBefore);
  put16(raw + 28, plan.recordLen);
  put16(raw + 30, plan.headerLen);
  // One write of one block: a stop leaves the old header or the new.
  return writeAll(fd, raw, sizeof raw, 0) && ::fdatasync(fd) == 0 ? 0 : e4write;
}

void syncFolderOf(const std::string& path) {
  const std::string folder = folderOf(path);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::uint64_t recordAt(const PackPlan& p, std::uint64_t rec) {
  return p.headerLen + (rec - 1) * static_cast<std::uint64_t>(p.recordLen);
}

// Copies `n` records from `from` (offset in the journal) to the table at
// record `to`, a chunk at a time (a record at a time under the step hook).
bool copyRecords(int fromFd, std::uint64_t from, int toFd, std::uint64_t to, std::uint64_t n, std::size_t len,
                 bool toTable, std::vector<char>& chunk) {
  const bool stepwise = packStepHook() != nullptr;
  const std::uint64_t per = stepwise ? 1 : std::max<std::uint64_t>(1, kCopyBytes / len);
  chunk.resize(static_cast<std::size_t>(per * len));
  for (std::uint64_t done = 0; done < n;) {
    const std::uint64_t k = std::min(per, n - done);
    const std::size_t bytes = static_cast<std::size_t>(k * len);
    if (toTable) packStep();
    if (!readAll(fromFd, chunk.data(), bytes, from + done * len) ||
        !writeAll(toFd, chunk.data(), bytes, to + done * len))
      return false;
    done += k;
  }
  return true;
}

// The table's layout as its header gives it now.
bool readTableHead(int dbfFd, std::uint32_t& count, std::uint16_t& headerLen, std::uint16_t& recordLen) {
  unsigned char fixed[12];
  if (!readAll(dbfFd, fixed, sizeof fixed, 0)) return false;
  count = get32(fixed + 4);
  headerLen = get16(fixed + 8);
  recordLen = get16(fixed + 10);
  return true;
}

// Brings the table to what the journal at jfd records and removes the journal.
int finishFromJournal(Code4* c4, int jfd, const std::string& jpath, int dbfFd) {
  unsigned char raw[kJournalHeader] = {};
  const long long got = readSome(jfd, raw, sizeof raw, 0);
  if (got < 0) return e4read;
  if (static_cast<std::size_t>(got) < sizeof raw || std::memcmp(raw, kMagic, sizeof kMagic) != 0 || raw[kDoneAt]) {
    // Never committed (the table was not touched), or already finished.
    return ::unlink(jpath.c_str()) == 0 || errno == ENOENT ? 0 : e4write;
  }
  PackPlan p;
  p.first = get32(raw + 16);
  p.moved = get32(raw + 20);
  p.countBefore = get32(raw + 24);
  p.recordLen = get16(raw + 28);
  p.headerLen = get16(raw + 30);
  std::uint32_t count = 0;
  std::uint16_t headerLen = 0, recordLen = 0;
  if (!readTableHead(dbfFd, count, headerLen, recordLen)) return e4read;
  if (headerLen != p.headerLen || recordLen != p.recordLen || p.recordLen == 0 || p.first == 0 ||
      p.first - 1ull + p.moved > p.countBefore) {
    if (c4) logNote(c4, "a pack journal " + fileNameOf(jpath) + " that does not fit its table was removed");
    return ::unlink(jpath.c_str()) == 0 || errno == ENOENT ? 0 : e4write;
  }
  const std::size_t len = p.recordLen;
  std::vector<char> chunk;
  if (count > p.countBefore) {
    // Appended since the pack stopped (a handle opened before it): they
    // follow the packed records, staged as those were.
    const std::uint32_t extra = count - p.countBefore;
    if (!copyRecords(dbfFd, recordAt(p, p.countBefore + 1ull), jfd, kJournalHeader + std::uint64_t{p.moved} * len,
                     extra, len, false, chunk) ||
        ::fdatasync(jfd) != 0)
      return e4write;
    p.moved += extra;
    p.countBefore = count;
    if (int rc = writePlan(jfd, p)) return rc;
  }
  std::uint32_t kept = p.first - 1 + p.moved;
  if (count == p.countBefore) {
    struct stat st {};
    if (::fstat(jfd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < kJournalHeader + std::uint64_t{p.moved} * len)
      return e4read;
    if (!copyRecords(jfd, kJournalHeader, dbfFd, recordAt(p, p.first), p.moved, len, true, chunk)) return e4write;
    packStep();
    unsigned char c[4];
    put32(c, kept);
    if (!writeAll(dbfFd, c, sizeof c, 4)) return e4write;
  } else {
    kept = count;  // copied and counted before the stop; appends since stay
  }
  packStep();
  const char mark = kEndMark;
  const std::uint64_t end = recordAt(p, kept + 1ull);
  if (!writeAll(dbfFd, &mark, 1, end) || ::ftruncate(dbfFd, static_cast<off_t>(end + 1)) != 0) return e4write;
  const unsigned char done = 1;
  if (!writeAll(jfd, &done, 1, kDoneAt)) return e4write;
  return ::unlink(jpath.c_str()) == 0 || errno == ENOENT ? 0 : e4write;
}

}  // namespace

std::string packJournalPath(const std::string& dbfPath) { return withoutExtension(dbfPath) + ".PCK"; }

PackJournal::~PackJournal() {
  if (fd_ < 0) return;
  if (!committed_) ::unlink(path_.c_str());
  ::close(fd_);
}

int PackJournal::create(const std::string& dbfPath, int dbfFd) {
  path_ = packJournalPath(dbfPath);
  struct stat st {};
  const mode_t mode = ::fstat(dbfFd, &st) == 0 ? (st.st_mode & 0666) : 0660;
  // Made under a fresh name of its own ("<TABLE>.PCK.<pid>.<hex>.tmp", the
  // shape of the program's other temporaries, so that what a packer killed
  // before its rename left is told apart and cleared at the next start) and
  // locked before it takes the journal's name, so that nobody finds it
  // there unlocked.
  std::random_device random;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%08x%08x", random(), random());
  const std::string temp = path_ + "." + std::to_string(::getpid()) + "." + hex + ".tmp";
  fd_ = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd_ < 0) return e4create;
  if (tryLockRange(fd_, 0, 1, LockKind::Exclusive) != LockResult::Locked ||
      ::rename(temp.c_str(), path_.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd_);
    fd_ = -1;
    return e4create;
  }
  written_ = kJournalHeader;
  return 0;
}

int PackJournal::append(const char* records, std::size_t bytes) {
  if (!writeAll(fd_, records, bytes, written_)) return e4write;
  written_ += bytes;
  return 0;
}

int PackJournal::commit(const PackPlan& plan) {
  if (::fdatasync(fd_) != 0) return e4write;
  packStep();
  if (int rc = writePlan(fd_, plan)) return rc;
  committed_ = true;
  syncFolderOf(path_);
  return 0;
}

int PackJournal::finish(int dbfFd) { return finishFromJournal(nullptr, fd_, path_, dbfFd); }

int finishPendingPack(Code4* c4, int dbfFd, const std::string& dbfPath, int lockFd) {
  const std::string jpath = packJournalPath(dbfPath);
  struct stat named {};
  if (::stat(jpath.c_str(), &named) != 0) return 0;  // the usual case: one look
  const int jfd = ::open(jpath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (jfd < 0) return errno == ENOENT ? 0 : e4open;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{jfd};
  if (tryLockRange(jfd, 0, 1, LockKind::Exclusive) != LockResult::Locked) return 1;
  struct stat held {};
  if (::fstat(jfd, &held) != 0 || ::stat(jpath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev)
    return 0;  // finished by another user meanwhile
  if (lockFd >= 0 && tryLockRange(lockFd, kLockBase, kFileLockLength, LockKind::Exclusive) != LockResult::Locked)
    return 1;
  const int rc = finishFromJournal(c4, jfd, jpath, dbfFd);
  if (lockFd >= 0) unlockRange(lockFd, kLockBase, kFileLockLength);
  if (rc != 0) return rc;
  if (c4) logNote(c4, "a pack of " + fileNameOf(dbfPath) + " that had stopped was finished or undone");
  return 2;
}

void setPackStepHook(PackStepHook hook) {
  stepCount = 0;
  stepHook = hook;
  // The tags rebuilt after the records moved are steps of the pack too.
  mdx::setReindexStepHook(hook ? packStep : nullptr);
}
PackStepHook packStepHook() { return stepHook.load(std::memory_order_relaxed); }
void packStep() {
  if (PackStepHook hook = packStepHook()) hook(stepCount++);
}

}  // namespace platform::engine
