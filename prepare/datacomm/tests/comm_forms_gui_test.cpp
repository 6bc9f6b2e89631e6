// The set-up list and the record dialog under the offscreen platform: the
// grid of both claim types, the dialog's pages with the settings' captions,
// the LOB rule, the close checks, the lookup keys, the read-only mode, with
// screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "prepare/datacomm/qt/comm_list_window.h"
#include "prepare/datacomm/qt/comm_up_dialog.h"

namespace prepare::datacomm {
namespace {

// Each text that the shown window cuts off counts as a test failure, so a screenshot is also a
// layout check. The events are processed first so that the layout has settled before it is
// measured and grabbed. The window is left open.
void SaveShot(QWidget& w, const std::string& name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + QString::fromStdString(name)));
}

// Gives the tests a COMM table with one row of each claim type, and captions that fill some rows
// and leave others empty. The default rows are not added here: the list makes them itself when it
// opens.
class CommFormsGui : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Data Communications Setup"});
    core::core().settings.CheckRecordLockAttempts = 1;
    // Must be off for the dialog test, where "BC5" has to become "BC" on leaving the LOB.
    core::core().settings.InhibitBluesTruncation = false;
    c->SessionRights[core::kRightUpdateReferenceFiles] = true;
    c->SessionUserID = "ADDER";
    // The assignments are shared by the whole process, so they are copied before the changes below
    // and put back in TearDown; otherwise later tests would see these captions.
    saved_ = core::LocalFields();
    core::LocalFieldAssignments& f = core::LocalFields();
    // The empty third caption hides the institutional password row; the last three captions are
    // for the professional dialog.
    f.commVarCaptions = {"Host ID", "User ID", "", "Mailbox", "Login", "Password"};
    auto& inst = f.sections[static_cast<std::size_t>(core::LocalFieldSection::DataComm)];
    inst.assign(6, {});
    // Only the first local field has a caption, so the local page shows with one row, limited to 8
    // characters.
    inst[0] = {"Gateway", 8};
    f.sections[static_cast<std::size_t>(core::LocalFieldSection::DataComm1500)].assign(6, {});
    // The host ID is stored as typed and without COMMSECFLG, which lets the read-only test expect
    // "PLAINHOST" unchanged.
    AddRow("COMM", {{"COMMTYPE", "U"}, {"COMMLOB", "MCA"}, {"COMMPAYER", "00430"}, {"COMMDESC", "MEDICARE PART A"},
                    {"COMMHOSTID", "PLAINHOST"}, {"COMMLOCAL1", "GW1"}});
    AddRow("COMM", {{"COMMTYPE", "1"}, {"COMMLOB", "BSA"}, {"COMMDESC", "BLUE SHIELD"}});
  }
  void TearDown() override {
    core::LocalFields() = saved_;
    MainDatabase::TearDown();
  }
  // Reads the first three columns through the model, so the texts are those the user sees, such as
  // "<< ALL >>" for a blank key field.
  static std::vector<std::string> GridTexts(QTableView* grid) {
    std::vector<std::string> out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      std::string row;
      for (int col = 0; col < 3; ++col)
        row += (col ? "|" : "") + grid->model()->index(r, col).data().toString().toStdString();
      out.push_back(row);
    }
    return out;
  }
  // The events are processed so that the buttons have followed the new row before a test looks at
  // them.
  static void GoToRow(TfrmCommList& list, int row) {
    list.CommGrid->setCurrentIndex(list.CommGrid->model()->index(row, 0));
    QApplication::processEvents();
  }
  core::LocalFieldAssignments saved_;
};

// Also shows that changing the claim type brings the list back to its default row: Delete is
// enabled on row 1 and disabled again after the switch.
TEST_F(CommFormsGui, TheListShowsEachClaimTypeWithItsButtons) {
  TfrmCommList list(*c);
  list.show();
  QApplication::processEvents();
  EXPECT_EQ(list.windowTitle(), "Data Communications Setup");
  EXPECT_TRUE(list.rbTypeUB92->isChecked());
  EXPECT_EQ(GridTexts(list.CommGrid),
            (std::vector<std::string>{"<< ALL >>|<< ALL >>|DEFAULT INST DATA COMM SETUP", "MCA|00430|MEDICARE PART A"}));
  EXPECT_FALSE(list.BtnDelete->isEnabled());  // the default row
  GoToRow(list, 1);
  EXPECT_TRUE(list.BtnDelete->isEnabled());
  EXPECT_EQ(list.BtnUpdate->text(), "&View/Update");
  SaveShot(list, "comm_list_institutional.png");

  // Checking the radio button is enough to reload the grid; no click is simulated.
  list.rbType1500->setChecked(true);
  QApplication::processEvents();
  EXPECT_EQ(GridTexts(list.CommGrid),
            (std::vector<std::string>{"<< ALL >>|<< ALL >>|DEFAULT PROF DATA COMM SETUP", "BSA|<< ALL >>|BLUE SHIELD"}));
  EXPECT_FALSE(list.BtnDelete->isEnabled());
  SaveShot(list, "comm_list_professional.png");
}

