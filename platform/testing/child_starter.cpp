/*
 * Starts children on request from a helper process and passes their wait statuses back over two
 * pipes. The constructor makes the pipes and forks the helper, which then loops: read a Request,
 * fork, send back the child's process id, wait, send back its status. start writes the request and
 * reads the id, and finish reads the status, so a successful start needs a finish before the next
 * start.
 */
#include "platform/testing/child_starter.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform::testing {
namespace {

// Loops because read and write may move fewer bytes than asked. End of file counts as failure,
// which is how the starter learns that the test process closed the request pipe.
bool transfer(int fd, void* bytes, std::size_t size, bool reading) {
  auto* p = static_cast<char*>(bytes);
  while (size > 0) {
    const ssize_t n = reading ? ::read(fd, p, size) : ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The test process's ends of the starters' pipes: a starter made while
// another lives must not hold the other's ends open, or the other would
// never see its requests end.
std::vector<int>& liveEnds() {
  static std::vector<int> ends;
  return ends;
}

int waitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return status;
}

}  // namespace

ChildStarter::ChildStarter(std::function<void(const Request&)> body) : body_(std::move(body)) {
  int requests[2], replies[2];
  if (pipe2(requests, O_CLOEXEC) != 0) return;
  if (pipe2(replies, O_CLOEXEC) != 0) {
    ::close(requests[0]);
    ::close(requests[1]);
    return;
  }
  starter_ = fork();
  if (starter_ == 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    for (const int fd : liveEnds()) ::close(fd);
    Request r;
    while (transfer(requests[0], &r, sizeof r, true)) {
      int status = -1;
      const pid_t child = fork();
      if (child == 0) {
        ::close(requests[0]);
        ::close(replies[1]);
        if (r.call)
          r.call(r);
        else if (body_)
          body_(r);
        _exit(0);
      }
      pid_t started = child;
      // The id goes out before the wait, so the test can signal the child while it runs. After a
      // failed fork both replies are still sent, each -1, which keeps the pipe in step.
      if (!transfer(replies[1], &started, sizeof started, false)) break;
      if (child > 0) status = waitFor(child);
      if (!transfer(replies[1], &status, sizeof status, false)) break;
    }
    // No exit handlers or leak check: they belong to the test process.
    _exit(0);
  }
  ::close(requests[0]);
  ::close(replies[1]);
  if (starter_ < 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    return;
  }
  requests_ = requests[1];
  replies_ = replies[0];
  liveEnds().insert(liveEnds().end(), {requests_, replies_});
}

ChildStarter::~ChildStarter() {
  if (starter_ <= 0) return;
  std::erase_if(liveEnds(), [this](int fd) { return fd == requests_ || fd == replies_; });
  ::close(requests_);
  ::close(replies_);
  // Must come after requests_ is closed: a starter idle in its read leaves the loop when that read
  // meets end of file.
  waitFor(starter_);
}

int ChildStarter::run(long what, long at, const std::string& text, void (*call)(const Request&)) {
  start(what, at, text, call);
  return finish();
}

pid_t ChildStarter::start(long what, long at, const std::string& text, void (*call)(const Request&)) {
  // At most 511 bytes of text pass, so the zeroed array still ends in a zero byte.
  if (starter_ <= 0 || running_ || text.size() >= sizeof(Request::text)) return -1;
  Request r;
  r.what = what;
  r.at = at;
  std::memcpy(r.text, text.data(), text.size());
  r.call = call;
  pid_t child = -1;
  if (!transfer(requests_, &r, sizeof r, false) || !transfer(replies_, &child, sizeof child, true)) return -1;
  // Set even when the id is -1, because a status reply follows that finish has to take.
  running_ = true;
  return child;
}

int ChildStarter::finish() {
  if (!running_) return -1;
  running_ = false;
  int status = -1;
  if (!transfer(replies_, &status, sizeof status, true)) return -1;
  return status;
}

}  // namespace platform::testing
