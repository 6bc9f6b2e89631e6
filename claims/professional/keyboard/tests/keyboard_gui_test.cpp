// A claim worked through the Qt professional claim form by keyboard alone:
// arrows, Tab paging over two pages of lines, a copy with F5, a delete with
// F7, the line note jump and the payer jump, each key sent to the widget
// that has the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include "claims/document/testing/lob_control_file.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "platform/qtgui/test_app.h"

namespace claims::professional::keyboard {
namespace {

using namespace claims::professional::document::testing_support;

class KeyboardGui : public DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    ::claims::document::testing_support::WriteLobControlFile(data, false, {{"MCB", 40}});
  }
  void TearDown() override {
    if (window) {
      window->hide();
      window->logic().UnInitializeForm(session, false);
    }
    window.reset();
    DocumentTest::TearDown();
  }

  void open(int lines) {
    addRow("BSCLAIM", {{"CLAIM", S(kClaim)}, {"STATUS", "ERR"}, {"C_LOB", "MCB"}, {"C_PCN", "KEYS0001"}});
    addRow("BSCPAYER", Payer("01"));
    for (long n = 1; n <= lines; ++n) {
      FieldValues l = Line(n);
      l.push_back({"L_FROM", "20261201"});
      l.push_back({"L_CHARGES", std::to_string(100 * n)});
      l.push_back({"L_UNITS", "1"});
      addRow("BSLINES", l);
      addRow("BSLINESA", Keyed(n));
    }
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
    ASSERT_TRUE(headerTable.Seek(S(kClaim)));
    ASSERT_TRUE(headerTable.RecordLock());
    window = std::make_unique<form::qt::TfrmClaimEntry1500>(*c, ui);
    window->logic().headerTable = [this](const framework::ClaimSession&) { return &headerTable; };
    session.ExistingClaim = true;
    session.ClaimNumber = kClaim;
    ASSERT_TRUE(window->logic().InitializeForm(session));
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    window->logic().FormShow();
    window->logic().FormActivate();
    QApplication::processEvents();
  }

  // A key to whatever widget has the focus, as the user presses it.
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, mods);
    QApplication::processEvents();
  }
  void focus(const std::string& page, const std::string& control) {
    window->view().showPage(page);
    ASSERT_TRUE(window->view().setFocus(control)) << control;
    QApplication::processEvents();
  }
  std::string active() { return window->view().activeControl(); }
  std::string text(const std::string& control) {
    std::string s = window->view().value(control);
    s.erase(0, s.find_first_not_of(' '));
    return s;
  }

  std::unique_ptr<form::qt::TfrmClaimEntry1500> window;
  framework::ClaimSession session;
};

TEST_F(KeyboardGui, AClaimWorkedByKeyboardAlone) {
  open(8);
  // Down moves in the column.
  focus("tabLineDetail", "ProcCode3");
  key(Qt::Key_Down);
  EXPECT_EQ(active(), "ProcCode4");
  // Tab from the last column of the last row pages to the next line.
  focus("tabLineDetail", "RendPhys6");
  key(Qt::Key_Tab);
  EXPECT_EQ(active(), "ServDateFrom6");
  EXPECT_EQ(text("lblLN6"), "7");
  // Down on a filled last row pages on: line 9 (empty) comes into the last row.
  focus("tabLineDetail", "ProcCode6");
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(text("lblLN6"), "9");
  EXPECT_EQ(active(), "ProcCode6");
  EXPECT_EQ(text("ProcCode6"), "");
  // F5 copies line 8 into line 9 without its date.
  key(Qt::Key_F5);
  EXPECT_EQ(active(), "ServDateFrom6");
  EXPECT_EQ(text("ProcCode6"), "99213");
  EXPECT_EQ(text("Charges6"), "800.00");
  EXPECT_EQ(text("ServDateFrom6").find_first_not_of("/ "), std::string::npos);  // the empty date mask
  const long copied = window->logic().document().copy.lines[8].recNo;
  ASSERT_GT(copied, 0);
  EXPECT_EQ(stored("BSLINES", copied, "L_HCPCS"), "99213");
  EXPECT_EQ(stored("BSLINES", copied, "L_FROM"), "");
  // F7 deletes it again once confirmed.
  ui.answerNext(platform::ModalResult::ok);
  key(Qt::Key_F7);
  EXPECT_EQ(text("ProcCode6"), "");
  EXPECT_EQ(ui.texts().back(), "Ready to delete line item 9 on this claim?");
  EXPECT_TRUE(deletedElsewhere("BSLINES", copied));
  // Tab in the empty from date of an empty line leaves the grid for the totals.
  focus("tabLineDetail", "ServDateFrom6");
  key(Qt::Key_Tab);
  EXPECT_EQ(active(), "TotalTotChgs");
  // An edit typed full moves on by itself (the LOB takes three characters).
  focus("tabPatient", "LOB");
  qobject_cast<QLineEdit*>(window->view().widget("LOB"))->clear();
  QTest::keyClicks(QApplication::focusWidget(), "MCB");
  QApplication::processEvents();
  EXPECT_EQ(active(), "CobInd");
  EXPECT_EQ(text("LOB"), "MCB");
  // Alt+N goes to the line's notes page.
  focus("tabLineDetail", "Units5");
  key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(window->view().currentPage("PageControlLines"), "tabLineDetailExt3");
  // Alt+I from the patient page goes to the primary payer ID.
  focus("tabPatient", "PatLName");
  key(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(window->view().currentPage("PageControl1"), "tabPayer");
  EXPECT_EQ(active(), "PayerID1");
}

}  // namespace
}  // namespace claims::professional::keyboard
