/*
 * Exercises the activity log from wrapping a message to purging a file, and with it the small
 * helpers and the record lock. Wrapping and line format are checked as pure functions; the
 * CoreActivityLog tests then write and purge real files in an install folder and read them back. A
 * fixed clock is set where an expected text or cut-off date depends on the time. One test forks
 * writers and a purger to show that lines survive another process's purge. The record lock tests
 * open two handles on one table, so that a lock on the first refuses the second.
 */
#include "core/activity_log.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/record_lock.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/testing/planted_files.h"
#include "platform/testing/unprivileged.h"

namespace core {
namespace {

using platform::delphi::EncodeDateTime;
using platform::delphi::ScopedFixedClock;
using test_support::Installation;
using test_support::readFile;
using test_support::writeFile;

std::string letters(std::size_t n, char c = 'x') { return std::string(n, c); }

TEST(CoreActivityLogWrap, MessagesWrapAtTheFirstBlankFromColumnFifty) {
  const std::string ninety = letters(56) + " " + letters(33);  // first blank at position 57
  // The first blank is at index 49, exactly where the scan starts. The 71 characters left are over
  // 50 again, so a second scan finds the blank at index 60 of that rest.
  const std::string twoCuts = letters(49) + " " + letters(60) + " " + letters(10);
  // Only a text longer than 50 is scanned, and its last character is not looked at. That is why 52
  // letters and a blank, 53 in all, keep the blank: the scan ends at index 51 and the uncut text
  // is not trimmed.
  const struct {
    std::string msg;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {""}},
      {letters(49), {letters(49)}},
      {letters(50), {letters(50)}},
      {letters(20) + " " + letters(29), {letters(20) + " " + letters(29)}},  // 50 characters: no cut
      {ninety, {letters(56), letters(33)}},
      {letters(80), {letters(80)}},                                  // no blank: one whole line
      {letters(10) + " " + letters(70), {letters(10) + " " + letters(70)}},  // blank only before column 50
      {letters(49) + " " + letters(5), {letters(49), letters(5)}},   // blank at position 50
      {twoCuts, {letters(49), letters(60), letters(10)}},  // the rest is under the rule again
      {letters(49) + " " + letters(20) + " " + letters(20),
       {letters(49), letters(20) + " " + letters(20)}},
      {letters(55) + "    " + letters(3), {letters(55), letters(3)}},  // pieces are trimmed
      {letters(52) + " ", {letters(52) + " "}},  // the blank at the very end is no cut point
      {letters(60) + "   " + "y", {letters(60), "y"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitActivityLogMessage(c.msg), c.pieces) << '"' << c.msg << '"';
  }
}

TEST(CoreActivityLogWrap, ContinuationLinesCarryTwoMoreBlanks) {
  const std::string msg = letters(56) + " " + letters(33);
  EXPECT_EQ(FormatActivityLogLines("S", msg), "S: " + letters(56) + "\r\nS:   " + letters(33) + "\r\n");
  // An empty message still splits into one empty piece, so the log gets a line with the stamp
  // alone.
  EXPECT_EQ(FormatActivityLogLines("S", ""), "S: \r\n");
  EXPECT_EQ(FormatActivityLogLines("S", "ERROR: Unable to open BCCLAIM"), "S: ERROR: Unable to open BCCLAIM\r\n");
}

// Tests that need real log files. The base SetUp has to run before useFolders(); the tests then
// take the Core and the folder paths from the base's members.
class CoreActivityLog : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
  }
};

TEST_F(CoreActivityLog, ClaimLogLinesGoToBothLogsWithOneTimeStamp) {
  // Each of the two logs gets its stamp from its own call to the clock. Without a fixed time the
  // stamps could differ by a second and the shared expected text would fail.
  ScopedFixedClock clock(EncodeDateTime(2026, 3, 4, 15, 6, 7, 0));
  // The message has 67 characters. The blank after "ERROR:" at index 6 lies before the wrap column
  // and is passed over; the cut falls on the blank at index 63.
  WriteClaimActivityLog(*c, "ERROR: " + letters(56) + " " + letters(3));
  WriteClaimActivityLog(*c, "Program terminated");
  const std::string expected = "03/04/2026 3:06:07 PM: ERROR: " + letters(56) + "\r\n" +
                               "03/04/2026 3:06:07 PM:   " + letters(3) + "\r\n" +
                               "03/04/2026 3:06:07 PM: Program terminated\r\n";
  EXPECT_EQ(readFile(install + "BCCLMACT.LOG"), expected);
  EXPECT_EQ(readFile(install + "BSCLMACT.LOG"), expected);
}

