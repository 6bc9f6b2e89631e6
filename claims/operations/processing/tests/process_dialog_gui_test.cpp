// The processing dialog offscreen over real claim tables: its states with
// screenshots, Cancel, the LOB box, the refused close, and the entry points
// as the claims menus and the scheduler call them.
#include "claims/operations/processing/qt/process_progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "claims/operations/processing/qt/process_report.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/report_preview.h"
#include "core/session_rights.h"
#include "claims/operations/processing/tests/process_run_fixture.h"
#include "core/neighbour_services.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/window_system_click.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::processing::qt {
namespace {

// Drives the processing dialog over claim tables built by the run fixture, with every test run for
// institutional and for professional claims. AddClaims and outcomes decide what a run finds,
// onValidate lets a test act in the middle of it, and ui supplies queued answers and records the
// texts shown. An answer has to be queued before BtnProcessClick, which asks for confirmation and
// returns only when the run is over. Settings and report hooks are global, so they are replaced in
// SetUp and put back in TearDown.
class ProcessDialogGui : public testing::ProcessRunFixture {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is created, so this comes ahead of the
    // rest.
    platform::testing::testApp();
    ProcessRunFixture::SetUp();
    // Copied after the fixture's SetUp, so TearDown puts back the settings as the fixture left
    // them, before the fixture's own TearDown runs.
    saved = core::core().settings;
    core::core().settings.ProductName = "KESTR32";
    processReportHooks().CheckPrinter = [](bool) { return true; };
    // The comma expression bumps the count and then yields true, so a print request reports
    // success.
    processReportHooks().Print = [this](platform::reports::Report&, const std::string&) { return ++printed, true; };
  }
  void TearDown() override {
    // The hooks outlive the test object and Print captures this, so one left installed would call
    // into a destroyed fixture.
    processReportHooks() = {};
    core::core().settings = saved;
    ProcessRunFixture::TearDown();
  }
  void Shot(QWidget& w, const std::string& name) {
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    const QString path = QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name) + ".png";
    // A failed save is reported without ending the test, since the checks after it do not depend
    // on the picture.
    EXPECT_TRUE(w.grab().save(path)) << name;
  }
  std::unique_ptr<TfrmProcessProgress> Dialog(bool details) {
    auto d = std::make_unique<TfrmProcessProgress>(kind(), false, details);
    d->RunEnvironment = environment();
    // The same global state whose settings the tests change, so those changes reach the run.
    d->RunEnvironment.core = &core::core();
    d->RunEnvironment.view = nullptr;
    return d;
  }
  // Part of the screenshot names, so the two kinds do not overwrite each other's pictures.
  const char* Name() const { return institutional() ? "ub92" : "1500"; }

  core::Settings saved;
  int printed = 0;
};

// Both passes use the same three claims. Claim 3 falls to the LOB filter, and outcome 2 for claim
// 2 leaves one claim in the first counter and one in the fatal counter.
TEST_P(ProcessDialogGui, GoesFromSelectionThroughTheRunToItsViews) {
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP", "BC"}});
  outcomes = {{2, 2}};
  for (const bool details : {true, false}) {
    SCOPED_TRACE(details ? "details" : "no details");
    const std::string tag = std::string(Name()) + (details ? "_details" : "_no_details");
    auto dialog = Dialog(details);
    dialog->show();
    // The type of bill box is a null pointer for professional claims, so code shared by both kinds
    // must test it before use.
    EXPECT_EQ(dialog->cbeTOB != nullptr, institutional());
    EXPECT_FALSE(dialog->cbeUserID->isVisible()) << "the user ID filter needs its setting";
    EXPECT_EQ(dialog->chkIncludeErrorDetails->isChecked(), details);
    Shot(*dialog, "process_dialog_selection_" + tag);
    dialog->cbeLOB->setText("MC");
    bool sawRunning = false;
    // The running state can only be seen from inside the run. If claim 2 were never validated,
    // sawRunning would stay false and the check after the run would fail.
    onValidate = [&](long number) {
      if (number != 2) return;
      sawRunning = dialog->BtnCancel->text() == "&Cancel" && !dialog->PanelSelection->isVisible();
      Shot(*dialog, "process_dialog_running_" + tag);
    };
    // Cleared so that front() is this pass's question and back() its closing message, not texts of
    // the pass before.
    ui.clear();
    ui.answerNext(platform::ModalResult::ok);
    dialog->BtnProcessClick();
    EXPECT_TRUE(sawRunning);
    // The question says "selected" because a filter is set; without one it says "all", as in the
    // cancel test.
    EXPECT_EQ(ui.texts().front(), std::string("Ready to process selected unprocessed ") + kind().Word + " claims?");
    EXPECT_EQ(ui.texts().back(), "The claim processing operation has completed successfully.");
    EXPECT_EQ(dialog->Info.SelectedCount, 2) << "the LOB filter keeps claim 3 out";
    EXPECT_EQ(dialog->BtnCancel->text(), "&Close");
    EXPECT_FALSE(dialog->BtnProcess->isVisible()) << "a finished dialog starts no second run";
    EXPECT_TRUE(dialog->BtnViewResults->isVisible());
    EXPECT_TRUE(dialog->BtnViewErrors->isVisible());
    const ProgressPanel& panel = details ? dialog->PanelProgressWithDetails : dialog->PanelProgressNoDetails;
    EXPECT_TRUE(panel.Panel->isVisible());
    EXPECT_EQ(panel.Counts[0]->text(), "1");
    // The fatal count is at index 2 on the details panel but at index 1 on the plain one.
    EXPECT_EQ(panel.Counts[details ? 2 : 1]->text(), "1") << "the fatal claim";
    EXPECT_EQ(panel.Label->text(), "Claim processing complete.");
    Shot(*dialog, "process_dialog_finished_" + tag);
    validated.clear();
  }
}

