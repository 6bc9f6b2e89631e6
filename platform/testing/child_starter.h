// Test support for kill tests: the children that are killed are forked from
// a starter process, itself forked once when the test makes it. A fork of the
// test process copies the page tables of all it has grown and write-protects
// its pages, so its next writes fault page by page; under the sanitizers a
// test that forks at every kill point pays that for each. The starter does
// nothing between forks, so the test process pays it once.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace platform::testing {

class ChildStarter {
 public:
  // What run hands to the child: two numbers, a short text and the
  // function to call in place of the body, if any (a function of the
  // program has the same address in every fork of it).
  struct Request {
    long what = 0;
    long at = 0;
    char text[512] = {};
    void (*call)(const Request&) = nullptr;
  };
  // body (or the request's call) runs in each child, then the child leaves
  // with _exit(0) unless it was killed. The child sees the memory of the
  // test process as it was when the starter was made.
  explicit ChildStarter(std::function<void(const Request&)> body = {});
  ~ChildStarter();
  ChildStarter(const ChildStarter&) = delete;
  ChildStarter& operator=(const ChildStarter&) = delete;

  // Runs the body in a new child and waits for it: the wait status, or -1
  // when no child could be started (or text is too long).
  int run(long what, long at, const std::string& text = {}, void (*call)(const Request&) = nullptr);
  // The same in two halves, for a test that signals the child while it
  // runs: start gives the child's process id (-1 when none was started),
  // finish waits for it and gives its wait status. One child at a time.
  pid_t start(long what, long at, const std::string& text = {}, void (*call)(const Request&) = nullptr);
  int finish();

 private:
  std::function<void(const Request&)> body_;
  pid_t starter_ = -1;
  int requests_ = -1;
  int replies_ = -1;
  bool running_ = false;
};

}  // namespace platform::testing