TEST_F(CoreActivityLog, ALogThatCannotBeWrittenLosesTheLineQuietly) {
  // Opening a log does not create the folder above it, so the line is dropped and the path must
  // still be absent.
  c->folders.InstallDir = root + "/no-such-folder/";
  WriteClaimActivityLog(*c, "lost");
  EXPECT_FALSE(std::filesystem::exists(root + "/no-such-folder"));
  c->folders.InstallDir = install;
  std::filesystem::create_directory(install + "BCCLMACT.LOG");  // a folder where the log should be
  writeFile(install + "BSCLMACT.LOG", "old\r\n");
  ::chmod((install + "BSCLMACT.LOG").c_str(), 0444);
  ::chmod(root.c_str(), 0755);  // reachable for the unprivileged check
  // Root ignores the 0444 mode and would write the read-only log, so the check has to run without
  // privileges.
  EXPECT_TRUE(platform::testing::runUnprivileged([&] {
    WriteClaimActivityLog(*c, "lost too");
    return readFile(install + "BSCLMACT.LOG") == "old\r\n" && std::filesystem::is_directory(install + "BCCLMACT.LOG");
  }));
  // With no install folder the log path is empty and the write returns before it opens a file.
  // Coming back without a crash is the whole check.
  c->folders.InstallDir.clear();
  WriteActivityLog(*c, "BCCLMACT.LOG", "no folder at all");
}

TEST_F(CoreActivityLog, ALogIsFoundWhateverTheCaseOfItsName) {
  writeFile(install + "bcclmact.log", "old\r\n");
  WriteActivityLog(*c, "BCCLMACT.LOG", "new");
  // No clock is fixed here, so only the five bytes of the old line are compared. They also show
  // that the write appended and did not start the file afresh.
  EXPECT_EQ(readFile(install + "bcclmact.log").substr(0, 5), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(install + "BCCLMACT.LOG"));
}

TEST_F(CoreActivityLog, PurgeDropsTheOldLinesAtTheHeadOnly) {
  ScopedFixedClock clock(EncodeDateTime(2026, 3, 20, 9, 0, 0, 0));
  // Ten days before 03/20 gives a cut-off of 03/10. A line dated on the cut-off itself is kept,
  // and the purge stops there, so the 03/01 line behind it stays too. The garbage line has no date
  // and is dropped with the 03/09 one.
  c->settings.PurgeClaimActivityLogDays = 10;
  const std::string kept = "03/10/2026 8:00:00 AM: kept, 10 days old\r\n"
                           "03/01/2026 8:00:00 AM: older but after a kept line\r\n"
                           "03/19/2026 8:00:00 AM:   continuation\r\n";
  writeFile(install + "BCCLMACT.LOG", "garbage line\r\n03/09/2026 8:00:00 AM: 11 days old\r\n" + kept);
  EXPECT_TRUE(PurgeClaimActivityLog(*c, true));
  EXPECT_EQ(readFile(install + "BCCLMACT.LOG"), kept);

  writeFile(install + "BSCLMACT.LOG", "03/01/2026 8:00:00 AM: old\r\n");
  // With the setting off the purge returns True before it opens the log, so even an old line
  // stays.
  c->settings.PurgeClaimActivityLog = false;
  EXPECT_TRUE(PurgeClaimActivityLog(*c, false));
  EXPECT_EQ(readFile(install + "BSCLMACT.LOG"), "03/01/2026 8:00:00 AM: old\r\n");
  c->settings.PurgeClaimActivityLog = true;
  EXPECT_TRUE(PurgeClaimActivityLog(*c, false));
  // When the last line is dropped as well, the log is left empty and not removed.
  EXPECT_EQ(readFile(install + "BSCLMACT.LOG"), "");
  std::filesystem::remove(install + "BSCLMACT.LOG");
  EXPECT_TRUE(PurgeClaimActivityLog(*c, false));  // a missing log is no failure
}

