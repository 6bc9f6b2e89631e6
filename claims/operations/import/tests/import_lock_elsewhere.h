// Another process that holds the claim import lock while the object lives,
// as a second workstation importing claims does.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include "core/access_lock.h"

namespace claims::operations::import::testing {

class ImportLockElsewhere {
 public:
  ImportLockElsewhere() {
    // One pipe carries the child's answer up and the other carries the release down; if either
    // cannot be made, held() stays false.
    if (pipe(toParent_) != 0 || pipe(toChild_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      char b = core::userAccess().RegisterUserSession() && core::userAccess().AcquireClaimImportLock(false) >= 0
                   ? 'L'
                   : 'F';
      // The child blocks in read, and so keeps the lock, until the parent sends a byte. It leaves
      // by _exit, which skips the exit handlers and static destructors copied from the test
      // process.
      if (write(toParent_[1], &b, 1) != 1 || read(toChild_[0], &b, 1) != 1) _exit(2);
      _exit(0);
    }
    char b = 0;
    held_ = pid_ > 0 && read(toParent_[0], &b, 1) == 1 && b == 'L';
  }
  ~ImportLockElsewhere() { release(); }
  ImportLockElsewhere(const ImportLockElsewhere&) = delete;
  ImportLockElsewhere& operator=(const ImportLockElsewhere&) = delete;

  bool held() const { return held_; }
  void release() {
    // A zero pid marks a finished release, so the destructor does nothing after an explicit call.
    if (pid_ <= 0) return;
    const char b = 0;
    if (write(toChild_[1], &b, 1) == 1) waitpid(pid_, nullptr, 0);
    pid_ = 0;
    for (const int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]}) close(fd);
  }

 private:
  int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool held_ = false;
};

}  // namespace claims::operations::import::testing
