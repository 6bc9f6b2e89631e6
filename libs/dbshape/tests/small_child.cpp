#include "libs/dbshape/tests/small_child.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

namespace dbshape::testing {
namespace {

struct Message {
  ChildWork work = nullptr;
  ChildRequest request;
};

bool readAll(int fd, void* to, std::size_t size) {
  auto* p = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const void* from, std::size_t size) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void runChild(const Message& m) {
  setenv("XDG_CONFIG_HOME", m.request.config, 1);
  m.work(m.request);
  _exit(0);
}

int forkAndWait(const Message& m) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) runChild(m);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

// The small process: started after the program's static set-up, before any
// case; it leaves when the program closes its end of the requests.
class SmallProcess : public ::testing::Environment {
 public:
  void SetUp() override {
    int requests[2], replies[2];
    if (pipe2(requests, O_CLOEXEC) != 0) return;
    if (pipe2(replies, O_CLOEXEC) != 0) {
      ::close(requests[0]);
      ::close(requests[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      Message m;
      while (readAll(requests[0], &m, sizeof m)) {
        const int status = forkAndWait(m);
        if (!writeAll(replies[1], &status, sizeof status)) break;
      }
      _exit(0);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    if (pid_ < 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      return;
    }
    requests_ = requests[1];
    replies_ = replies[0];
  }

  void TearDown() override {
    if (pid_ <= 0) return;
    ::close(requests_);
    ::close(replies_);
    requests_ = replies_ = -1;
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // The child's wait status, or -1 when the small process is not there
  // (or not this process's: a child of the program that forks again).
  int run(const Message& m) {
    if (pid_ <= 0 || owner_ != getpid()) return -1;
    int status = -1;
    if (!writeAll(requests_, &m, sizeof m) || !readAll(replies_, &status, sizeof status)) return -1;
    return status;
  }

 private:
  pid_t pid_ = 0;
  pid_t owner_ = getpid();
  int requests_ = -1, replies_ = -1;
};

SmallProcess* const small = static_cast<SmallProcess*>(::testing::AddGlobalTestEnvironment(new SmallProcess));

}  // namespace

int RunInSmallChild(ChildWork work, int what, int at, const std::string& config) {
  Message m;
  m.work = work;
  m.request.what = what;
  m.request.at = at;
  std::snprintf(m.request.config, sizeof m.request.config, "%s", config.c_str());
  if (const int status = small->run(m); status != -1) return status;
  return forkAndWait(m);
}

}  // namespace dbshape::testing
