// The usage statistics thread: at most once per program run it waits for a
// connection and the statistics lock, builds the records, hands them to the
// statistics library RWTSTATS and lets it send them. The program owns the
// thread and joins it before anything it uses is freed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace core {
class Core;
}

namespace admin {

struct TStatsRecord;

// True when a network interface other than loopback is up with an address.
bool IsInternetConnected();

// What the thread uses of the machine, each replaceable for tests.
struct StatisticsThreadEnvironment {
  core::Core* core = nullptr;
  std::function<bool()> internetConnected;       // IsInternetConnected
  std::function<int()> acquireStatisticsLock;    // negative: refused
  std::function<void()> releaseStatisticsLock;
  std::string programFolder;                      // where RWTSTATS.so lies
  std::string programPath;                        // the program whose version is reported
  // Between the steps of a run, for tests: a step name ("start", "lock",
  // "build", "send") just before it is taken, and the thread's stop request.
  std::function<void(std::string_view step, const std::atomic<bool>& stopRequested)> beforeStep;
  // How often the library's busy flag is asked; a stop request gives it
  // 120 more of these.
  int busyPollMs = 500;
};
StatisticsThreadEnvironment ProgramStatisticsEnvironment(core::Core& core);

class TThreadStatistics {
 public:
  // Starts the thread at once.
  explicit TThreadStatistics(StatisticsThreadEnvironment environment);
  // Tells it to stop and joins it.
  ~TThreadStatistics();
  TThreadStatistics(const TThreadStatistics&) = delete;
  TThreadStatistics& operator=(const TThreadStatistics&) = delete;

  void Terminate();
  bool Terminated() const { return terminated_; }
  bool Started() const { return started_; }
  bool Finished() const { return finished_; }
  void Join();

 private:
  void Execute();
  void run();
  void sendRun();
  // Sleeps up to `ms`; False when told to stop meanwhile.
  bool pause(int ms);
  void log(std::string_view line) const;

  StatisticsThreadEnvironment env_;
  std::atomic<bool> started_{false}, finished_{false}, terminated_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  std::thread thread_;
};

// The program's thread (the driver's decision), and the close's stop:
// True when it never started or has finished. With terminate it is told to
// stop and, after the wait, joined.
void StartStatisticsThread(StatisticsThreadEnvironment environment);
bool StopStatisticsThread(bool terminate, int waitMs);

}  // namespace admin