// What another user of the install folder may plant at a log's name: a line
// appended and a purge (which would drop every line of a file without
// dates) both end in time and leave the plant's target as it was.
TEST_F(CoreActivityLog, APlantAtTheLogsNameIsNeverWrittenThroughNorWaitedOn) {
  using platform::testing::Plant;
  ScopedFixedClock clock(EncodeDateTime(2026, 3, 20, 9, 0, 0, 0));
  c->settings.PurgeClaimActivityLog = true;
  c->settings.PurgeClaimActivityLogDays = 10;
  platform::testing::Outside outside(root + "/outside/");
  for (const Plant plant : platform::testing::kAllPlants) {
    SCOPED_TRACE(std::string(platform::testing::PlantName(plant)));
    platform::testing::PlantAt(install + "BCCLMACT.LOG", plant, outside);
    // A write or purge that waits on the planted entry would hang the whole test run. The deadline
    // turns that into a missing result, and 0 means that both calls came back.
    const auto ended = platform::testing::RunWithDeadline([&] {
      WriteActivityLog(*c, "BCCLMACT.LOG", "a line for the program's own log");
      return PurgeClaimActivityLog(*c, true) ? 0 : 1;
    });
    ASSERT_TRUE(ended.has_value()) << "the log's writing or purge did not end";
    EXPECT_EQ(*ended, 0);
    EXPECT_TRUE(outside.Unchanged());
    // Frees the name for the next plant. Removing a symbolic link takes away the link and not its
    // target.
    std::filesystem::remove(install + "BCCLMACT.LOG");
  }
}

// Processes appending to one log while others purge it: every line
// appended is there at the end.
TEST_F(CoreActivityLog, LinesAppendedWhileAnotherProcessPurgesAreKept) {
  c->settings.PurgeClaimActivityLogDays = 10;
  std::string old;
  // Lines from 2001 are past the ten days whatever today is, while the lines written below carry
  // the current date and must be kept.
  for (int i = 0; i < 200; ++i) old += "01/01/2001 8:00:00 AM: old line " + std::to_string(i) + "\r\n";
  writeFile(install + "BCCLMACT.LOG", old);
  constexpr int kWriters = 3, kLines = 150;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters + 1; ++w) {
    // Processes are used because each child has its own copy of the mutex inside the log code.
    // Only the lock on the file is left to keep appends and purges apart.
    const pid_t child = fork();
    if (child == 0) {
      for (int n = 0; n < kLines; ++n) {
        if (w == kWriters) {
          // The purger: old lines come back for it to drop each round.
          WriteActivityLog(*c, "BCCLMACT.LOG", "x");
          PurgeClaimActivityLog(*c, true);
        } else {
          WriteActivityLog(*c, "BCCLMACT.LOG", "writer " + std::to_string(w) + " line " + std::to_string(n));
        }
      }
      // Leaves the child without running the fixture's teardown or the remaining tests a second
      // time.
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = readFile(install + "BCCLMACT.LOG");
  // Shows that a purge really rewrote the log; otherwise the count of lost lines would prove
  // nothing.
  EXPECT_EQ(log.find("old line"), std::string::npos);
  int lost = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int n = 0; n < kLines; ++n)
      lost += log.find("writer " + std::to_string(w) + " line " + std::to_string(n) + "\r\n") == std::string::npos;
  EXPECT_EQ(lost, 0) << log.substr(0, 400);
}

TEST(CoreSmallHelpers, FilterCharsBySetKeepsOrder) {
  std::string out;
  FilterCharsBySet(MakeCharSet("0123456789"), "(555) 123-4567 x", out);
  EXPECT_EQ(out, "5551234567");
  // The same string is passed again on purpose: the filter clears it first, so nothing of the
  // digits may remain.
  FilterCharsBySet(MakeCharSet(""), "abc", out);
  EXPECT_EQ(out, "");
  // Where char is signed this byte is negative. It has to be taken as unsigned, 233, to be a valid
  // index into the 256 bits.
  FilterCharsBySet(MakeCharSet("\xe9"), "caf\xe9", out);
  EXPECT_EQ(out, "\xe9");
}

