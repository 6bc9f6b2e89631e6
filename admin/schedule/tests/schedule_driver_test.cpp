/*
 * Steps the schedule driver one timer tick at a time and checks what it ran, logged, closed and
 * left in the schedule. The fixture holds the schedule, the settings, the clock and a scripted
 * host; the driver calls back into the host, which records runs, closes and notices in one list so
 * that their order can be compared. A test sets up activities, calls tickAt with a moment and
 * reads back the list, the logs and the state. Posted closes take effect when the host pumps its
 * messages, so closing a window and running the activity fall in different ticks.
 */
#include "admin/schedule/schedule_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "core/settings.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/interaction/recording_interaction.h"

namespace admin {
namespace {

using platform::delphi::EncodeTime;

// A date-time is a day number plus a fraction of a day, so this whole number is midnight and can
// be compared directly with a LastRunDate.
constexpr TDateTime kToday = 46000;
// The driver's lines are looked for in either log, whichever claim type the activity belongs to.
constexpr const char* kInstLog = "BCCLMACT.LOG";
constexpr const char* kProfLog = "BSCLMACT.LOG";

// at(19, 0, 15) is 46000 + 68415 / 86400, about 46000.7918; day = 1 gives the same time tomorrow.
// The parts are summed unchecked, so seconds past 59 carry over: at(18, 55, 90) is 18:56:30.
TDateTime at(int h, int m, int s, int day = 0) { return kToday + day + (h * 3600 + m * 60 + s) / 86400.0; }

// A screen, a clock and runs that tests set up and then read back.
class ScriptedHost : public ScheduleDriverHost {
 public:
  // A closing window stays in the list and can still be found until pump() erases it.
  struct OpenWindow {
    std::string key;
    bool closing = false;
  };

  std::vector<std::string> calls;  // runs, closes, the notice, the timer
  std::map<std::string, std::vector<std::string>> logs;
  std::string status;
  bool normal = true, maintain = false, active = true;
  bool timerOn = true;
  bool keepLogs = true;
  // Index 0 is institutional and 1 professional, as in importResult. The value counts refusals: 2
  // makes ForceCloseClaimForm return false twice and true from the third call on.
  std::array<int, 2> formCloseTicks{0, 0};  // ticks a claim form stays open
  // Held by pointer because FindWindow hands out the raw address as the handle, which must stay
  // valid when the vector grows or pump() moves the other entries.
  std::vector<std::unique_ptr<OpenWindow>> windows;
  std::array<bool, 2> importResult{true, true};
  // Called after the run is recorded, so a hook that throws still leaves its run in calls.
  std::function<void(const std::string& run)> duringRun;
  // Goes up on disabling and down on enabling: 1 inside a run, 0 after a tick. Another value means
  // the two calls were not paired.
  int disabledWindows = 0;
  int exceptionsReported = 0;

