// The ANSI code set window on the offscreen platform: the buttons the
// settings enable at its opening, the list each button opens, the busy
// flag, and a picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/ansi/misc_ansi_codes.h"
#include "reference/codes/frame/code_list_window.h"
#include "platform/testing/test_paths.h"

namespace reference::codes::ansi {
namespace {

// Keeps a copy of the shared settings, because the tests change them to switch buttons on and off.
// TearDown puts them back and clears the global list hook, which still refers to locals of the
// finished test.
class MiscAnsiCodes : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Provider Taxonomy Codes", "Claim Adjustment Reason Codes", "Remittance Remark Codes",
                  "Eligibility Service Types", "Claim Status Response Codes"});
    saved = core::core().settings;
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    frame::SetListWindowExec(nullptr);
    core::core().settings = saved;
    MainDatabase::TearDown();
  }
  core::Settings saved;
};

TEST_F(MiscAnsiCodes, TheSettingsEnableTheButtonsAtTheNextOpening) {
  auto& s = core::core().settings;
  s.EnableUB92Ansi270EligibilitySupport = false;
  s.Enable1500Ansi270EligibilitySupport = false;
  s.EnableAnsi276ClaimStatusSupport = false;
  // 277 is on, but neither 5010 production setting is, so the claim status button stays off in the
  // first window.
  s.EnableAnsi277ClaimAcknowledgmentSupport = true;
  s.AllowUB92Ansi5010Production = false;
  s.Allow1500Ansi5010Production = false;
  {
    TfrmMiscAnsiCodes w;
    EXPECT_FALSE(w.cmdEligServiceType->isEnabled());
    EXPECT_FALSE(w.cmdClaimStatusResponse->isEnabled());
    EXPECT_TRUE(w.cmdTaxonomy->isEnabled() && w.cmdClaimAdjReason->isEnabled() && w.cmdRemitRemark->isEnabled());
    s.Enable1500Ansi270EligibilitySupport = true;
    s.Allow1500Ansi5010Production = true;
    EXPECT_FALSE(w.cmdEligServiceType->isEnabled());  // read at creation
  }
  // A second window reads the settings afresh: the 1500 eligibility setting enables the service
  // types, and 277 together with 1500 5010 production enables the status responses.
  TfrmMiscAnsiCodes w;
  EXPECT_TRUE(w.cmdEligServiceType->isEnabled());
  EXPECT_TRUE(w.cmdClaimStatusResponse->isEnabled());
}

TEST_F(MiscAnsiCodes, EachButtonOpensItsListOneAtATime) {
  // Both settings are needed because click does nothing on a disabled button, and those two lists
  // would then be missing from the result.
  core::core().settings.EnableUB92Ansi270EligibilitySupport = true;
  core::core().settings.EnableAnsi276ClaimStatusSupport = true;
  TfrmMiscAnsiCodes w;
  std::vector<std::string> opened;
  // Runs in place of the modal list, so the busy flag can be seen while a list counts as open.
  frame::SetListWindowExec([&](frame::CodeListWindow& list) {
    opened.push_back(list.objectName().toStdString());
    EXPECT_TRUE(w.Busy());
    EXPECT_TRUE(list.BtnSelect->isHidden());
    // If this call were let through, the hook would run again inside itself and the remark list
    // would appear more often than once in the result.
    w.cmdRemitRemarkClick();  // ignored while a list is open
    return int(QDialog::Rejected);
  });
  for (QPushButton* b : {w.cmdTaxonomy, w.cmdClaimAdjReason, w.cmdRemitRemark, w.cmdEligServiceType,
                         w.cmdClaimStatusResponse})
    b->click();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmProvTaxonomyList", "frmCasReasonSelect", "frmRemitRemarkSelect",
                                              "frmEligServTypeSelect", "frmStatusResponseSelect"}));
  EXPECT_FALSE(w.Busy());
  EXPECT_EQ(w.windowTitle(), "ANSI Code Set Maintenance");
  EXPECT_EQ(w.property("HelpContext").toInt(), 11);
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/misc_ansi_codes.png"));
  w.BtnClose->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  w.show();
  // Clears the Accepted left by the Close button, so the Accepted below can come only from Esc.
  w.setResult(0);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace reference::codes::ansi
