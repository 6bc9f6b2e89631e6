/*
 * Keeps the one schedule of the program, copies it from and to the settings, and holds the date
 * and time rules that decide what is due. Two tables of member pointers tie each activity and
 * claim type to its settings, so loading and storing are loops over the same rows and cannot
 * disagree on a key. Loading clears the last-run dates; SetInitialLastRunDates fills them
 * afterwards.
 */
#include "admin/schedule/schedule_state.h"

#include <cmath>

#include "core/settings.h"

namespace admin {
namespace {

// Out of range becomes 0 instead of wrapping: a plain cast would turn 257 into 1, a one-time run.
std::uint8_t modeFrom(int value) { return value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : 0; }

// The members of one activity's three keys (transmissions have no option).
struct ActivityKeys {
  int core::Settings::*mode;
  double core::Settings::*startTime;
  bool core::Settings::*option;
};

// The row number is the ScheduledActivityIndex. Rows in another order would still compile, but
// would load one activity's settings into another.
constexpr std::array<ActivityKeys, kScheduledActivityCount> kKeys{{
    {&core::Settings::ClaimImportScheduleType, &core::Settings::ClaimImportStartTime,
     &core::Settings::ClaimImportProcessFlag},
    {&core::Settings::ClaimProcessScheduleType, &core::Settings::ClaimProcessStartTime,
     &core::Settings::ClaimProcessIncludeErrors},
    {&core::Settings::ClaimTransmitScheduleType, &core::Settings::ClaimTransmitStartTime, nullptr},
    {&core::Settings::Claim1500ImportScheduleType, &core::Settings::Claim1500ImportStartTime,
     &core::Settings::Claim1500ImportProcessFlag},
    {&core::Settings::Claim1500ProcessScheduleType, &core::Settings::Claim1500ProcessStartTime,
     &core::Settings::Claim1500ProcessIncludeErrors},
    {&core::Settings::Claim1500TransmitScheduleType, &core::Settings::Claim1500TransmitStartTime, nullptr},
}};

struct ClaimTypeKeys {
  std::string core::Settings::*mapFiles;
  std::string core::Settings::*emcFiles;
  std::string core::Settings::*lobs;
  int core::Settings::*function;
};

// Row 0 is institutional and row 1 professional, as in ScheduleState::claimType.
constexpr std::array<ClaimTypeKeys, 2> kTypeKeys{{
    {&core::Settings::ClaimImportUB92ScheduledMapFiles, &core::Settings::ClaimImportUB92ScheduledEmcFiles,
     &core::Settings::ClaimProcessUB92ScheduledLOBs, &core::Settings::ClaimTransmitUB92FunctionIndex},
    {&core::Settings::ClaimImport1500ScheduledMapFiles, &core::Settings::ClaimImport1500ScheduledEmcFiles,
     &core::Settings::ClaimProcess1500ScheduledLOBs, &core::Settings::ClaimTransmit1500FunctionIndex},
}};

}  // namespace

const char* ScheduledActivityName(int index) {
  static constexpr std::array<const char*, kScheduledActivityCount> names{
      "Institutional Claim Import Run", "Institutional Claim Processing Run", "Institutional Claim Transmission Run",
      "Professional Claim Import Run",  "Professional Claim Processing Run",  "Professional Claim Transmission Run"};
  return index >= 0 && index < kScheduledActivityCount ? names[static_cast<std::size_t>(index)] : "";
}

ScheduleState& scheduleState() {
  static ScheduleState state;
  return state;
}

ScheduledActivities& scheduledActivities() { return scheduleState().Activities; }

bool IsArmedOrDaily(const TScheduledActivity& a) { return a.Mode == 2 || (a.Mode == 1 && a.Armed); }

// Looks at neither times nor last-run dates, so a daily activity that has already run today still
// counts.
bool ScheduledWorkPending(const ScheduleState& state) {
  for (const auto& a : state.Activities) {
    if (IsArmedOrDaily(a)) return true;
  }
  return false;
}

int MillisecondOfDay(TDateTime time) {
  const double fraction = time - std::floor(time);
  const auto ms = static_cast<int>(std::llround(fraction * 86400000.0));
  // 23:59:59.9996 rounds up to 86400000, which would be the next day; the cap keeps the result
  // within 0 to 86399999.
  return ms >= 86400000 ? 86399999 : ms;
}

// The small addition absorbs floating-point error: a date that falls 1e-10 short of 45000 still
// gives 45000, not 44999.
int WholeDay(TDateTime date) { return static_cast<int>(std::floor(date + 1e-9)); }

void LoadScheduleState(const core::Settings& s, ScheduleState& state) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    auto& a = state.Activities[i];
    // Clears the armed flag and sets the last-run date to 0. With that date a daily activity whose
    // start time has passed is due at once, so SetInitialLastRunDates has to come before the first
    // tick if it is to wait.
    a = TScheduledActivity{};
    a.Mode = modeFrom(s.*kKeys[i].mode);
    a.StartTime = platform::delphi::TimeOf(s.*kKeys[i].startTime);
    a.Option = kKeys[i].option ? s.*kKeys[i].option : false;
  }
  for (std::size_t t = 0; t < kTypeKeys.size(); ++t) {
    auto& c = state.ClaimTypes[t];
    c.ScheduledMapFiles = s.*kTypeKeys[t].mapFiles;
    c.ScheduledEmcFiles = s.*kTypeKeys[t].emcFiles;
    c.ScheduledLOBs = s.*kTypeKeys[t].lobs;
    c.TransmitFunctionIndex = s.*kTypeKeys[t].function;
  }
}

void StoreScheduleState(const ScheduleState& state, core::Settings& s) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const auto& a = state.Activities[i];
    s.*kKeys[i].mode = a.Mode;
    s.*kKeys[i].startTime = platform::delphi::TimeOf(a.StartTime);
    // Transmissions have a null option pointer, which must not be dereferenced.
    if (kKeys[i].option) s.*kKeys[i].option = a.Option;
  }
  for (std::size_t t = 0; t < kTypeKeys.size(); ++t) {
    const auto& c = state.ClaimTypes[t];
    s.*kTypeKeys[t].mapFiles = c.ScheduledMapFiles;
    s.*kTypeKeys[t].emcFiles = c.ScheduledEmcFiles;
    s.*kTypeKeys[t].lobs = c.ScheduledLOBs;
    s.*kTypeKeys[t].function = c.TransmitFunctionIndex;
  }
}

TDateTime InitialLastRunDate(TDateTime startTime, TDateTime today, TDateTime now) {
  const TDateTime day = WholeDay(today);
  // For a 19:00 start on day 45000, 20:00 gives 45000 and the first run comes on 45001; 18:00
  // gives 44999 and it runs the same evening.
  return MillisecondOfDay(now) >= MillisecondOfDay(startTime) ? day : day - 1;
}

void SetInitialLastRunDates(ScheduledActivities& activities, TDateTime today, TDateTime now) {
  for (auto& a : activities) a.LastRunDate = InitialLastRunDate(a.StartTime, today, now);
}

}  // namespace admin