  void open(const std::string& cls, const std::string& caption) {
    windows.push_back(std::make_unique<OpenWindow>(OpenWindow{cls + "|" + caption}));
  }
  bool isOpen(const std::string& cls, const std::string& caption) const {
    return std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w->key == cls + "|" + caption; });
  }
  // The event loop: posted closes take effect.
  void pump() {
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const auto& w) { return w->closing; }),
                  windows.end());
  }
  // Keeps the call order and drops the 4 characters of the prefix; closes and notices are left
  // out, so a test can compare the runs alone.
  std::vector<std::string> runs() const {
    std::vector<std::string> r;
    for (const auto& c : calls) {
      if (c.rfind("run ", 0) == 0) r.push_back(c.substr(4));
    }
    return r;
  }
  // The whole line must match, not a part of it. A log that was not written to gives false.
  bool logged(const char* log, const std::string& text) const {
    const auto found = logs.find(log);
    return found != logs.end() && std::find(found->second.begin(), found->second.end(), text) != found->second.end();
  }

  void SetSystemTimer(bool on) override { timerOn = on; }
  bool NormalOperation() override { return normal; }
  bool MaintainMode() override { return maintain; }
  void WriteActivityLog(std::string_view log, std::string_view text) override {
    if (keepLogs) logs[std::string(log)].emplace_back(text);
  }
  void SetStatusText(const std::string& text) override { status = text; }
  // Records just the refusals; a form that is already closed leaves no trace in calls.
  bool ForceCloseClaimForm(bool institutional) override {
    int& left = formCloseTicks[institutional ? 0 : 1];
    if (left == 0) return true;
    --left;
    calls.push_back(std::string("close form ") + (institutional ? "U" : "H"));
    return false;
  }
  bool ForceCloseMedicalAttachmentForm() override { return true; }
  std::string ClaimListCaption(bool institutional) override {
    return institutional ? "Institutional Claim List" : "Professional Claim List";
  }
  Window FindWindow(std::string_view cls, std::string_view caption) override {
    const std::string key = std::string(cls) + "|" + std::string(caption);
    for (const auto& w : windows) {
      if (w->key == key) return w.get();
    }
    return nullptr;
  }
  // Sets a mark instead of erasing: an instant close would hide the tick that the driver has to
  // wait.
  void PostCloseMessage(Window window) override {
    auto* w = static_cast<OpenWindow*>(window);
    w->closing = true;
    calls.push_back("post close " + w->key);
  }
  // The host itself serves as the window handle, so EnableWindow can check that it gets back the
  // very value given out here.
  Window DisableActiveWindow() override {
    ++disabledWindows;
    return this;
  }
  void EnableWindow(Window window) override {
    EXPECT_EQ(window, this);
    --disabledWindows;
  }
  bool ApplicationActive() override { return active; }
  // The remaining time is a fraction of a day; times 86400 and rounded it gives whole seconds
  // despite inexact subtraction. Opening a window with the notice's class and caption lets the
  // driver find it on a later tick. The product name must match the one set in SetUp.
  void ShowScheduleWarning(const std::string& name, TDateTime remaining) override {
    calls.push_back("notice " + name + " " + std::to_string(std::llround(remaining * 86400)));
    open(kScheduleWarningClass, ScheduleWarningCaption("Kestr32"));
  }
  void ProcessPendingMessages() override { pump(); }
  bool PerformScheduledClaimsImport(bool institutional) override {
    ran(std::string("import ") + (institutional ? "U" : "H"));
    return importResult[institutional ? 0 : 1];
  }
  void PerformScheduledClaimsProcessing(bool institutional, bool includeErrors) override {
    ran(std::string("process ") + (institutional ? "U" : "H") + (includeErrors ? " errors" : ""));
  }
  void RunScheduledTransmission(bool institutional, int functionIndex) override {
    ran(std::string("transmit ") + (institutional ? "U " : "H ") + std::to_string(functionIndex));
  }
  void ReportRunException(std::exception_ptr) override { ++exceptionsReported; }
  void SaveStatInstallDate() override { calls.push_back("save install date"); }
  void StartStatisticsThread() override { calls.push_back("statistics thread"); }

 private:
  // Shared by the three kinds of run. A count of 0 here means the user could still type into the
  // window, and 2 that one run started inside another.
  void ran(const std::string& run) {
    EXPECT_EQ(disabledWindows, 1) << run << " runs with the active window disabled";
    calls.push_back("run " + run);
    if (duringRun) duringRun(run);
  }
};

class ScheduleDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.ProductName = "Kestr32";
    // Dated yesterday so that no activity counts as done today.
    for (auto& a : state.Activities) a.LastRunDate = kToday - 1;
  }

  // A daily activity at the time given.
  void daily(int activity, TDateTime start) {
    // Leaves Armed, Option and LastRunDate as they are; mode 2 needs no arming, unlike mode 1.
    auto& a = state.Activities[static_cast<std::size_t>(activity)];
    a.Mode = 2;
    a.StartTime = start;
  }

  // One tick at `moment`, then the event loop.
  void tickAt(TDateTime moment) {
    // The driver's clock reads this member, so it must be set before the tick. The pump comes
    // after the tick so that the next one sees the windows gone.
    now = moment;
    driver.SystemTimerTimer();
    host.pump();
    EXPECT_TRUE(host.timerOn) << "the timer runs on after every tick";
    EXPECT_EQ(host.disabledWindows, 0);
  }

  ScheduleState state;
  core::Settings settings;
  ScriptedHost host;
  TDateTime now = at(12, 0, 0);
  // Declared last because it is built from the members above. The lambda reads now at each call,
  // so a test moves time by assigning to it.
  ScheduleDriver driver{state, settings, host, [this] { return now; }};
};

TEST_F(ScheduleDriverTest, AnActivityIsDueOnlyStrictlyAfterItsStartTimeAndOncePerDay) {
  struct Case {
    const char* what;
    std::uint8_t mode;
    bool armed;
    TDateTime lastRun;
    TDateTime tick;
    bool runs;
  } cases[] = {
      {"exactly at the start time", 2, false, kToday - 1, at(19, 0, 0), false},
      {"the tick after it", 2, false, kToday - 1, at(19, 0, 15), true},
      {"already done today", 2, false, kToday, at(19, 0, 15), false},
      {"one-time, not armed", 1, false, kToday - 1, at(19, 0, 15), false},
      {"one-time, armed", 1, true, kToday - 1, at(19, 0, 15), true},
      {"mode 3 behaves as none", 3, true, kToday - 1, at(19, 0, 15), false},
      {"done yesterday, before the start today", 2, false, kToday - 1, at(18, 59, 59), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    host.calls.clear();
    // One driver serves all the rows, so the whole activity is overwritten each time; otherwise a
    // run in one row would leave the next one marked as done today.
    state.Activities[kInstTransmit] = {k.mode, EncodeTime(19, 0, 0, 0), false, k.armed, k.lastRun};
    state.claimType(true).TransmitFunctionIndex = 4;
    tickAt(k.tick);
    EXPECT_EQ(host.runs(), k.runs ? std::vector<std::string>{"transmit U 4"} : std::vector<std::string>{});
    // A run uses up the arming, so a one-time activity does not repeat tomorrow, while the date
    // stops a second run today.
    if (k.runs) {
      EXPECT_EQ(state.Activities[kInstTransmit].LastRunDate, kToday);
      EXPECT_FALSE(state.Activities[kInstTransmit].Armed);
      EXPECT_EQ(host.status, "");
    }
  }
}

// Option depends on the activity: on an import it asks for processing afterwards, on a processing
// run it includes claims with errors. The professional processing is set for 18:00 and still runs
// last, because the order follows the activities and not their start times.
TEST_F(ScheduleDriverTest, ImportAndProcessRunsTheProcessingInTheSameTickBeforeTheProfessionalActivities) {
  daily(kInstImport, EncodeTime(19, 0, 0, 0));
  state.Activities[kInstImport].Option = true;
  daily(kProfProcess, EncodeTime(18, 0, 0, 0));
  state.Activities[kProfProcess].Option = true;
  tickAt(at(19, 0, 15));
  EXPECT_EQ(host.runs(), (std::vector<std::string>{"import U", "process U", "process H errors"}));
  // The import turned this unscheduled activity into an armed one-time one with start time 0.
  // Midnight lies before 19:00:15, so it was due within the same tick; the run then cleared Armed
  // and left mode 1.
  const auto& process = state.Activities[kInstProcess];
  EXPECT_EQ(process.Mode, 1);
  EXPECT_FALSE(process.Armed);
  EXPECT_EQ(process.LastRunDate, kToday);
  EXPECT_EQ(process.StartTime, 0);

  // An import that imports nothing arms nothing.
  host.calls.clear();
  // The first half left mode 1 behind. Without this reset the check for mode 0 below could not
  // show that the failed import changed nothing.
  state.Activities[kInstProcess] = {};
  state.Activities[kInstProcess].LastRunDate = kToday - 1;
  host.importResult[0] = false;
  tickAt(at(19, 0, 15, 1));
  EXPECT_EQ(host.runs(), (std::vector<std::string>{"import U", "process H errors"}));
  EXPECT_EQ(state.Activities[kInstProcess].Mode, 0);
  EXPECT_FALSE(state.Activities[kInstProcess].Armed);
}

TEST_F(ScheduleDriverTest, AClaimFormThatStaysOpenGivesTheActivityUpAndTheCounterIsShared) {
  settings.EnableDatabaseDebugMode = true;
  daily(kInstImport, EncodeTime(19, 0, 0, 0));
  daily(kProfImport, EncodeTime(19, 0, 0, 0));
  const std::string givenUp = "*** ERROR *** Unable to close Institutional claim form or list ... cannot import claims";
  // The professional form closes after two ticks: its failures count towards
  // the institutional import's five.
  host.formCloseTicks = {100, 2};
  // Both forms refuse in the first two ticks, which makes 4 failures. In the third tick the
  // institutional refusal is the fifth and ends the attempt, while the professional form is closed
  // and its import runs.
  tickAt(at(19, 0, 15));
  tickAt(at(19, 0, 30));
  EXPECT_FALSE(host.logged(kInstLog, givenUp));
  EXPECT_EQ(driver.CloseFailures(), 4);
  tickAt(at(19, 0, 45));
  EXPECT_TRUE(host.logged(kInstLog, givenUp));
  // Giving up is booked like a run: the activity is dated today and not tried again before
  // tomorrow.
  EXPECT_EQ(state.Activities[kInstImport].LastRunDate, kToday);
  EXPECT_EQ(host.status, "");
  EXPECT_EQ(host.runs(), std::vector<std::string>{"import H"});
  EXPECT_TRUE(host.logged(kInstLog, "SystemTimerTimer: Disabling User Input (Inst Import)"));
  EXPECT_TRUE(host.logged(kInstLog, "SystemTimerTimer: Enabling User Input (Inst Import)"));
  tickAt(at(19, 1, 0));
  EXPECT_EQ(host.runs().size(), 1u);  // both done for today

  // Next day: a successful import leaves the counter as it is; a
  // transmission resets it.
  host.calls.clear();
  // The transmission is 5 seconds ahead at the first tick below. While the program is inactive no
  // notice appears, which would otherwise have to be closed first and delay the run by a tick.
  host.active = false;
  daily(kProfTransmit, EncodeTime(19, 0, 20, 0));
  state.Activities[kProfTransmit].LastRunDate = kToday;
  host.formCloseTicks = {1, 0};
  tickAt(at(19, 0, 15, 1));
  // The count is 1 because giving up the day before had set it back to 0, and the professional
  // import in this same tick does not clear the new failure.
  EXPECT_EQ(driver.CloseFailures(), 1);
  tickAt(at(19, 0, 30, 1));
  EXPECT_EQ(host.runs(), (std::vector<std::string>{"import H", "import U", "transmit H 0"}));
  EXPECT_EQ(driver.CloseFailures(), 0);
}

TEST_F(ScheduleDriverTest, ClaimListsAreClosedInOrderBeforeARun) {
  settings.EnableDatabaseDebugMode = true;
  daily(kInstProcess, EncodeTime(19, 0, 0, 0));
  host.open(kClaimListClass, "Institutional Claim List");
  host.open(kMedicalAttachListClass, kMedicalAttachListCaption);
  host.open(kClaimListClass, "Professional Claim List");  // not in the institutional way
  // One window is dealt with per tick: first the claim list, then the attachment list, and the
  // third tick finds the way free.
  tickAt(at(19, 0, 15));
  tickAt(at(19, 0, 30));
  tickAt(at(19, 0, 45));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"post close TfrmClaimList|Institutional Claim List",
                                                  "post close TfrmMedicalAttachList|Institutional Medical Attachment List",
                                                  "run process U"}));
  EXPECT_TRUE(host.logged(kProfLog, "SystemTimerTimer: Closing Institutional Claim List Form"));
  EXPECT_TRUE(host.isOpen(kClaimListClass, "Professional Claim List"));
  EXPECT_EQ(driver.CloseFailures(), 0);  // reset by the processing run
}

