// The list windows and edit dialogs of the ANSI code sets on the offscreen
// platform: keys in the grid, Tab through the rows, and a picture of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "core/sharedtables/main_database_fixture.h"
#include "core/session_rights.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "reference/codes/lookups/code_sort_key.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/elig_service_types.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/ansi/status_response_codes.h"
#include "platform/testing/test_paths.h"

namespace reference::codes::ansi {
namespace {

// Seeds four small tables: reason codes 1 to 4 and N1, and one row for each other list. The tests
// count on these rows, so a row added here shifts the row numbers and totals they expect.
class CodeForms : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made, so this comes ahead of the
    // database.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Claim Adjustment Reason Codes", "Remittance Remark Codes", "Eligibility Service Types",
                  "Claim Status Response Codes"});
    // The rights sit in the shared core object and outlast the test, which is why TearDown fills
    // them with false again. New is enabled in the tests below because of them.
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "DEMO";
    // The sort value is right-aligned in ten places, nine blanks and one digit, so numbers sort by
    // value. N1 keeps its letter in front and its digit at the end, which puts it after the
    // numbers.
    for (int i = 1; i <= 4; ++i)
      AddRow("CAREASON", {{"CARC_CODE", std::to_string(i)},
                          {"CARC_SORT", std::string(9, ' ') + std::to_string(i)},
                          {"CARC_DESC", "REASON " + std::to_string(i)}});
    AddRow("CAREASON", {{"CARC_CODE", "N1"}, {"CARC_SORT", "N        1"}, {"CARC_DESC", "NOTE"}});
    {
      // This row also carries a memo, the full text the F2 and right-click test reads back, so it
      // is written field by field between AppendStart and AppendEnd.
      dbaccess::TCBTable t;
      t.DataBaseName = core::kMainDataBaseName;
      t.SetFileAlias("REMITREM");
      t.Open();
      t.AppendStart();
      t.ReplaceString("RARC_CODE", "M1");
      t.ReplaceString("RARC_SORT", CodeSortKey("M1", kReasonSortKeyWidth));
      t.ReplaceString("RARC_DESC", "X-RAY NOT PAID");
      t.ReplaceMemo("RARC_FULL", "X-RAY NOT PAID");
      // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
      ASSERT_TRUE(t.AppendEnd());
      t.Close();
    }
    AddRow("ELSRVTP", {{"ELSV_CODE", " 1"}, {"ELSV_DESC", "MEDICAL CARE"}});
    AddRow("RESPCODE", {{"SRC_TYPE", "C"}, {"SRC_CODE", "A1"}, {"SRC_SORT", "A               1"}, {"SRC_DESC", "ACKNOWLEDGED"}});
    // Saving a picture does not create its folder, so the folder is made beforehand.
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void TearDown() override {
    core::core().SessionRights.fill(false);
    MainDatabase::TearDown();
  }
  static void Picture(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
};

TEST_F(CodeForms, APlainLetterGoesToTheCodeFilterWhileAltPressesTheButton) {
  TfrmCasReasonSelect w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  w.show();
  // Focus and shortcuts work only in the active window, so the window is shown and activated and
  // the events are run before the grid takes the focus.
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  w.Grid->setFocus();
  int dialogs = 0;
  // Stands in for running the dialog modally: it counts the call and answers Rejected, so nothing
  // waits for a user and nothing is stored.
  w.ExecEditDialog = [&](frame::CodeUpDialog&) {
    ++dialogs;
    return int(QDialog::Rejected);
  };
  QTest::keyClick(w.Grid, Qt::Key_N);
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(w.txtCode->text(), "N");
  EXPECT_EQ(w.Controller().SelectedCode(), "N1");
  ASSERT_TRUE(w.BtnNew->isEnabled());
  // The key goes to the window handle rather than to the grid, because Qt matches shortcuts on the
  // way in from the window system.
  QTest::keyClick(w.windowHandle(), Qt::Key_N, Qt::AltModifier);  // as the window system delivers it
  QTRY_COMPARE(dialogs, 1);  // a mnemonic clicks after its press animation
  EXPECT_EQ(dialogs, 1);
  w.Controller().CloseList();
}

