/*
 * Turns one tick of the system timer into schedule work: log the heartbeat, perhaps warn, then
 * examine the activities in index order and run those that are due. SystemTimerTimer guards
 * against re-entry, and tick passes one reading of the clock to all later steps. An import or
 * processing run must first get past clearScreen; runActivity then records the day in the shared
 * ScheduleState, so the activity is not due again that day. While a window still has to close,
 * nothing is recorded and a later tick tries again, up to a limit. Counters that span ticks are
 * members of the driver.
 */
#include "admin/schedule/schedule_driver.h"

#include <utility>

#include "core/activity_log.h"
#include "core/settings.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format.h"
#include "platform/interaction/unattended_interaction.h"

namespace admin {
namespace {

constexpr int kHeartbeatLimit = 999999;

// Runs `action` when the scope ends, however it ends.
template <class Action>
class Finally {
 public:
  explicit Finally(Action action) : action_(std::move(action)) {}
  // Destructors are noexcept by default, so an exception that escapes the action here ends the
  // program.
  ~Finally() { action_(); }
  // A copy would run the action a second time.
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

 private:
  Action action_;
};

const char* logOf(bool institutional) {
  return institutional ? core::kInstitutionalActivityLog : core::kProfessionalActivityLog;
}

const char* statusText(ScheduledActivityKind kind) {
  switch (kind) {
    case kImportActivity: return "Performing scheduled claim import ...";
    case kProcessActivity: return "Performing scheduled claim processing ...";
    default: return "Performing scheduled claim transmission ...";
  }
}

std::string typeWord(bool institutional) { return institutional ? "Institutional" : "Professional"; }
std::string kindWord(ScheduledActivityKind kind) {
  return kind == kImportActivity ? "Import" : kind == kProcessActivity ? "Process" : "Transmit";
}
// Used for imports and processing only; any kind but an import gets the processing name.
std::string runName(bool institutional, ScheduledActivityKind kind) {
  return std::string("PerformScheduled") + (institutional ? "UB92" : "1500") +
         (kind == kImportActivity ? "ClaimsImport()" : "ClaimsProcessing()");
}
std::string inputScope(bool institutional, ScheduledActivityKind kind) {
  return std::string(institutional ? "Inst " : "Prof ") + kindWord(kind);
}

// The stored exception has to be thrown again before its type and text can be reached. Anything
// not derived from std::exception gets a fixed text.
std::string messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::string ScheduleWarningCaption(const std::string& productName) {
  return productName + " " + kScheduleWarningCaption;
}

ScheduleDriver::ScheduleDriver(ScheduleState& state, core::Settings& settings, ScheduleDriverHost& host, Clock clock)
    : state_(state), settings_(settings), host_(host), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return platform::delphi::Now(); };
}

void ScheduleDriver::debug(bool institutional, std::string_view text) {
  if (settings_.EnableDatabaseDebugMode) host_.WriteActivityLog(logOf(institutional), text);
}

void ScheduleDriver::logBoth(std::string_view text) {
  host_.WriteActivityLog(core::kInstitutionalActivityLog, text);
  host_.WriteActivityLog(core::kProfessionalActivityLog, text);
}

void ScheduleDriver::debugBoth(std::string_view text) {
  if (settings_.EnableDatabaseDebugMode) logBoth(text);
}

void ScheduleDriver::statistics(std::string_view text) {
  if (settings_.StatKeepLog) logBoth(text);
}

void ScheduleDriver::SystemTimerTimer() {
  // A run lets pending messages through; a tick must not start inside one.
  if (inTick_) return;
  inTick_ = true;
  const Finally leave([this] { inTick_ = false; });
  host_.SetSystemTimer(false);
  // Declared after `leave`, so it is destroyed first: the timer is on again before inTick_ is
  // cleared, and both happen even when tick throws.
  const Finally restart([this] { host_.SetSystemTimer(true); });
  tick();
}

void ScheduleDriver::tick() {
  if (settings_.EnableDatabaseDebugMode) {
    // Six digits with leading zeros: 42 gives "HB000042". The counter moves only in debug mode and
    // returns to 0 after 999999, so the width holds.
    logBoth("HB" + platform::delphi::Format("%6.6d", heartbeat_));
    if (++heartbeat_ > kHeartbeatLimit) heartbeat_ = 0;
  }
  // Read once, so each activity is judged against the same moment even when an earlier run in this
  // tick took minutes.
  const TDateTime moment = clock_();
  const int today = WholeDay(moment);
  const int now = MillisecondOfDay(moment);
  // The heartbeat above is still written in these modes, but the warning pause and the statistics
  // count stand still.
  if (!host_.NormalOperation() || host_.MaintainMode()) return;

  // A pause of 4 set in one tick reaches 0 four ticks later, and that tick checks again at once.
  if (warningPause_ > 0) --warningPause_;
  if (warningPause_ == 0) warningCheck(today, now);

  for (int i = 0; i < kScheduledActivityCount; ++i) examine(i, today, now);

  statisticsDecision(today);
}