TEST_F(ScheduleDriverTest, TheNoticeComesFiveMinutesAheadOnlyWhileTheProgramIsActiveWithAPauseOfFour) {
  settings.EnableDatabaseDebugMode = true;
  daily(kProfTransmit, EncodeTime(19, 0, 0, 0));
  // Also within five minutes, but 5 seconds later than the professional run. The single notice
  // below names the nearer start, not the institutional activity.
  daily(kInstTransmit, EncodeTime(19, 0, 5, 0));
  host.active = false;
  tickAt(at(18, 55, 30));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(driver.WarningPause(), 0);  // not set while inactive: checked again next tick

  host.active = true;
  tickAt(at(18, 55, 45));
  // From 18:55:45 to 19:00:00 are 255 seconds.
  EXPECT_EQ(host.calls, std::vector<std::string>{"notice Professional Claim Transmission Run 255"});
  EXPECT_TRUE(host.logged(kInstLog, "SystemTimerTimer: Displaying Scheduled Activity Warning Dialog"));
  EXPECT_EQ(driver.WarningPause(), 4);

  // Closed by the user; checked again four ticks later.
  host.windows.clear();
  // These ticks are at 18:56:00, 18:56:15 and 18:56:30. The pause of 4 runs out on the next one,
  // at 18:56:45, with 195 seconds left.
  for (int tick = 1; tick <= 3; ++tick) tickAt(at(18, 55, 45 + 15 * tick));
  EXPECT_EQ(host.calls.size(), 1u);
  tickAt(at(18, 56, 45));
  EXPECT_EQ(host.calls.back(), "notice Professional Claim Transmission Run 195");
}