TEST_F(CodeForms, TabMovesRowsAndLeavesTheGridAtItsEnd) {
  TfrmCasReasonSelect w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  w.Grid->setFocus();
  // The five seeded rows are 0 to 4 and the list opens on row 0, so four Tabs reach the last one
  // with the focus still in the grid.
  for (int row = 1; row <= 4; ++row) {
    QTest::keyClick(w.Grid, Qt::Key_Tab);
    EXPECT_EQ(w.Grid->currentIndex().row(), row);
    EXPECT_TRUE(w.Grid->hasFocus());
  }
  QTest::keyClick(w.Grid, Qt::Key_Backtab);
  EXPECT_EQ(w.Grid->currentIndex().row(), 3);
  QTest::keyClick(w.Grid, Qt::Key_Tab);
  // The Tab before this one went from row 3 back to row 4. This one finds no further row and
  // passes the focus on.
  QTest::keyClick(w.Grid, Qt::Key_Tab);
  EXPECT_FALSE(w.Grid->hasFocus());
  w.Controller().CloseList();
}

TEST_F(CodeForms, TheFirstScreenOfABigListReadsAboutAScreen) {
  {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("CAREASON");
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    for (int i = 1; i <= 100000; ++i) {
      const std::string code = std::to_string(i);
      t.AppendStart();
      t.ReplaceString("CARC_CODE", code);
      t.ReplaceString("CARC_SORT", CodeSortKey(code, kReasonSortKeyWidth));
      t.ReplaceString("CARC_DESC", "REASON");
      ASSERT_TRUE(t.AppendEnd());
    }
    // The exclusive handle must be closed before the window opens the same table.
    t.Close();
  }
  TfrmCasReasonSelect w;
  w.PrepareSelect(true, "99999");
  w.Controller().OpenList();
  dbaccess::gridmodel::TCBGridModel model(&w.Controller().DataSet());
  model.SetColumns({"CARC_CODE", "CARC_DESC"});
  EXPECT_EQ(model.rowCount(), 100005);  // and the five rows of every test
  const int row = model.RowOfCurrent();
  // Codes 1 to 4 fill rows 0 to 7 because they are stored twice. From code 5 on, the row is the
  // code plus 3: 5 is on row 8 and 99999 on row 100002. N1 sorts last.
  EXPECT_EQ(row, 100002);  // after the twice-stored codes 1 to 4
  // Reads 22 rows around the current one, about what a grid paints when it opens there.
  for (int r = row - 20; r < row + 2; ++r) model.data(model.index(r, 0));
  EXPECT_EQ(model.data(model.index(row, 0)).toString(), "99999");
  // Those rows may lie across the border of two pages, hence twice the page size. Reading the list
  // from its top to reach row 100002 would break this limit.
  EXPECT_LE(model.RowsRead(), 2u * model.PageSize);
  w.Controller().CloseList();
}

