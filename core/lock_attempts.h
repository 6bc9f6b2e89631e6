// The engine's lock attempts changed for one scope (a lock that must wait
// longer, or not at all, than the site's setting), put back when it ends.
#pragma once

#include "dbaccess/cb_engine.h"

namespace core {

class ScopedLockAttempts {
 public:
  ScopedLockAttempts(dbaccess::TCBEngine* engine, int attempts) : engine_(engine) {
    if (!engine_) return;
    saved_ = engine_->LockAttempts();
    engine_->SetLockAttempts(attempts);
  }
  ~ScopedLockAttempts() {
    if (engine_) engine_->SetLockAttempts(saved_);
  }
  ScopedLockAttempts(const ScopedLockAttempts&) = delete;
  ScopedLockAttempts& operator=(const ScopedLockAttempts&) = delete;

 private:
  dbaccess::TCBEngine* engine_;
  int saved_ = 0;
};

}  // namespace core