void ScheduleDriver::warningCheck(int today, int now) {
  // Both times lie within one day, so the first candidate is below 1.0 and replaces it. The strict
  // comparison further down keeps the lower index when two activities start together.
  TDateTime smallest = 1.0;
  int winner = -1;
  for (int i = 0; i < kScheduledActivityCount; ++i) {
    const auto& a = state_.Activities[static_cast<std::size_t>(i)];
    const int start = MillisecondOfDay(a.StartTime);
    if (!IsArmedOrDaily(a) || start <= now || WholeDay(a.LastRunDate) >= today) continue;
    const TDateTime remaining = (start - now) / 86400000.0;
    if (remaining < smallest) {
      smallest = remaining;
      winner = i;
    }
  }
  // At 18:56 a 19:00 start is 240000 ms away, about 0.00278 day and inside the lead; at 18:54 it
  // is 360000 ms, about 0.00417, and no warning comes yet.
  if (winner < 0 || smallest > kWarningLead || !host_.ApplicationActive()) return;
  if (!host_.FindWindow(kScheduleWarningClass, ScheduleWarningCaption(settings_.ProductName))) {
    debugBoth("SystemTimerTimer: Displaying Scheduled Activity Warning Dialog");
    host_.ShowScheduleWarning(ScheduledActivityName(winner), smallest);
  }
  // Also set when the notice was already open, so the search for it is not repeated on the next
  // tick.
  warningPause_ = kWarningPauseTicks;
}

void ScheduleDriver::examine(int index, int today, int now) {
  auto& a = state_.Activities[static_cast<std::size_t>(index)];
  // Due means strictly after the start time: for 19:00 the first due moment is 19:00:00.001.
  // InitialLastRunDate treats the exact start time as already passed, which fits this test.
  if (!IsArmedOrDaily(a) || now <= MillisecondOfDay(a.StartTime) || today <= WholeDay(a.LastRunDate)) return;
  const bool institutional = IsInstitutionalActivity(index);
  const ScheduledActivityKind kind = KindOfActivity(index);
  if (kind != kTransmitActivity) {
    debug(institutional, "SystemTimerTimer: Starting " + typeWord(institutional) + " " + kindWord(kind));
  }
  host_.SetStatusText(statusText(kind));

  // The close is only posted, so the run waits. LastRunDate is untouched, and the activity is
  // still due when the next tick looks for the notice again.
  if (auto* notice = host_.FindWindow(kScheduleWarningClass, ScheduleWarningCaption(settings_.ProductName))) {
    debugBoth("SystemTimerTimer: Closing Scheduled Activity Warning Dialog");
    host_.PostCloseMessage(notice);
    return;
  }

  const std::string scope = inputScope(institutional, kind);
  debug(institutional, "SystemTimerTimer: Disabling User Input (" + scope + ")");
  ScheduleDriverHost::Window disabled = host_.DisableActiveWindow();
  // Covers each way out below, including the early returns and an exception. The captured locals
  // are declared earlier and so still exist when it runs.
  const Finally enable([&] {
    host_.EnableWindow(disabled);
    debug(institutional, "SystemTimerTimer: Enabling User Input (" + scope + ")");
  });

  // A transmission goes ahead whatever forms or lists are open.
  if (kind == kTransmitActivity || clearScreen(institutional)) {
    runActivity(index, today);
    return;
  }
  // The first four failures leave the activity due for the next tick. The fifth records today as
  // done and drops a one-time arming, so the attempts stop.
  if (++closeFailures_ < kGiveUpAfterCloseFailures) return;
  a.LastRunDate = today;
  a.Armed = false;
  closeFailures_ = 0;
  host_.WriteActivityLog(logOf(institutional), "*** ERROR *** Unable to close " + typeWord(institutional) +
                                                   " claim form or list ... cannot " +
                                                   (kind == kImportActivity ? "import" : "process") + " claims");
  host_.SetStatusText("");
}

