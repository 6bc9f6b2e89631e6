/*
 * Keeps one program instance's place among all those sharing a server folder, through byte-range
 * locks on a single file. Registration opens the file, takes the lowest free slot and keeps the
 * descriptor in fd_, which the later lock requests go through. AcquireUserControlLock and
 * ReleaseUserControlLock work under mutex_ and then the guard byte, so that looking at other
 * instances' locks and setting one's own is a single step. A slot request answers with a positive
 * number, the other requests with 0, and failures with a negative code. With monitoring bypassed,
 * requests succeed without touching a lock.
 */
#include "core/access_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace core {
namespace {

// Fifty tries with 49 sleeps of 100 ms between them give up after about 4.9 seconds, plus the time
// spent on pending messages.
constexpr int kGuardAttempts = 50;
constexpr auto kGuardSleep = std::chrono::milliseconds(100);
constexpr int kOpenAttempts = 3;

// Device and inode together identify a file, so a path that was deleted and created again no
// longer matches an older descriptor. A failing call, as for a missing path, counts as different.
bool sameFile(int fd, const std::string& path) {
  struct stat a{}, b{};
  if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}


}  // namespace

void GetUserAccessErrorText(int code, std::string& text) {
  switch (code) {
    case kAccessCannotCreate: text = "Unable to create user control file"; break;
    case kAccessCannotOpen: text = "Unable to access user control file"; break;
    case kAccessNoFreeSlot: text = "All available user access slots are in use"; break;
    case kAccessExclusiveRefused: text = "Exclusive system access cannot be granted"; break;
    case kAccessExclusiveElsewhere: text = "Exclusive access has been granted to another user"; break;
    case kAccessUnknownError: text = "Unknown access control error"; break;
    default: text = "Undefined access control error"; break;
  }
}

std::string GetUserAccessErrorText(int code) {
  std::string text;
  GetUserAccessErrorText(code, text);
  return text;
}

UserAccessControl::UserAccessControl(Core& core) : core_(core), mainThread_(std::this_thread::get_id()) {}

UserAccessControl::~UserAccessControl() {
  if (fd_ >= 0) ::close(fd_);
}

std::string UserAccessControl::filePath() const {
  const std::string& server = core_.folders.ServerDir;
  if (server.empty()) return {};
  return platform::resolvePath(platform::joinPath(server, kUserControlFileName));
}

bool UserAccessControl::bypassed() const { return core_.settings.BypassUserMonitoring; }

bool UserAccessControl::CreateUserControlFile() {
  const std::string path = filePath();
  if (path.empty()) return false;
  char pattern[kUserControlFileSize];
  // The alphabet repeats every 26 bytes: byte 26 is 'A' again and the last one, byte 199, is 'R'
  // (199 % 26 = 17).
  for (int i = 0; i < kUserControlFileSize; ++i) pattern[i] = static_cast<char>('A' + i % 26);
  // Written aside and linked into place, so no instance ever opens a file
  // that is shorter than its 200 bytes (which would read as a held lock).
  auto temp = platform::createTempFile(platform::folderOf(path), "KSUSER", ".TMP");
  if (!temp) return false;
  bool ok = false;
  const int fd = ::open(temp->c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    ok = platform::writeAll(fd, std::string_view(pattern, sizeof pattern));
    // close stands first so that it runs even after a failed write; its own failure also spoils
    // the result.
    ok = ::close(fd) == 0 && ok;
  }
  // link refuses an existing name where rename would replace it, so a file that others already
  // lock stays in place. The temporary name can go afterwards because the linked name keeps the
  // data.
  if (ok && ::link(temp->c_str(), path.c_str()) != 0) ok = errno == EEXIST;  // another instance won
  ::unlink(temp->c_str());
  return ok;
}

int UserAccessControl::OpenUserControlFile(int& errorCode) {
  errorCode = 0;
  const std::string path = filePath();
  if (path.empty()) {
    errorCode = kAccessCannotOpen;
    return 0;
  }
  if (!platform::fileExists(path) && !CreateUserControlFile()) {
    errorCode = kAccessCannotCreate;
    return 0;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0 && fd < 3) {  // handle 0 means "not open": keep clear of the standard descriptors
    // Takes the lowest free descriptor from 3 up. On failure moved is -1, which the check below
    // turns into kAccessCannotOpen.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  if (fd < 0) {
    errorCode = kAccessCannotOpen;
    return 0;
  }
  return fd;
}

