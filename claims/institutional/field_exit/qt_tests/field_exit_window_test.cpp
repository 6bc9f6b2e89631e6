// The field exit on the institutional claim form's window offscreen: keys
// typed into the real widgets, Tab to leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "platform/qtgui/test_app.h"

namespace claims::institutional::field_exit {
namespace {

constexpr long kClaim = 78;

// Stores a claim with one line (revenue code 0250, procedure code 99213) and one edit rule, then
// opens it in the real form. The tests send keystrokes and compare the widgets, the focus and the
// stored row.
class FieldExitWindow : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    CreateTables({"Edit Rules", "System Counters", "Field Hints"});
    AddRule();
    addClaim(kClaim, {{"C_LOB", "MA"}});
    lineRecNo = addRow("BCLINES", {{"CLAIM", "78"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_HCPCS", "99213"}});
    addRow("UTILMAST", {{"ID_3", "500"}});
    c->SessionUserID = "CLERK2";
    openDocument(kClaim);
    session.ClaimNumber = kClaim;
    session.ExistingClaim = true;
    session.Gate.Open(false, false);
    form = std::make_unique<form::qt::TfrmClaimEntryUB92>(*c, ui);
    form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
    ASSERT_TRUE(form->InitializeForm(session));
    form->logic().FormShow();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Keystrokes go to QApplication::focusWidget(), which is null while no window of the program
    // is active, so SetUp stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
  }
  // One field rule: a procedure code "BAD" is refused.
  void AddRule() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : {std::pair{"FILE", "BCLINES"}, {"FIELD", "L_HCPCS"}, {"FF_LEVEL", "F"},
                                       {"NAME", "HCPCS"}, {"LEVEL", "9"}, {"STATUS", "P"}})
      t.ReplaceString(field, value);
    t.ReplaceInteger("SEQ", 1);
    // The expression states what is allowed: 99213 makes it true and passes, BAD makes it false
    // and brings up the message below.
    t.ReplaceMemo("EDIT", "L_HCPCS<>'BAD'");
    t.ReplaceMemo("MESSAGE", "Procedure Code Is Bad");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, so the form may be missing or hold no session.
    if (form && form->logic().session()) form->UnInitializeForm(session, false);
    form.reset();
    DocumentTest::TearDown();
  }
  // Into control, the text typed, then Tab.
  void type(const char* control, const char* text) {
    // The page comes first, because Qt gives the keyboard focus only to a visible widget.
    form->view().showPage("tabLines");
    ASSERT_TRUE(form->view().setFocus(control)) << control;
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  std::string focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
  }

  // Declared before session, it would be destroyed after it; TearDown resets it while session and
  // the base fixture still stand.
  std::unique_ptr<form::qt::TfrmClaimEntryUB92> form;
  framework::ClaimSession session;
  long lineRecNo = 0;
};

TEST_F(FieldExitWindow, ATypedRevenueCodeIsShownPadded) {
  type("Revcd3", "120");
  EXPECT_EQ(form->view().value("Revcd3"), "0120");
}

TEST_F(FieldExitWindow, AFieldInErrorKeepsTheFocusOnceWithItsMessage) {
  // The stored line shows 99213 here, so the field is emptied before the keys are typed into it.
  form->view().setValue("HCPCS1", "");
  type("HCPCS1", "BAD");
  EXPECT_EQ(focused(), "HCPCS1");
  EXPECT_EQ(form->view().value("lblErrorMessage"), "Procedure Code Is Bad");
  // The refused field still has the focus, so this Tab is its second exit with the same error: the
  // focus moves on, and BAD stays in the table.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_NE(focused(), "HCPCS1");
  EXPECT_EQ(stored("BCLINES", lineRecNo, "L_HCPCS"), "BAD");
}

}  // namespace
}  // namespace claims::institutional::field_exit
