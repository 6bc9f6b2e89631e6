// The procedure code, revenue code and charges master windows on the
// offscreen platform: the routines with their lists, the TOB Detail button,
// the charges master dialog's flashing lookup fields, F2 and Esc, and a
// picture of each list and dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "core/session_rights.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/codes/chargemaster/charges_master_forms.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/codes/revenue/revenue_forms.h"
#include "reference/tests/reference_fixture.h"

namespace reference::codes {
namespace {

// Blue FF, green FF and red 00 make QColor(0, 255, 255), the colour the flashing test compares
// against.
constexpr int kCyan = 16776960;  // $FFFF00 in blue-green-red

// Gives each test a small code database with known row counts, which the expectations rely on:
// three global procedure codes, one local one, two revenue codes and four charges. The tests don't
// open modal loops. They set a list window hook and, on the window, a dialog hook, and those
// lambdas press the buttons and return the result.
class ChargeCodeForms : public reference::testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    // Comes first because Qt needs an application object before a widget can be created.
    platform::testing::testApp();
    ReferenceDatabase::SetUp();
    CreateTables({"CPT/HCPCS Codes", "Local CPT/HCPCS Codes", "Revenue Codes", "Revenue Code Assignments",
                  "Charges Master"});
    privateDir = install + "private/";
    // Starts out as an empty directory; the charges master test checks that it is empty again once
    // its routine has returned.
    std::filesystem::create_directories(privateDir);
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(privateDir);
    WriteLobLists();
    // With all rights granted, a window that offers only "&View" here owes that to its options and
    // not to the user's rights.
    core::core().SessionRights.fill(true);
    core::core().settings.PopupBlinkColor = kCyan;
    core::core().settings.CopyrightAMA_CPT = "CPT only copyright American Medical Association. All rights reserved.";
    core::core().settings.CopyrightAHA_UB04 = "UB-04 codes copyright American Hospital Association.";
    for (const auto& [code, desc] : std::vector<std::pair<const char*, const char*>>{
             {"99212", "OFFICE VISIT EST STRAIGHTFWD"}, {"99213", "OFFICE VISIT EST LOW"},
             {"99214", "OFFICE VISIT EST MODERATE"}})
      AddRow("HCPCS", {{"HCPCS_CODE", code}, {"HCPCS_DESC", desc}});
    // The single local row tells the two procedure tables apart: after the switch the grid must
    // hold one row and not three.
    AddRow("HCPCSL", {{"HCPCS_CODE", "L0001"}, {"HCPCS_DESC", "LOCAL SUPPLY KIT"}});
    // The charge of 12.5 is read back in the revenue dialog. Both rows start with the detail flag
    // F, so the list shows "No" until an assignment is added.
    AddTypedRow("REVCODE", {{"REV_CODE", "0250"}, {"REV_DESC", "PHARMACY"}, {"REV_CHGS", "12.5"}, {"REV_DETAIL", "F"}});
    AddTypedRow("REVCODE", {{"REV_CODE", "0450"}, {"REV_DESC", "EMERGENCY ROOM"}, {"REV_DETAIL", "F"}});
    // Code 99213 has three charges, 75 in general, 68.5 for MCB and 66 for MCB with payer MCB01,
    // so the amount alone shows which row a selection took.
    for (const auto& [code, lob, payer, charge] : std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"99213", "", "", "75"}, {"99213", "MCB", "", "68.5"}, {"99213", "MCB", "MCB01", "66"}, {"99214", "", "", "110"}})
      AddTypedRow("CHGMAST", {{"CM_CODE", code}, {"CM_LOB", lob}, {"CM_PAYID", payer},
                              {"CM_DESC", "OFFICE VISIT"}, {"CM_CHARGE", charge}});
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    // The hook is not part of the fixture object and its lambdas capture locals of the test, so it
    // must be gone before another test opens a list.
    frame::SetListWindowExec(nullptr);
    core::core().SessionRights.fill(false);
    core::core().settings = core::Settings{};
    // Detaches the engine while it still exists; privateDb itself is destroyed only after
    // TearDown.
    privateDb.SetCBEngine(nullptr);
    MainDatabase::TearDown();
  }
  // Shows the widget and handles pending events before looking, so that layout and painting are
  // done. Each text reported as cut adds a failure without stopping the test, and the picture is
  // still saved.
  static void Picture(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
  // The flashing changes the Base colour of an edit, so this is what the flashing test samples.
  static QColor Base(QWidget* w) { return w->palette().color(QPalette::Base); }

  std::string privateDir;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
};