// Only a busy guard is retried; a lock error ends the wait at once. The main thread handles
// pending messages between tries, other threads just sleep.
bool UserAccessControl::LockUserControlGuard() {
  if (fd_ < 0) return false;
  const bool pump = std::this_thread::get_id() == mainThread_;
  for (int attempt = 1;; ++attempt) {
    switch (platform::tryLockRange(fd_, 0, 1, platform::LockKind::Exclusive)) {
      case platform::LockResult::Locked: return true;
      case platform::LockResult::Error: return false;
      case platform::LockResult::Busy: break;
    }
    if (attempt >= kGuardAttempts) return false;
    std::this_thread::sleep_for(kGuardSleep);
    if (pump) platform::currentInteraction().processPendingMessages();
  }
}

void UserAccessControl::UnlockUserControlGuard() {
  if (fd_ >= 0) platform::unlockRange(fd_, 0, 1);
}

int UserAccessControl::AcquireUserControlLock(int handle, int lockType) {
  if (handle <= 0 || handle != fd_) return kAccessUnknownError;
  std::lock_guard lock(mutex_);
  if (!LockUserControlGuard()) return kAccessCannotOpen;
  int result = kAccessUnknownError;
  if (lockType == kUserSessionLock) {
    // The exclusive byte is only tested, not locked, so that many sessions can register side by
    // side. The guard stops another instance from taking it before our slot is locked.
    switch (platform::testLock(fd_, kExclusiveAccessLock, 1)) {
      case platform::RangeState::HeldElsewhere: result = kAccessExclusiveElsewhere; break;
      case platform::RangeState::Error: result = kAccessCannotOpen; break;
      case platform::RangeState::Free:
        result = kAccessNoFreeSlot;
        for (int slot = 1; slot <= kUserSlotCount; ++slot) {
          // Slot 1 is byte 21 and slot 99 is byte 119. A busy slot just moves the search on, so
          // the lowest free one wins.
          const auto r = platform::tryLockRange(fd_, kUserSlotBase + slot, 1, platform::LockKind::Exclusive);
          if (r == platform::LockResult::Locked) {
            result = slot;
            break;
          }
          if (r == platform::LockResult::Error) {
            result = kAccessCannotOpen;
            break;
          }
        }
        break;
    }
  } else if (lockType == kExclusiveAccessLock) {
    // The range tested below includes our own guard byte and slot, so the test has to report only
    // locks held elsewhere.
    struct stat st{};
    // Any lock of another instance anywhere in the file refuses exclusive access.
    if (::fstat(fd_, &st) != 0 || st.st_size < kUserControlFileSize ||
        platform::testLock(fd_, 0, kUserControlFileSize) != platform::RangeState::Free) {
      result = kAccessExclusiveRefused;
    } else {
      result = platform::tryLockRange(fd_, kExclusiveAccessLock, 1, platform::LockKind::Exclusive) ==
                       platform::LockResult::Locked
                   ? 0
                   : kAccessUnknownError;
    }
  } else if (lockType >= kClaimImportLock && lockType <= kLastOperationLock) {
    switch (platform::tryLockRange(fd_, static_cast<std::uint64_t>(lockType), 1, platform::LockKind::Exclusive)) {
      case platform::LockResult::Locked: result = 0; break;
      case platform::LockResult::Busy: result = kAccessExclusiveElsewhere; break;
      case platform::LockResult::Error: result = kAccessUnknownError; break;
    }
  }
  UnlockUserControlGuard();
  return result;
}

void UserAccessControl::ReleaseUserControlLock(int handle, int slot, int lockType) {
  if (handle <= 0 || handle != fd_) return;
  std::lock_guard lock(mutex_);
  if (!LockUserControlGuard()) return;  // the lock stays until the file is closed
  if (lockType == kUserSessionLock) {
    // Slot 0 (bypassed) and negative values (error codes) stand for no byte, so nothing is
    // unlocked for them.
    if (slot >= 1 && slot <= kUserSlotCount) platform::unlockRange(fd_, kUserSlotBase + slot, 1);
  } else if (lockType >= kExclusiveAccessLock && lockType <= kLastOperationLock) {
    platform::unlockRange(fd_, static_cast<std::uint64_t>(lockType), 1);
  }
  UnlockUserControlGuard();
}

