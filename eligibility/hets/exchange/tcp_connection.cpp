// The HETS endpoint over a non-blocking socket: every wait is a short poll
// followed by the window's message pump, and time is read from the waits'
// clock, so a window stays alive and a test can bound the waits.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "eligibility/hets/exchange/hets_exchange.h"

namespace eligibility::hets {
namespace {

// Upper bound in milliseconds on one wait in waitFor, so the pump gets its turn about 20 times a
// second even while the socket is silent.
constexpr int kPollSliceMs = 50;

std::string systemText(int error) { return std::strerror(error); }

// A name lookup on its own thread: getaddrinfo has no time-out, and the
// window must not hang on a slow resolver. A lookup given up on finishes
// alone and frees what it found.
struct NameLookup {
  // Guards the fields below, which the lookup thread and the waiting thread share.
  std::mutex lock;
  // Whichever flag is set first, under the lock, settles who frees the address list: the caller
  // after done, the lookup thread after abandoned.
  bool done = false, abandoned = false;
  int rc = 0;
  addrinfo* found = nullptr;
};

void runLookup(const std::shared_ptr<NameLookup>& lookup, const std::string& host, const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  // Taken only after getaddrinfo has returned; held across it, the lock would block the waiting
  // thread's checks for as long as the resolver takes.
  const std::lock_guard<std::mutex> hold(lookup->lock);
  lookup->done = true;
  lookup->rc = rc;
  if (lookup->abandoned) {
    if (rc == 0) ::freeaddrinfo(found);
  } else {
    lookup->found = rc == 0 ? found : nullptr;
  }
}

class TcpConnection : public HETSConnection {
 public:
  explicit TcpConnection(HETSWaits waits) : waits_(std::move(waits)) {}
  ~TcpConnection() override { Close(); }