TEST(CoreSmallHelpers, NotAuthorizedMessageBeepsAndWarns) {
  platform::RecordingInteraction ui;
  ShowNotAuthorizedMessage("Claim Archive", ui);
  // Stops the test here if a call is missing, before the list is indexed.
  ASSERT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(ui.calls()[0].type, platform::RecordedCall::Type::beep);
  EXPECT_EQ(ui.calls()[1].kind, platform::MessageKind::warning);
  EXPECT_EQ(ui.calls()[1].text, "You are not authorized to perform the 'Claim Archive' function. ");
}

// One table with a single record, opened through two handles of the same engine. Both stand on
// record 1, so a lock taken through `table` is in the way of `other`.
class CoreRecordLock : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    engine = code4initP();
    ASSERT_NE(engine, 0u);
    const FIELD4INFO fields[] = {{"NAME", 'C', 10, 0}, {nullptr, 0, 0, 0}};
    table = d4create(engine, (data + "LOCKTEST").c_str(), fields, nullptr);
    ASSERT_NE(table, 0u);
    ASSERT_EQ(d4appendBlank(table), 0);
    // The append leaves the new record locked; it is released so that each test starts with a free
    // record.
    d4unlock(table);
    ASSERT_EQ(d4top(table), 0);
    other = d4openClone(table);
    ASSERT_NE(other, 0u);
    ASSERT_EQ(d4top(other), 0);
  }
  void TearDown() override {
    // The engine and its tables go first, while the folder that holds their files is still set up.
    code4initUndo(engine);
    Installation::TearDown();
  }
  CODE4 engine = 0;
  DATA4 table = 0, other = 0;
  platform::RecordingInteraction ui;
};

TEST_F(CoreRecordLock, LocksWithTheConfiguredAttemptsAndRestoresTheSetting) {
  c->settings.CheckRecordLockAttempts = 2;
  // A value different from the configured 2, so that a setting left changed by LockTableRecord
  // would show. It must be 7 again after a success and after a refusal.
  code4lockAttempts(engine, 7);
  EXPECT_TRUE(LockTableRecord(*c, engine, table, "Patient", ui));
  EXPECT_EQ(d4lockTest(table, 1), 1);
  EXPECT_EQ(code4lockAttempts(engine, -5), 7);
  EXPECT_TRUE(ui.calls().empty());

  EXPECT_FALSE(LockTableRecord(*c, engine, other, "Patient", ui));  // held by the first handle
  EXPECT_EQ(code4lockAttempts(engine, -5), 7);
  // A refused lock must leave no error code in the engine, as later calls on it could fail because
  // of that code.
  EXPECT_EQ(code4errorCode(engine, -5), 0);
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  EXPECT_EQ(ui.calls()[0].text,
            "Unable to lock the Patient table record. This record may be locked by another user. If this problem "
            "persists after several attempts, contact your software distributor at the support number provided "
            "for assistance.");

  ui.clear();
  // An empty table name asks for the refusal without a message.
  EXPECT_FALSE(LockTableRecord(*c, engine, other, "", ui));
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(code4lockAttempts(engine, -5), 7);
  d4unlock(table);
  // Succeeds once the first handle lets go, so it was that lock which caused the refusals above.
  EXPECT_TRUE(LockTableRecord(*c, engine, other, "", ui));
}

TEST_F(CoreRecordLock, NoCurrentRecordOrNoTableIsARefusal) {
  d4goEof(table);
  EXPECT_FALSE(LockTableRecord(*c, engine, table, "", ui));
  EXPECT_FALSE(LockTableRecord(*c, 0, 0, "Payer", ui));
  // Both calls are refused, but only the one that names a table shows a message.
  EXPECT_EQ(ui.calls().size(), 1u);
}

}  // namespace
}  // namespace core
