// The recovery options dialog under the offscreen platform: both modes of
// both claim types with their captions, texts and buttons, the buttons'
// choices, closing refused, with screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "prepare/recovery/qt/prepare_recovery_dialog.h"
#include "prepare/recovery/tests/scripted_recovery_host.h"

namespace prepare::qt {
namespace {

// Make hands this text to the dialogs of both claim types, though it names UB92. The tests look
// only for its "EMC File: BCTRANS.DAT" part in lblDetails, so that part must stay intact when the
// rest changes.
const std::string kDetails =
    "Prepare Run Details:\r\n  Claim Type: UB92    Date/Time: 01/04/2025 12:00:00\r\n  EMC File: BCTRANS.DAT    "
    "Format: NSF\r\n  LOB: << All >>   Payer: << All >>   Provider: << All >>\r\n  Mode: Test       Include Errors: No";

class RecoveryDialogGui : public ::testing::Test {
 protected:
  // Qt needs an application object before the first widget is constructed, so it is obtained here,
  // ahead of any call to Make.
  void SetUp() override { platform::testing::testApp(); }

  // Builds the options first, since the form's constructor takes a reference to them, then picks
  // the form class by claim type. Each call replaces the options member and destroys the object
  // before it, so options belongs to the latest form only.
  std::unique_ptr<TfrmPrepareRecovery> Make(bool institutional, PrepareRecoveryMode mode) {
    options = std::make_unique<PrepareRecoveryOptions>(mode, "DEMO", kDetails, signOn, ui);
    if (institutional) return std::make_unique<TfrmPrepareRecovery>(*options);
    return std::make_unique<TfrmPrepareRecovery1500>(*options);
  }

  // Leaves the window shown, and the visibility and position checks after it rely on that. Pending
  // events are processed before the texts are measured and the picture is taken. A cut text is a
  // non-fatal failure, so each one is reported and the screenshot is still saved.
  void SaveShot(QWidget& w, const std::string& name) {
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    w.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
  }

  platform::RecordingInteraction ui;
  // Must stay declared after ui: members are constructed in order and destroyed in reverse, so the
  // scope begins with a live recorder and ends before the recorder goes.
  platform::ScopedInteraction scope{ui};
  testing::ScriptedSignOn signOn;
  std::unique_ptr<PrepareRecoveryOptions> options;
};

// Claim type decides the caption, while mode decides the buttons: a reversible run offers three,
// an unconfirmed run hides BtnRecovery and relabels BtnIgnore.
TEST_F(RecoveryDialogGui, BothModesOfBothClaimTypesShowTheirTextsAndButtons) {
  struct Case {
    bool institutional;
    PrepareRecoveryMode mode;
    const char* caption;
    const char* shot;
  };
  for (const Case& c : {Case{true, kReversibleRun, "Institutional Claim Prepare Recovery Options", "prepare_recovery_ub92_mode0.png"},
                        Case{true, kUnconfirmedRun, "Institutional Claim Prepare Recovery Options", "prepare_recovery_ub92_mode1.png"},
                        Case{false, kReversibleRun, "Professional Claim Prepare Recovery Options", "prepare_recovery_1500_mode0.png"},
                        Case{false, kUnconfirmedRun, "Professional Claim Prepare Recovery Options", "prepare_recovery_1500_mode1.png"}}) {
    SCOPED_TRACE(c.shot);
    auto form = Make(c.institutional, c.mode);
    SaveShot(*form, c.shot);
    EXPECT_EQ(form->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(form->property("HelpContext").toInt(), 32);
    EXPECT_EQ(form->lblTop->text().toStdString(), options->TopText());
    EXPECT_EQ(form->lblBottom->text().toStdString(), options->BottomText());
    EXPECT_TRUE(form->lblDetails->text().contains("EMC File: BCTRANS.DAT"));
    // A child widget counts as visible only while its window is shown, so this check depends on
    // SaveShot having run first.
    EXPECT_EQ(form->BtnRecovery->isVisible(), c.mode == kReversibleRun);
    EXPECT_EQ(form->BtnIgnore->text(), c.mode == kReversibleRun ? "&Skip Recovery" : "&Acknowledged");
    EXPECT_EQ(form->BtnCancel->text(), "Cancel");
    if (c.mode == kUnconfirmedRun) {
      // Acknowledged sits where Perform Recovery would.
      EXPECT_LT(form->BtnIgnore->x(), form->BtnCancel->x());
      // The 20 pixels are slack against the label's left edge: with the label at x 16, the button
      // may start at 36 at most.
      EXPECT_LE(form->BtnIgnore->x(), form->lblBottom->x() + 20);
    } else {
      EXPECT_EQ(form->BtnRecovery->text(), "&Perform Recovery");
      EXPECT_LT(form->BtnRecovery->x(), form->BtnIgnore->x());
    }
  }
}

TEST_F(RecoveryDialogGui, OnlyTheButtonsCloseTheDialogWithTheirChoice) {
  auto form = Make(true, kReversibleRun);
  form->show();
  QApplication::processEvents();
  // Both attempts come before one visibility check, so either of them closing the window fails the
  // test.
  form->close();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible()) << "the title bar and Escape are refused";

  signOn.users = {std::nullopt};  // the sign-on is cancelled: the dialog stays
  QTest::mouseClick(form->BtnRecovery, Qt::LeftButton);
  EXPECT_TRUE(form->isVisible());
  // DEMO is the run's user that Make passes to the options, so this sign-on is accepted and the
  // same button now closes the dialog.
  signOn.users = {"DEMO"};
  QTest::mouseClick(form->BtnRecovery, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->Choice(), kRecoverPrepareRun);

  // The professional form is used from here on, so the closing behaviour is exercised on both
  // classes. No users are scripted, as acknowledging asks for no sign-on.
  auto acknowledged = Make(false, kUnconfirmedRun);
  acknowledged->show();
  QTest::mouseClick(acknowledged->BtnIgnore, Qt::LeftButton);
  EXPECT_FALSE(acknowledged->isVisible());
  EXPECT_EQ(acknowledged->Choice(), kSkipPrepareRecovery);

  auto cancelled = Make(false, kReversibleRun);
  cancelled->show();
  QTest::mouseClick(cancelled->BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(cancelled->isVisible());
  EXPECT_EQ(cancelled->Choice(), kCancelPrepareRecovery);
}

}  // namespace
}  // namespace prepare::qt