TEST_F(CodeForms, EntryRoutinesOpenTheListAndTheSelectRoutineReturnsTheChosenCode) {
  // The hook is global and captures locals of this test by reference. The destructor clears it
  // however the test ends, so no later list calls into dead variables.
  struct Reset {
    ~Reset() { frame::SetListWindowExec(nullptr); }
  } reset;
  // Starts as true so that the false expected after the maintenance call proves the hook ran.
  bool selectShown = true;
  QString closeCaption;
  frame::SetListWindowExec([&](frame::CodeListWindow& w) {
    selectShown = !w.BtnSelect->isHidden();
    closeCaption = w.BtnClose->text();
    return int(QDialog::Rejected);
  });
  MaintainCasReasonCodes();
  EXPECT_FALSE(selectShown);
  EXPECT_EQ(closeCaption, "&Close");

  // A leftover value shows that cancelling empties the caller's string instead of leaving it
  // alone.
  std::string code = "stale";
  SelectCasReasonCode({true, "3"}, code);
  EXPECT_EQ(code, "");
  EXPECT_TRUE(selectShown);
  EXPECT_EQ(closeCaption, "&Cancel");

  // From here the hook presses Select on the row the list opened on, so the start code comes back
  // as the choice, with maintenance allowed or not.
  frame::SetListWindowExec([](frame::CodeListWindow& w) {
    w.BtnSelectClick();
    return w.result();
  });
  SelectCasReasonCode({false, "3"}, code);
  EXPECT_EQ(code, "3");
  // The code is stored as a blank and a 1; the start code is given, and the choice returned,
  // without the blank.
  SelectEligServiceType({true, "1"}, code);
  EXPECT_EQ(code, "1");
  SelectRemitRemarkCode({true, "M1"}, code);
  EXPECT_EQ(code, "M1");
  MaintainRemitRemarkCodes();
  MaintainEligServiceTypes();
  MaintainStatusResponseCodes();
}

TEST_F(CodeForms, TheRemarkListShowsTheFullTextOnF2AndARightClick) {
  TfrmRemitRemarkSelect w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  std::vector<std::string> shown;
  // Takes the place of the message window and keeps caption and text, joined by a bar, for the
  // comparison below.
  w.ShowFullText = [&](const std::string& caption, const std::string& text) { shown.push_back(caption + "|" + text); };
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  w.Grid->setFocus();
  QTest::keyClick(w.Grid, Qt::Key_F2);
  QTest::mouseClick(w.Grid->viewport(), Qt::RightButton, {}, QPoint(20, 10));
  // Two equal entries are expected, one from F2 and one from the right click on the only row.
  EXPECT_EQ(shown, (std::vector<std::string>(2, "Remittance Remark Code (M1)|X-RAY NOT PAID")));
  w.Controller().CloseList();
}

TEST_F(CodeForms, EscClosesAnEditDialogAlsoFromItsMemo) {
  TfrmRemitRemarkSelect w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  bool closed = false;
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    auto* memo = d.findChild<QPlainTextEdit*>();
    EXPECT_NE(memo, nullptr);
    // A plain return is used since a gtest ASSERT cannot stand in a lambda that returns a value.
    if (!memo) return int(QDialog::Rejected);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Escape);
    // Rejected is also the result a dialog starts with, so the test asks as well that the dialog
    // is no longer visible.
    closed = !d.isVisible() && d.result() == QDialog::Rejected;
    return d.result();
  };
  w.BtnUpdateClick();
  EXPECT_TRUE(closed);
  w.Controller().CloseList();
}

// The list is pictured first, then Update opens its dialog on the seeded row and the hook pictures
// that. Texts cut off on show are reported as failures without stopping the run, so one pass names
// them together.
template <class List>
void PictureOf(const char* list, const char* dialog) {
  List w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  w.ExecEditDialog = [dialog](frame::CodeUpDialog& d) {
    d.show();
    QApplication::processEvents();
    for (const std::string& cut : platform::testing::CutTextsOnShow(&d)) ADD_FAILURE() << cut;
    EXPECT_TRUE(d.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + dialog));
    return int(QDialog::Rejected);
  };
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + list));
  w.BtnUpdateClick();
  w.Controller().CloseList();
}

TEST_F(CodeForms, PicturesOfEveryListAndDialog) {
  PictureOf<TfrmCasReasonSelect>("cas_reason_list.png", "cas_reason_dialog.png");
  PictureOf<TfrmRemitRemarkSelect>("remit_remark_list.png", "remit_remark_dialog.png");
  PictureOf<TfrmEligServTypeSelect>("elig_service_type_list.png", "elig_service_type_dialog.png");
  PictureOf<TfrmStatusResponseSelect>("status_response_list.png", "status_response_dialog.png");
}

}  // namespace
}  // namespace reference::codes::ansi