// Stops at the first thing found open and answers false, so several ticks may pass before one
// finds nothing left. Institutional runs also need the medical attachment form and list gone.
bool ScheduleDriver::clearScreen(bool institutional) {
  if (!host_.ForceCloseClaimForm(institutional)) return false;
  if (auto* list = host_.FindWindow(kClaimListClass, host_.ClaimListCaption(institutional))) {
    debugBoth("SystemTimerTimer: Closing " + typeWord(institutional) + " Claim List Form");
    host_.PostCloseMessage(list);
    return false;
  }
  if (!institutional) return true;
  if (!host_.ForceCloseMedicalAttachmentForm()) return false;
  if (auto* list = host_.FindWindow(kMedicalAttachListClass, kMedicalAttachListCaption)) {
    host_.PostCloseMessage(list);
    return false;
  }
  return true;
}

void ScheduleDriver::runActivity(int index, int today) {
  auto& a = state_.Activities[static_cast<std::size_t>(index)];
  const bool institutional = IsInstitutionalActivity(index);
  const ScheduledActivityKind kind = KindOfActivity(index);
  const char* log = logOf(institutional);
  if (kind != kTransmitActivity) debug(institutional, "SystemTimerTimer: Calling " + runName(institutional, kind));

  bool imported = false;
  {
    // Nobody is there to answer a box: whatever a run would show goes to its log.
    platform::UnattendedInteraction unattended(
        [this, log](std::string_view line) { host_.WriteActivityLog(log, line); });
    // Declared after `unattended`, so it ends before the object it was given is destroyed.
    const platform::ScopedInteraction scope(unattended);
    try {
      switch (kind) {
        case kImportActivity: imported = host_.PerformScheduledClaimsImport(institutional); break;
        case kProcessActivity: host_.PerformScheduledClaimsProcessing(institutional, a.Option); break;
        case kTransmitActivity:
          host_.RunScheduledTransmission(institutional, state_.claimType(institutional).TransmitFunctionIndex);
          break;
      }
    } catch (...) {
      // Counts as a failed run: logged, and done for today.
      imported = false;
      host_.WriteActivityLog(log, std::string("ERROR: ") + ScheduledActivityName(index) +
                                      " ended by an unexpected error: " + messageOf(std::current_exception()));
      host_.ReportRunException(std::current_exception());
    }
  }

  if (kind == kImportActivity) {
    debug(institutional, "SystemTimerTimer: Back From " + runName(institutional, kind) + " = " +
                             (imported ? "SUCCESS" : "FAILURE"));
    if (imported && a.Option) {
      // Due at once, and next in the order: it runs in this same tick.
      auto& process = state_.Activities[static_cast<std::size_t>(ActivityIndex(institutional, kProcessActivity))];
      // These four values pass the tests in examine: mode 1 and armed make it eligible, a start of
      // 0 lies before any moment at which the import was due, and with today 45000 the last-run
      // date becomes 44999.
      process.Mode = 1;
      process.Armed = true;
      process.StartTime = 0;
      process.LastRunDate = today - 1;
    }
  }
  host_.ProcessPendingMessages();
  // `today` is the day on which the tick began. A run from 23:50 on day 45000 to 00:20 records
  // 45000, so a daily activity is still due on 45001. Failed runs are recorded too.
  a.LastRunDate = today;
  a.Armed = false;
  host_.SetStatusText("");
  if (kind != kImportActivity) closeFailures_ = 0;
  if (kind != kTransmitActivity) {
    debug(institutional, "SystemTimerTimer: Completed " + typeWord(institutional) + " " + kindWord(kind));
  }
}

void ScheduleDriver::statisticsDecision(int today) {
  if (!settings_.EnableAdvancedStatistics || statisticsTicks_ < 0) return;
  // Counts only ticks that got past the mode check in tick() with advanced statistics on; the
  // eighth takes the decision.
  if (++statisticsTicks_ < kStatisticsDecisionTick) return;
  // Taken once, even when what follows fails.
  statisticsTicks_ = -1;
  // A reference, so the assignment below changes the settings before the host is asked to save the
  // date.
  int& installed = settings_.StatInstallDate;
  if (installed == 0 || installed > today) {
    installed = today;
    host_.SaveStatInstallDate();
    statistics("STATS (TIMER): Setting advanced statistics install date.");
  } else if (today - installed > 3) {
    // With an install day of 45000, day 45003 gives 3 and still waits; day 45004 gives 4 and comes
    // here.
    statistics("STATS (TIMER): Creating advanced statistics thread.");
    host_.StartStatisticsThread();
    statistics("STATS (TIMER): Back from advanced statistics thread creation.");
  } else {
    statistics("STATS (TIMER): Skipping advanced statistics operation (waiting 3 days).");
  }
}

}  // namespace admin
