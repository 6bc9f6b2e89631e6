// The NCCI loader thread: reads EXTREDIT.TXT out of the password-protected
// archive EXTREDIT.DAT (a client workstation first refreshes its private
// copy by the day rule), parses it into the engine's NCCI data and sets the
// flags. The engine owns the thread: it is joined before the data is freed,
// and it only ever runs once in a program run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace edits {

struct NcciLoaderState;

// The loader's share of the processor: below normal while it loads on its
// own, above normal while an edit run waits for it.
enum class NcciLoaderPriority { BelowNormal, AboveNormal };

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
  // Takes effect at once on a running thread, else when it starts.
  void SetPriority(NcciLoaderPriority priority);
  NcciLoaderPriority Priority() const { return priority_; }
  bool Terminated() const { return terminated_; }
  void WaitFor();

  // The thread's work; public for tests that run it on their own thread.
  void Execute();

 private:
  bool RefreshClientCopy(const std::string& source, const std::string& copy);
  // On the thread that loads: notes it and its nice value, then applies the
  // priority; at the end puts the nice value back.
  void EnterLoaderThread();
  void LeaveLoaderThread();
  void ApplyPriority();  // priorityMutex_ held
  // A stop point of the parse; below normal without a lowered nice value
  // the loader gives the processor away there.
  bool StopPoint();

  Setup setup_;
  NcciLoaderState& state_;
  std::atomic<bool> terminated_{false};
  std::atomic<NcciLoaderPriority> priority_{NcciLoaderPriority::BelowNormal};
  std::mutex priorityMutex_;
  int threadId_ = 0;  // 0: not loading
  int baseNice_ = 0;
  // The lowest nice value the thread may take: a lowered thread can be
  // raised again only down to it (RLIMIT_NICE, or any with CAP_SYS_NICE).
  int niceFloor_ = 20;
  std::atomic<bool> niceLowered_{false};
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
