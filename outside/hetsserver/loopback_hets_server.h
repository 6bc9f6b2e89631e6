// Test support: a HETS endpoint on 127.0.0.1 and an ephemeral port, run on
// a thread of its own. It takes a scripted number of connections, reads each
// request up to the end of its interchange (the IEA segment and the
// terminator the ISA header names; the client never half-closes), keeps
// what it received and answers as scripted. It stops by itself at its
// deadline, or when destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace outside::hets {

enum class HETSAnswer {
  Reply271,      // a 271, then close
  Wrapped271,    // the 271 between SOH ... STX and ETX, then close
  Reply999,      // an implementation acknowledgment, then close
  ReplyTA1,      // an interchange acknowledgment, then close
  ErrorText,     // a plain "HETS" error text, then close
  Nothing,       // close without a byte
  Trickle,       // a few bytes at a time with pauses, without end
  Endless,       // bytes as fast as the client takes them, without end
  NoClose,       // a 271, then the connection stays open
  Silent,        // no byte and no close
};

struct LoopbackHETSScript {
  HETSAnswer answer = HETSAnswer::Reply271;
  int connections = 1;                   // accepted before the listener closes
  std::size_t maxRequestBytes = 1 << 20; // read at most this much of a request
  int deadlineMs = 10000;                // everything ends by then
  int trickleBytes = 16;
  int tricklePauseMs = 5;
};

class LoopbackHETSServer {
 public:
  explicit LoopbackHETSServer(LoopbackHETSScript script);
  ~LoopbackHETSServer();
  LoopbackHETSServer(const LoopbackHETSServer&) = delete;
  LoopbackHETSServer& operator=(const LoopbackHETSServer&) = delete;

  int port() const { return port_; }
  // The bytes of each request, one per connection accepted.
  std::vector<std::string> Received() const;
  int Accepted() const;
  // Waits until the server has finished (all connections served or the deadline).
  void Join();

  static std::string Sample271();
  static std::string Sample999();
  static std::string SampleTA1();
  static std::string ErrorText();
  // Whether bytes hold a whole interchange, ended by IEA and its terminator.
  static bool IsCompleteInterchange(const std::string& bytes);

 private:
  void run();
  void serve(int fd);
  bool expired() const;

  LoopbackHETSScript script_;
  int listener_ = -1;
  int port_ = 0;
  std::int64_t deadline_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

}  // namespace outside::hets
