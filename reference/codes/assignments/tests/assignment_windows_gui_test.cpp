// The assignment windows under the offscreen platform: the places of
// service and modifier windows with their description and add dialogs, the
// condition/occurrence/span/value code window with its add dialog, and the
// revenue code assignment window with its dialog. No text is cut on any
// page at the default font, a combo box's items included; each window's
// screenshot is written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/codes/assignments/forms/codes_list_window.h"
#include "reference/codes/assignments/forms/lob_assignment_window.h"
#include "reference/codes/assignments/forms/revenue_assignments_window.h"
#include "reference/codes/assignments/tests/assignment_fixture.h"

namespace reference::codes::assignments {
namespace {

// The combo boxes on show whose items are wider than their text field.
std::vector<std::string> CutComboItems(QWidget& w) {
  std::vector<std::string> cut;
  for (QComboBox* box : w.findChildren<QComboBox*>()) {
    // Qt reports a widget on an unselected tab page as not visible, so a page's combo boxes are
    // measured only while that page is current.
    if (!box->isVisible()) continue;
    // initStyleOption is protected in QComboBox, so the option is filled by hand. The editable and
    // frame flags matter because the style lays out the edit field by them.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const int room =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    // Every item is measured, not just the chosen one. An item 120 pixels wide in a field of 100
    // is reported; one of exactly 100 still fits.
    for (int i = 0; i < box->count(); ++i)
      if (const int needs = box->fontMetrics().horizontalAdvance(box->itemText(i)); needs > room)
        cut.push_back(box->objectName().toStdString() + " \"" + box->itemText(i).toStdString() + "\" needs " +
                      std::to_string(needs) + " has " + std::to_string(room));
  }
  return cut;
}

// Shows the window, reports each cut text and writes its screenshot.
void CheckShown(QWidget& w, const std::string& name) {
  SCOPED_TRACE(name);
  w.show();
  // Pending layout and show events have to run first, or the widths measured below would be those
  // from before the layout.
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTexts(&w)) ADD_FAILURE() << cut;
  for (const std::string& cut : CutComboItems(w)) ADD_FAILURE() << cut;
  // Saving a pixmap does not create directories. mkpath also succeeds when the path already
  // exists.
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name) + ".png"));
}

void Activate(QWidget& w) {
  w.show();
  w.activateWindow();
  // Waits up to two seconds. A timeout is recorded as a failure, but the test goes on, so the page
  // checks still report.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
  QApplication::processEvents();
}

