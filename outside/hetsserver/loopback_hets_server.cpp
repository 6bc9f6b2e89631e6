/*
 * Plays a scripted HETS endpoint for tests. The constructor binds and listens, then starts a
 * thread that accepts connections one at a time; for each it reads the request, sends the scripted
 * answer and waits for the client to close. Waits are cut into short polls so that the stop flag
 * and the single deadline are noticed soon. The received requests are shared with the test's
 * thread under the mutex, while the listener belongs to the server thread until it has been
 * joined.
 */
#include "outside/hetsserver/loopback_hets_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace outside::hets {
namespace {

constexpr int kSliceMs = 10;

// The steady clock keeps the deadline unaffected by changes to the system time.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The receiver comes first in the parameters but second in the segment.
std::string isa(const char* receiver, const char* sender) {
  // 106 characters: the element separator '*', the component separator ':'
  // at 104 and the segment terminator '~' at 105.
  return std::string("ISA*00*          *00*          *ZZ*") + sender + "*ZZ*" + receiver +
         "*240101*1200*^*00501*000000001*0*T*:~";
}

// ISA fields have fixed widths: a shorter ID would move the terminator away from index 105, where
// IsCompleteInterchange reads it. Longer IDs are cut to 15.
std::string pad15(const char* id) {
  std::string s(id);
  s.resize(15, ' ');
  return s;
}

}  // namespace

// The SE count includes ST and SE themselves, 11 segments here; adding or removing one means
// changing that number too.
std::string LoopbackHETSServer::Sample271() {
  return isa(pad15("KESTR032").c_str(), pad15("CMS").c_str()) +
         "GS*HB*CMS*KESTR032*20240101*1200*1*X*005010X279A1~ST*271*0001*005010X279A1~"
         "BHT*0022*11*H1*20240101*1200~HL*1**20*1~NM1*PR*2*CMS*****PI*CMS~HL*2*1*21*1~"
         "NM1*1P*1******XX*1234567893~HL*3*2*22*0~TRN*2*H1*9999999999~NM1*IL*1*DOE*JANE****MI*1EG4TE5MK73~"
         "EB*1**30**MA~SE*11*0001~GE*1*1~IEA*1*000000001~";
}

std::string LoopbackHETSServer::Sample999() {
  return isa(pad15("KESTR032").c_str(), pad15("CMS").c_str()) +
         "GS*FA*CMS*KESTR032*20240101*1200*1*X*005010X231A1~ST*999*0001*005010X231A1~AK1*HS*1*005010X279A1~"
         "AK2*270*0001~IK5*R*5~AK9*R*1*1*0~SE*6*0001~GE*1*1~IEA*1*000000001~";
}

// A TA1 stands outside any functional group, so the IEA group count is 0.
std::string LoopbackHETSServer::SampleTA1() {
  return isa(pad15("KESTR032").c_str(), pad15("CMS").c_str()) + "TA1*000000001*240101*1200*R*006~IEA*0*000000001~";
}

std::string LoopbackHETSServer::ErrorText() { return "HETS ERROR: Submitter not authorized\r\n"; }

// Takes the separators from the header, so requests using others than '*' and '~' are recognized
// too. Anything shorter than the 106 byte ISA is incomplete.
bool LoopbackHETSServer::IsCompleteInterchange(const std::string& bytes) {
  if (bytes.size() < 106 || bytes.compare(0, 3, "ISA") != 0) return false;
  const char element = bytes[3];
  const char terminator = bytes[105];
  const std::string iea = std::string("IEA") + element;
  // Line ends may follow a terminator.
  for (std::size_t at = bytes.find(iea, 106); at != std::string::npos; at = bytes.find(iea, at + 1)) {
    // "IEA" counts only right after a terminator, line ends aside, so the same letters inside an
    // element don't end the request early. Its own terminator must have arrived as well.
    std::size_t before = at;
    while (before > 0 && (bytes[before - 1] == '\r' || bytes[before - 1] == '\n')) --before;
    if (before > 0 && bytes[before - 1] == terminator && bytes.find(terminator, at + iea.size()) != std::string::npos)
      return true;
  }
  return false;
}