TEST_P(ProcessDialogGui, CancelStopsTheRunAndItsCloseWaitsForThePreview) {
  AddClaims({{1, "UNP"}, {2, "UNP"}, {3, "UNP"}});
  auto dialog = Dialog(false);
  dialog->show();
  onValidate = [&](long number) {
    // Clicked while claim 1 is being validated: that claim is still recorded, and the run stops
    // before claim 2.
    if (number == 1) dialog->BtnCancel->click();
  };
  ui.answerNext(platform::ModalResult::ok);
  // Adds the second half of the question, about claims with errors.
  dialog->chkReprocessErrorClaims->setChecked(true);
  dialog->BtnProcessClick();
  EXPECT_EQ(validated, std::vector<long>{1});
  EXPECT_EQ(ui.texts().front(), std::string("Ready to process all unprocessed ") + kind().Word +
                                    " claims and reprocess all " + kind().Word + " claims with errors?");
  EXPECT_EQ(ui.texts().back(), "The claim processing operation has been cancelled at the user's request. It is "
                               "probable that some claims remain unprocessed.");
  bool previewed = false;
  // Called while the preview is open, so both ways of closing the dialog are tried against it. The
  // preview is closed at the end to let the View Results click return.
  processReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
    previewed = true;
    EXPECT_GT(preview.report()->pageCount(), 0);
    dialog->BtnCancel->click();
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "refused while a preview is open";
    preview.close();
  };
  // Without a default printer there is no preview; the check says why.
  std::vector<bool> checks;
  // Recording the flag shows that the check ran exactly once and was asked to show its own error.
  processReportHooks().CheckPrinter = [&](bool showError) {
    checks.push_back(showError);
    return false;
  };
  dialog->BtnViewResults->click();
  EXPECT_FALSE(previewed);
  EXPECT_EQ(checks, std::vector<bool>{true});
  // The flag must also be down on the path where no preview opened.
  EXPECT_FALSE(dialog->ReportPreviewOpen);
  processReportHooks().CheckPrinter = [](bool) { return true; };
  dialog->BtnViewResults->click();
  EXPECT_TRUE(previewed);
  EXPECT_FALSE(dialog->ReportPreviewOpen);
  dialog->BtnCancel->click();
  EXPECT_FALSE(dialog->isVisible());
  // A cancelled run still closes the dialog as accepted.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The dialog is modal, as the claims menu opens it: the preview of View
// Results takes clicks from the window system, pages and closes, and the
// dialog takes input again after it.
TEST_P(ProcessDialogGui, ThePreviewOfAModalDialogPagesClosesAndGivesInputBack) {
  std::vector<testing::ClaimRow> claims;
  // Enough claims to take the report past one page, which paging forward needs.
  for (long n = 1; n <= 120; ++n) claims.push_back({n, "UNP"});
  AddClaims(claims);
  auto dialog = Dialog(false);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  ui.answerNext(platform::ModalResult::ok);
  dialog->BtnProcessClick();
  ASSERT_TRUE(dialog->BtnViewResults->isVisible());
  QString page;
  // A failed ASSERT in here leaves only the callback, not the test; page then stays empty and the
  // check on it fails.
  processReportHooks().Previewing = [&](core::gui::TFrmReportPreview& preview) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_GT(preview.report()->pageCount(), 1);
    // Were the clicks blocked, nothing would close it: the test's own way out.
    QTimer::singleShot(5000, &preview, [&preview] { preview.hide(); });
    // Deferred to the event loop, so the clicks come after this callback has returned. The page
    // text is read between them because the second click closes the preview.
    QTimer::singleShot(0, &preview, [&preview, &page] {
      platform::testing::clickThroughWindowSystem(preview.BtnOneForward);
      page = preview.PagePanel->text();
      platform::testing::clickThroughWindowSystem(preview.BtnClose);
    });
  };
  // A click() call would reach the button even when a modal window blocks it; only a click through
  // the window system shows that input really gets there.
  platform::testing::clickThroughWindowSystem(dialog->BtnViewResults);
  EXPECT_TRUE(page.startsWith("Page 2 of ")) << page.toStdString();
  EXPECT_FALSE(dialog->ReportPreviewOpen);
  platform::testing::clickThroughWindowSystem(dialog->BtnCancel);
  EXPECT_FALSE(dialog->isVisible()) << "the dialog takes its Close again";
}