TEST_F(ScheduleDriverTest, AStartShortlyAfterMidnightGetsNoNoticeBeforeMidnight) {
  daily(kInstImport, EncodeTime(0, 2, 0, 0));
  state.Activities[kInstImport].LastRunDate = kToday;  // ran this morning
  // 00:02 is four minutes away and so inside the notice span, but it belongs to the next day and
  // is not looked ahead to.
  tickAt(at(23, 58, 0));
  tickAt(at(23, 59, 45));
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ScheduleDriverTest, AnOpenNoticeIsClosedAndTheActivityRunsOneTickLater) {
  settings.EnableDatabaseDebugMode = true;
  daily(kInstTransmit, EncodeTime(19, 0, 0, 0));
  tickAt(at(18, 59, 0));
  ASSERT_TRUE(host.isOpen(kScheduleWarningClass, "Kestr32 Scheduled Activity Notification"));
  // This tick still finds the notice and posts its close, so the run has to wait although the
  // start time has passed.
  tickAt(at(19, 0, 15));
  EXPECT_TRUE(host.runs().empty());
  EXPECT_EQ(host.status, "Performing scheduled claim transmission ...");  // stays while it waits
  EXPECT_TRUE(host.logged(kProfLog, "SystemTimerTimer: Closing Scheduled Activity Warning Dialog"));
  EXPECT_FALSE(host.isOpen(kScheduleWarningClass, "Kestr32 Scheduled Activity Notification"));
  tickAt(at(19, 0, 30));
  EXPECT_EQ(host.runs(), std::vector<std::string>{"transmit U 0"});
}

