// The prepare set-up forms over real tables: both dialogs drawn, the boxes
// following the LOB and payer, the payer type-ahead typed into the box, the
// provider input dialog, the collapsed options, and the entry points with
// their request filled on OK and left alone on Cancel.
#include "prepare/gui/qt/prepare_setup_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>

#include "common/prepare_records.h"
#include "core/gui/input_query_form.h"
#include "core/sharedtables/main_database_fixture.h"
#include "prepare/gui/tests/setup_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "prepare/gui/prepare_setup.h"
#include "prepare/run/process_table.h"

namespace prepare::gui::qt {
namespace {

// Builds small submitter, payer and provider tables whose rows are chosen so that each selection
// has one predictable outcome; the indexes used in the tests depend on them.
class PrepareSetupForm : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Submitters", "Payers", "Institutional Providers", "Professional Providers"});
    // Each kind gets its own LOB list, so index 1, after the entry for all, is MCA in the
    // institutional dialog and MCB in the professional one.
    WriteLobFile("bclob.ctl", {"MCA", "COM"});
    WriteLobFile("bslob.ctl", {"MCB", "COM"});
    // Drops LOB information kept from an earlier test, which would otherwise hide the files just
    // written.
    common::ResetLobInfoCaches();
    core::core().folders = c->folders;
    core::core().environment.programPath = c->environment.programPath;
    core::Settings& s = core::core().settings;
    // The settings are global and some tests switch them off, while TearDown here does not put
    // them back, so each one the dialogs depend on is set again.
    s.PermitPrepareOptionsOverride = s.PermitPrepareProductionTestOverride = s.PermitPrepareIncludeErrorsOverride = true;
    s.EnableUserIDPrepareClaimsFilter = true;
    s.ForceUB92SingleLobPrepares = s.PrepareWarnOfOverwrite = false;
    s.EnableUB92CustomPrepareOutputFileName = s.Enable1500CustomPrepareOutputFileName = false;
    s.PrepareProviderSelection.clear();
    // One default submitter for each type, with LOB and payer left blank: test status, no error
    // claims, ANSI format. The submitter search falls back to it when no closer row matches.
    for (const char* type : {"U", "1"})
      AddRow("SUBMIT", {{"S_TYPE", type}, {"S_FILENM", type[0] == 'U' ? "BCTRANS.DAT" : "BSTRANS.DAT"},
                        {"S_ANSIVER", "005010A1"}, {"S_TESTPROD", "T"}, {"S_SUBERRS", "N"}, {"S_OUTPUT", "A"}});
    // Differs from the default in status, error claims, format and file name, so picking payer
    // 04412 has to change both radio groups visibly.
    AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_LOB", "MCA"}, {"S_PAYID", "04412"}, {"S_FILENM", "MCA.DAT"},
                      {"S_TESTPROD", "P"}, {"S_SUBERRS", "Y"}, {"S_OUTPUT", "E"}});
    AddRow("PAYER", {{"PAYID", "04402"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE TWO"}});
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE PART A"}});
    AddRow("PAYER", {{"PAYID", "00901"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "MEDICARE PART B"}});
    // P1 names no payer and is offered for the whole LOB, while P2 belongs to payer 04412; both
    // appear once that payer is chosen.
    testing::AddProvider("BCPROV", 11, {{"P_ID", "P1"}, {"P_ID_LOB", "MCA"}, {"P_NAME", "AUSTIN GENERAL"}});
    testing::AddProvider("BCPROV", 12, {{"P_ID", "P2"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "04412"}, {"P_NAME", "HILL CLINIC"}});
    testing::AddProvider("BSPROV", 21, {{"P_ID", "G1"}, {"P_ID_LOB", "MCB"}, {"P_TYPE", "G"}, {"P_G_LNAME", "DEMO GROUP"}});
  }
  void TearDown() override {
    PrepareSetupExec() = nullptr;
    core::core().folders = {};
    core::core().environment.programPath.clear();
    MainDatabase::TearDown();
  }

  static void Grab(QWidget& w, const char* name) {
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((out / name).string())));
  }
};