// The lambda runs in place of the list window's own loop, and the window result it returns decides
// whether SelectHCPCSCode reports a choice.
TEST_F(ChargeCodeForms, TheProcedureCodeListSwitchesTablesAndSelects) {
  frame::SetListWindowExec([](frame::CodeListWindow& list) {
    // A cast to a reference throws std::bad_cast when another kind of window arrives, so a wrong
    // list can't pass unnoticed.
    auto& w = dynamic_cast<TfrmBCHCPCS&>(list);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.PanelGlobalLocal->isVisible());
    EXPECT_TRUE(w.rbGlobal->isChecked());
    EXPECT_EQ(w.BtnClose->text(), "&Cancel");
    EXPECT_EQ(w.BtnUpdate->text(), "&View");
    EXPECT_FALSE(w.BtnNew->isEnabled());
    EXPECT_EQ(w.lblNotice->text().toStdString(), core::core().settings.CopyrightAMA_CPT);
    Picture(w, "procedure_code_list.png");
    // The expectations inside the dialog hook count for nothing if the hook is not called; the
    // counter proves that it ran once.
    int viewed = 0;
    w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
      ++viewed;
      EXPECT_FALSE(d.BtnOK->isVisible());
      EXPECT_EQ(d.BtnCancel->text(), "Close");
      Picture(d, "procedure_code_dialog.png");
      return int(QDialog::Rejected);
    };
    w.BtnUpdateClick();
    EXPECT_EQ(viewed, 1);
    // Switches from the three global codes to the one local code. The selection below then takes
    // L0001, although the start code 99213 is a global one.
    w.rbLocal->click();
    EXPECT_EQ(w.Grid->model()->rowCount(), 1);
    w.BtnSelectClick();
    return w.result();
  });
  THCPCSSelectionOptions options;
  options.ShowGlobalLocal = true;
  // With List 1 the window opens with rbGlobal checked, which the hook verifies before it switches
  // tables.
  options.List = 1;
  options.StartCode = "99213";
  THCPCSSelection chosen;
  ASSERT_TRUE(SelectHCPCSCode(options, chosen));
  EXPECT_EQ(chosen.Code, "L0001");
  EXPECT_EQ(chosen.Description, "LOCAL SUPPLY KIT");
}

