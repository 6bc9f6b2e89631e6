// The claim status request dialog over real tables and the real library and
// translator stand-ins: the lists, the type-ahead, the LOB rule, a whole run
// started by Prepare and its button states, and screenshots.
#include "responses/status_request/qt/request_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "responses/status_request/tests/status_request_fixture.h"

namespace responses::status_request::qt {
namespace {

class RequestDialogForm : public testing::StatusRequestFixture {
 protected:
  // The dialog reads the global core::core(), so the fixture's folders, program path and database
  // session are copied into it. TearDown takes them out again, because the global outlives each
  // test.
  void SetUp() override {
    platform::testing::testApp();
    StatusRequestFixture::SetUp();
    CreateTables({"Payers", "Institutional Claim Status History"});
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    common::ResetLobInfoCaches();
    core::core().folders = c->folders;
    core::core().environment.programPath = c->environment.programPath;
    core::core().CodeBaseSession = engine.Handle();
    core::Settings& s = core::core().settings;
    // Starts from default settings, so that an option switched on by one test, such as
    // ForceUB92SingleLobPrepares, does not leak into the next.
    s = core::Settings();
    s.DefaultUB92ClaimStatusRequestAnsiCommand = std::string(KESTR_PROGRAM_FOLDER) + "/XLATE276";
    // Two submitter rows with opposite status: the general one says production, the one for COM
    // and payer 12345 says test. Picking that payer must therefore flip the radio buttons.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_TESTPROD", "P"}});
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "COM"}, {"S_PAYID", "12345"}, {"S_TESTPROD", "T"}});
    // ABC01 and ABD02 share their first two letters, so the type-ahead needs the third to tell
    // them apart.
    for (const char* payer : {"12345", "ABC01", "ABD02", "XYZ03"})
      AddRow("PAYER", {{"PAYID", payer}, {"PAYLOB", "COM"}, {"PAYFULDESC", std::string("PAYER ") + payer}});
  }
  void TearDown() override {
    RequestDialogExec() = nullptr;
    core::core().folders = {};
    core::core().environment.programPath.clear();
    core::core().CodeBaseSession = 0;
    core::FreeSharedTables();
    StatusRequestFixture::TearDown();
  }

  // Saves a picture of the widget in the test output folder; a failed save fails the test but does
  // not stop it.
  static void Grab(QWidget& w, const char* name) {
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((out / name).string())));
  }
};

TEST_F(RequestDialogForm, ListsTypeAheadAndTheSubmittersStatus) {
  TfrmUB92RequestAnsi276 dialog;
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), "Institutional Claim Status Request File Prepare");
  EXPECT_EQ(dialog.property("HelpContext").toInt(), 82);
  EXPECT_EQ(dialog.cbLOB->itemText(0), "<< All >>");
  EXPECT_FALSE(dialog.cbPayer->isEnabled());
  EXPECT_TRUE(dialog.rbSubmitStatusProduction->isChecked());  // the default submitter's "P"
  EXPECT_EQ(dialog.State.RequestFileName, "BCREQ276.DAT");
  Grab(dialog, "TfrmUB92RequestAnsi276_idle.png");

  dialog.cbLOB->setCurrentIndex(2);  // COM
  ASSERT_TRUE(dialog.cbPayer->isEnabled());
  // The four payers and the entry at index 0 that stands for no particular one.
  EXPECT_EQ(dialog.cbPayer->count(), 5);
  dialog.cbPayer->setCurrentIndex(1);  // 12345: its own submitter row says test
  EXPECT_TRUE(dialog.rbSubmitStatusTest->isChecked());
  // Typed letters add up to a prefix: "AB" stops at the first match, ABC01, and "ABD" moves on to
  // ABD02. Three Backspaces empty the prefix again and bring back index 0.
  QTest::keyClick(dialog.cbPayer, Qt::Key_A);
  QTest::keyClick(dialog.cbPayer, Qt::Key_B);
  EXPECT_EQ(dialog.cbPayer->currentText(), "ABC01 - PAYER ABC01");
  QTest::keyClick(dialog.cbPayer, Qt::Key_D);
  EXPECT_EQ(dialog.cbPayer->currentText(), "ABD02 - PAYER ABD02");
  QTest::keyClick(dialog.cbPayer, Qt::Key_Backspace);
  QTest::keyClick(dialog.cbPayer, Qt::Key_Backspace);
  QTest::keyClick(dialog.cbPayer, Qt::Key_Backspace);
  EXPECT_EQ(dialog.cbPayer->currentIndex(), 0);
}