TEST_F(ScheduleDriverTest, TheHeartbeatWrapsAndIsAllThatHappensOutsideNormalOperation) {
  settings.EnableDatabaseDebugMode = true;
  // Long overdue at noon, so a run would show up in calls if the mode were not respected.
  daily(kInstTransmit, EncodeTime(1, 0, 0, 0));
  state.Activities[kInstTransmit].LastRunDate = kToday - 1;
  for (bool maintain : {true, false}) {
    SCOPED_TRACE(maintain ? "/MAINTAIN" : "failed start");
    host.logs.clear();
    host.maintain = maintain;
    host.normal = maintain;
    tickAt(at(12, 0, 0));
    // Both passes use the same driver, so the count goes on from 0 to 1 between them.
    EXPECT_EQ(host.logs[kInstLog], std::vector<std::string>{maintain ? "HB000000" : "HB000001"});
    EXPECT_EQ(host.logs[kProfLog], host.logs[kInstLog]);
    EXPECT_TRUE(host.calls.empty());
  }
  ScheduleDriver fresh(state, settings, host, [this] { return now; });
  host.maintain = true;
  host.keepLogs = false;
  // Starting at 0, these ticks bring the counter to 999999. The next tick writes that value in six
  // digits and then wraps to 0. The logs are off meanwhile so that the lines do not pile up in
  // memory.
  for (int i = 0; i < 999999; ++i) fresh.SystemTimerTimer();
  EXPECT_EQ(fresh.Heartbeat(), 999999);
  host.keepLogs = true;
  host.logs.clear();
  fresh.SystemTimerTimer();
  EXPECT_EQ(host.logs[kInstLog], std::vector<std::string>{"HB999999"});
  EXPECT_EQ(fresh.Heartbeat(), 0);

  // Without debug mode no heartbeat.
  settings.EnableDatabaseDebugMode = false;
  host.logs.clear();
  fresh.SystemTimerTimer();
  EXPECT_TRUE(host.logs.empty());
}

TEST_F(ScheduleDriverTest, TheStatisticsDecisionIsTakenOnceOnTheEighthTick) {
  // With today at 46000, an install date of 0 or 46002 is replaced by today, 45997 still waits,
  // and 45996 is old enough for the thread. A null call means that the row expects no call to the
  // host.
  struct Case {
    const char* what;
    int installDate;
    const char* line;
    const char* call;
  } cases[] = {
      {"no install date", 0, "STATS (TIMER): Setting advanced statistics install date.", "save install date"},
      {"an install date ahead", static_cast<int>(kToday) + 2, "STATS (TIMER): Setting advanced statistics install date.",
       "save install date"},
      {"three days ago", static_cast<int>(kToday) - 3,
       "STATS (TIMER): Skipping advanced statistics operation (waiting 3 days).", nullptr},
      {"four days ago", static_cast<int>(kToday) - 4, "STATS (TIMER): Creating advanced statistics thread.",
       "statistics thread"},
  };
  settings.EnableAdvancedStatistics = true;
  settings.StatKeepLog = true;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    host.calls.clear();
    host.logs.clear();
    settings.StatInstallDate = k.installDate;
    // The decision is taken once per driver, after which the tick count stays at -1, so each row
    // needs a new one.
    ScheduleDriver d(state, settings, host, [this] { return now; });
    for (int tick = 1; tick <= 7; ++tick) d.SystemTimerTimer();
    EXPECT_TRUE(host.calls.empty());
    d.SystemTimerTimer();
    EXPECT_EQ(d.StatisticsTicks(), -1);
    EXPECT_TRUE(host.logged(kInstLog, k.line));
    EXPECT_TRUE(host.logged(kProfLog, k.line));
    EXPECT_EQ(host.calls, k.call ? std::vector<std::string>{k.call} : std::vector<std::string>{});
    if (k.call && std::string(k.call) == "save install date") {
      // The host merely records the save, so the new date in the settings must come from the
      // driver.
      EXPECT_EQ(settings.StatInstallDate, kToday);
    }
    if (k.call && std::string(k.call) == "statistics thread") {
      EXPECT_TRUE(host.logged(kInstLog, "STATS (TIMER): Back from advanced statistics thread creation."));
    }
    for (int tick = 0; tick < 20; ++tick) d.SystemTimerTimer();
    EXPECT_EQ(host.calls.size(), k.call ? 1u : 0u);
  }
  // The lines need StatKeepLog; ticks outside normal operation do not count.
  settings.StatKeepLog = false;
  settings.StatInstallDate = static_cast<int>(kToday) - 3;
  host.logs.clear();
  // Eight ticks would reach the decision if they counted. The count stays at 0 instead, and the
  // next eight, in normal operation, take it to -1.
  host.normal = false;
  ScheduleDriver d(state, settings, host, [this] { return now; });
  for (int tick = 0; tick < 8; ++tick) d.SystemTimerTimer();
  EXPECT_EQ(d.StatisticsTicks(), 0);
  host.normal = true;
  for (int tick = 0; tick < 8; ++tick) d.SystemTimerTimer();
  EXPECT_EQ(d.StatisticsTicks(), -1);
  EXPECT_TRUE(host.logs.empty());
}