bool UserAccessControl::RegisterUserSession() {
  // An instance that is already open keeps its slot; a second call neither takes another nor shows
  // a message.
  if (fd_ >= 0) return slot_ >= 0;
  int code = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const int fd = OpenUserControlFile(code);
    if (fd == 0) break;
    fd_ = fd;
    if (bypassed()) {
      slot_ = 0;
      return true;
    }
    code = AcquireUserControlLock(fd_, kUserSessionLock);
    // A file deleted between our open and our lock would leave us alone on
    // an orphaned copy; start over on the file that is there now.
    if (code > 0 && !sameFile(fd_, filePath())) {
      ::close(fd_);
      fd_ = -1;
      // Replaces the slot number just lost, so that a third failure in a row ends in this error
      // below.
      code = kAccessCannotOpen;
      continue;
    }
    if (code > 0) {
      slot_ = code;
      return true;
    }
    ::close(fd_);
    fd_ = -1;
    break;
  }
  slot_ = code < 0 ? code : kAccessUnknownError;
  platform::currentInteraction().message(
      "User Access Error: [" + GetUserAccessErrorText(slot_) + "]. " +
          "Contact your system administrator if the problem persists. The program will now terminate.",
      platform::MessageKind::error);
  return false;
}

void UserAccessControl::UnregisterUserSession() {
  if (fd_ < 0) return;
  // Closing drops whatever is still locked, operation and exclusive locks included, even if the
  // guard could not be had here.
  if (!bypassed() && slot_ > 0) ReleaseUserControlLock(fd_, slot_, kUserSessionLock);
  ::close(fd_);
  fd_ = -1;
  slot_ = 0;
  holdsExclusive_ = false;
}

int UserAccessControl::acquire(int lockType, bool warnWhenBypassed) {
  if (bypassed()) {
    if (warnWhenBypassed) {
      platform::currentInteraction().message(kExclusiveAccessBypassedWarning, platform::MessageKind::warning);
    }
    return 0;
  }
  // Without an open file nothing can be locked, so a call before registration gets -99.
  if (fd_ < 0) return kAccessUnknownError;
  return AcquireUserControlLock(fd_, lockType);
}

void UserAccessControl::release(int lockType) {
  if (bypassed() || fd_ < 0) return;
  ReleaseUserControlLock(fd_, slot_, lockType);
}

int UserAccessControl::AcquireExclusiveSystemAccess(bool warnWhenBypassed) {
  // In an exclusive session the access stays held between operations, so a repeated request is
  // answered from holdsExclusive_.
  if (!bypassed() && fd_ >= 0 && core_.modes.ExclusiveSession && holdsExclusive_) return 0;
  const int result = acquire(kExclusiveAccessLock, warnWhenBypassed);
  // A bypassed request also returns 0 but locked nothing, so it must not be recorded as held.
  if (result == 0 && !bypassed()) holdsExclusive_ = true;
  return result;
}

void UserAccessControl::ReleaseExclusiveSystemAccess() {
  if (bypassed() || fd_ < 0 || core_.modes.ExclusiveSession) return;
  release(kExclusiveAccessLock);
  holdsExclusive_ = false;
}

int UserAccessControl::AcquireOperationLock(AccessLockType type, bool warnWhenBypassed) {
  // Keeps out types 0 and 1: the first would take a second slot, the second would skip the
  // holdsExclusive_ bookkeeping.
  if (type < kClaimImportLock || type > kLastOperationLock) return kAccessUnknownError;
  return acquire(type, warnWhenBypassed);
}

void UserAccessControl::ReleaseOperationLock(AccessLockType type) {
  if (type < kClaimImportLock || type > kLastOperationLock) return;
  release(type);
}

bool UserAccessControl::DeleteUserControlFile() {
  const std::string path = filePath();
  if (path.empty()) return false;
  if (!platform::fileExists(path)) return true;
  // Unlinking a file that instances still lock would split them from every
  // instance that starts later, so it is refused while any lock is held.
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  // If another instance removed the file after the check above, the open fails but the goal is
  // reached.
  if (fd < 0) return !platform::fileExists(path);
  bool removed = false;
  // Holding the guard until after the unlink keeps others from locking a slot in between. One that
  // had already opened the file finds out through sameFile and starts over.
  if (platform::tryLockRange(fd, 0, 1, platform::LockKind::Exclusive) == platform::LockResult::Locked &&
      platform::testLock(fd, 1, kUserControlFileSize - 1) == platform::RangeState::Free) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed || !platform::fileExists(path);
}

// Built on the first call, whose thread becomes the main thread unless setMainThread names
// another.
UserAccessControl& userAccess() {
  static UserAccessControl instance(core());
  return instance;
}

}  // namespace core
