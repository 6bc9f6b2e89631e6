// The access-lock file KSUSER.CTL of the server folder. Its 200 bytes are only
// targets of byte-range locks: a guard byte that makes every test-and-lock
// atomic across workstations, exclusive system access, the operation locks
// and one byte per registered session. Nothing is written into it after it is
// created, so the locks of a workstation that dies vanish with its process.
#pragma once

#include <string>
#include <string_view>
#include <thread>

#include "core/core_state.h"
#include "platform/locks/byte_range_lock.h"

namespace core {

inline constexpr const char* kUserControlFileName = "KSUSER.CTL";
inline constexpr int kUserControlFileSize = 200;
inline constexpr int kUserSlotCount = 99;
inline constexpr int kUserSlotBase = 20;  // slot n is byte 20 + n

// Lock types: the byte each one locks (0 means a user slot instead).
enum AccessLockType : int {
  kUserSessionLock = 0,
  kExclusiveAccessLock = 1,
  kClaimImportLock = 2,
  kClaimArchiveLock = 3,
  kAnsi997ArchiveLock = 4,
  kXmitArchivePurgeLock = 5,
  kClaimStatusLock = 6,
  kReservedLock = 7,
  kEligibilityLock = 8,
  kStatisticsLock = 9,
  // Held for the moment a document reads the highest PCN sequence of its
  // patient and writes the next one (plans of care, medical attachments):
  // two workstations would otherwise hand out one sequence twice. It takes
  // the first byte of the unused run 10-20, below the user slots, so the
  // file keeps its 200 bytes and its layout for every instance; an
  // exclusive-access request reads all 200 bytes, so it is refused while a
  // sequence is being taken, as for every other operation lock.
  kDocumentSequenceLock = 10,
  kLastOperationLock = kDocumentSequenceLock,
};

// Result codes (0 or a slot number is success).
inline constexpr int kAccessCannotCreate = -1;
inline constexpr int kAccessCannotOpen = -2;
inline constexpr int kAccessNoFreeSlot = -3;
inline constexpr int kAccessExclusiveRefused = -4;
inline constexpr int kAccessExclusiveElsewhere = -5;
inline constexpr int kAccessUnknownError = -99;

inline constexpr std::string_view kExclusiveAccessBypassedWarning =
    "This operation requires exclusive system access. All other users MUST exit this program before "
    "continuing. Failure to run this operation exclusively may result in database corruption. Confirm "
    "exclusive access and click the 'OK' button to proceed.";

void GetUserAccessErrorText(int code, std::string& text);
std::string GetUserAccessErrorText(int code);

// The access-lock state of one program instance. Reads the server folder,
// BypassUserMonitoring and the exclusive-session mode from `core` when it
// needs them. Messages go through platform::currentInteraction().
class UserAccessControl {
 public:
  explicit UserAccessControl(Core& core);
  ~UserAccessControl();  // closes the file, which releases every lock
  UserAccessControl(const UserAccessControl&) = delete;
  UserAccessControl& operator=(const UserAccessControl&) = delete;

  // Opens the file (creating it when missing) and, unless monitoring is
  // bypassed, takes a user slot. On failure shows the user access error and
  // returns false: the program must end.
  bool RegisterUserSession();
  void UnregisterUserSession();

  int AcquireExclusiveSystemAccess(bool warnWhenBypassed);
  void ReleaseExclusiveSystemAccess();

  // Operation locks 2 to 10 (7 is lockable but used by no operation).
  int AcquireOperationLock(AccessLockType type, bool warnWhenBypassed);
  void ReleaseOperationLock(AccessLockType type);

  int AcquireClaimImportLock(bool warn) { return AcquireOperationLock(kClaimImportLock, warn); }
  void ReleaseClaimImportLock() { ReleaseOperationLock(kClaimImportLock); }
  int AcquireClaimArchiveLock(bool warn) { return AcquireOperationLock(kClaimArchiveLock, warn); }
  void ReleaseClaimArchiveLock() { ReleaseOperationLock(kClaimArchiveLock); }
  int AcquireAnsi997ArchiveLock(bool warn) { return AcquireOperationLock(kAnsi997ArchiveLock, warn); }
  void ReleaseAnsi997ArchiveLock() { ReleaseOperationLock(kAnsi997ArchiveLock); }
  int AcquireXmitArchivePurgeLock(bool warn) { return AcquireOperationLock(kXmitArchivePurgeLock, warn); }
  void ReleaseXmitArchivePurgeLock() { ReleaseOperationLock(kXmitArchivePurgeLock); }
  int AcquireClaimStatusLock(bool warn) { return AcquireOperationLock(kClaimStatusLock, warn); }
  void ReleaseClaimStatusLock() { ReleaseOperationLock(kClaimStatusLock); }
  int AcquireEligibilityLock(bool warn) { return AcquireOperationLock(kEligibilityLock, warn); }
  void ReleaseEligibilityLock() { ReleaseOperationLock(kEligibilityLock); }
  int AcquireStatisticsLock(bool warn) { return AcquireOperationLock(kStatisticsLock, warn); }
  void ReleaseStatisticsLock() { ReleaseOperationLock(kStatisticsLock); }
  int AcquireDocumentSequenceLock(bool warn) { return AcquireOperationLock(kDocumentSequenceLock, warn); }
  void ReleaseDocumentSequenceLock() { ReleaseOperationLock(kDocumentSequenceLock); }

  // Deletes the file (clearing stale locks). False when the server folder is
  // unknown, or when the file is still there afterwards: it is not deleted
  // while any instance (this one included) holds a lock on it.
  bool DeleteUserControlFile();

  int UserControlHandle() const { return fd_ > 0 ? fd_ : 0; }
  int UserSlot() const { return slot_; }
  bool MultiUserMode() const { return true; }

  // The thread whose guard waits let pending messages run (the creating one).
  void setMainThread(std::thread::id id) { mainThread_ = id; }

  // Internal steps, public for the tests of the lock protocol.
  bool CreateUserControlFile();
  int OpenUserControlFile(int& errorCode);
  bool LockUserControlGuard();
  void UnlockUserControlGuard();
  int AcquireUserControlLock(int handle, int lockType);
  void ReleaseUserControlLock(int handle, int slot, int lockType);

 private:
  std::string filePath() const;
  bool bypassed() const;
  int acquire(int lockType, bool warnWhenBypassed);
  void release(int lockType);

  Core& core_;
  int fd_ = -1;
  int slot_ = 0;
  bool holdsExclusive_ = false;
  std::thread::id mainThread_;
  platform::SharedHandleMutex mutex_;  // threads of this process share fd_
};

// The process's instance, bound to core().
UserAccessControl& userAccess();

}  // namespace core
