// The administration utilities as the main window uses them: the scheduled
// claim activities and their dialog, System Utilities, the utility starts of
// the command line, the backup prompt and periodic pack at close, and the
// usage statistics thread.
#pragma once

#include <array>
#include <string>

#include "platform/delphi/date_time.h"

namespace admin {

// One of the six scheduled claim activities.
struct TScheduledActivity {
  int Mode = 0;                                  // 0 none, 1 one-time, 2 daily
  platform::delphi::TDateTime StartTime = 19.0 / 24.0;  // time of day, 7:00 PM
  bool Armed = false;                            // a one-time run is pending
  platform::delphi::TDateTime LastRunDate = 0;
  std::string FileList;                          // import activities
  bool ImportAndProcess = false;
  std::string LobList;                           // process activities
  bool IncludeErrors = false;
  int TransmitFunction = 0;                      // transmit activities
};

// In this order: institutional import, process, transmit; professional
// import, process, transmit.
enum ScheduledActivityIndex {
  kInstImport, kInstProcess, kInstTransmit, kProfImport, kProfProcess, kProfTransmit, kScheduledActivityCount
};
using ScheduledActivities = std::array<TScheduledActivity, kScheduledActivityCount>;
ScheduledActivities& scheduledActivities();

// The scheduling dialog over a copy of the activities; tabVisible hides the
// tabs of missing rights. True (OK): `activities` holds the dialog's values.
bool ShowSchedulerDialog(ScheduledActivities& activities, const std::array<bool, kScheduledActivityCount>& tabVisible);

// System Utilities, modal. True when a restore was done in it.
bool ShowSystemUtilities();

// The utility a /BACKUP, /BACKUPQUIET, /BACKUPLITEQUIET, /RESTORE or
// /MAINTAIN start runs from the one-shot timer.
void RunCommandLineUtilityStart();

// Runs the scheduled activities that are due (the 15-second system timer).
void SystemTimerTimer();

// At close: the backup prompt and the periodic pack.
void ShowBackupPromptOnClose();
void PerformPeriodicPack();

// True when the usage statistics thread is not running (any more).
bool StopStatisticsThread(bool terminate, int waitMs);

}  // namespace admin