TEST_F(ScheduleDriverTest, ARunThatThrowsIsLoggedShowsNoBoxAndTheTimerRunsOn) {
  // Would catch a message box that got through; the message raised inside the run must end up in
  // the log instead.
  platform::RecordingInteraction screen;
  const platform::ScopedInteraction shown(screen);
  daily(kInstImport, EncodeTime(19, 0, 0, 0));
  state.Activities[kInstImport].Option = true;
  daily(kProfTransmit, EncodeTime(19, 0, 0, 0));
  host.duringRun = [](const std::string& run) {
    if (run == "import U") {
      platform::currentInteraction().message("Import file missing.", platform::MessageKind::error);
      throw std::runtime_error("import library failed");
    }
  };
  tickAt(at(19, 0, 15));
  EXPECT_TRUE(screen.calls().empty()) << "nobody is there to answer a box";
  EXPECT_TRUE(host.logged(kInstLog, "Import file missing."));
  EXPECT_TRUE(host.logged(kInstLog, "ERROR: Institutional Claim Import Run ended by an unexpected error: import "
                                    "library failed"));
  // tickAt has also checked that the window was enabled again and the timer left on despite the
  // exception.
  EXPECT_EQ(host.exceptionsReported, 1);
  // Done for today like a failed run; the processing is not armed; the
  // activities after it still run.
  EXPECT_EQ(state.Activities[kInstImport].LastRunDate, kToday);
  EXPECT_FALSE(state.Activities[kInstProcess].Armed);
  EXPECT_EQ(host.runs(), (std::vector<std::string>{"import U", "transmit H 0"}));
  tickAt(at(19, 0, 30));
  EXPECT_EQ(host.runs().size(), 2u);
}

TEST_F(ScheduleDriverTest, ATickInsideARunDoesNothing) {
  daily(kInstTransmit, EncodeTime(19, 0, 0, 0));
  daily(kProfTransmit, EncodeTime(19, 0, 0, 0));
  int nested = 0;
  host.duringRun = [&](const std::string&) {
    ++nested;
    // The professional transmission is due as well when the first nested tick comes. Were that
    // tick not ignored, it could start inside the institutional run, and ran() would find two
    // windows disabled.
    driver.SystemTimerTimer();
  };
  tickAt(at(19, 0, 15));
  // Proves that the hook was called for both runs, so the nested ticks really took place.
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(host.runs(), (std::vector<std::string>{"transmit U 0", "transmit H 0"}));
}

}  // namespace
}  // namespace admin
