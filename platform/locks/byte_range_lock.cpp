#include "platform/locks/byte_range_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>

namespace platform {

namespace {

// Fills a lock description; false when the range does not fit in off_t.
bool describeRange(struct flock& fl, short type, std::uint64_t offset, std::uint64_t length) {
  constexpr auto maxOff = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (offset > maxOff || length > maxOff) return false;
  fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);  // 0 reaches to the end of the file, as fcntl defines it
  fl.l_pid = 0;                           // must be 0 for open-file-description locks
  return true;
}

short lockType(LockKind kind) { return kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK; }

int fcntlRetrying(int fd, int command, struct flock& fl) {
  int rc;
  do {
    rc = ::fcntl(fd, command, &fl);
  } while (rc == -1 && errno == EINTR);
  return rc;
}

LockResult trySet(int fd, struct flock& fl) {
  if (fcntlRetrying(fd, F_OFD_SETLK, fl) == 0) return LockResult::Locked;
  return (errno == EAGAIN || errno == EACCES) ? LockResult::Busy : LockResult::Error;
}

}  // namespace

LockResult tryLockRange(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind) {
  struct flock fl;
  if (fd < 0 || !describeRange(fl, lockType(kind), offset, length)) return LockResult::Error;
  return trySet(fd, fl);
}

LockResult lockRange(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind,
                     int attempts, int sleepMs) {
  struct flock fl;
  if (fd < 0 || !describeRange(fl, lockType(kind), offset, length)) return LockResult::Error;
  if (attempts < 0) {
    // A signal interrupting the wait is not a failure; the wait goes on.
    return fcntlRetrying(fd, F_OFD_SETLKW, fl) == 0 ? LockResult::Locked : LockResult::Error;
  }
  if (attempts == 0) attempts = 1;
  for (int attempt = 1;; ++attempt) {
    // fcntl may rewrite the description on failure, so each try starts afresh.
    describeRange(fl, lockType(kind), offset, length);
    const LockResult result = trySet(fd, fl);
    if (result != LockResult::Busy || attempt >= attempts) return result;
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  }
}

bool unlockRange(int fd, std::uint64_t offset, std::uint64_t length) {
  struct flock fl;
  if (fd < 0 || !describeRange(fl, F_UNLCK, offset, length)) return false;
  return fcntlRetrying(fd, F_OFD_SETLK, fl) == 0;
}

RangeState testLock(int fd, std::uint64_t offset, std::uint64_t length) {
  struct flock fl;
  if (fd < 0 || !describeRange(fl, F_WRLCK, offset, length)) return RangeState::Error;
  if (fcntlRetrying(fd, F_OFD_GETLK, fl) != 0) return RangeState::Error;
  // The kernel never reports our own description's locks as a conflict.
  return fl.l_type == F_UNLCK ? RangeState::Free : RangeState::HeldElsewhere;
}

}  // namespace platform