  bool Connect(const std::string& host, int port, int timeoutMs, std::string& error) override {
    Close();
    const std::string service = std::to_string(port);
    // One deadline covers the name lookup and the tries at all addresses together, so a slow
    // lookup leaves less time for connecting.
    const std::int64_t deadline = now() + timeoutMs;
    addrinfo* found = nullptr;
    if (!lookUp(host, service, deadline, found, error)) return false;
    error = "Connect timed out";
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
      fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd_ < 0) {
        error = systemText(errno);
        continue;
      }
      if (::connect(fd_, a->ai_addr, a->ai_addrlen) == 0) break;
      if (errno != EINPROGRESS) {
        error = "Connect to " + host + ":" + service + " failed: " + systemText(errno);
        Close();
        continue;
      }
      int outcome = ETIMEDOUT;
      while (outcome == ETIMEDOUT && now() < deadline) {
        if (waitFor(POLLOUT, deadline)) {
          socklen_t len = sizeof outcome;
          if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &outcome, &len) != 0) outcome = errno;
          if (outcome == EINPROGRESS) outcome = ETIMEDOUT;
        }
      }
      if (outcome == 0) break;
      error = outcome == ETIMEDOUT ? "Connect timed out"
                                   : "Connect to " + host + ":" + service + " failed: " + systemText(outcome);
      // Sets fd_ back to -1, so after the last failed address the return below yields false.
      Close();
    }
    ::freeaddrinfo(found);
    return fd_ >= 0;
  }

  // Sends everything or fails. The idle limit starts again with every chunk the socket takes,
  // while the total limit runs from the call.
  bool SendAll(std::string_view bytes, int idleMs, int totalMs, std::string& error) override {
    const std::int64_t deadline = now() + totalMs;
    std::int64_t idleSince = now();
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the SIGPIPE raised
      // otherwise would end the process by default.
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        idleSince = now();
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        error = "Send failed: " + systemText(errno);
        return false;
      }
      if (now() - idleSince >= idleMs) {
        error = "The server took no data for " + std::to_string(idleMs) + " ms";
        return false;
      }
      if (now() >= deadline) {
        error = "The server did not take the request within " + std::to_string(totalMs) + " ms";
        return false;
      }
      // Waits for whichever limit comes first: with idleMs 5000, totalMs 8000 and the last
      // progress at 4000, that is 8000 and not 9000. waitFor returns after one slice at the
      // latest, and the loop tries again.
      waitFor(POLLOUT, std::min(idleSince + idleMs, deadline));
    }
    return true;
  }

  bool ReceiveUntilClosed(int idleMs, int totalMs, const std::function<bool(std::string_view, std::string&)>& sink,
                          std::string& error) override {
    char buffer[16384];
    const std::int64_t deadline = now() + totalMs;
    std::int64_t idleSince = now();
    for (;;) {
      // Checked before every read, so a server that never pauses is cut off too.
      if (now() >= deadline) {
        error = "The server did not finish its response within " + std::to_string(totalMs) + " ms";
        return false;
      }
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      // The peer's orderly close is the one successful end. A server that closes without sending
      // also gives true, with the sink never called, so the caller must notice an empty response
      // itself.
      if (n == 0) return true;
      if (n > 0) {
        // The sink can stop the transfer by returning false, and the error text is then its own.
        if (!sink(std::string_view(buffer, static_cast<std::size_t>(n)), error)) return false;
        // Read after the sink has run, so time spent storing the data does not count as silence of
        // the server.
        idleSince = now();
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        error = "Receive failed: " + systemText(errno);
        return false;
      }
      if (now() - idleSince >= idleMs) {
        error = "No data received from the server for " + std::to_string(idleMs) + " ms";
        return false;
      }
      waitFor(POLLIN, std::min(idleSince + idleMs, deadline));
    }
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::int64_t now() const { return waits_.NowMs(); }

  // On true the caller owns the list in found and must free it; on false there is nothing to free.
  bool lookUp(const std::string& host, const std::string& service, std::int64_t deadline, addrinfo*& found,
              std::string& error) {
    auto lookup = std::make_shared<NameLookup>();
    // The thread holds its own shared_ptr and copies of both strings, so it can outlive this call
    // and even the connection.
    std::thread(runLookup, lookup, host, service).detach();
    for (;;) {
      {
        // The lock ends with this block, before the sleep and the pump, so the lookup thread can
        // deliver its result meanwhile.
        const std::lock_guard<std::mutex> hold(lookup->lock);
        if (lookup->done) {
          if (lookup->rc != 0) {
            error = "Host not found: " + host + " (" + ::gai_strerror(lookup->rc) + ")";
            return false;
          }
          found = lookup->found;
          return true;
        }
        if (now() >= deadline) {
          lookup->abandoned = true;
          error = "Host not found: " + host + " (the name lookup timed out)";
          return false;
        }
      }
      ::poll(nullptr, 0, 10);
      if (waits_.Pump) waits_.Pump();
    }
  }

  // One poll slice for the event (never past the deadline), then the pump;
  // true when the event came.
  bool waitFor(short event, std::int64_t deadline) {
    const std::int64_t left = deadline - now();
    pollfd p{fd_, event, 0};
    // With 400 ms left the slice is 50, with 30 left it is 30, and past the deadline it is 0,
    // which checks the socket without waiting.
    const int slice = static_cast<int>(left <= 0 ? 0 : left < kPollSliceMs ? left : kPollSliceMs);
    const int rc = ::poll(&p, 1, slice);
    if (waits_.Pump) waits_.Pump();
    // An error or a hang-up also counts as an event; the caller's next send or recv then reports
    // what happened.
    return rc > 0;
  }

  HETSWaits waits_;
  int fd_ = -1;
};

}  // namespace

std::unique_ptr<HETSConnection> NewTcpHETSConnection(HETSWaits waits) {
  return std::make_unique<TcpConnection>(std::move(waits));
}

}  // namespace eligibility::hets
