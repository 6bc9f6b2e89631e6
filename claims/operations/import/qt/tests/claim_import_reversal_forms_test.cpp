// The reversal's two dialogs offscreen: the first without and with a
// recorded run, the list of the run's claims with its check marks, and Check
// All on an empty grid.
#include "claims/operations/import/qt/claim_import_reversal_forms.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "claims/operations/import/tests/import_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::import::qt {
namespace {

// Works on the fixture's own import data, so a test can either leave the run unrecorded or make
// one first.
class ReversalForms : public testing::ImportTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    ImportTest::SetUp();
  }
  void screenshot(QWidget& w, const std::string& name) {
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    w.grab().save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) + "/" + name + ".png"));
  }
};

TEST_F(ReversalForms, NoRunRecorded) {
  TfrmClaimImportReverse form(true);
  form.show();
  EXPECT_FALSE(form.rbMostRecent->isEnabled());
  EXPECT_FALSE(form.lblMostRecentDate->isVisible());
  EXPECT_FALSE(form.BtnReverse->isEnabled());
  form.rbDateRange->click();
  QTest::keyClicks(form.edtFromDate, "01052026");
  // The typed digits are month, day and year. From January 5 to January 4 runs backwards, so the
  // button must stay disabled.
  QTest::keyClicks(form.edtThruDate, "01042026");
  EXPECT_FALSE(form.BtnReverse->isEnabled());
  // The old date has to go first, as typed keys would otherwise add to it.
  form.edtThruDate->clear();
  QTest::keyClicks(form.edtThruDate, "01062026");
  EXPECT_TRUE(form.BtnReverse->isEnabled());
  screenshot(form, "claim-import-reverse");
  form.BtnReverse->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // A choice by date range carries -1 in place of a first claim number; a recorded run gives the
  // real number, 101 in the next test.
  EXPECT_EQ(form.Parameters().firstClaim, -1);
  EXPECT_LT(form.Parameters().startDate, form.Parameters().endDate);

  // Check All on an empty grid leaves Delete disabled.
  TfrmClaimImportReversalList list(form.Parameters());
  list.show();
  EXPECT_EQ(list.ClaimReversalGrid->rowCount(), 0);
  list.BtnCheckAll->click();
  EXPECT_FALSE(list.BtnDeleteClaims->isEnabled());
}

// Makes a real run of two claims, then reverses it through both dialogs. The first yields the
// parameters, and the second lists and deletes by them.
TEST_F(ReversalForms, TheRunsClaimsChecked) {
  c->settings.ClaimImportUB92Method = kMethodIntermediate;
  // The method is set in the request as well as in the settings, so the run and the dialogs agree
  // on it.
  request.ImportMethod = kMethodIntermediate;
  writeImportFile("PMRPH.OUT", testing::ClaimLine("P1") + testing::ClaimLine("P2", "1234.50"));
  ASSERT_TRUE(run(""));
  // The dialog receives no core object, so the settings of this test are copied to the global one
  // before it is built.
  core::core().settings = c->settings;
  TfrmClaimImportReverse form(true);
  form.show();
  ASSERT_TRUE(form.rbMostRecent->isEnabled());
  EXPECT_TRUE(form.lblMostRecentDate->text().startsWith("(Imported: "));
  form.rbMostRecent->click();
  ASSERT_TRUE(form.BtnReverse->isEnabled());
  form.BtnReverse->click();
  EXPECT_EQ(form.Parameters().firstClaim, 101);

  TfrmClaimImportReversalList list(form.Parameters());
  list.show();
  ASSERT_EQ(list.ClaimReversalGrid->rowCount(), 2);
  EXPECT_EQ(list.ClaimReversalGrid->item(1, 8)->text(), "1,234.50");
  EXPECT_FALSE(list.BtnDeleteClaims->isEnabled());
  // A click in the check column, and space on the current row.
  const QRect cell = list.ClaimReversalGrid->visualItemRect(list.ClaimReversalGrid->item(0, 0));
  // A mouse click goes to the viewport because the cells are drawn there and visualItemRect gives
  // its coordinates.
  QTest::mouseClick(list.ClaimReversalGrid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(list.Reversal().Checked(101));
  EXPECT_TRUE(list.BtnDeleteClaims->isEnabled());
  const QRect name = list.ClaimReversalGrid->visualItemRect(list.ClaimReversalGrid->item(1, 5));
  QTest::mouseClick(list.ClaimReversalGrid->viewport(), Qt::LeftButton, {}, name.center());
  // Claim 102 is in the second row, and a click on its name column only selects it. Checking takes
  // a click in column 0 or the space key, which the next lines try on the same cell.
  EXPECT_FALSE(list.Reversal().Checked(102));
  list.ClaimReversalGrid->setCurrentCell(1, 5);
  QTest::keyClick(list.ClaimReversalGrid, Qt::Key_Space);
  EXPECT_TRUE(list.Reversal().Checked(102));
  list.BtnUncheckAll->click();
  // Claims 101 and 102 were both checked, so this shows that the button follows the marks in both
  // directions.
  EXPECT_FALSE(list.BtnDeleteClaims->isEnabled());
  list.BtnCheckAll->click();
  EXPECT_TRUE(list.BtnDeleteClaims->isEnabled());
  screenshot(list, "claim-import-reversal-list");
  list.BtnDeleteClaims->click();
  EXPECT_EQ(list.result(), QDialog::Accepted);
  // A fresh object reads the rows again after the deletion, so the check does not rest on what the
  // dialog still holds in memory.
  ClaimImportReversal after(*c, form.Parameters(), ui);
  EXPECT_EQ(after.Rows().size(), 2u);  // the process table lists them still; they are "DEL" now
}

}  // namespace
}  // namespace claims::operations::import::qt
