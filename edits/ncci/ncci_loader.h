// The NCCI loader thread: reads EXTREDIT.TXT out of the password-protected
// archive EXTREDIT.DAT (a client workstation first refreshes its private
// copy by the day rule), parses it into the engine's NCCI data and sets the
// flags. The engine owns the thread: it is joined before the data is freed,
// and it only ever runs once in a program run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace edits {

struct NcciLoaderState;

class TThreadNcciEditLoad {
 public:
  struct Setup {
    std::string DataDir;     // with the trailing "/"
    std::string PrivateDir;  // the install folder's private folder
    bool ClientInstall = false;
    std::string Password;
    std::uint64_t MaxMemberSize = std::uint64_t{256} << 20;  // a larger edit file is refused as damaged
    std::function<void(std::string_view)> Log;  // both claim activity logs
  };

  TThreadNcciEditLoad(Setup setup, NcciLoaderState& state);
  // Asks the thread to stop and joins it.
  ~TThreadNcciEditLoad();
  TThreadNcciEditLoad(const TThreadNcciEditLoad&) = delete;
  TThreadNcciEditLoad& operator=(const TThreadNcciEditLoad&) = delete;

  void Start();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void WaitFor();

  // The thread's work; public for tests that run it on their own thread.
  void Execute();

 private:
  bool RefreshClientCopy(const std::string& source, const std::string& copy);

  Setup setup_;
  NcciLoaderState& state_;
  std::atomic<bool> terminated_{false};
  std::thread thread_;
};

// A client's private copy is refreshed when it is missing or its last
// change falls on another calendar day than the source's (local time).
bool NcciClientCopyDue(const std::string& source, const std::string& copy);
// Copies source over target through a temporary file renamed into place,
// keeping the source's modification time; false on any failure (the target
// is then as it was).
bool CopyFileKeepingTime(const std::string& source, const std::string& target);

}  // namespace edits