TEST_P(ProcessDialogGui, AnAnsweredCancelLeavesTheSelection) {
  AddClaims({{1, "UNP"}});
  auto dialog = Dialog(false);
  dialog->show();
  // Declining the question must leave before any claim is validated, with the filters still there
  // for another try.
  ui.answerNext(platform::ModalResult::cancel);
  dialog->BtnProcessClick();
  EXPECT_TRUE(validated.empty());
  EXPECT_TRUE(dialog->PanelSelection->isVisible());
  EXPECT_TRUE(dialog->BtnProcess->isVisible());
}

TEST_P(ProcessDialogGui, LeavingTheLobBoxCutsTheBluesCode) {
  const std::string blues = kind().BluesLob;
  struct Case {
    std::string typed;
    bool inhibit;
    std::string left;
  };
  // With the plain code as the stem, the code plus "X" is cut back to the code, the code alone and
  // "MCD" stay as typed, and the inhibit setting keeps the "X".
  const Case cases[] = {{blues + "X", false, blues}, {blues, false, blues}, {"MCD", false, "MCD"},
                        {blues + "X", true, blues + "X"}};
  auto dialog = Dialog(false);
  for (const Case& c : cases) {
    core::core().settings.InhibitBluesTruncation = c.inhibit;
    dialog->cbeLOB->setText(QString::fromStdString(c.typed));
    // Called directly, because setText moves no focus and so causes no exit.
    dialog->cbeLOBExit();
    EXPECT_EQ(dialog->cbeLOB->text().toStdString(), c.left) << c.typed;
  }
}

TEST_P(ProcessDialogGui, F2PopsTheLobMenuUpAndIsAlwaysConsumed) {
  auto dialog = Dialog(false);
  dialog->show();
  dialog->activateWindow();
  dialog->cbeLOB->setFocus();
  // Focus changes need the event loop to run before the shortcut looks at which box has the focus.
  QApplication::processEvents();
  QMenu* lobs = core::gui::PopupMenuOf(dialog->cbeLOB);
  ASSERT_NE(lobs, nullptr);
  EXPECT_TRUE(dialog->FormShortCut(Qt::Key_F2, Qt::NoModifier));
  EXPECT_TRUE(lobs->isVisible());
  // An open popup menu grabs the keyboard, so it has to go before the focus moves on.
  lobs->close();
  dialog->cbeProvider->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(dialog->FormShortCut(Qt::Key_F2, Qt::NoModifier)) << "consumed without a menu of its own";
  EXPECT_FALSE(dialog->FormShortCut(Qt::Key_F2, Qt::AltModifier));
  EXPECT_FALSE(dialog->FormShortCut(Qt::Key_F3, Qt::NoModifier));
}

TEST_P(ProcessDialogGui, UnattendedEntriesShowNoBoxAndAreInstalledForTheScheduler) {
  InstallClaimProcessing();
  // DumpResults is a pointer to a settings member, so each kind has its own switch. It is on here
  // so that the missing file below is due to the empty selection.
  core::core().settings.*kind().DumpResults = true;
  ui.clear();
  // Read after InstallClaimProcessing, which has to put the entries in place first.
  const auto run = institutional() ? core::ExecuteUB92ClaimProcessing : core::Execute1500ClaimProcessing;
  // No claims were added, so nothing is eligible; that still counts as success, and the message
  // goes to the log instead of a box.
  EXPECT_TRUE(run("MCA", false, false, false, true));
  EXPECT_TRUE(ui.texts().empty());
  EXPECT_EQ(logged().back(), "There are no claims eligible for processing based on the specified filter criteria.");
  EXPECT_FALSE(std::filesystem::exists(c->folders.PrivateDir + kind().ResultsFile))
      << "no results file without selected claims";
}

// The names stand for the parameter in the test names: true is UB92, false is P1500.
INSTANTIATE_TEST_SUITE_P(Kinds, ProcessDialogGui, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "UB92" : "P1500"; });

}  // namespace
}  // namespace claims::operations::processing::qt
