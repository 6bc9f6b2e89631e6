#include <gtest/gtest.h>

#include <stdexcept>

#include "core/access_lock.h"
#include "core/test_support.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/profile/profile.h"
#include "shell/housekeeping/startup_housekeeping.h"

namespace shell {
namespace {

using core::test_support::readFile;

// Every step enabled, every lock free; records what the chain does.
class ShellHousekeepingChain : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    core::Settings& s = c->settings;
    s.EnableAnsi997FileArchiveSupport = true;
    s.EnableAnsi824FileArchiveSupport = true;
    // Enough by itself for the claim status steps 7, 8, 15 and 16 of both claim types, so the 5010
    // production settings need not be touched here.
    s.EnableAnsi276ClaimStatusSupport = true;
    s.EnableUB92Ansi270EligibilitySupport = true;
    s.Enable1500Ansi270EligibilitySupport = true;
    h.patientFileConverted = [this] {
      log("patient");
      return patientOk;
    };
    h.payerFileConverted = [this] {
      log("payer");
      return payerOk;
    };
    h.cleanUpTempFiles = [this] { log("clean"); };
    h.rollBackInterruptedEdits = [this] { log("roll back"); };
    h.recoverInterruptedRuns = [this] { log("recover"); };
    h.acquireLock = [this](int type) {
      // Noted before the answer, so "lock 6" in events means that the lock was asked for, not that
      // it was obtained.
      log("lock " + std::to_string(type));
      return type != refusedLock;
    };
    h.releaseLock = [this](int type) { log("release " + std::to_string(type)); };
    for (int i = 0; i < kHousekeepingStepCount; ++i) {
      // i is captured by value, so each lambda keeps its own number. The step is noted before it
      // throws or fails, which makes the step that ended the chain the last entry of ran.
      h.steps[static_cast<std::size_t>(i)] = [this, i] {
        ran.push_back(i + 1);
        if (i + 1 == throwingStep) throw std::runtime_error("boom");
        return i + 1 != failingStep;
      };
    }
    h.synchronizeSystemIds = [this](bool& busy, std::string& error) {
      log("sync");
      busy = syncBusy;
      error = syncError;
    };
    h.checkClaimTableSizes = [this](bool& fatal, std::string& warning) {
      log("sizes");
      fatal = sizeFatal;
      warning = sizeWarning;
    };
  }

  // The steps do not write here but to ran, so events holds only the calls around them.
  void log(const std::string& what) { events.push_back(what); }
  // Can be called several times in one test. events, ran and the messages pile up over the calls,
  // so a test clears what it is going to compare.
  bool run() { return RunStartupHousekeeping(*c, ui, h); }
  std::vector<std::string> releases() const {
    std::vector<std::string> r;
    for (const auto& e : events)
      if (e.rfind("release", 0) == 0) r.push_back(e);
    return r;
  }

  HousekeepingServices h;
  platform::RecordingInteraction ui;
  std::vector<std::string> events;
  std::vector<int> ran;
  bool patientOk = true, payerOk = true, syncBusy = false, sizeFatal = false;
  // The starting values switch nothing on: steps begin at 1, so 0 matches none, and no lock type
  // is -1.
  int failingStep = 0, throwingStep = 0, refusedLock = -1;
  std::string syncError, sizeWarning;
  // The locks are taken as 5, 4, 6, 8 and must come back in reverse.
  const std::vector<std::string> kAllReleased{"release 8", "release 6", "release 4", "release 5"};
};

TEST_F(ShellHousekeepingChain, AllStepsInOrder) {
  EXPECT_TRUE(run());
  std::vector<int> all;
  for (int i = 1; i <= kHousekeepingStepCount; ++i) all.push_back(i);
  EXPECT_EQ(ran, all);
  EXPECT_TRUE(ui.calls().empty());
  // Edits that did not end are rolled back, and what dead runs left is put
  // right, before any step reads claims or responses.
  const std::vector<std::string> head(events.begin(), events.begin() + 9);
  // Five calls of preparation and four locks make the nine entries compared.
  EXPECT_EQ(head, (std::vector<std::string>{"patient", "payer", "clean", "roll back", "recover", "lock 5", "lock 4", "lock 6",
                                            "lock 8"}));
  EXPECT_EQ(releases(), kAllReleased);
}

