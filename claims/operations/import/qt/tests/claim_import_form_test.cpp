/*
 * Drives the claim import dialogs through their real widgets, found by object name, over a
 * temporary import set up by the shared fixture. A test writes its input files and settings first,
 * then builds the dialog, because what it shows depends on the import method. The locks are
 * replaced by stubs, and answers to prompts are queued before the click that raises them.
 * Screenshots go to the test output directory but are not compared with anything.
 */
#include "claims/operations/import/qt/claim_import_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "claims/operations/import/tests/import_fixture.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::import::qt {
namespace {

class ClaimImportForm : public testing::ImportTest {
 protected:
  // The Qt application must exist before any widget is made.
  void SetUp() override {
    platform::testing::testApp();
    ImportTest::SetUp();
  }
  // Every acquire reports 0 and every release does nothing, so a run goes ahead without taking a
  // real system lock.
  core::ScheduledRunLocks locks() {
    core::ScheduledRunLocks l;
    l.acquireExclusiveSystemAccess = [](bool) { return 0; };
    l.releaseExclusiveSystemAccess = [] {};
    l.acquireClaimImportLock = [](bool) { return 0; };
    l.releaseClaimImportLock = [] {};
    return l;
  }
  void screenshot(QWidget& w, const std::string& name) {
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    w.grab().save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) + "/" + name + ".png"));
  }
};

// Each method's dialog as the user sees it, with nothing cut.
TEST_F(ClaimImportForm, TheThreeMethods) {
  writeMapAndPrint("UB92.MAP", "UB92.TXT", {"P1"});
  writeMapAndPrint("OTHER.MAP", "OTHER.TXT", {"P1"});
  writeImportFile("EMC192.DAT", "EMC|\r\n");
  writeImportFile("EMC193.DAT", "EMC|\r\n");
  const struct {
    int method;
    const char* title;
    bool panel;
  } cases[] = {{0, "Institutional Claim Import (Printmorph)", true},
               {1, "Institutional Claim Import (Intermediate File)", false},
               {2, "Institutional Claim Import (EMC File)", true}};
  for (const auto& k : cases) {
    // Set before the form is built in each round, so one form never has to switch methods.
    c->settings.ClaimImportUB92Method = k.method;
    TfrmClaimImport form(*c, ui, locks());
    form.show();
    EXPECT_EQ(form.objectName(), "TfrmClaimImport");
    EXPECT_EQ(form.windowTitle().toStdString(), k.title);
    EXPECT_EQ(form.findChild<QWidget*>("MapSelectPanel")->isVisible(), k.panel);
    EXPECT_FALSE(form.findChild<QPushButton*>("BtnViewResults")->isVisible());
    // Each cut text adds its own failure, so one run reports them all.
    for (const std::string& cut : platform::testing::CutTextsOnShow(&form)) ADD_FAILURE() << cut;
    screenshot(form, "claim-import-method-" + std::to_string(k.method));
  }
  TfrmClaimImport1500 professional(*c, ui, locks());
  EXPECT_EQ(professional.windowTitle().toStdString(), "Professional Claim Import (Printmorph)");
}

// A run from the Import button: the totals, the result buttons and Close.
TEST_F(ClaimImportForm, ImportingShowsTheTotalsAndTheResultButtons) {
  c->settings.ClaimImportUB92Method = kMethodEmc;
  // The first claim has patient P1 and is imported for 12.25; the second has an empty first
  // argument and is rejected. Its 1.00 must not appear in the imported dollars.
  writeImportFile("EMC192.DAT", "EMC|\r\n" + testing::ClaimLine("P1", "12.25") + testing::ClaimLine("", "1.00"));
  TfrmClaimImport form(*c, ui, locks());
  form.show();
  // The click below runs the whole import before it returns, so the answer has to be waiting
  // already.
  ui.answerNext(platform::ModalResult::ok);
  form.findChild<QPushButton*>("BtnImport")->click();
  EXPECT_EQ(form.findChild<QLineEdit*>("ImportedClaims")->text(), "1");
  EXPECT_EQ(form.findChild<QLineEdit*>("ImportedDollars")->text(), "12.25");
  EXPECT_EQ(form.findChild<QLineEdit*>("RejectedClaims")->text(), "1");
  EXPECT_TRUE(form.findChild<QPushButton*>("BtnViewResults")->isVisible());
  EXPECT_TRUE(form.findChild<QPushButton*>("BtnViewErrors")->isVisible());
  EXPECT_FALSE(form.findChild<QPushButton*>("BtnImport")->isVisible());
  EXPECT_EQ(form.findChild<QPushButton*>("BtnCancel")->text(), "&Close");
  screenshot(form, "claim-import-after-run");
  // After a run the same button closes the dialog with its own result code, which the last check
  // tells apart from a plain cancel.
  form.findChild<QPushButton*>("BtnCancel")->click();
  EXPECT_EQ(form.result(), ClaimImportDialog::kCloseResult);
}

}  // namespace
}  // namespace claims::operations::import::qt