// Walks one new record through the dialog, from the first look over two refused closes to the
// saved row.
TEST_F(CommFormsGui, TheDialogPagesFollowTheSettingsAndCheckTheirEntries) {
  TfrmCommList list(*c);
  list.show();
  QApplication::processEvents();
  bool shown = false;
  // Takes the place of the modal loop: the list calls it with the finished dialog, and the result
  // it returns decides whether the record is saved. The checks therefore run inside BtnNewClick.
  list.ExecCommUp = [&](TfrmCommUp& d) {
    shown = true;
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), "Institutional Data Communications Information");
    EXPECT_EQ(d.lblHostID->text(), "Host ID");
    EXPECT_TRUE(d.lblPassword->isHidden());  // no caption, no row
    EXPECT_TRUE(d.cbePassword->isHidden());
    EXPECT_EQ(d.cbePassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.PageControl->isTabVisible(d.PageControl->indexOf(d.tsLocal)));
    EXPECT_EQ(d.lblLocal[0]->text(), "Gateway");
    EXPECT_EQ(d.cbeLocal[0]->maxLength(), 8);
    EXPECT_TRUE(d.cbeLocal[1]->isHidden());
    // The dialog is institutional, hence the suffix (1).
    EXPECT_EQ(d.cbeHostID->LinkedField, "COMMHOSTID(1)");
    SaveShot(d, "comm_up_general.png");
    d.PageControl->setCurrentWidget(d.tsHostInfo);
    SaveShot(d, "comm_up_host_info.png");
    d.PageControl->setCurrentWidget(d.tsLocal);
    SaveShot(d, "comm_up_local.png");

    // Alt+F3 names the focused field without its claim-type suffix.
    d.cbeHostID->setFocus();
    QTest::keyClick(d.cbeHostID, Qt::Key_F3, Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "COMM->COMMHOSTID");
    // Alt+F2 flashes the LOB edit, which has the LOB menu; Esc stops it.
    QTest::keyClick(d.cbeHostID, Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(d.Flashing());
    // Called directly, so the test need not wait for the real timer to colour the edit.
    d.FlashPopupTimerTimer();
    EXPECT_EQ(d.cbeLOB->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0xFF));
    // While the edit flashes, Esc is used up by stopping it; the dialog must not close on the same
    // key.
    QTest::keyClick(d.cbeHostID, Qt::Key_Escape);
    EXPECT_FALSE(d.Flashing());
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.cbeLOB->palette().color(QPalette::Base), QColor(0x00, 0xFF, 0xFF));

    // A payer without a LOB, then no description: the dialog stays on General.
    d.PageControl->setCurrentWidget(d.tsLocal);
    // The dialog was opened with no payer, so "00430" counts as changed and the missing LOB is
    // checked.
    d.cbePayerID->setText("00430");
    // A refused close leaves the dialog open and turns from the local page back to General, where
    // the field to correct is.
    d.done(QDialog::Accepted);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.PageControl->currentWidget(), d.tsGeneral);
    EXPECT_NE(ui.texts().back().find("The LOB field is required"), std::string::npos);
    // The shortening happens on losing focus, so the LOB must hold it before the text is set and
    // then pass it on.
    d.cbeLOB->setFocus();
    d.cbeLOB->setText("BC5");
    d.cbeDesc->setFocus();  // leaving the LOB
    QApplication::processEvents();
    EXPECT_EQ(d.cbeLOB->text(), "BC");
    // With LOB "BC" the payer check passes, and the empty description is the next thing refused.
    d.done(QDialog::Accepted);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(ui.texts().back(), "Please specify a description.");
    d.cbeDesc->setText("BLUE CROSS");
    d.cbeHostID->setText("MixedHost");
    d.done(QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    return d.result();
  };
  list.BtnNewClick();
  // If the dialog was never opened, none of the checks in the function above ran, and the test
  // must not pass on that account.
  ASSERT_TRUE(shown);
  // A separate table reads what was really stored, not what the list still holds.
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("COMM");
  t.Open();
  t.SetTag("BY_TYLOBPY");
  // The key has the shortened LOB "BC", not the "BC5" that was typed.
  ASSERT_TRUE(t.Seek(CommKey('U', "BC", "00430")));
  EXPECT_EQ(t.FieldAsString("COMMDESC"), "BLUE CROSS");
  EXPECT_EQ(t.FieldAsString("COMMSECFLG"), "Y");
  // The host ID was saved in protected form, so its typed text must not be found in the field.
  EXPECT_EQ(t.FieldAsString("COMMHOSTID").find("MixedHost"), std::string::npos);
  t.Close();
}

// Covers the read-only path: the same dialog opens on the fixture's MCA row, with its entries
// locked and a single button to close it.
TEST_F(CommFormsGui, WithoutTheUpdateRightTheDialogOnlyCloses) {
  // Taken away before the list is built, so the buttons come up without the right from the start.
  c->SessionRights[core::kRightUpdateReferenceFiles] = false;
  TfrmCommList list(*c);
  list.show();
  QApplication::processEvents();
  EXPECT_FALSE(list.BtnNew->isEnabled());
  EXPECT_FALSE(list.BtnCopy->isEnabled());
  EXPECT_EQ(list.BtnUpdate->text(), "&View");
  // Row 1 could be deleted with the right, as the first test shows, so here the disabled button is
  // due to the missing right and not to the default row.
  GoToRow(list, 1);
  EXPECT_FALSE(list.BtnDelete->isEnabled());
  bool shown = false;
  list.ExecCommUp = [&](TfrmCommUp& d) {
    shown = true;
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.BtnOK->isHidden());
    EXPECT_EQ(d.BtnCancel->text(), "Close");
    EXPECT_TRUE(d.cbeDesc->isReadOnly());
    EXPECT_TRUE(d.cbeHostID->isReadOnly());
    EXPECT_EQ(d.cbeHostID->text(), "PLAINHOST");
    EXPECT_EQ(d.cbeLOB->text(), "MCA");
    SaveShot(d, "comm_up_general_view.png");
    d.PageControl->setCurrentWidget(d.tsHostInfo);
    SaveShot(d, "comm_up_host_info_view.png");
    d.PageControl->setCurrentWidget(d.tsLocal);
    SaveShot(d, "comm_up_local_view.png");
    d.done(QDialog::Rejected);
    return d.result();
  };
  list.BtnUpdateClick();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace prepare::datacomm