TEST_F(PrepareSetupForm, BothDialogsDrawn) {
  TfrmUB92PrepareSetup ub92;
  ub92.show();
  QApplication::processEvents();
  EXPECT_EQ(ub92.windowTitle(), QStringLiteral("Institutional Claim Prepare For Transmission"));
  EXPECT_EQ(ub92.cbLOB->currentText(), QStringLiteral("<< All >>"));
  EXPECT_FALSE(ub92.cbPayer->isEnabled());
  EXPECT_FALSE(ub92.cbProvider->isEnabled());
  EXPECT_TRUE(ub92.rbSubmitStatusTest->isChecked());
  EXPECT_TRUE(ub92.BtnPrepare->isEnabled());
  // Setting the index in code emits the same signal as a user's choice, so the state's handlers
  // run. LOB 1 is MCA and payer 2 is 04412, after the entry for all and 04402.
  ub92.cbLOB->setCurrentIndex(1);
  ub92.cbPayer->setCurrentIndex(2);
  EXPECT_TRUE(ub92.cbProvider->isEnabled());
  // Two fixed entries, all providers and the one that asks for IDs, come before P1 and P2, which
  // puts P2 at index 3.
  EXPECT_EQ(ub92.cbProvider->count(), 4);
  EXPECT_EQ(ub92.cbProvider->itemText(3), QStringLiteral("P2 - HILL CLINIC (04412)"));
  // The payer's own submitter: production, with error claims.
  EXPECT_TRUE(ub92.rbSubmitStatusProduction->isChecked());
  EXPECT_TRUE(ub92.rbIncludeErrorsYes->isChecked());
  Grab(ub92, "prepare-setup-ub92.png");

  Tfrm1500PrepareSetup prof;
  prof.show();
  QApplication::processEvents();
  EXPECT_EQ(prof.windowTitle(), QStringLiteral("Professional Claim Prepare For Transmission"));
  prof.cbLOB->setCurrentIndex(1);
  prof.cbPayer->setCurrentIndex(1);
  EXPECT_EQ(prof.cbProvider->itemText(2), QStringLiteral("G1 - DEMO GROUP"));
  Grab(prof, "prepare-setup-1500.png");
}

TEST_F(PrepareSetupForm, TheOptionsAndTheUserIDAsTheSiteAllows) {
  core::Settings& s = core::core().settings;
  s.PermitPrepareProductionTestOverride = false;
  {
    TfrmUB92PrepareSetup d;
    // The dialog is not shown in this block, so isVisible would be false for every child; isHidden
    // tells whether the widget itself was hidden.
    EXPECT_FALSE(d.PanelOptions->isHidden());
    EXPECT_FALSE(d.grpSubmitStatus->isEnabled());
    EXPECT_TRUE(d.grpIncludeErrorClaims->isEnabled());
    EXPECT_FALSE(d.cbeUserID->isHidden());
  }
  // The general permit outranks the single ones: the error claims override is still on, yet the
  // whole panel goes. A new dialog is needed because the flags are applied in the constructor.
  s.PermitPrepareOptionsOverride = false;
  s.EnableUserIDPrepareClaimsFilter = false;
  TfrmUB92PrepareSetup d;
  d.show();
  QApplication::processEvents();
  EXPECT_TRUE(d.PanelOptions->isHidden());
  EXPECT_TRUE(d.cbeUserID->isHidden());
  EXPECT_TRUE(d.lblUserID->isHidden());
}

TEST_F(PrepareSetupForm, TheTypeAheadAndTheProviderInput) {
  TfrmUB92PrepareSetup d;
  d.show();
  QApplication::processEvents();
  d.cbLOB->setCurrentIndex(1);
  d.cbPayer->setFocus();
  // The box follows the first entry not below the typed text: 0441 reaches 04412, and Backspace
  // leaves 044, which 04402 already satisfies.
  QTest::keyClicks(d.cbPayer, QStringLiteral("0441"));
  EXPECT_EQ(d.cbPayer->currentText(), QStringLiteral("04412 - MEDICARE PART A"));
  EXPECT_TRUE(d.cbProvider->isEnabled());
  QTest::keyClick(d.cbPayer, Qt::Key_Backspace);
  EXPECT_EQ(d.cbPayer->currentText(), QStringLiteral("04402 - MEDICARE TWO"));
  QTest::keyClicks(d.cbPayer, QStringLiteral("1"));

  // The real input dialog: an invalid ID, the error, the input again with the text as typed.
  std::vector<QString> seen;
  int step = 0;
  // Selecting the provider entry blocks in a modal dialog, so the answers come from a timer. Each
  // firing answers the input dialog if it is on top and otherwise tries again 20 ms later, until
  // two answers are given. The first names the unknown P7, the second two valid IDs.
  std::function<void()> answer = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* input = dynamic_cast<core::TfrmInputQuery*>(modal)) {
      seen.push_back(input->txtValue->text());
      input->txtValue->setText(step++ == 0 ? QStringLiteral("P1;P7") : QStringLiteral("P1; P2"));
      input->BtnOK->click();
    }
    if (step < 2) QTimer::singleShot(20, answer);
  };
  // Must be armed before the index is set, because that call does not return until the input is
  // finished.
  QTimer::singleShot(20, answer);
  d.cbProvider->setCurrentIndex(1);
  EXPECT_EQ(seen, (std::vector<QString>{QString(), QStringLiteral("P1;P7")}));
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"An invalid Provider ID [P7] has been entered. Please correct the "
                                                  "Provider ID or cancel the operation."}));
  EXPECT_EQ(d.cbProvider->currentIndex(), 1);
  EXPECT_EQ(d.State.ProviderText, "P1; P2");

  // Cancelled: back to all providers.
  d.State.AskProviderIDs = [](std::string&) { return false; };
  // Index 1 is already current, and selecting it again would emit nothing, so the box goes back to
  // 0 first.
  d.cbProvider->setCurrentIndex(0);
  d.cbProvider->setCurrentIndex(1);
  EXPECT_EQ(d.cbProvider->currentText(), QStringLiteral("<< All Providers for Payer(s) >>"));
  EXPECT_EQ(d.State.ProviderText, "");
}

