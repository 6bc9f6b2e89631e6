/*
 * Checks that the schedule keeps its user-set values through a store, save and reload, and pins
 * the rules for unreadable times, first last-run dates and pending work. The store tests go
 * through real settings files: LoadSettings reads them into the core, LoadScheduleState turns the
 * settings into a ScheduleState, and StoreScheduleState followed by SaveUserSettings takes the way
 * back. The last two tests call plain functions and need no folders.
 */
#include "admin/schedule/schedule_state.h"

#include <gtest/gtest.h>

#include "core/settings_io.h"
#include "core/test_support.h"
#include "platform/delphi/date_time.h"

namespace admin {
namespace {

using platform::delphi::EncodeTime;

class ScheduleStateStore : public core::test_support::Installation {};

// What a user set survives a normal end and the next start; the armed flags
// and last-run dates do not.
TEST_F(ScheduleStateStore, TheScheduleSurvivesARestartButNotItsArmingOrLastRuns) {
  useFolders();
  writeSite("[General]\r\n");
  core::LoadSettings(*c);
  ScheduleState state;
  LoadScheduleState(c->settings, state);
  for (const auto& a : state.Activities) {
    EXPECT_EQ(a.Mode, 0);
    EXPECT_EQ(MillisecondOfDay(a.StartTime), MillisecondOfDay(kDefaultScheduleStartTime));
    EXPECT_FALSE(a.Option);
  }

  const std::array<std::uint8_t, kScheduledActivityCount> modes{1, 2, 1, 2, 0, 2};
  for (int i = 0; i < kScheduledActivityCount; ++i) {
    auto& a = state.Activities[static_cast<std::size_t>(i)];
    a.Mode = modes[static_cast<std::size_t>(i)];
    // The odd seconds show that a time is kept to the second: index 0 gives 6:00:07 and index 5
    // gives 11:25:07.
    a.StartTime = EncodeTime(6 + i, 5 * i, 7, 0);
    // True for indexes 0 and 4, so both values of Option make the round trip.
    a.Option = i % 3 != 2 && i % 2 == 0;
    // Armed and LastRunDate get values other than the defaults, so the checks after the reload
    // prove that they were dropped.
    a.Armed = true;
    a.LastRunDate = 45000;
  }
  state.ClaimTypes[0] = {"|UB92.MAP|", "|EMC192.DAT|", "|MCR|COM|", 3};
  state.ClaimTypes[1] = {"", "|A.DAT|B.DAT|", "", 12};
  // StoreScheduleState changes just the settings in memory; SaveUserSettings must follow to bring
  // them into the user file.
  StoreScheduleState(state, c->settings);
  ASSERT_TRUE(core::SaveUserSettings(*c));
  EXPECT_EQ(user().readString("Schedule", "ClaimImportStartTime"), "6:00:07 AM");
  EXPECT_EQ(user().readString("Schedule", "Claim1500TransmitStartTime"), "11:25:07 AM");

  // A second core with the same folders stands for the next start: it can learn the schedule from
  // the files alone.
  core::Core next;
  next.environment = c->environment;
  next.folders = c->folders;
  core::LoadSettings(next);
  ScheduleState back;
  LoadScheduleState(next.settings, back);
  for (int i = 0; i < kScheduledActivityCount; ++i) {
    SCOPED_TRACE(i);
    const auto& was = state.Activities[static_cast<std::size_t>(i)];
    const auto& now = back.Activities[static_cast<std::size_t>(i)];
    EXPECT_EQ(now.Mode, was.Mode);
    EXPECT_EQ(MillisecondOfDay(now.StartTime), MillisecondOfDay(was.StartTime));
    EXPECT_EQ(now.Option, was.Option);
    EXPECT_FALSE(now.Armed);
    EXPECT_EQ(now.LastRunDate, 0);
  }
  for (std::size_t t = 0; t < 2; ++t) {
    EXPECT_EQ(back.ClaimTypes[t].ScheduledMapFiles, state.ClaimTypes[t].ScheduledMapFiles);
    EXPECT_EQ(back.ClaimTypes[t].ScheduledEmcFiles, state.ClaimTypes[t].ScheduledEmcFiles);
    EXPECT_EQ(back.ClaimTypes[t].ScheduledLOBs, state.ClaimTypes[t].ScheduledLOBs);
    EXPECT_EQ(back.ClaimTypes[t].TransmitFunctionIndex, state.ClaimTypes[t].TransmitFunctionIndex);
  }
}

TEST_F(ScheduleStateStore, AnUnreadableStartTimeIsSevenInTheEvening) {
  useFolders();
  writeSite("[General]\r\n");
  user().writeString("Schedule", "ClaimProcessStartTime", "half past never");
  // The valid type beside the bad time shows that an unreadable time falls back by itself and
  // leaves the activity's mode as stored.
  user().writeString("Schedule", "ClaimProcessScheduleType", "2");
  core::LoadSettings(*c);
  ScheduleState state;
  LoadScheduleState(c->settings, state);
  EXPECT_EQ(state.Activities[kInstProcess].Mode, 2);
  EXPECT_EQ(MillisecondOfDay(state.Activities[kInstProcess].StartTime), 19 * 3600 * 1000);
}

TEST(ScheduleState, TheFirstLastRunDateKeepsAPassedStartTimeForTomorrow) {
  // Before the start time the result is yesterday, 45999, so the activity can still run today;
  // from the start time on it is 46000.
  const TDateTime today = 46000;
  struct Case {
    TDateTime start, now;
    TDateTime lastRun;
  } cases[] = {
      {EncodeTime(19, 0, 0, 0), EncodeTime(18, 59, 59, 999), today - 1},
      {EncodeTime(19, 0, 0, 0), EncodeTime(19, 0, 0, 0), today},  // at the start time: done for today
      {EncodeTime(19, 0, 0, 0), EncodeTime(23, 0, 0, 0), today},
      {0, 0, today},
  };
  for (const auto& k : cases) EXPECT_EQ(InitialLastRunDate(k.start, today, k.now), k.lastRun);
}

TEST(ScheduleState, PendingWorkIsADailyOrAnArmedOneTimeActivity) {
  ScheduleState s;
  EXPECT_FALSE(ScheduledWorkPending(s));
  s.Activities[kProfTransmit].Mode = 1;
  EXPECT_FALSE(ScheduledWorkPending(s));
  s.Activities[kProfTransmit].Armed = true;
  EXPECT_TRUE(ScheduledWorkPending(s));
  // Reset, so that the next results depend on kInstImport alone.
  s.Activities[kProfTransmit] = {};
  s.Activities[kInstImport].Mode = 7;  // behaves as none
  s.Activities[kInstImport].Armed = true;
  EXPECT_FALSE(ScheduledWorkPending(s));
  s.Activities[kInstImport].Mode = 2;
  EXPECT_TRUE(ScheduledWorkPending(s));
}

}  // namespace
}  // namespace admin