// Makes each of the twenty steps fail in turn and expects the same every time: no later step, one
// message, all locks given back.
TEST_F(ShellHousekeepingChain, StopsAtEachFailingStep) {
  const std::string persist = core::ComposeSupportPersistText(c->settings);
  for (int step = 1; step <= kHousekeepingStepCount; ++step) {
    SCOPED_TRACE(step);
    ran.clear();
    events.clear();
    ui.clear();
    failingStep = step;
    EXPECT_FALSE(run());
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), step);  // nothing after the failing step
    // All steps are enabled and all locks granted, so a failure in step 7 leaves exactly the
    // entries 1 to 7.
    EXPECT_EQ(static_cast<int>(ran.size()), step);
    // The system ID validation comes after the steps and must not be reached.
    EXPECT_EQ(std::count(events.begin(), events.end(), "sync"), 0);
    EXPECT_EQ(releases(), kAllReleased);
    ASSERT_EQ(ui.texts().size(), 1u);
    const std::string expected = HousekeepingStepMessage(c->settings, step);
    if (step <= 2) {
      // A database error: the message leads the advice texts.
      EXPECT_EQ(ui.texts()[0].rfind(expected, 0), 0u);
    } else {
      EXPECT_EQ(ui.texts()[0], expected);
      // Checks the tail of the expected text too, since comparing the message with
      // HousekeepingStepMessage alone would not show that the support text is in it.
      EXPECT_EQ(expected.substr(expected.size() - persist.size()), persist);
    }
    EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  }
  // Only the messages of steps 19 and 20 name the claim activity log, so finding the words shows
  // that a message was written to the file as well as shown.
  EXPECT_NE(readFile(install + "BSCLMACT.LOG").find("claim activity log"), std::string::npos);
  EXPECT_TRUE(c->DatabaseErrorOccurred);  // steps 1 and 2 went through the database error report
}

TEST_F(ShellHousekeepingChain, ThrowingStepStillReleasesLocks) {
  throwingStep = 9;
  // The chain does not catch the exception; the locks come back from the ChainLocks destructor
  // while the stack unwinds.
  EXPECT_THROW(run(), std::runtime_error);
  EXPECT_EQ(releases(), kAllReleased);
}

TEST_F(ShellHousekeepingChain, MissingLockSkipsItsSteps) {
  // Lock type 6. Its four steps drop out, which leaves 20 - 4 = 16, and the start still succeeds.
  // "release 6" must be absent, because a lock that was not obtained must not be given back.
  refusedLock = core::kClaimStatusLock;
  EXPECT_TRUE(run());
  for (int skipped : {7, 8, 15, 16}) EXPECT_EQ(std::count(ran.begin(), ran.end(), skipped), 0) << skipped;
  EXPECT_EQ(ran.size(), 16u);
  EXPECT_EQ(releases(), (std::vector<std::string>{"release 8", "release 4", "release 5"}));
}

TEST_F(ShellHousekeepingChain, StepsFollowTheirSettings) {
  core::Settings& s = c->settings;
  s.EnableAnsi997FileArchiveSupport = false;
  s.EnableAnsi276ClaimStatusSupport = false;
  s.EnableAnsi277ClaimAcknowledgmentSupport = true;
  s.AllowUB92Ansi5010Production = true;  // institutional 277 only
  s.Allow1500Ansi5010Production = false;
  s.Enable1500Ansi270EligibilitySupport = false;
  EXPECT_TRUE(run());
  // Gone are 3, 4, 11 and 12 with the 997 setting, 8 and 16 because professional 5010 production
  // is off, and 10 and 18 with professional eligibility: 20 - 8 = 12 steps remain.
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 5, 6, 7, 9, 13, 14, 15, 17, 19, 20}));
}

TEST_F(ShellHousekeepingChain, AFailureOfStepThreePreventsThePurges) {
  failingStep = 3;
  EXPECT_FALSE(run());
  // Steps 1 and 2 are purges as well, but they stand before the loads and have already run; the
  // purges kept back are those from step 11 on.
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(ShellHousekeepingChain, UnconvertedReferenceFilesEndBeforeAnyPurge) {
  const std::string contact = core::ComposeSupportContactText(c->settings);
  patientOk = false;
  EXPECT_FALSE(run());
  EXPECT_TRUE(ran.empty());
  // The first check ends the start by itself: no payer check, no clean-up, no roll back and no
  // lock.
  EXPECT_EQ(events, (std::vector<std::string>{"patient"}));
  EXPECT_EQ(ui.texts().back(),
            "The Patient reference file has not been properly converted to use ANSI code set values. This conversion "
            "must be performed before the Patient database can be used. " +
                contact + " The program will now terminate.");
  patientOk = true;
  payerOk = false;
  events.clear();
  EXPECT_FALSE(run());
  EXPECT_TRUE(ran.empty());
  EXPECT_NE(ui.texts().back().find("The Payer reference file has not been properly converted"), std::string::npos);
  EXPECT_NE(readFile(install + "BCCLMACT.LOG").find("Payer reference file"), std::string::npos);
}

TEST_F(ShellHousekeepingChain, CounterValidationAndTableSizes) {
  const std::string persist = core::ComposeSupportPersistText(c->settings);
  // Any text that is not empty means failure. With syncBusy set, the text itself does not appear
  // in the message.
  syncError = "lock";
  syncBusy = true;
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.texts().back(), "Unable to validate against the master reference table [cannot lock file]. " + persist);
  EXPECT_EQ(std::count(events.begin(), events.end(), "sizes"), 0);

  syncBusy = false;
  syncError = "bad record";
  EXPECT_FALSE(run());
  // Only the beginning is compared, since the database error report adds its own text after the
  // message.
  EXPECT_EQ(ui.texts().back().rfind(
                "An unexpected error has occurred attempting to validate against the master reference table [bad "
                "record].",
                0),
            0u);

  syncError.clear();
  sizeWarning = "nearly full";
  ui.clear();
  EXPECT_TRUE(run());  // a warning only
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::warning);
  // The warning text is unchanged; the flag alone turns it into an error that ends the start.
  sizeFatal = true;
  ui.clear();
  EXPECT_FALSE(run());
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);

  // sizeFatal and sizeWarning are still set, so the start can succeed only if the size check is
  // not called at all.
  c->settings.ValidateMasterRefTableOnStartup = false;
  c->settings.PerformStartupDatabaseSizeChecks = false;
  events.clear();
  EXPECT_TRUE(run());
  EXPECT_EQ(std::count(events.begin(), events.end(), "sync") + std::count(events.begin(), events.end(), "sizes"), 0);
}