// A payer picked with the mouse stays through Tab, Return and Esc in its
// box: Tab moves on, Return presses Prepare Claims, Esc cancels.
TEST_F(PrepareSetupForm, MovingKeysInThePayerBoxKeepThePayer) {
  struct Case {
    Qt::Key key;
    bool open;
    int result;  // the dialog's, once closed
  };
  for (const Case& c : {Case{Qt::Key_Tab, true, 0}, Case{Qt::Key_Return, false, QDialog::Accepted},
                        Case{Qt::Key_Escape, false, QDialog::Rejected}}) {
    SCOPED_TRACE(c.key);
    TfrmUB92PrepareSetup d;
    d.show();
    // Tab moves the focus only in an active window, so the test waits for activation before
    // sending keys.
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.cbLOB->setCurrentIndex(1);
    d.cbPayer->setCurrentIndex(2);
    d.cbPayer->setFocus();
    ui.answerNext(platform::ModalResult::ok);
    // With nothing typed, the type-ahead selects index 0. A moving key mistaken for a character
    // would therefore throw away the payer picked above.
    QTest::keyClick(d.cbPayer, c.key);
    EXPECT_EQ(d.cbPayer->currentText(), QStringLiteral("04412 - MEDICARE PART A"));
    EXPECT_TRUE(d.cbProvider->isEnabled());
    EXPECT_EQ(d.isVisible(), c.open);
    if (c.open)
      EXPECT_NE(QApplication::focusWidget(), d.cbPayer);
    else
      EXPECT_EQ(d.result(), c.result);
  }
}

TEST_F(PrepareSetupForm, TheEntryPointsFillTheRequestOnlyOnOK) {
  for (const bool ok : {true, false}) {
    common::TPrepareClaimsRequest request;
    // Zeroed so that the Cancel pass can show that nothing was written.
    std::memset(&request, 0, sizeof request);
    run::TLocalPrepareClaimsInfo info;
    PrepareSetupExec() = [ok, this](QDialog& dialog) {
      auto& d = static_cast<TfrmPrepareSetup&>(dialog);
      d.show();
      QApplication::processEvents();
      d.cbLOB->setCurrentIndex(1);
      d.rbSubmitStatusTest->setChecked(true);
      d.cbeUserID->setText(QStringLiteral("clerk"));
      // Queued before the click because the question is asked inside it. Answering cancel leaves
      // the dialog open, and the Cancel button then rejects it.
      ui.answerNext(ok ? platform::ModalResult::ok : platform::ModalResult::cancel);
      d.BtnPrepare->click();
      if (!ok) d.BtnCancel->click();
      return d.result();
    };
    EXPECT_EQ(RunUB92PrepareSetup(request, info), ok);
    if (!ok) {
      EXPECT_EQ(request.Lob.Get(), "");
      EXPECT_EQ(request.Head.DataDir.Get(), "");
      continue;
    }
    EXPECT_EQ(request.Lob.Get(), "MCA");
    EXPECT_EQ(request.PayerID.Get(), "");
    // MCA without a payer has no submitter row of its own, so the search ends at the type's
    // default row. That supplies the file name and format, and its stored version 005010A1 becomes
    // 050A1.
    EXPECT_EQ(request.OutputFileName.Get(), "BCTRANS.DAT");
    EXPECT_EQ(request.OutputFormat, 'A');
    EXPECT_EQ(request.TestRun, 1);
    EXPECT_EQ(request.Head.ServerDir.Get(), server);
    EXPECT_EQ(info.AnsiVersion, "050A1");
    EXPECT_EQ(info.UserIDFilter, "CLERK");
  }
  common::TPrepareClaimsRequest request;
  std::memset(&request, 0, sizeof request);
  run::TLocalPrepareClaimsInfo info;
  // Rejects at once without showing anything; the title proves that the professional dialog was
  // built.
  PrepareSetupExec() = [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Professional Claim Prepare For Transmission"));
    return static_cast<int>(QDialog::Rejected);
  };
  EXPECT_FALSE(Run1500PrepareSetup(request, info));
}

}  // namespace
}  // namespace prepare::gui::qt
