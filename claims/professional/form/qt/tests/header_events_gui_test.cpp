// The header events of the real window: clearing a payer, the diagnosis
// edits' jumps, the COB switch and the main tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>

#include "claims/professional/form/qt/tests/program_session.h"

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramSession;

class HeaderEvents : public ProgramSession {
 protected:
  // A click on a main tab, as the user makes it.
  static void clickTab(TfrmClaimEntry1500& form, const char* page) {
    auto* pages = qobject_cast<QTabWidget*>(form.view().widget("PageControl1"));
    ASSERT_NE(pages, nullptr);
    const int index = pages->indexOf(form.view().widget(page));
    ASSERT_GE(index, 0) << page;
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
    QApplication::processEvents();
  }
  long liveRefIds(long claim) {
    const DATA4 d = d4open(other, (data + "BSRECID").c_str());
    long rows = 0;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (!d4deleted(d) && f4long(d4field(d, "ID_CLAIM")) == claim) ++rows;
    d4close(d);
    return rows;
  }
};

// Clear Secondary empties the payer's reference IDs on every page of them,
// and their stored rows go.
TEST_F(HeaderEvents, ClearingAPayerEmptiesEveryPageOfItsReferenceIds) {
  for (int row = 1; row <= 4; ++row)
    addRow("BSRECID", {{"ID_CLAIM", "6"}, {"ID_TYPE", "MSCP"}, {"ID_SEQB", "2"}, {"ID_SEQC", std::to_string(row)},
                       {"ID_ID", "REF" + std::to_string(row)}, {"ID_IDTP", "F8"}});
  std::string before, first, second;
  whenShown([&](TfrmClaimEntry1500& form) {
    form.view().showPage("tabExtPayerSecondary");
    QApplication::processEvents();
    before = form.view().value("PayerInsRefNo21");
    ui.answerNext(platform::ModalResult::ok);
    click(form, "BtnClearSecondaryPayer");
    first = form.view().value("PayerInsRefNo21");
    click(form, "BtnPayerInsRefIDLinesDown2");
    click(form, "BtnPayerInsRefIDLinesDown2");
    for (int k = 1; k <= 3; ++k) second += form.view().value("PayerInsRefNo2" + std::to_string(k));
    click(form, "BtnSave");
    if (form.isVisible() && form.view().visible("BtnSaveWithErrors")) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(before, "REF1");
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  EXPECT_EQ(liveRefIds(6), 0);
}

// Diagnoses 1-8 sit above the lines on "Line Item Details", 9-12 on "Ext.
// Pat/Gen (2)": Tab out of a filled DiagCode8 jumps to DiagCode9 there, and
// Tab out of a keyed DiagCode12 comes back to the first line's service date. The
// version indicators are hidden.
TEST_F(HeaderEvents, TabOutOfDiagnosisEightJumpsToNineAndTwelveComesBackToTheLines) {
  std::string pageOf8, pageOf9, focused, page, backTo, backPage, backSubPage;
  bool versionsShown = true;
  whenShown([&](TfrmClaimEntry1500& form) {
    form.view().showPage("tabLines");
    type(form, "tabLineDetail", "DiagCode8", "I10");
    pageOf8 = form.view().currentPage("PageControl1") + "/" + form.view().currentPage("PageControlLines");
    QTest::keyClick(form.view().widget("DiagCode8"), Qt::Key_Tab);
    QApplication::processEvents();
    focused = form.view().activeControl();
    page = form.view().currentPage("PageControl1");
    versionsShown = !form.view().widget("DiagVS")->isHidden();
    for (const char* d : {"DiagCode9", "DiagCode10", "DiagCode11", "DiagCode12"}) {
      ASSERT_EQ(form.view().activeControl(), d);
      QTest::keyClicks(form.view().widget(d), "J449");
      QTest::keyClick(form.view().widget(d), Qt::Key_Tab);
      QApplication::processEvents();
    }
    backTo = form.view().activeControl();
    backPage = form.view().currentPage("PageControl1");
    backSubPage = form.view().currentPage("PageControlLines");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(pageOf8, "tabLines/tabLineDetail");
  EXPECT_EQ(focused, "DiagCode9");
  EXPECT_EQ(page, "tabExtPatient2");
  EXPECT_FALSE(versionsShown);
  EXPECT_EQ(backTo, "ServDateFrom1");
  EXPECT_EQ(backPage, "tabLines");
  EXPECT_EQ(backSubPage, "tabLineDetail");
}

// COB switched on shows the current line's stored COB amounts, and leaving
// them keeps them.
TEST_F(HeaderEvents, CobSwitchedOnShowsTheLinesStoredAmounts) {
  addRow("BSLINESA", {{"CLAIM", "6"}, {"LINE", "1"}, {"LA_APPROV", "55"}});
  std::string shown;
  whenShown([&](TfrmClaimEntry1500& form) {
    type(form, "tabPatient", "CobInd", "Y");
    QTest::keyClick(form.view().widget("CobInd"), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(form.view().visible("tabLineCOB"));
    form.view().showPage("tabLineCOB");
    QApplication::processEvents();
    shown = form.view().value("LineMspApproved");
    ASSERT_TRUE(form.view().setFocus("LineMspApproved"));
    QTest::keyClick(form.view().widget("LineMspApproved"), Qt::Key_Tab);
    click(form, "BtnSave");
    if (form.isVisible() && form.view().visible("BtnSaveWithErrors")) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_NE(shown.find("55.00"), std::string::npos) << shown;
  EXPECT_NE(stored("BSLINESA", 1, "LA_APPROV").find("55"), std::string::npos) << stored("BSLINESA", 1, "LA_APPROV");
}

// Back on the lines page by its tab, the user is where they left it: the
// control and its line.
TEST_F(HeaderEvents, ReturningToTheLinesPageRestoresTheControlAndTheLine) {
  for (long n = 2; n <= 3; ++n)
    addRow("BSLINES", {{"CLAIM", "6"}, {"LINE", std::to_string(n)}, {"L_FROM", "20261201"}, {"L_HCPCS", "9921" + std::to_string(n)},
                       {"L_CHARGES", "100"}, {"L_UNITS", "1"}});
  std::string focused, caption;
  whenShown([&](TfrmClaimEntry1500& form) {
    clickTab(form, "tabLines");
    ASSERT_TRUE(form.view().setFocus("Charges3"));
    QApplication::processEvents();
    clickTab(form, "tabPatient");
    ASSERT_TRUE(form.view().setFocus("PatLName"));
    clickTab(form, "tabLines");
    focused = form.view().activeControl();
    caption = form.view().value("tabLineDetailExt");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(focused, "Charges3");
  EXPECT_EQ(caption, "Extended Details (Line 3)");
}

}  // namespace
}  // namespace claims::professional::form::qt
