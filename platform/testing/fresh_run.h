// Test support: the running case run once more in a fresh program, started
// anew from its file (exec), not forked. A fork of a process with threads
// (a Qt test process: its painting pool, GLib's workers) copies locks that
// other threads held at the fork, and a child that meets one waits for
// ever; a fresh run has only its own. It sets its fixture up from nothing,
// over folders of its own, and tells its starter what the starter needs
// (its data folder) before it is killed or ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform::testing {

// True in a fresh run that a case started of itself.
bool InFreshRun();
// In a fresh run: a line for the starter, kept even when the run is
// killed right after.
void TellStarter(const std::string& line);
// In a fresh run: a folder the starter removes once the run has ended, for
// a run killed before its fixture's clean-up. The test program's kept
// table builds go with it.
void LeaveToStarter(const std::string& folder);

class FreshRun {
 public:
  // Starts the case that is running (by its full name, only it) in a fresh
  // program with this one's environment, less what shares out, records or
  // checks the cases of a run, and waits for it for at most deadline; a
  // run still going then is killed (its status -1).
  explicit FreshRun(std::chrono::seconds deadline = std::chrono::seconds(120))
      : FreshRun(currentCase(), deadline) {}
  FreshRun(const std::string& fullCaseName, std::chrono::seconds deadline);
  // Removes the folders the run left to it.
  ~FreshRun();
  FreshRun(const FreshRun&) = delete;
  FreshRun& operator=(const FreshRun&) = delete;

  // The run's wait status; -1 when it could not be started or waited for.
  int status() const { return status_; }
  bool killedBy(int signal) const;
  // The lines it told, in order.
  const std::vector<std::string>& told() const { return told_; }
  // What it printed (standard output and error), for a failure message.
  const std::string& output() const { return output_; }

 private:
  static std::string currentCase() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
  }

  int status_ = -1;
  std::vector<std::string> told_;
  std::vector<std::string> leftFolders_;
  std::string output_;
};

}  // namespace platform::testing
