// The assignment windows, their dialogs and the four pickers on the
// offscreen platform: typing in the revenue grid, F3, SelectTOB and the
// pickers' results, no work table left behind, and a picture of each with
// no text cut on any page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/assignments/forms/codes_list_window.h"
#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/assignments/forms/lob_assignment_window.h"
#include "reference/codes/assignments/forms/revenue_assignments_window.h"
#include "reference/codes/assignments/forms/tob_list_window.h"
#include "reference/codes/assignments/tests/assignment_fixture.h"
#include "reference/codes/frame/code_up_dialog.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "platform/testing/test_paths.h"

namespace reference::codes::pickers {
namespace {

using namespace reference::codes::assignments;

// Seeds one small set of code tables for all the tests here. The modal dialogs are answered by
// hooks that run in place of exec, so a test can act as the user and choose the result.
class CodeWindows : public assignments::testing::CodeTables {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    platform::testing::testApp();
    CodeTables::SetUp();
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "DEMO";
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "13"}, {"TOB_USE", "OP"}});
    // BC has TOB 11 but no CTOB rows, which gives the code picker an empty list to open.
    AddTypedRow("TOB", {{"TOB_LOB", "BC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    // None of these has REV_DETAIL, so the revenue picker lists all five whatever REVL says. Two
    // begin with 02 and one with 045, which the typing test counts on.
    for (const char* code : {"0100", "0110", "0200", "0250", "0450"})
      AddTypedRow("REVCODE", {{"REV_CODE", code}, {"REV_DESC", std::string("ROOM AND BOARD ") + code}, {"REV_DETAIL", "F"},
                      {"REV_CHGS", "100"}});
    AddTypedRow("REVL", {{"REVL_LOB", ""}, {"REVL_REVCD", "0110"}, {"REVL_TOB", "IP"}, {"REVL_VALID", "T"}, {"REVL_ACCM", "T"}});
    AddTypedRow("REVL", {{"REVL_LOB", "MC"}, {"REVL_REVCD", "0110"}, {"REVL_TOB", "11"}, {"REVL_VALID", "T"}, {"REVL_UNIT", "T"}});
    AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
    // POS 21 has no POSL row, so it shows for a blank LOB but not for MC.
    AddTypedRow("POS", {{"POS_CODE", "21"}, {"POS_DESC", "INPATIENT HOSPITAL"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "11"}});
    AddTypedRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SEPARATE E/M SERVICE"}});
    AddTypedRow("MODL", {{"MODL_LOB", "MC"}, {"MODL_MOD", "25"}, {"MODL_UB92", "T"}, {"MODL_1500", "T"}});
    AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "01"}, {"CD_DESC", "MILITARY SERVICE RELATED"}});
    AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "02"}, {"CD_DESC", "EMPLOYMENT RELATED"}});
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "01"}});
    // Code 09 is assigned but has no CODES row, so it is listed without a description of its own.
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "09"}});
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    // The hooks are process-wide and capture locals of the test by reference, so they must be
    // dropped before the next test runs. The session rights are reset for the same reason.
    SetPickerExec(nullptr);
    SetTobListExec(nullptr);
    core::core().SessionRights.fill(false);
    CodeTables::TearDown();
  }
  // The picture of what is on show; no text is cut on any page, a combo
  // box's items included.
  static void Picture(QWidget& w, const char* name) {
    SCOPED_TRACE(name);
    // The layout settles once the widget is shown and its events are processed; text measured or
    // grabbed earlier could have the wrong size.
    w.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTexts(&w)) ADD_FAILURE() << cut;
    for (const std::string& cut : platform::testing::CutComboItems(&w)) ADD_FAILURE() << cut;
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
};