// --- notices -------------------------------------------------------------------

using ShellHousekeepingNotices = core::test_support::Installation;

TEST_F(ShellHousekeepingNotices, EditDebugNotice) {
  platform::RecordingInteraction ui;
  ShowEditDebugNotice(*c, ui);
  EXPECT_TRUE(ui.calls().empty());
  c->settings.EditDebugEnabled = true;
  ShowEditDebugNotice(*c, ui);
  c->settings.EditDebugTestEdits = true;
  ShowEditDebugNotice(*c, ui);
  // Three calls but two messages: the first call came before EditDebugEnabled was set.
  ASSERT_EQ(ui.texts().size(), 2u);
  EXPECT_EQ(ui.texts()[0],
            "Interactive edit debugging is enabled (production edits only). Optimized edit processing will be "
            "disabled during this interactive session. Use the Distributor's Toolset to change the interactive edit "
            "debug settings.");
  EXPECT_NE(ui.texts()[1].find("(production and test mode edits)"), std::string::npos);
}

TEST_F(ShellHousekeepingNotices, ClaimArchivingAdvice) {
  useFolders();
  core::test_support::writeFile(server + "KESTR32.INI", "[General]\r\n");
  c->settings.ProductName = "Kestra";
  // Holds the clock at one day, so that the due dates below can be set relative to today.
  const platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2024, 3, 10));
  const int today = static_cast<int>(platform::delphi::EncodeDate(2024, 3, 10));
  std::vector<int> counted;
  // One count just above the trigger of 10000 and one exactly on it, so only the institutional
  // database should be named.
  int institutionalCount = 10001, professionalCount = 10000;
  const auto count = [&](int type) {
    counted.push_back(type);
    return type == 2 ? institutionalCount : professionalCount;
  };
  std::vector<int> help;
  const auto openHelp = [&](int context) { help.push_back(context); };
  platform::RecordingInteraction ui;

  // Not yet due: nothing is counted.
  c->settings.RecommendClaimArchivingNextDate = today + 1;
  CheckClaimArchivingAdvice(*c, ui, count, openHelp);
  EXPECT_TRUE(counted.empty());

  // Due today: counted; a count equal to the trigger gives no advice.
  c->settings.RecommendClaimArchivingNextDate = today;
  ui.answerNext(platform::ModalResult::no);
  CheckClaimArchivingAdvice(*c, ui, count, openHelp);
  // Both types are counted although the first already calls for advice, because the wording
  // depends on which of them are over the trigger.
  EXPECT_EQ(counted, (std::vector<int>{2, 6}));
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0],
            "Your Institutional claims database has grown to over 10000 records. You should consider archiving older "
            "claims to maximize the performance of your current claims databases. Would you like to learn more about "
            "the Kestra claim archiving feature at this time?");
  EXPECT_TRUE(help.empty());
  // The date moves on although the answer was No, and is saved.
  EXPECT_EQ(c->settings.RecommendClaimArchivingNextDate, today + 30);
  EXPECT_NE(platform::readProfileString(server + "KESTR32.INI", "General", "RecommendClaimArchivingNextDate", ""),
            "");

  professionalCount = 20000;
  // The call before moved the date 30 days on; 0 makes the advice due again.
  c->settings.RecommendClaimArchivingNextDate = 0;
  ui.clear();
  ui.answerNext(platform::ModalResult::yes);
  CheckClaimArchivingAdvice(*c, ui, count, openHelp);
  EXPECT_NE(ui.texts()[0].find("Your Institutional and Professional claims databases have grown"), std::string::npos);
  EXPECT_EQ(help, (std::vector<int>{25}));

  // Archiving of a claim type turned off: that type is not counted.
  c->settings.Enable1500ClaimArchiving = false;
  c->settings.RecommendClaimArchivingNextDate = 0;
  counted.clear();
  CheckClaimArchivingAdvice(*c, ui, count, openHelp);
  // Counter 6 is missing: the setting is tested before the count function is called.
  EXPECT_EQ(counted, (std::vector<int>{2}));
}

}  // namespace
}  // namespace shell
