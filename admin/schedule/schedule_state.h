// The claim activity schedule: six activities held in memory for the whole
// program run, and per claim type the file and line-of-business lists and
// the transmission slot they use. Loaded from the settings at start and
// handed back to them before they are saved; armed flags and last-run dates
// live only as long as the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/delphi/date_time.h"

namespace core {
struct Settings;
}

namespace admin {

using platform::delphi::TDateTime;

inline constexpr TDateTime kDefaultScheduleStartTime = 19.0 / 24.0;  // 19:00:00

struct TScheduledActivity {
  std::uint8_t Mode = 0;  // 0 none, 1 one-time, 2 daily; other values behave as 0
  TDateTime StartTime = kDefaultScheduleStartTime;  // time of day
  // Import: process the imported claims afterwards. Processing: include
  // claims with errors. Unused for transmission.
  bool Option = false;
  bool Armed = false;        // a one-time run is pending
  TDateTime LastRunDate = 0;  // done for this day and every earlier one
};

// The order is the order in which the driver examines them.
enum ScheduledActivityIndex {
  kInstImport,
  kInstProcess,
  kInstTransmit,
  kProfImport,
  kProfProcess,
  kProfTransmit,
  kScheduledActivityCount
};
using ScheduledActivities = std::array<TScheduledActivity, kScheduledActivityCount>;

enum ScheduledActivityKind { kImportActivity, kProcessActivity, kTransmitActivity };
inline bool IsInstitutionalActivity(int index) { return index < kProfImport; }
inline ScheduledActivityKind KindOfActivity(int index) { return static_cast<ScheduledActivityKind>(index % 3); }
inline int ActivityIndex(bool institutional, ScheduledActivityKind kind) {
  return (institutional ? 0 : 3) + static_cast<int>(kind);
}

// "Institutional Claim Import Run" ... "Professional Claim Transmission Run".
const char* ScheduledActivityName(int index);

// Lists in the form "|" name "|" name ... "|"; empty: none selected (files)
// or all lines of business.
struct TClaimTypeSchedule {
  std::string ScheduledMapFiles;
  std::string ScheduledEmcFiles;
  std::string ScheduledLOBs;
  int TransmitFunctionIndex = 0;  // 0 none, 1 to 12 a launch slot
};

struct ScheduleState {
  ScheduledActivities Activities{};
  std::array<TClaimTypeSchedule, 2> ClaimTypes{};  // institutional, professional

  TClaimTypeSchedule& claimType(bool institutional) { return ClaimTypes[institutional ? 0 : 1]; }
  const TClaimTypeSchedule& claimType(bool institutional) const { return ClaimTypes[institutional ? 0 : 1]; }
};

// The program's schedule.
ScheduleState& scheduleState();
ScheduledActivities& scheduledActivities();  // scheduleState().Activities

// Daily, or one-time and armed.
bool IsArmedOrDaily(const TScheduledActivity& activity);
// Something would run if the program were left running.
bool ScheduledWorkPending(const ScheduleState& state);

// Times compared to the millisecond, so that a time of day read from the
// clock and one read from a setting agree when they name the same instant.
int MillisecondOfDay(TDateTime time);
int WholeDay(TDateTime date);

// Modes, start times and options from the Schedule keys, the lists and
// indexes from the Claim keys; armed flags off, last-run dates 0.
void LoadScheduleState(const core::Settings& settings, ScheduleState& state);
// The same values back into the settings, for the runs that read them and
// for the save at a normal end.
void StoreScheduleState(const ScheduleState& state, core::Settings& settings);

// Today when the time of day is at or after the start time, else yesterday:
// a start time already passed does not run that day.
TDateTime InitialLastRunDate(TDateTime startTime, TDateTime today, TDateTime now);
void SetInitialLastRunDates(ScheduledActivities& activities, TDateTime today, TDateTime now);

}  // namespace admin
