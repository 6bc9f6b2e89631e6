// A whole institutional claim keyed on the form's own window from nothing
// to saved with keys alone, offscreen: codes by F2 answered by stub
// dialogs, lines over two pages with F5 copies and an F7 delete, a payer
// by F2, a COB line, and the save; then what the tables hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/lookups/qt/tests/claim_window_fixture.h"
#include "claims/save/tests/edit_reference_tables.h"

namespace claims::institutional::lookups::testing {
namespace {

class KeyedClaimWindow : public ClaimWindowTest {
 protected:
  void SetUp() override {
    ClaimWindowTest::SetUp();
    // What the form and the save's edit passes read.
    CreateTables({"System Counters", "Field Hints"});
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    addRow("UTILMAST", {{"ID_3", "900"}});
    addRow("PAYER", {{"PAYID", "MCR01"}, {"PAYLOB", "MCR"}, {"PAYFULDESC", "MEDICARE PART A"}});
    c->SessionUserID = "CLERK1";
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR", 40}, {"MCD", 40}});
    makeForm();
    form->logic().document().lobMenu = {"MCR Medicare", "MCD Medicaid"};
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BCCLAIM");
    headerTable.Open();
    session.Gate.Open(false, false);
    initializeAndShow();
  }
  std::string focused() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
  }
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    QApplication::processEvents();
  }
  // Types into the focused field and leaves it with Tab, as a clerk does
  // when the field, typed full, did not move on by itself.
  void type(const char* text) {
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, text);
    QApplication::processEvents();
    if (QApplication::focusWidget() == field) press(Qt::Key_Tab);
  }
  // Tabs on until the control has the focus.
  void tabTo(const std::string& control) {
    for (int i = 0; i < 80 && focused() != control; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(focused(), control);
  }
  std::string shown(const char* control) const {
    auto* e = qobject_cast<QLineEdit*>(form->view().widget(control));
    return e ? e->text().toStdString() : std::string();
  }

};

TEST_F(KeyedClaimWindow, AWholeClaimIsKeyedAndSavedByKeyboardAlone) {
  // The header.
  ASSERT_EQ(focused(), "LOB");
  type("MCR");
  ASSERT_EQ(focused(), "PCN");
  type("PCN900");
  type("131");  // TOB
  press(Qt::Key_Return);  // Enter moves on like Tab
  ASSERT_EQ(focused(), "PatLName");
  type("SMITH");
  type("JOHN");
  // A condition code from its lookup.
  tabTo("CondCode1");
  dialogs->code = "A1";
  press(Qt::Key_F2);
  EXPECT_EQ(shown("CondCode1"), "A1");
  press(Qt::Key_Tab);
  // The COB indicator on "Extended General", five pages on.
  for (int i = 0; i < 5; ++i) press(Qt::Key_PageDown);
  ASSERT_EQ(form->view().currentPage("PageControl1"), "tabExtPatient");
  tabTo("CobInd");
  type("Y");

  // The lines: the first keyed, seven copied with F5, Tab from the last
  // row pages to line 9, which is copied too; line 10 copied and deleted.
  for (int i = 0; i < 4; ++i) press(Qt::Key_PageUp);
  ASSERT_EQ(form->view().currentPage("PageControl1"), "tabLines");
  ASSERT_EQ(focused(), "Revcd1");
  type("0250");
  ASSERT_EQ(focused(), "HCPCS1");
  type("J1234");
  tabTo("Units1");
  type("2");
  type("120.50");  // total charges
  for (int row = 2; row <= 8; ++row) {
    tabTo("Revcd" + std::to_string(row));
    press(Qt::Key_F5);
  }
  EXPECT_EQ(shown("HCPCS8"), "J1234");
  tabTo("NonCovChgs8");
  press(Qt::Key_Tab);  // pages: line 9 under the last row
  ASSERT_EQ(focused(), "Revcd8");
  EXPECT_EQ(form->logic().document().copy.lines.top(), 1);
  press(Qt::Key_F5);
  EXPECT_EQ(shown("HCPCS8"), "J1234");
  tabTo("NonCovChgs8");
  press(Qt::Key_Tab);
  ASSERT_EQ(focused(), "Revcd8");
  press(Qt::Key_F5);  // line 10
  ui.answerNext(platform::ModalResult::ok);
  press(Qt::Key_F7);
  EXPECT_EQ(shown("Revcd8"), "");
  // Tab from the emptied row's revenue code skips to the claim's total.
  press(Qt::Key_Tab);
  ASSERT_EQ(focused(), "TotalTotChgs");
  type("1084.50");

  // A COB adjudication of line 1: its first row filled from the line with F5.
  press(Qt::Key_PageUp, Qt::AltModifier);  // the first page of lines again
  EXPECT_EQ(form->logic().document().copy.lines.top(), 0);
  tabTo("Revcd1");
  for (int i = 0; i < 3; ++i) press(Qt::Key_PageDown, Qt::ShiftModifier);
  ASSERT_EQ(form->view().currentPage("PageControlLines"), "tabLineCOB");
  ASSERT_EQ(focused(), "LineSvdPayerType1");
  type("P");
  press(Qt::Key_F5);
  EXPECT_EQ(shown("LineSvdProcCode1"), "J1234");

  // The payer from its lookup.
  press(Qt::Key_PageDown);
  ASSERT_EQ(form->view().currentPage("PageControl1"), "tabPayer");
  ASSERT_EQ(focused(), "PayerID1");
  parties::TPayerSelection payer;
  payer.Found = true;
  payer.PayerID = "MCR01";
  payer.LOB = "MCR";
  payer.Description = "MEDICARE PART A";
  dialogs->payer = payer;
  press(Qt::Key_F2);
  EXPECT_EQ(shown("PayerName1"), "MEDICARE PART A");

  // The save.
  // A finding would open the error list window: it is closed again, so the
  // test fails on what the tables hold instead of waiting on the window.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* m = QApplication::activeModalWidget()) QTest::keyClick(m, Qt::Key_Escape);
  });
  guard.start(500);
  press(Qt::Key_S, Qt::AltModifier);
  // A mnemonic clicks after the button's animation; the Save closes the form.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
  EXPECT_TRUE(session.Saved);
  for (dbaccess::TCBTable* t : form->logic().document().tables.All())
    if (t->IsOpen()) t->Flush();
  headerTable.Flush();
  const long h = headerTable.RecNo();
  EXPECT_EQ(stored("BCCLAIM", h, "CLAIM"), "901");
  EXPECT_EQ(stored("BCCLAIM", h, "STATUS"), "CLN");
  EXPECT_EQ(stored("BCCLAIM", h, "C_PCN"), "PCN900");
  EXPECT_EQ(stored("BCCLAIM", h, "C_PATLNAME"), "SMITH");
  EXPECT_TRUE(deletedElsewhere("BCLINES", 10));  // line 10's row
  for (long r = 1; r <= 9; ++r) {
    EXPECT_EQ(stored("BCLINES", r, "L_HCPCS"), "J1234") << r;
    EXPECT_EQ(std::stod(stored("BCLINES", r, "L_TOTCHGS")), 120.5) << r;
  }
  EXPECT_EQ(std::stod(stored("BCCLAIM", h, "C_TOTCHGS")), 9 * 120.5);
  EXPECT_EQ(stored("BCCCODES", 1, "CD_CODE"), "A1");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PAYID"), "MCR01");
  EXPECT_EQ(stored("BCLINESC", 1, "LC_PROC"), "J1234");
  EXPECT_EQ(stored("BCLINESC", 1, "LC_PAYTP"), "P");
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