// Tab, Return and Esc in the payer box keep the payer picked and do their
// usual work: Tab moves on, Esc closes the dialog.
TEST_F(RequestDialogForm, MovingKeysInThePayerBoxKeepThePayer) {
  TfrmUB92RequestAnsi276 dialog;
  dialog.show();
  // Keyboard focus is checked below, and a widget holds it only in an active window.
  QApplication::setActiveWindow(&dialog);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.cbLOB->setCurrentIndex(2);
  dialog.cbPayer->setCurrentIndex(3);
  // Tab comes last because the check after the loop expects the focus to have left the box.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
    dialog.cbPayer->setFocus();
    QTest::keyClick(dialog.cbPayer, key);
    EXPECT_EQ(dialog.cbPayer->currentText(), "ABD02 - PAYER ABD02") << key;
  }
  EXPECT_NE(QApplication::focusWidget(), dialog.cbPayer);
  dialog.cbPayer->setFocus();
  QTest::keyClick(dialog.cbPayer, Qt::Key_Escape);
  EXPECT_EQ(dialog.cbPayer->currentText(), "ABD02 - PAYER ABD02");
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RequestDialogForm, WithASingleLobRequiredPrepareAsksForOne) {
  // Must be set before the dialog is constructed, since the constructor already fills the LOB
  // list.
  core::core().settings.ForceUB92SingleLobPrepares = true;
  TfrmUB92RequestAnsi276 dialog;
  EXPECT_EQ(dialog.cbLOB->count(), 2);  // no "<< All >>"
  // With two LOBs and no entry for all, nothing is preselected, so Prepare has to refuse. The
  // dialog is not shown here; click() works on a hidden button too.
  EXPECT_EQ(dialog.cbLOB->currentIndex(), -1);
  dialog.BtnPrepareStatus->click();
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().text, "You must select the desired LOB or cancel the claim status request operation.");
  EXPECT_FALSE(dialog.KickOffTimer->isActive());
}

TEST_F(RequestDialogForm, PrepareRunsTheRequestAndShowsBothViewButtons) {
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  AddClaim(inst, 1);
  AddClaim(inst, 2, {{"C_PCN", "A*B"}});  // skipped by the library
  Queue(inst, {1, 2});
  TfrmUB92RequestAnsi276 dialog;
  dialog.State.ProgramFolder = KESTR_PROGRAM_FOLDER;
  dialog.show();
  QApplication::processEvents();
  // The question is asked while click() is still running, so the answer has to be queued
  // beforehand.
  ui.answerNext(platform::ModalResult::ok);
  dialog.BtnPrepareStatus->click();
  EXPECT_TRUE(dialog.KickOffTimer->isActive());
  EXPECT_EQ(dialog.KickOffTimer->interval(), 100);
  // The macro keeps processing events, which lets the kick-off timer fire. The caption is checked
  // as well because Running() alone could already be false before the run has started.
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.State.Running() && dialog.BtnCancel->text() == "&Close", 10000);
  EXPECT_EQ(dialog.State.RunResult, 1);
  EXPECT_TRUE(dialog.BtnViewResults->isVisible());
  EXPECT_TRUE(dialog.BtnViewErrors->isVisible());
  EXPECT_FALSE(dialog.BtnPrepareStatus->isVisible());
  EXPECT_EQ(dialog.lblRequestMessage->text(), "Claim status request complete (1 claim processed)");
  // Claim 1 was requested and has left the queue; the skipped claim 2 remains in it.
  EXPECT_EQ(core::globalLists().UB92ClaimStatusRequestQueue, (std::vector<std::string>{"2|12/10/2024"}));
  EXPECT_TRUE(std::filesystem::exists(server + "BCREQ276.DAT"));
  Grab(dialog, "TfrmUB92RequestAnsi276_after_run.png");

  // Starts at -1, a value other than the expected 1, so the check fails if the dialog does not
  // finish.
  int result = -1;
  QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
  dialog.BtnCancel->click();
  EXPECT_EQ(result, 1);  // RunResult as the modal result
}

// Once the library has written the file Cancel is disabled: Escape, which
// otherwise cancels as Cancel does, no longer turns the run into a cancelled one.
TEST_F(RequestDialogForm, EscapeAfterCancelIsDisabledLeavesTheRunAlone) {
  const StatusRequestFamily& inst = InstitutionalStatusRequest();
  AddClaim(inst, 1);
  Queue(inst, {1});
  TfrmUB92RequestAnsi276 dialog;
  dialog.State.ProgramFolder = KESTR_PROGRAM_FOLDER;
  dialog.show();
  QApplication::processEvents();
  int escapes = 0;
  QTimer keys;
  // With an interval of 0 the timer fires whenever events are processed, including from within the
  // run. Escape is sent only in the stretch where the run is still going and Cancel is already
  // disabled.
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (dialog.State.Running() && !dialog.BtnCancel->isEnabled()) {
      ++escapes;
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }
  });
  keys.start(0);
  ui.answerNext(platform::ModalResult::ok);
  dialog.BtnPrepareStatus->click();
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.State.Running() && dialog.BtnCancel->text() == "&Close", 10000);
  keys.stop();
  // Proves that the stretch was really hit; without a single Escape the checks below would pass
  // without testing anything.
  EXPECT_GT(escapes, 0);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.State.RunResult, 1);
  EXPECT_EQ(dialog.lblRequestMessage->text().toStdString(), "Claim status request complete (1 claim processed)");
  // The last message being the success text shows that no Escape brought up a later cancel
  // message.
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().text, "The claim status request prepare operation has completed successfully.");
}

}  // namespace
}  // namespace responses::status_request::qt