TEST_F(ChargeCodeForms, TheRevenueCodeListOpensTheAssignmentsAndShowsTheDetailFlag) {
  // Set inside the hook and checked at the end, since a window that never opened would otherwise
  // leave the test green.
  bool ran = false;
  frame::SetListWindowExec([&](frame::CodeListWindow& list) {
    auto& w = dynamic_cast<TfrmRevCDList&>(list);
    w.show();
    QApplication::processEvents();
    ran = true;
    EXPECT_FALSE(w.BtnSelect->isVisible());
    EXPECT_TRUE(w.BtnTOBDetail->isEnabled());
    EXPECT_EQ(w.lblNotice->text().toStdString(), core::core().settings.CopyrightAHA_UB04);
    EXPECT_EQ(w.Grid->model()->headerData(2, Qt::Horizontal).toString(), "Detail?");
    // Row 0 is code 0250 and column 2 is the detail flag, stored as F and shown as "No".
    EXPECT_EQ(w.Grid->model()->index(0, 2).data().toString(), "No");
    std::string opened;
    // Replaces the assignments window and adds one assignment for the code it is given. The flag
    // in the list must therefore turn from "No" to "Yes" when the button's handler is done,
    // without the list being reopened.
    w.ShowAssignments = [&](const std::string& code, const std::string&) {
      opened = code;
      AddRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", code.c_str()}, {"REVL_TOB", "  "}});
    };
    w.BtnTOBDetailClick();
    EXPECT_EQ(opened, "0250");
    EXPECT_EQ(w.Grid->model()->index(0, 2).data().toString(), "Yes");
    Picture(w, "revenue_code_list.png");
    w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
      auto* code = d.findChild<dbaccess::TCBEdit*>("cbeCode");
      // An existing row is opened here, so its code is locked; the new entry further down can type
      // one.
      EXPECT_TRUE(code->isReadOnly());
      EXPECT_DOUBLE_EQ(d.findChild<dbaccess::TCBNumEdit*>("cbnCharges")->GetNumericValue(), 12.5);
      Picture(d, "revenue_code_dialog.png");
      return int(QDialog::Rejected);
    };
    w.BtnUpdateClick();
    // A new code typed as "7" leaves its edit as "0007".
    w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
      d.show();
      d.activateWindow();
      // Focus events reach the edits only in an active window, and the code is formatted when its
      // edit loses the focus, so the test waits for activation.
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      auto* code = d.findChild<dbaccess::TCBEdit*>("cbeCode");
      code->setFocus();
      code->SetText("7");
      // Moving on to the description is what makes the code edit format itself: "7" is filled with
      // zeros on the left to four digits.
      d.findChild<QLineEdit*>("cbeDesc")->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(code->Text(), "0007");
      return int(QDialog::Rejected);
    };
    w.BtnNewClick();
    return int(QDialog::Accepted);
  });
  MaintainRevenueCodes();
  EXPECT_TRUE(ran);
}

// Each text holds a character that is not a digit: a sign in "-1" and "+12", a blank in "1 2". A
// check that merely converted the text to a number could let the signed ones through, so they must
// be neither padded nor stored.
TEST_F(ChargeCodeForms, ANewRevenueCodeThatIsNotFourDigitsIsRefusedAsTyped) {
  int tried = 0;
  frame::SetListWindowExec([&](frame::CodeListWindow& list) {
    auto& w = dynamic_cast<TfrmRevCDList&>(list);
    w.show();
    QApplication::processEvents();
    for (const char* typed : {"-1", "+12", "1 2"}) {
      SCOPED_TRACE(typed);
      // Set again on each pass, because the hook refers to the text of the current pass.
      w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
        ++tried;
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* code = d.findChild<dbaccess::TCBEdit*>("cbeCode");
        code->setFocus();
        // Sends real key presses, so the text goes through the edit's own key handling, which
        // setting it from code would bypass.
        QTest::keyClicks(code, typed);
        auto* desc = d.findChild<QLineEdit*>("cbeDesc");
        desc->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(code->Text(), typed);  // left as typed, not formatted
        QTest::keyClicks(desc, "NOT A CODE");
        // Drops whatever was shown while the fields were being left, so that the comparison below
        // sees just the message from the OK button.
        ui.clear();
        d.BtnOK->click();
        // The refusal must leave the dialog open with the entry still in it.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.texts(), std::vector<std::string>{kNumericRevenueCodeMessage});
        return int(QDialog::Rejected);
      };
      w.BtnNewClick();
    }
    return int(QDialog::Rejected);
  });
  MaintainRevenueCodes();
  EXPECT_EQ(tried, 3);
  // Counts the stored rows through a table of its own, independent of the list. The two rows from
  // SetUp must be the whole content, which proves that none of the three attempts was saved.
  dbaccess::TCBTable rev;
  rev.DataBaseName = core::kMainDataBaseName;
  rev.SetFileAlias("REVCODE");
  rev.Open();
  int rows = 0;
  for (rev.GoTop(); !rev.Eof(); rev.Skip(1)) ++rows;
  rev.Close();
  EXPECT_EQ(rows, 2);
}

