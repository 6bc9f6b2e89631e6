// The guards of a claim form, as scopes: the load counter (while above zero
// control fills are the program's, not the user's) and the flags that keep
// a click or command from running inside another (busy, navigation, page
// switch). A scope restores its guard on every way out, exceptions included.
#pragma once

namespace claims::framework {

class LoadCounter {
 public:
  // 1 raises, 0 lowers, any other value only checks. A counter that would
  // fall below zero is put back to zero and reported.
  void AdjustLoadCounter(int up);
  void AdjustLoadCounter(bool begin) { AdjustLoadCounter(begin ? 1 : 0); }
  int value() const { return value_; }
  bool loading() const { return value_ > 0; }

 private:
  int value_ = 0;
};

// Raises the counter for its life.
class LoadScope {
 public:
  explicit LoadScope(LoadCounter& counter) : counter_(counter) { counter_.AdjustLoadCounter(1); }
  ~LoadScope() { counter_.AdjustLoadCounter(0); }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  LoadCounter& counter_;
};

// A flag taken for the scope's life; taken() is false when it was already
// set, and the scope then leaves it alone: the caller does nothing.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), taken_(!flag) { flag_ = true; }
  ~FlagScope() {
    if (taken_) flag_ = false;
  }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  bool taken() const { return taken_; }
  explicit operator bool() const { return taken_; }

 private:
  bool& flag_;
  bool taken_;
};

struct FormGuards {
  LoadCounter load;
  bool busy = false;        // buttons, paging and commands
  bool navigating = false;  // arrow-key and Tab row moves
  bool switchingPage = false;
};

using BusyScope = FlagScope;
using NavigationScope = FlagScope;
using PageSwitchScope = FlagScope;

}  // namespace claims::framework