LoopbackHETSServer::LoopbackHETSServer(LoopbackHETSScript script) : script_(script) {
  // Non-blocking, so accept4 can't hang when a client disappears between the poll and the accept.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then reads back which one for port().
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(listener_);
    throw std::runtime_error("cannot listen on the loopback interface");
  }
  port_ = ntohs(a.sin_port);
  // One deadline covers all connections together, counted from construction rather than from each
  // accept.
  deadline_ = nowMs() + script_.deadlineMs;
  // Started last, since the thread uses the listener and the deadline set above.
  thread_ = std::thread([this] { run(); });
}

LoopbackHETSServer::~LoopbackHETSServer() {
  stop_ = true;
  Join();
}

// Joins before touching listener_, which run closes and resets on its own thread without a lock. A
// second call, such as the destructor's after an explicit one, finds nothing left to do.
void LoopbackHETSServer::Join() {
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
}

bool LoopbackHETSServer::expired() const { return stop_ || nowMs() >= deadline_; }

std::vector<std::string> LoopbackHETSServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// Counts connections rather than complete requests, since run adds an entry for each one before
// reading from it.
int LoopbackHETSServer::Accepted() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(received_.size());
}

void LoopbackHETSServer::run() {
  int served = 0;
  while (served < script_.connections && !expired()) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kSliceMs) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard lock(mutex_);
      // Added before any byte is read, so a client that sends nothing still appears as an empty
      // request.
      received_.emplace_back();
    }
    ++served;
    serve(fd);
    ::close(fd);
  }
  // Later clients are refused from here on.
  ::close(listener_);
  listener_ = -1;
}

// Reads until the interchange is complete, the size cap is reached, the client ends or time runs
// out; the scripted answer is sent in each of these cases.
void LoopbackHETSServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  while (!expired() && request.size() < script_.maxRequestBytes && !IsCompleteInterchange(request)) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kSliceMs) <= 0) continue;
    const std::size_t room = std::min(sizeof buffer, script_.maxRequestBytes - request.size());
    const ssize_t n = ::recv(fd, buffer, room, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(mutex_);
    // Stored after each chunk, so a request that breaks off halfway can still be seen in Received.
    received_.back() = request;
  }

  // What came along with the end (the line end after the terminator).
  while (request.size() < script_.maxRequestBytes) {
    const std::size_t room = std::min(sizeof buffer, script_.maxRequestBytes - request.size());
    const ssize_t n = ::recv(fd, buffer, room, MSG_DONTWAIT);
    if (n <= 0) break;
    request.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(mutex_);
    received_.back() = request;
  }

  // Sends everything unless the client has gone or time ran out.
  auto send = [&](std::string_view bytes) {
    while (!bytes.empty() && !expired()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
      // end the whole test process.
      const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        // The client's window is full: wait for room, but only one slice, so that the deadline is
        // checked again.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, kSliceMs);
      } else {
        return false;
      }
    }
    return bytes.empty();
  };
  auto holdOpen = [&] {
    // Until the client closes or time runs out; what it sends is dropped.
    while (!expired()) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, kSliceMs) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
  };
  switch (script_.answer) {
    case HETSAnswer::Reply271: send(Sample271()); break;
    case HETSAnswer::Wrapped271: send("\x01" "HETS\x02" + Sample271() + "\x03"); break;
    case HETSAnswer::Reply999: send(Sample999()); break;
    case HETSAnswer::ReplyTA1: send(SampleTA1()); break;
    case HETSAnswer::ErrorText: send(ErrorText()); break;
    case HETSAnswer::Nothing: break;
    case HETSAnswer::Trickle: {
      // Ends only when send gives false, that is when the client has gone or time ran out.
      const std::string piece(static_cast<std::size_t>(script_.trickleBytes), 'T');
      while (send(piece)) std::this_thread::sleep_for(std::chrono::milliseconds(script_.tricklePauseMs));
      break;
    }
    case HETSAnswer::Endless: {
      const std::string block(65536, 'E');
      while (send(block)) {
      }
      break;
    }
    case HETSAnswer::NoClose:
      // The connection is held only if the whole answer went out.
      if (send(Sample271())) holdOpen();
      break;
    case HETSAnswer::Silent: holdOpen(); break;
  }
  // Our side ends first; closing with unread input would reset the
  // connection and lose the answer, so the rest is read until the client
  // closes too.
  ::shutdown(fd, SHUT_WR);
  holdOpen();
}

}  // namespace outside::hets