TEST_F(ChargeCodeForms, TheLobFilteredChargesMasterListAndItsDialog) {
  frame::SetListWindowExec([&](frame::CodeListWindow& list) {
    auto& w = dynamic_cast<TfrmChargesMasterList&>(list);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.List().OnWorkTable());
    // The fixture holds four charges, so a count of three shows that the filter for MCB took
    // effect.
    EXPECT_EQ(w.Grid->model()->rowCount(), 3);
    Picture(w, "charges_master_list.png");
    w.ExecChgMastDialog = [&](TfrmChgMasterEdit& d) {
      d.show();
      QApplication::processEvents();
      // The box holds the item for all LOBs and one further LOB. A payer belongs to a single LOB,
      // so its edit is enabled at index 1 and disabled at index 0.
      EXPECT_EQ(d.cbLOB->count(), 2);
      EXPECT_EQ(d.cbLOB->currentText(), kAllLobsItem);
      EXPECT_FALSE(d.cbePayerID->isEnabled());
      d.cbLOB->setCurrentIndex(1);
      EXPECT_TRUE(d.cbePayerID->isEnabled());
      d.cbePayerID->SetText("MCB02");
      d.cbLOB->setCurrentIndex(0);
      EXPECT_FALSE(d.cbePayerID->isEnabled());
      // Going back to all LOBs must also empty the payer; otherwise MCB02 would stay behind in a
      // disabled edit.
      EXPECT_EQ(d.cbePayerID->Text(), "");
      Picture(d, "charges_master_dialog.png");
      return int(QDialog::Rejected);
    };
    w.BtnNewClick();
    // Comes after the rejected new entry, so it also shows that the cancelled dialog left the list
    // on its start row.
    w.BtnSelectClick();
    return w.result();
  });
  TChgMastSelectionOptions options;
  options.AllowMaintenance = true;
  options.StartCode = "99213";
  options.LOB = "MCB";
  TChgMastSelection chosen;
  ASSERT_TRUE(SelectChargesMasterEntry(options, chosen));
  EXPECT_EQ(chosen.LOB, "MCB");
  EXPECT_EQ(chosen.PayerID, "");
  // 68.5 is the MCB charge without a payer; the general row would give 75 and the row for payer
  // MCB01 would give 66.
  EXPECT_DOUBLE_EQ(chosen.Charge, 68.5);
  // Once the routine has returned, no files may remain in the private directory.
  EXPECT_TRUE(std::filesystem::is_empty(privateDir));
}