class AssignmentWindowsGui : public testing::CodeTables {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    CodeTables::SetUp();
    // The windows are built on core::core(), so the rights are granted there. That object outlives
    // the test, which is why TearDown takes them away again.
    core::core().SessionRights.fill(true);
    AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}, {"POS_EFF_DT", "20200101"}});
    AddTypedRow("POS", {{"POS_CODE", "02"}, {"POS_DESC", "TELEHEALTH PROVIDED OTHER THAN IN PATIENT'S HOME"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MCR"}, {"POSL_CODE", "02"}});
    AddTypedRow("POSL", {{"POSL_LOB", "MC"}, {"POSL_CODE", "11"}});
    AddTypedRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SIGNIFICANT, SEPARATELY IDENTIFIABLE E/M SERVICE"}});
    AddTypedRow("MODL", {{"MODL_LOB", "MCR"}, {"MODL_MOD", "25"}, {"MODL_UB92", "T"}, {"MODL_1500", "F"}});
    AddTypedRow("CODES", {{"CD_TYPE", "C"}, {"CD_CODE", "01"}, {"CD_DESC", "MILITARY SERVICE RELATED"}});
    AddTypedRow("TOB", {{"TOB_LOB", "MC"}, {"TOB_TOB", "11"}, {"TOB_USE", "IP"}});
    // Matches the MC, type C, TOB 11 selection made in the codes test; its code 01 is described by
    // the CODES row above.
    AddTypedRow("CTOB", {{"TOB_LOB", "MC"}, {"TOB_TYPE", "C"}, {"TOB_TOB", "11"}, {"TOB_CODE", "01"}});
    AddTypedRow("REVCODE", {{"REV_CODE", "0120"}, {"REV_DESC", "ROOM & BOARD SEMI-PRIVATE TWO BEDS"}});
    AddTypedRow("REVL", {{"REVL_LOB", "MCD"}, {"REVL_REVCD", "0120"}, {"REVL_TOB", "11"}, {"REVL_VALID", "T"},
                         {"REVL_UNIT", "T"}, {"REVL_ACCM", "T"}});
  }
  void TearDown() override {
    core::core().SessionRights.fill(false);
    CodeTables::TearDown();
  }
};

TEST_F(AssignmentWindowsGui, PlacesOfServiceAndModifiers) {
  for (const LobAssignmentMember* member : {&PosMember(), &ModMember()}) {
    // Comparing addresses relies on PosMember() returning the same object on each call.
    const std::string prefix = member == &PosMember() ? "pos" : "mod";
    LobAssignmentWindow w(*member, core::core());
    int dialogs = 0;
    // Stands in for the modal loop, which would block the test at the click. It checks the dialog
    // and answers as if it had been cancelled. The counter gives each dialog its own screenshot,
    // such as pos_dialog_1 and pos_dialog_2.
    w.ExecDialog = [&](QDialog& d) {
      CheckShown(d, prefix + "_dialog_" + std::to_string(++dialogs));
      return int(QDialog::Rejected);
    };
    Activate(w);
    CheckShown(w, prefix + "_list");
    // Clicked while the description page is still current; the assignment page is chosen only
    // afterwards.
    w.BtnUpdateDesc->click();
    w.PageControl1->setCurrentWidget(w.tabAssign);
    QApplication::processEvents();
    CheckShown(w, prefix + "_assignments");
    w.BtnNew->click();
    EXPECT_EQ(dialogs, 2);
    w.close();
  }
}

TEST_F(AssignmentWindowsGui, ConditionOccurrenceSpanAndValueCodes) {
  TfrmCodesList w(core::core());
  int dialogs = 0;
  w.ExecDialog = [&](QDialog& d) {
    CheckShown(d, "codes_dialog_" + std::to_string(++dialogs));
    return int(QDialog::Rejected);
  };
  Activate(w);
  CheckShown(w, "codes_list");
  w.BtnUpdateDesc->click();
  w.PageControl1->setCurrentWidget(w.SheetCodesTOB);
  QApplication::processEvents();
  // findText matches the whole text by default, so MC cannot pick MCR. A missing item would give
  // -1 and clear the selection.
  w.cbLOB->setCurrentIndex(w.cbLOB->findText(QStringLiteral("MC")));
  w.cbType->setCurrentIndex(0);  // the type before the TOB, as the window enables them
  EXPECT_TRUE(w.cbTOB->isEnabled());
  // A prefix match, so an item that carries more text after the code 11 is found too.
  w.cbTOB->setCurrentIndex(w.cbTOB->findText(QStringLiteral("11"), Qt::MatchStartsWith));
  QApplication::processEvents();
  CheckShown(w, "codes_assignments");
  w.BtnNew->click();
  EXPECT_EQ(dialogs, 2);
  w.close();
}

TEST_F(AssignmentWindowsGui, RevenueCodeAssignments) {
  TfrmRevLList w(core::core());
  // Set before the window is shown. 0120 is the code of the one REVL row from SetUp, which gives
  // BtnUpdate a row to open.
  w.RevenueCode = "0120";
  w.RevenueDescription = "ROOM & BOARD SEMI-PRIVATE TWO BEDS";
  int dialogs = 0;
  w.ExecDialog = [&](QDialog& d) {
    // The name is fixed because one click opens one dialog. A second would overwrite the picture,
    // and the count below would fail.
    CheckShown(d, "revenue_assignment_dialog");
    ++dialogs;
    return int(QDialog::Rejected);
  };
  Activate(w);
  CheckShown(w, "revenue_assignments");
  w.BtnUpdate->click();
  EXPECT_EQ(dialogs, 1);
  w.close();
}

}  // namespace
}  // namespace reference::codes::assignments
