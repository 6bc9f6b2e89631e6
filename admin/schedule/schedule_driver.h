// The scheduled run driver: one tick of the main window's 15-second system
// timer. It writes the heartbeat, warns ahead of a scheduled activity, clears
// the screen of claim forms and lists, runs the due activities without any
// box, and once per run decides whether the usage statistics start. What
// needs the screen or the rest of the program comes from its host.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "admin/schedule/schedule_state.h"

namespace core {
struct Settings;
}

namespace admin {

inline constexpr const char* kScheduleWarningClass = "TfrmScheduleWarning";
inline constexpr const char* kScheduleWarningCaption = "Scheduled Activity Notification";
inline constexpr const char* kClaimListClass = "TfrmClaimList";
inline constexpr const char* kMedicalAttachListClass = "TfrmMedicalAttachList";
inline constexpr const char* kMedicalAttachListCaption = "Institutional Medical Attachment List";
inline constexpr int kGiveUpAfterCloseFailures = 5;
inline constexpr int kWarningPauseTicks = 4;
inline constexpr int kStatisticsDecisionTick = 8;
inline constexpr TDateTime kWarningLead = 0.003472222;  // five minutes

// The notice's caption: the product name, a blank and the fixed text.
std::string ScheduleWarningCaption(const std::string& productName);

class ScheduleDriverHost {
 public:
  using Window = void*;
  virtual ~ScheduleDriverHost() = default;

  virtual void SetSystemTimer(bool on) = 0;
  // False after a failed start, in a quiet reindex or pack run, or in a
  // command-line backup or restore mode.
  virtual bool NormalOperation() = 0;
  virtual bool MaintainMode() = 0;

  virtual void WriteActivityLog(std::string_view logFileName, std::string_view text) = 0;
  virtual void SetStatusText(const std::string& text) = 0;

  // True when no form of the kind is shown; else it has been asked to close.
  virtual bool ForceCloseClaimForm(bool institutional) = 0;
  virtual bool ForceCloseMedicalAttachmentForm() = 0;
  virtual std::string ClaimListCaption(bool institutional) = 0;
  // A top-level window of that class and caption, or nullptr.
  virtual Window FindWindow(std::string_view className, std::string_view caption) = 0;
  virtual void PostCloseMessage(Window window) = 0;

  // The active window (the main window or an open modal dialog), disabled;
  // EnableWindow takes back what DisableActiveWindow gave.
  virtual Window DisableActiveWindow() = 0;
  virtual void EnableWindow(Window window) = 0;

  virtual bool ApplicationActive() = 0;
  // Creates the notice (owned by the application) and shows it without waiting.
  virtual void ShowScheduleWarning(const std::string& activityName, TDateTime remaining) = 0;
  virtual void ProcessPendingMessages() = 0;

  // The scheduled runs; each writes its own log lines.
  virtual bool PerformScheduledClaimsImport(bool institutional) = 0;
  virtual void PerformScheduledClaimsProcessing(bool institutional, bool includeErrors) = 0;
  virtual void RunScheduledTransmission(bool institutional, int functionIndex) = 0;
  // What the application's exception hook writes about an error, with no box.
  virtual void ReportRunException(std::exception_ptr error) = 0;

  virtual void SaveStatInstallDate() = 0;
  // Creates and starts the usage statistics thread.
  virtual void StartStatisticsThread() = 0;
};

class ScheduleDriver {
 public:
  using Clock = std::function<TDateTime()>;

  // `settings`: debug mode, product name and the statistics keys, read at
  // each tick; the install date is set here. `clock` answers the date and
  // time (the process clock when empty).
  ScheduleDriver(ScheduleState& state, core::Settings& settings, ScheduleDriverHost& host, Clock clock = {});

  // One tick; a call while a tick runs does nothing.
  void SystemTimerTimer();

  int Heartbeat() const { return heartbeat_; }
  int WarningPause() const { return warningPause_; }
  int CloseFailures() const { return closeFailures_; }
  int StatisticsTicks() const { return statisticsTicks_; }

 private:
  void tick();
  void warningCheck(int today, int now);
  void examine(int index, int today, int now);
  // Closes what is still open; True when nothing was.
  bool clearScreen(bool institutional);
  void runActivity(int index, int today);
  void statisticsDecision(int today);
  void debug(bool institutional, std::string_view text);
  void debugBoth(std::string_view text);
  void logBoth(std::string_view text);
  void statistics(std::string_view text);

  ScheduleState& state_;
  core::Settings& settings_;
  ScheduleDriverHost& host_;
  Clock clock_;
  int heartbeat_ = 0;
  int warningPause_ = 0;
  int closeFailures_ = 0;
  int statisticsTicks_ = 0;  // -1 once the decision is taken
  bool inTick_ = false;
};

}  // namespace admin