TEST_F(ChargeCodeForms, AltF2FlashesTheLookupFieldsF2PopsUpUnderTheEditAndEscStopsFirst) {
  TfrmChgMasterEdit d;
  ChgMastEntry entry;
  entry.Creating = true;
  entry.LobChoices = ChargesMasterLobChoices("");
  entry.LOB = "MCB";
  d.Load(entry);
  d.show();
  QApplication::processEvents();
  d.cbeCode->setFocus();
  // Sampled before the flashing starts, as the colour the edits must return to.
  const QColor window = Base(d.cbeDesc);
  const QColor cyan(0, 255, 255);

  QTest::keyClick(d.cbeCode, Qt::Key_F2, Qt::AltModifier);
  EXPECT_TRUE(d.FlashPopupTimer->isActive());
  EXPECT_EQ(d.FlashPopupTimer->interval(), 500);
  // Calls the timer's handler directly instead of waiting 500 ms per step. Each call swaps the
  // colour, so from the normal state three calls give cyan, normal, cyan.
  for (const QColor& expected : {cyan, window, cyan}) {
    d.FlashPopupTimerTimer();
    EXPECT_EQ(Base(d.cbeCode), expected);
    EXPECT_EQ(Base(d.cbePayerID), expected);
    EXPECT_EQ(Base(d.cbeDesc), window);  // no lookup
  }
  QTest::keyClick(d.cbeCode, Qt::Key_F2, Qt::AltModifier);
  EXPECT_FALSE(d.FlashPopupTimer->isActive());
  // The last step left the edit cyan, so stopping has to restore the colour and not just halt the
  // timer.
  EXPECT_EQ(Base(d.cbeCode), window);

  // F2: the lookup of the focused edit, from under its middle.
  parties::TPayerSelectionOptions asked;
  // Takes the place of the payer window: it keeps the options for the checks below and answers
  // with payer MCB01, which must land in the edit.
  d.PayerLookup = [&](const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) {
    asked = o;
    p.Found = true;
    p.PayerID = "MCB01";
    return true;
  };
  d.cbePayerID->setFocus();
  QTest::keyClick(d.cbePayerID, Qt::Key_F2);
  EXPECT_EQ(d.LastPopupControl, d.cbePayerID);
  // The popup point is half the edit's width across and its full height down, in screen
  // coordinates.
  EXPECT_EQ(d.LastPopupAt, d.cbePayerID->mapToGlobal(QPoint(d.cbePayerID->width() / 2, d.cbePayerID->height())));
  EXPECT_EQ(d.cbePayerID->Text(), "MCB01");
  EXPECT_TRUE(asked.Professional);
  EXPECT_EQ(asked.SortOrder, 1);
  // The LOB loaded with the entry limits the payer lookup and is also where it starts.
  EXPECT_EQ(asked.LobFrom, "MCB");
  EXPECT_EQ(asked.StartLOB, "MCB");
  // F2 on an edit without a lookup does nothing.
  d.LastPopupControl = nullptr;
  d.cbeDesc->setFocus();
  QTest::keyClick(d.cbeDesc, Qt::Key_F2);
  // The pointer was cleared beforehand, so the payer edit recorded by the earlier F2 can't be
  // mistaken for a new popup.
  EXPECT_EQ(d.LastPopupControl, nullptr);

  // Esc stops the flashing first, then cancels.
  QTest::keyClick(d.cbeDesc, Qt::Key_F2, Qt::AltModifier);
  ASSERT_TRUE(d.FlashPopupTimer->isActive());
  QTest::keyClick(d.cbeDesc, Qt::Key_Escape);
  EXPECT_FALSE(d.FlashPopupTimer->isActive());
  // The first Esc is used up by the flashing, so the dialog must still be open; the second one
  // rejects it.
  EXPECT_TRUE(d.isVisible());
  QTest::keyClick(d.cbeDesc, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(ChargeCodeForms, TheCodeIsCheckedWhenLeftAndTakesItsDescription) {
  TfrmChgMasterEdit d;
  ChgMastEntry entry;
  entry.LobChoices = ChargesMasterLobChoices("");
  d.Load(entry);
  d.show();
  QApplication::processEvents();
  d.cbeCode->setFocus();
  // The blank at the end must be cut before the lookup result is shown. The code exists only among
  // the local codes, so the description also proves that this table is searched.
  d.cbeCode->SetText("L0001 ");
  d.cbeDesc->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(d.cbeCode->Text(), "L0001");
  EXPECT_EQ(d.cbeDesc->Text(), "LOCAL SUPPLY KIT");
  d.cbeCode->setFocus();
  // In neither procedure table, so leaving the edit has to bring up the message.
  d.cbeCode->SetText("ZZZZZ");
  d.cbeDesc->setFocus();
  QApplication::processEvents();
  // Stops the test here when nothing was shown, since back() on an empty vector is undefined.
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), kInvalidChargesMasterCode);
  // OK refuses it as well and the dialog stays.
  d.BtnOK->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(ui.texts().back(), kInvalidChargesMasterCode);
}

}  // namespace
}  // namespace reference::codes
