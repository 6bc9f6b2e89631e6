/*
 * Runs one statistics attempt on a background thread and lets the closing program stop it. Execute
 * calls run, which waits for a connection and the statistics lock and sets the in-process date
 * around sendRun; sendRun loads the library, has the builder feed it records, asks it to send and
 * polls until it is idle. The stop request is an atomic flag looked at between steps, and the
 * pauses wake on it. The program's one thread sits behind programThread, whose mutex the start and
 * stop functions share.
 */
#include "admin/statistics/statistics_thread.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <cmath>

#include "admin/statistics/statistics_build.h"
#include "core/access_lock.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/maintenance_markers.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace admin {
namespace {

constexpr const char* kLibraryName = "RWTSTATS.DLL";

using EnterStatisticFn = std::uint8_t(std::int32_t, std::int32_t, const char*, const char*, const char*, const char*,
                                      const char*, const char*, const char*, std::int32_t, std::int32_t, double,
                                      double);
using SendLatestStatisticsFn = void();
using SendThreadIsBusyFn = std::uint8_t();

// Taken from the steady clock, so the logged send time does not jump when the machine's date is
// changed.
std::int64_t ticks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The library takes the first two fields as single characters; an empty field becomes the NUL
// character.
char letter(const std::string& s) { return s.empty() ? '\0' : s[0]; }

struct ProgramThread {
  std::mutex lock;
  std::unique_ptr<TThreadStatistics> thread;
};
ProgramThread& programThread() {
  static ProgramThread p;
  return p;
}

}  // namespace

// A failed query counts as no connection, which makes run sleep three seconds and ask again. An
// interface may come without an address, hence the null test.
bool IsInternetConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const ifaddrs* a = list; a && !up; a = a->ifa_next) {
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

// Keeps a pointer to `core`, so the core must outlive the thread.
StatisticsThreadEnvironment ProgramStatisticsEnvironment(core::Core& core) {
  StatisticsThreadEnvironment env;
  env.core = &core;
  env.internetConnected = IsInternetConnected;
  env.acquireStatisticsLock = [] { return core::userAccess().AcquireStatisticsLock(false); };
  env.releaseStatisticsLock = [] { core::userAccess().ReleaseStatisticsLock(); };
  env.programFolder = core.folders.ProgramDir;
  return env;
}

// Started in the body, when the environment, flags and mutex that Execute reads are already
// constructed.
TThreadStatistics::TThreadStatistics(StatisticsThreadEnvironment environment) : env_(std::move(environment)) {
  thread_ = std::thread([this] { Execute(); });
}

TThreadStatistics::~TThreadStatistics() {
  Terminate();
  Join();
}

// The flag is atomic but still set under the mutex: otherwise the notify could fall between the
// check and the sleep in pause, and the thread would sleep out its full time.
void TThreadStatistics::Terminate() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    terminated_ = true;
  }
  wake_.notify_all();
}

// A second call finds nothing joinable and does nothing; the id test keeps the thread from joining
// itself.
void TThreadStatistics::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool TThreadStatistics::pause(int ms) {
  std::unique_lock<std::mutex> hold(lock_);
  return !wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return terminated_.load(); });
}

void TThreadStatistics::log(std::string_view line) const {
  if (env_.core->settings.StatKeepLog) core::WriteClaimActivityLog(*env_.core, line);
}

// An exception leaving a thread function would end the program, so run's are caught and logged
// here. The finished mark is set after a failure too, since the wait in StopStatisticsThread ends
// on it.
void TThreadStatistics::Execute() {
  if (env_.beforeStep) env_.beforeStep("start", terminated_);
  started_ = true;
  try {
    run();
  } catch (...) {
    log("STATS: Exception processing or sending statistics.");
  }
  finished_ = true;
}

void TThreadStatistics::run() {
  core::Core& core = *env_.core;
  // Without the library file the run ends before the lock or the in-process date is touched.
  if (!platform::resolveCaseInsensitive(env_.programFolder, platform::libraryFileName(kLibraryName))) return;
  core::ApplyStatisticsDateTimeCorrectionAsNeeded(core);
  // Starts true so that a missing connection is logged once, not on every three-second round.
  bool available = true;
  while (!terminated_) {
    if (env_.internetConnected && !env_.internetConnected()) {
      if (available) log("STATS: Internet connection unavailable (sleeping).");
      available = false;
      pause(3000);
      continue;
    }
    if (!available) {
      log("STATS: Internet connection now available (waiting 15 additional seconds).");
      for (int s = 0; s < 15 && pause(1000);) ++s;
      available = true;
      if (terminated_) return;
    }
    if (env_.beforeStep) env_.beforeStep("lock", terminated_);
    if (!env_.acquireStatisticsLock || env_.acquireStatisticsLock() < 0) {
      // Another workstation sends: try again a little later, not at once.
      pause(3000);
      continue;
    }
    // Gives the lock back on each way out of this round, by return or exception; it is declared
    // after the lock was granted, so a refusal releases nothing.
    struct Release {
      const std::function<void()>& release;
      ~Release() {
        if (release) release();
      }
    } release{env_.releaseStatisticsLock};

    const platform::delphi::TDateTime today = platform::delphi::Date();
    const platform::delphi::TDateTime inProcess = core::ReadStatInProcessDate(core);
    // A date still standing means a run that has not cleared it. This run ends in either case; the
    // date is cleared when more than 30 days old (31 yes, 30 no), so that a later run can work.
    if (inProcess != 0) {
      log("STATS: InProcess bypass (" + platform::delphi::FormatDateTime("ddddd", inProcess) + ")");
      if (today - inProcess > 30) core::SaveStatInProcessDate(core, 0);
      return;
    }
    // Cleared again below even after an exception; a program killed in between leaves it standing
    // for the bypass above.
    core::SaveStatInProcessDate(core, today);
    try {
      sendRun();
    } catch (...) {
      log("STATS: Exception processing or sending statistics.");
    }
    core::SaveStatInProcessDate(core, 0);
    return;
  }
}

