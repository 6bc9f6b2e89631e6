// The options dialog's decisions: who may recover or skip, the sign-on loop
// with its warnings, the question before a skip, Acknowledged and Cancel.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/interaction/recording_interaction.h"
#include "prepare/recovery/recovery_options.h"
#include "prepare/recovery/tests/scripted_recovery_host.h"

namespace prepare {
namespace {

using platform::ModalResult;
using testing::ScriptedSignOn;

// The three texts are compared whole with what the recorder collected, so a change of a single
// character in the dialog's wording has to be made here too.
const std::string kRecoverWarning =
    "Only the user responsible for the original claim prepare run may perform the recovery. Please login using the "
    "original User ID and password or cancel the recovery operation.";
const std::string kSkipWarning =
    "Only the user responsible for the original claim prepare run may choose to skip the recovery process. Please "
    "login using the original User ID and password or cancel the recovery operation.";
const std::string kSkipQuestion =
    "Skipping the claim prepare recovery process may result in untransmitted claims being flagged incorrectly with a "
    "TR (transmitted) status. Are sure you want to skip the recovery process?";

// Each row scripts a series of sign-ons and states whether the click closes the dialog and what
// was shown. With run user ANNE and sign-ons BOB, ANNE, the first is refused with a warning, the
// second is accepted, and the click returns true after two sign-ons.
TEST(PrepareRecoveryOptions, OnlyTheRunsUserMayRecoverOrSkipAndACancelledSignOnKeepsTheDialog) {
  struct Case {
    const char* label;
    bool skip;
    // Empty means that the marker names nobody; then BOB or CARL is accepted without a warning,
    // but still has to sign on.
    std::string runUser;
    std::vector<std::optional<std::string>> users;  // nullopt: the sign-on is cancelled
    bool closes;
    // In the order shown: the skip question precedes any sign-on, so it comes before the warning
    // about a wrong user.
    std::vector<std::string> texts;  // what the person is shown or asked
  };
  const std::vector<Case> cases = {
      {"the run's user", false, "ANNE", {"ANNE"}, true, {}},
      {"another user, then the run's", false, "ANNE", {"BOB", "ANNE"}, true, {kRecoverWarning}},
      {"another user, then cancelled", false, "ANNE", {"BOB", std::nullopt}, false, {kRecoverWarning}},
      {"cancelled at once", false, "ANNE", {std::nullopt}, false, {}},
      {"no user in the marker: anybody", false, "", {"BOB"}, true, {}},
      {"skip as the run's user", true, "ANNE", {"ANNE"}, true, {kSkipQuestion}},
      {"skip as another user first", true, "ANNE", {"CARL", "ANNE"}, true, {kSkipQuestion, kSkipWarning}},
      {"skip, no user in the marker", true, "", {"CARL"}, true, {kSkipQuestion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    platform::RecordingInteraction ui;
    ScriptedSignOn signOn;
    // Matches no run user in the table, so a choice let through on the current user's name could
    // not pass for a proper sign-on.
    signOn.user = "SOMEONE";
    signOn.users.assign(c.users.begin(), c.users.end());
    // The answer has to be queued before the click, because IgnoreClick asks its question first.
    // Recovery asks none, so nothing is queued for it.
    if (c.skip) ui.answerNext(ModalResult::yes);
    PrepareRecoveryOptions options(kReversibleRun, c.runUser, "details", signOn, ui);
    EXPECT_EQ(c.skip ? options.IgnoreClick() : options.PerformRecoveryClick(), c.closes);
    EXPECT_EQ(ui.texts(), c.texts);
    // Equal counts also show that the loop stops at the first accepted or cancelled sign-on: BOB
    // then a cancel gives two, a cancel at once gives one.
    EXPECT_EQ(signOn.cleared, static_cast<int>(c.users.size())) << "signed off before each sign-on";
    // The run's user is preset anew on each attempt, also after another user was refused: CARL
    // then ANNE yields ANNE twice. With no user in the marker the preset is empty.
    EXPECT_EQ(signOn.presets, std::vector<std::string>(c.users.size(), c.runUser));
    if (c.closes) {
      EXPECT_EQ(options.Choice(), c.skip ? kSkipPrepareRecovery : kRecoverPrepareRun);
    }
  }
}

// The question comes before the sign-off, so answering No leaves the current user signed on:
// cleared stays 0 and the question is the sole message.
TEST(PrepareRecoveryOptions, NoToTheSkipQuestionKeepsTheDialogWithoutASignOn) {
  platform::RecordingInteraction ui;
  ScriptedSignOn signOn;
  ui.answerNext(ModalResult::no);
  PrepareRecoveryOptions options(kReversibleRun, "ANNE", "", signOn, ui);
  EXPECT_FALSE(options.IgnoreClick());
  EXPECT_EQ(signOn.cleared, 0);
  // Fatal on purpose, since the next lines index the first call.
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].buttons, platform::kYesNo);
  EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::warning);
}

// Both modes share the Cancel checks. In the unconfirmed mode the same object is first
// acknowledged and then cancelled, which shows that a later click replaces the earlier choice.
TEST(PrepareRecoveryOptions, AcknowledgedNeedsNoSignOnAndCancelSaysTheProgramEnds) {
  for (const PrepareRecoveryMode mode : {kReversibleRun, kUnconfirmedRun}) {
    SCOPED_TRACE(mode);
    platform::RecordingInteraction ui;
    ScriptedSignOn signOn;
    PrepareRecoveryOptions options(mode, "ANNE", "", signOn, ui);
    if (mode == kUnconfirmedRun) {
      EXPECT_FALSE(options.RecoveryButtonVisible());
      EXPECT_FALSE(options.PerformRecoveryClick()) << "the hidden button does nothing";
      EXPECT_TRUE(options.IgnoreClick());
      EXPECT_EQ(options.Choice(), kSkipPrepareRecovery);
      // Has to be checked before CancelClick, which adds its own message to the same recorder.
      EXPECT_TRUE(ui.texts().empty());
      EXPECT_EQ(signOn.cleared, 0);
    }
    EXPECT_TRUE(options.CancelClick());
    EXPECT_EQ(options.Choice(), kCancelPrepareRecovery);
    ASSERT_FALSE(ui.calls().empty());
    EXPECT_EQ(ui.calls().back().text,
              "The application will now terminate without taking any claim prepare recovery action. You will be "
              "presented with the same choices the next time the application is started.");
    EXPECT_EQ(ui.calls().back().kind, platform::MessageKind::information);
    // Called on the class, without an object, so the refusal depends on neither the mode nor a
    // choice already made.
    EXPECT_FALSE(PrepareRecoveryOptions::CloseAllowed());
  }
}

}  // namespace
}  // namespace prepare