TEST_F(CodeWindows, TypingZeroThenTwoInTheRevenueGridFiltersAndF3SwitchesOrder) {
  TRevCodeSelection picked;
  SetPickerExec([&](CodePickerDialog& d) {
    // The cast holds because SelectRevenueCode is the one picker this test opens.
    auto& rev = static_cast<TfrmRevCodeSelect&>(d);
    d.show();
    // Keyboard focus takes effect in the active window, so the dialog is activated before setFocus
    // and the key clicks.
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    d.Grid->setFocus();
    // The 0 is typed in the grid but lands in txtCode, where the 2 then joins it. The text 02
    // leaves 0200 and 0250, hence two rows.
    QTest::keyClick(d.Grid, Qt::Key_0);
    QTest::keyClicks(rev.txtCode, "2");
    EXPECT_EQ(rev.txtCode->text(), QStringLiteral("02"));
    EXPECT_EQ(d.Grid->RowCount(), 2);
    Picture(d, "TfrmRevCodeSelect.png");
    d.Grid->setFocus();
    QTest::keyClick(d.Grid, Qt::Key_F3);
    EXPECT_TRUE(rev.rbShowAllCodes->isChecked());
    EXPECT_FALSE(rev.Filter().ByCode());
    QTest::keyClick(d.Grid, Qt::Key_5);  // ignored in description order
    EXPECT_TRUE(rev.txtCode->text().isEmpty());
    // Back to code order first, because the starting-codes scope compares with the open tag.
    rev.Filter().SwitchOrder();
    rev.Filter().Choose(RevenueFilter::StartingCodes);
    // The prefix 045 leaves 0450 alone and Apply stands on it, so accepting the dialog returns
    // that code.
    rev.Filter().CodeTextChanged("045");
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(SelectRevenueCode({"MC", "11", "", false}, picked));
  EXPECT_EQ(picked.Code, "0450");
  // The dialog has been freed by now, and its work table must have gone with it.
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

// One string is passed through all five calls, so each result must also replace the one before it.
TEST_F(CodeWindows, ThePickersReturnTheChosenCodeOrNothingAndLeaveNoWorkTable) {
  std::vector<std::string> shown;
  SetPickerExec([&](CodePickerDialog& d) {
    shown.push_back(d.windowTitle().toStdString());
    // The first three characters of the object name give way to Tfrm: a name like frmX is saved as
    // TfrmX.png.
    Picture(d, (d.objectName().toStdString().replace(0, 3, "Tfrm") + ".png").c_str());
    // Accepts when the list has a row to stand on and cancels when it is empty.
    return d.HasRow() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  });
  std::string code;
  // The start 2 is no full code; the soft seek passes 11 and stops on 21.
  SelectPOSCode({"", "2"}, code);
  EXPECT_EQ(code, "21");
  SelectPOSCode({"MC", ""}, code);
  EXPECT_EQ(code, "11");
  SelectModifier({false, "MC", ""}, code);
  EXPECT_EQ(code, "25");
  SelectCode({"MC", "C", "11", ""}, code);
  EXPECT_EQ(code, "01");
  // The list for BC is empty, so the hook rejects it and the 01 left from the call above must be
  // cleared.
  SelectCode({"BC", "C", "11", ""}, code);
  EXPECT_EQ(code, "");
  // Five titles for five calls show that the dialog opens even for the empty list.
  EXPECT_EQ(shown, (std::vector<std::string>{"Place of Service (POS) Selection", "Place of Service (POS) Selection",
                                             "HCPCS Modifier Selection", "Condition Codes Selection",
                                             "Condition Codes Selection"}));
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
}

TEST_F(CodeWindows, TabStepsDownOnlyWithinTheRowsOnScreen) {
  // Sixty more rows, 62 in all, make the list longer than the grid can show.
  for (int i = 30; i < 90; ++i) AddTypedRow("POS", {{"POS_CODE", std::to_string(i)}, {"POS_DESC", "MORE"}});
  int visible = 0, row = -1;
  SetPickerExec([&](CodePickerDialog& d) {
    // At its smallest size the dialog has the fewest rows on screen, so Tab reaches the limit
    // soon.
    d.resize(d.minimumWidth(), d.minimumHeight());
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    d.Grid->setFocus();
    // The cap of 40 ends the loop should Tab never leave the grid; the focus check below then
    // fails instead of the test hanging.
    for (int i = 0; i < 40 && d.Grid->hasFocus(); ++i) QTest::keyClick(d.Grid, Qt::Key_Tab);
    visible = d.Grid->VisibleRowCount();
    row = d.Grid->currentIndex().row();
    EXPECT_FALSE(d.Grid->hasFocus());  // at the limit Tab leaves the grid
    EXPECT_GT(d.Grid->RowCount(), visible);
    return int(QDialog::Rejected);
  });
  std::string code;
  SelectPOSCode({"", ""}, code);
  // The row check means little unless there is room to step down, so at least three visible rows
  // are required first.
  ASSERT_GE(visible, 3);
  // Rows count from zero: with 10 visible rows the last is row 9, and Tab leaves the grid from row
  // 8.
  EXPECT_EQ(row, visible - 2);
}

TEST_F(CodeWindows, SelectTobReturnsTheRowAndCancelReturnsNothing) {
  SetTobListExec([&](TfrmTobList& w) {
    EXPECT_TRUE(w.BtnNew->isHidden());
    EXPECT_EQ(w.BtnClose->text(), QStringLiteral("&Cancel"));
    Picture(w, "TfrmTobList.png");
    // The click handler closes the dialog with its own result, which is passed on just as exec
    // would return it.
    w.BtnSelectClick();
    return w.result();
  });
  std::string tob;
  // MC has TOBs 11 and 13, so the start 12 opens the list on 13.
  SelectTOB({"MC", "12"}, tob);
  EXPECT_EQ(tob, "13");
  SetTobListExec([](TfrmTobList&) { return int(QDialog::Rejected); });
  // The string still holds 13 here; cancelling must empty it, not leave the old value.
  SelectTOB({"MC", "12"}, tob);
  EXPECT_EQ(tob, "");
}

// The description dialog's type is a list of the four names, stored as the
// chosen name's letter: a typed "X" or "0" chooses nothing, and nothing
// chosen is refused as a missing entry.
TEST_F(CodeWindows, TheDescriptionTypeIsChosenFromTheFourNames) {
  TfrmCodesList codes(*c);
  codes.show();
  QApplication::processEvents();
  // Tells the two dialogs apart: the first call is the new description, the second the update of
  // the row it stored.
  int calls = 0;
  codes.ExecDialog = [&](QDialog& d) {
    ++calls;
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    auto* type = d.findChild<QComboBox*>("cbeType");
    EXPECT_NE(type, nullptr);
    // EXPECT_NE does not stop the lambda, and ASSERT_NE cannot be used in one that returns a
    // value, so a missing combo box needs its own exit before it is used.
    if (type == nullptr) return int(QDialog::Rejected);
    if (calls == 2) {
      // View/Update: the row's letter chosen, and not to be changed.
      EXPECT_EQ(type->currentText(), QStringLiteral("Occurrence"));
      EXPECT_FALSE(type->isEnabled());
      return int(QDialog::Rejected);
    }
    QStringList names;
    for (int i = 0; i < type->count(); ++i) names << type->itemText(i);
    EXPECT_EQ(names, (QStringList{"Condition", "Occurrence", "Span", "Value"}));
    EXPECT_EQ(type->currentIndex(), -1);
    type->setFocus();
    // None of the four names begins with X, 0 or D, so the combo box's search by letter finds
    // nothing and the index stays at -1.
    QTest::keyClicks(type, "X0D");
    EXPECT_EQ(type->currentIndex(), -1);
    QTest::keyClicks(d.findChild<QLineEdit*>("cbeCode"), "07");
    QTest::keyClicks(d.findChild<QLineEdit*>("cbeDesc"), "STRAY TYPE");
    d.findChild<QPushButton*>("BtnOK")->click();
    EXPECT_TRUE(d.isVisible());  // refused: nothing chosen
    type->setFocus();
    // With nothing chosen, the first Down goes to index 0 and the second to index 1, Occurrence.
    QTest::keyClick(type, Qt::Key_Down);  // the first name
    QTest::keyClick(type, Qt::Key_Down);
    EXPECT_EQ(type->currentText(), QStringLiteral("Occurrence"));
    d.findChild<QPushButton*>("BtnOK")->click();
    return d.result();
  };
  // A click on a disabled button does nothing, so the test enables the button itself. The other
  // forced setEnabled calls serve the same end.
  codes.BtnNewDesc->setEnabled(true);
  codes.BtnNewDesc->click();
  EXPECT_EQ(ui.texts(),
            std::vector<std::string>{"All code fields must be specified. Please complete all fields or cancel the operation."});
  // The new row comes last because the key sorts by type before code, and its type is stored as
  // the letter O.
  EXPECT_EQ(Rows("CODES", "BY_KEY", {"CD_TYPE", "CD_CODE", "CD_DESC"}),
            (std::vector<std::string>{"C|01|MILITARY SERVICE RELATED", "C|02|EMPLOYMENT RELATED", "O|07|STRAY TYPE"}));
  // Occurrence is one place later in this list than in the dialog, where it has index 1.
  codes.cbTypeDesc->setCurrentIndex(2);  // Occurrence
  codes.BtnUpdateDesc->setEnabled(true);
  codes.BtnUpdateDesc->click();
  // The checks on the update dialog sit inside the hook and would pass unnoticed if it never
  // opened.
  EXPECT_EQ(calls, 2);
}

// Each window lives in its own block and is destroyed before the next is made. The dialogs are
// pictured and then rejected, so no entry is confirmed in them.
TEST_F(CodeWindows, PicturesOfTheWindowsAndDialogs) {
  {
    LobAssignmentWindow pos(PosMember(), *c);
    Picture(pos, "TfrmPosList.png");
    pos.PageControl1->setCurrentIndex(1);
    Picture(pos, "TfrmPosList-assignments.png");
    pos.ExecDialog = [&](QDialog& d) {
      Picture(d, (d.objectName().toStdString().replace(0, 3, "Tfrm") + ".png").c_str());
      return int(QDialog::Rejected);
    };
    pos.BtnNew->click();
    pos.PageControl1->setCurrentIndex(0);
    pos.BtnNewDesc->click();
  }
  {
    LobAssignmentWindow mod(ModMember(), *c);
    mod.PageControl1->setCurrentIndex(1);
    Picture(mod, "TfrmModList.png");
    mod.ExecDialog = [&](QDialog& d) {
      Picture(d, (d.objectName().toStdString().replace(0, 3, "Tfrm") + ".png").c_str());
      return int(QDialog::Rejected);
    };
    mod.BtnUpdate->setEnabled(true);
    mod.BtnUpdate->click();
    mod.PageControl1->setCurrentIndex(0);
    mod.BtnNewDesc->click();
  }
  {
    TfrmCodesList codes(*c);
    codes.PageControl1->setCurrentIndex(1);
    codes.cbLOB->setCurrentIndex(0);  // MC
    codes.cbType->setCurrentIndex(0);
    codes.cbTOB->setCurrentIndex(0);
    // The first entries select MC, Condition and TOB 11, for which the fixture has the two CTOB
    // rows 01 and 09.
    EXPECT_EQ(codes.DynaGrid->RowCount(), 2);
    Picture(codes, "TfrmCodesList.png");
    codes.ExecDialog = [&](QDialog& d) {
      Picture(d, (d.objectName().toStdString().replace(0, 3, "Tfrm") + ".png").c_str());
      return int(QDialog::Rejected);
    };
    codes.BtnNew->setEnabled(true);
    codes.BtnNew->click();
    codes.BtnDelete->setEnabled(true);
    codes.BtnDelete->click();
    codes.BtnCopy->setEnabled(true);
    codes.BtnCopy->click();
    codes.PageControl1->setCurrentIndex(0);
    Picture(codes, "TfrmCodesList-descriptions.png");
    codes.BtnNewDesc->setEnabled(true);
    codes.BtnNewDesc->click();
    codes.BtnClose->click();
    // Checked while the window object still exists: closing it must be enough to remove its work
    // table.
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  }
  {
    TfrmRevLList revl(*c);
    revl.RevenueCode = "0110";
    revl.RevenueDescription = "ROOM AND BOARD SEMI-PRIVATE TWO BEDS";  // a caption that needs its room
    Picture(revl, "TfrmRevLList.png");
    // Both rows are for 0110: the one with a blank LOB and class IP, and the one for MC with TOB
    // 11.
    EXPECT_EQ(revl.RevLGrid->RowCount(), 2);
    revl.ExecDialog = [&](QDialog& d) {
      Picture(d, "TfrmRevL.png");
      return int(QDialog::Rejected);
    };
    revl.BtnUpdate->click();
  }
  {
    TfrmTobList tob(*c);
    // With BtnSelect hidden this is the maintenance view, the counterpart of the selecting view
    // that SelectTOB shows.
    tob.BtnSelect->hide();
    tob.Prepare();
    tob.ExecDialog = [&](QDialog& d) {
      Picture(d, "TfrmTobUp.png");
      return int(QDialog::Rejected);
    };
    Picture(tob, "TfrmTobList-maintenance.png");
    tob.BtnNew->setEnabled(true);
    tob.BtnNew->click();
  }
}

}  // namespace
}  // namespace reference::codes::pickers