void TThreadStatistics::sendRun() {
  core::Core& core = *env_.core;
  log("STATS: Loading library.");
  std::string error;
  platform::DynamicLibrary library = platform::DynamicLibrary::load(env_.programFolder, kLibraryName, "", error);
  auto* enter = library.function<EnterStatisticFn>("EnterStatistic", error);
  auto* send = library.function<SendLatestStatisticsFn>("SendLatestStatistics", error);
  auto* busy = library.function<SendThreadIsBusyFn>("SendThreadIsBusy", error);
  int busyCount = 0, waitCount = 0;
  bool due = false;
  // All three exports are needed before anything is built; otherwise `due` stays false and the
  // last build date is left alone.
  if (library.isLoaded() && enter && send && busy && !terminated_) {
    if (env_.beforeStep) env_.beforeStep("build", terminated_);
    StatisticsBuildHooks hooks;
    hooks.stopped = [this] { return terminated_.load(); };
    hooks.log = [this](std::string_view line) { log(line); };
    hooks.enter = [enter](const TStatsRecord& r) {
      return enter(letter(r.S0), letter(r.S1), r.S2.c_str(), r.S3.c_str(), r.S4.c_str(), r.S5.c_str(), r.S6.c_str(),
                   r.S7.c_str(), r.S8.c_str(), r.N1, r.N2, r.D1, r.D2) != 0;
    };
    hooks.programPath = env_.programPath;
    StatisticsBuilder builder(core, std::move(hooks));
    TStatsRecords records;
    const bool built = builder.BuildStatistics(due, records);
    if (built && env_.beforeStep) env_.beforeStep("send", terminated_);
    // BuildStatistics also returns true when no build was due, and the library is then still asked
    // to send.
    if (built && !terminated_) {
      log("STATS: Calling _funcSendStats.");
      const std::int64_t start = ticks();
      send();
      log("STATS: Starting wait for completion.");
      // Without a stop request this waits as long as the library is busy. After one, 120 polls of
      // 500 ms make 60 seconds.
      while (busy()) {
        ++busyCount;
        // The library may finish its send after a stop request: it gets a minute
        // at the usual half-second polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(env_.busyPollMs));
        if (!terminated_) continue;
        log("STATS: In TERMINATED wait ...");
        if (++waitCount >= 120) break;
      }
      const std::int64_t end = ticks();
      log("  START TICK (SEND) = " + std::to_string(start));
      log("  END TICK (SEND) = " + std::to_string(end));
      log("  PROCESS TIME (SEND) = " + std::to_string(end - start));
    }
  }
  if (due && !terminated_) {
    const platform::delphi::TDateTime now = platform::delphi::Now();
    // Whole days are compared. If the last build is not dated today, it is set 28 days back: a
    // build is due after more than 30 days, so the next try comes in three days (28 + 3 = 31)
    // instead of at once.
    if (std::floor(core::ReadStatLastStatUpdate(core)) != std::floor(now)) {
      log("STATS: Unable to send statistics for some reason.");
      log("STATS: Updating statistics \"last build\" date (28 days ago).");
      core::SaveStatLastStatUpdate(core, now - 28);
    }
  }
  library.unload(error);
  log(std::string(terminated_ ? "STATS: Complete (TERMINATED): ThreadBusyCount=" : "STATS: Complete (Normal): ThreadBusyCount=") +
      std::to_string(busyCount) + " ; WaitCount=" + std::to_string(waitCount));
}

// The finished thread stays in its place, so a later call does nothing.
void StartStatisticsThread(StatisticsThreadEnvironment environment) {
  auto& p = programThread();
  const std::lock_guard<std::mutex> hold(p.lock);
  if (p.thread) return;  // once per program run
  p.thread = std::make_unique<TThreadStatistics>(std::move(environment));
}

bool StopStatisticsThread(bool terminate, int waitMs) {
  auto& p = programThread();
  std::unique_lock<std::mutex> hold(p.lock);
  TThreadStatistics* t = p.thread.get();
  if (!t || !t->Started() || t->Finished()) {
    if (t) {
      // Closed in the moment before it marked itself started: asked to stop
      // all the same, or the join would wait out a whole run.
      if (terminate) t->Terminate();
      t->Join();
    }
    return true;
  }
  const core::Core& core = core::core();
  const auto log = [&](const std::string& line) {
    if (core.settings.StatKeepLog) core::WriteClaimActivityLog(core, line);
  };
  auto& ui = platform::currentInteraction();
  ui.processPendingMessages();
  const platform::BusyScope hourglass;
  // A raised priority has no effect for an unprivileged thread here.
  if (terminate) {
    log("STATS (CALLER): Terminating statistics thread.");
    t->Terminate();
  }
  log("STATS (CALLER): Starting wait for thread termination.");
  // Counted in steps of 100 ms: 60000 gives 600, 200 gives 2, and a negative time waits without
  // limit.
  const long steps = waitMs < 0 ? -1 : std::lround(waitMs / 100.0);
  long count = 0;
  while (!t->Finished() && (steps < 0 || count < steps)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ++count;
  }
  log("STATS (CALLER): Returned from wait(StatisticsWaitCount=" + std::to_string(count) + ")");
  // Read before the join, so the result tells whether the thread finished within the wait.
  const bool finished = t->Finished();
  // Told to stop, it ends within about a second plus the library's one
  // minute: joined now, before the program frees what it uses.
  if (terminate) t->Join();
  return finished;
}

}  // namespace admin
