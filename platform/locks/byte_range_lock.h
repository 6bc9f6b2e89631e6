// Byte-range locks on open file descriptions (F_OFD_SETLK): a lock belongs to
// the descriptor that took it, so closing another descriptor of the same file,
// even in the same process, never releases it, and two descriptors conflict as
// two processes would. Locks are advisory; a reader that must know whether a
// range is held asks with testLock (F_OFD_GETLK).
#pragma once

#include <cstdint>
#include <mutex>

namespace platform {

enum class LockKind { Shared, Exclusive };

enum class LockResult {
  Locked,     // the range is now held by this descriptor
  Busy,       // another description holds a conflicting lock
  Error,      // the call itself failed (bad descriptor, no lock support, ...)
};

// Tries once and fails at once when the range is busy.
LockResult tryLockRange(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind);

// Tries up to `attempts` times with `sleepMs` between tries; attempts < 0
// waits for ever (blocking F_OFD_SETLKW). attempts 0 counts as 1.
LockResult lockRange(int fd, std::uint64_t offset, std::uint64_t length, LockKind kind,
                     int attempts, int sleepMs);

// Releases this descriptor's lock on the range; false when the call fails.
bool unlockRange(int fd, std::uint64_t offset, std::uint64_t length);

enum class RangeState { Free, HeldElsewhere, Error };

// Whether another open file description holds a lock that would conflict with
// an exclusive lock of ours on the range. Our own locks never count.
RangeState testLock(int fd, std::uint64_t offset, std::uint64_t length);

// Serialises the threads of one process that share one descriptor: OFD locks
// see those threads as one owner, so a lock taken by one thread would not keep
// out the others.
class SharedHandleMutex {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool try_lock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace platform
