// The taxonomy and specialty windows on the offscreen platform: the
// computed description column, key ranges that read about a screen per
// keystroke, F3 and typed letters in the grid, the select routines, the
// audit window, the rights, and a picture of each list and dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/delphi/date_time.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/providers/provider_practice_areas.h"
#include "reference/codes/providers/provider_taxonomy.h"
#include "platform/testing/test_paths.h"

namespace reference::codes::providers {
namespace {

// Runs the real windows against a test database with four taxonomy rows. The specialty table is
// created empty and filled only by tests that call Specialties, because one test needs it without
// rows.
class ProviderForms : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Provider Taxonomy Codes", "Provider Specialties"});
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "DEMO";
    // Two rows share a classification and differ in specialization. The codes leave a gap at
    // 207RB, between 207R00000X and 207RC0000X, which the select test uses.
    Taxonomy("207Q00000X", "Family Medicine");
    Taxonomy("207R00000X", "Internal Medicine");
    Taxonomy("207RC0000X", "Internal Medicine", "Cardiovascular Disease");
    Taxonomy("363L00000X", "Nurse Practitioner");
    QDir().mkpath(kestr::testing::kTestOutputDir);
  }
  void Specialties() {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BSPRSPEC");
    t.Open();
    for (const auto& [code, desc] : {std::pair{"01", "GENERAL PRACTICE"}, std::pair{"08", "FAMILY PRACTICE"}}) {
      t.AppendStart();
      t.ReplaceString("SP_CODE", code);
      t.ReplaceString("SP_DESC", desc);
      t.ReplaceString("SP_USER", "DEMO");
      // Only the adding date is written; SP_CHGDT stays unset, which the audit test relies on.
      t.ReplaceDate("SP_ADDDT", platform::delphi::EncodeDate(2026, 1, 5));
      // A failed ASSERT leaves this helper only, and the calling test goes on.
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }
  void TearDown() override {
    // The hooks set by tests capture their local variables by reference, so the hook must not
    // outlive the test.
    frame::SetListWindowExec(nullptr);
    core::core().SessionRights.fill(false);
    MainDatabase::TearDown();
  }
  void Taxonomy(const std::string& code, const std::string& cls, const std::string& sub = "") {
    AddRow("TAXONOMY", {{"TX_CODE", code}, {"TX_CLASS", cls}, {"TX_SUBCLS", sub}});
  }
  static void Show(QWidget& w) {
    w.show();
    // Focus and key checks need an active window, and the pending show events have to be handled
    // before the test looks at it.
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
  }
  // Reads through the grid's own model, so computed columns come back as the user would see them.
  static QString Cell(frame::CodeListWindow& w, int row, int column) {
    return w.Grid->model()->index(row, column).data().toString();
  }
  static bool Save(QWidget& w, const char* name) {
    for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
    return w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name);
  }
};

TEST_F(ProviderForms, TheDescriptionColumnJoinsClassificationAndSpecialization) {
  TfrmProvTaxonomyList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  Show(w);
  ASSERT_EQ(w.Grid->model()->rowCount(), 4);
  EXPECT_EQ(Cell(w, 0, 0), "207Q00000X");
  EXPECT_EQ(Cell(w, 0, 1), "Family Medicine");
  // The third row has both parts; the first has no specialization and so shows no dash.
  EXPECT_EQ(Cell(w, 2, 1), "Internal Medicine - Cardiovascular Disease");
  EXPECT_EQ(w.Grid->model()->headerData(1, Qt::Horizontal).toString(), "Description");
  // Columns after the two visible ones may be in the model but must be hidden in the grid.
  for (int c = 2; c < w.Grid->model()->columnCount(); ++c) EXPECT_TRUE(w.Grid->isColumnHidden(c));
  w.Controller().CloseList();
}

TEST_F(ProviderForms, EachKeystrokeOfABeginningReadsAboutAScreenOfATwentyThousandRowTable) {
  {
    // The block closes the exclusively opened table before the list window opens the same one.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("TAXONOMY");
    t.Exclusive = dbaccess::TExclusive::exTrue;
    t.Open();
    for (int i = 0; i < 20000; ++i) {
      char code[16];
      // Codes run from 00000X to 19999X, and the classification's first letter cycles through A to
      // Z.
      std::snprintf(code, sizeof code, "%05dX", i);
      t.AppendStart();
      t.ReplaceString("TX_CODE", code);
      t.ReplaceString("TX_CLASS", std::string(1, static_cast<char>('A' + i % 26)) + "lpha " + code);
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
  }
  TfrmProvTaxonomyList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  Show(w);
  w.rbShowStartingCodes->click();
  // "123" matches 12300X to 12399X, which is 100 rows, and "0000" matches 00000X to 00009X, which
  // is 10. The four rows from SetUp begin with 207 or 363 and match neither.
  const struct {
    QLineEdit* edit;
    const char* keys;
    int rows;  // after the last key
  } cases[] = {{w.txtCode, "123", 100}, {w.txtCode, "0000", 10}};
  for (const auto& k : cases) {
    k.edit->clear();
    for (const char* key = k.keys; *key; ++key) {
      // Keys are sent one at a time because the limit on rows read has to hold after each of them,
      // not just for the full text.
      QTest::keyClicks(k.edit, QString(QChar(*key)));
      // A fresh model starts its count of rows read from zero, so each keystroke is measured
      // alone.
      dbaccess::gridmodel::TCBGridModel model(&w.Controller().DataSet());
      model.SetColumns({"TX_CODE", "TX_CLASS"});
      // Asks for at most 30 rows, about what a grid shows at once.
      for (int r = 0; r < std::min(model.rowCount(), 30); ++r) model.data(model.index(r, 0));
      EXPECT_LE(model.RowsRead(), 2u * model.PageSize) << k.keys;
      // A row filter would have to step over rows that do not match; the narrowing must come
      // without one.
      EXPECT_FALSE(w.Controller().TableSet().Filtered());
      // The next character is the terminator, so this is the last key and the final count applies.
      if (key[1] == 0) {
        EXPECT_EQ(model.rowCount(), k.rows) << k.keys;
      }
    }
  }
  w.rbShowStartingDesc->click();
  QTest::keyClicks(w.txtDescript, "Q");
  dbaccess::gridmodel::TCBGridModel model(&w.Controller().DataSet());
  model.SetColumns({"TX_CODE", "TX_CLASS"});
  // Q is letter 16 counting from zero, so the rows are 16, 42 and so on up to 19984, which makes
  // 768 steps of 26 and the first row.
  EXPECT_EQ(model.rowCount(), 769);  // every 26th row, from the 17th
  for (int r = 0; r < 30; ++r) model.data(model.index(r, 0));
  EXPECT_LE(model.RowsRead(), 2u * model.PageSize);
  EXPECT_EQ(Cell(w, 0, 1).left(6), "Qlpha ");
  w.Controller().CloseList();
}

TEST_F(ProviderForms, TypedLettersFollowTheOrderAndF3SwitchesItFromAFilteredList) {
  TfrmProvTaxonomyList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  Show(w);
  w.Grid->setFocus();
  // A character typed in the grid goes to the filter that fits the current order: here the code
  // filter, which also takes the focus.
  QTest::keyClick(w.Grid, Qt::Key_2);
  EXPECT_TRUE(w.rbShowStartingCodes->isChecked());
  EXPECT_EQ(w.txtCode->text(), "2");
  EXPECT_TRUE(w.txtCode->hasFocus());
  QTest::keyClick(w.txtCode, Qt::Key_Down);  // back to the grid
  ASSERT_TRUE(w.Grid->hasFocus());
  // F3 pressed on a filtered list must drop the filter as well as change the order, so all four
  // rows are back.
  QTest::keyClick(w.Grid, Qt::Key_F3);
  EXPECT_TRUE(w.rbShowAllCodes->isChecked());
  EXPECT_EQ(w.Controller().CurrentOrder(), "BY_DESC");
  EXPECT_EQ(w.Grid->model()->rowCount(), 4);
  // The same typing now goes to the description filter. No classification begins with A, so the
  // list is empty.
  QTest::keyClick(w.Grid, Qt::Key_A);
  EXPECT_TRUE(w.rbShowStartingDesc->isChecked());
  EXPECT_EQ(w.txtDescript->text(), "A");
  EXPECT_EQ(w.Grid->model()->rowCount(), 0);
  // The field's maximum length comes from DescFilterMaxLength and also cuts text set by code.
  // INTER still matches both Internal Medicine rows.
  w.txtDescript->setText("INTERNAL");
  EXPECT_EQ(w.txtDescript->text(), "INTER");  // at most five characters
  EXPECT_EQ(w.Grid->model()->rowCount(), 2);
  w.Controller().CloseList();
}

TEST_F(ProviderForms, SelectRoutinesFillTheirRecordsOrReturnFalse) {
  Specialties();
  std::string opened;
  // Replaces the modal run of the list window, so the test can look at the opened list and answer
  // for the user.
  frame::SetListWindowExec([&](frame::CodeListWindow& w) {
    opened = w.Controller().SelectedCode() + "|" + w.BtnClose->text().toStdString();
    return int(QDialog::Rejected);
  });
  TProvTaxonomySelection t;
  // Set to true beforehand, so the check after the cancel proves that the routine cleared it.
  t.Found = true;
  EXPECT_FALSE(SelectProviderTaxonomy({true, " 207RB "}, t));  // missing: the next higher code
  EXPECT_FALSE(t.Found);
  EXPECT_EQ(opened, "207RC0000X|&Cancel");

  // Presses Select through the window's own handler and returns the result it leaves, so the real
  // accept path is tested.
  frame::SetListWindowExec([](frame::CodeListWindow& w) {
    w.BtnSelectClick();
    return w.result();
  });
  // An incomplete code is enough: 207RC is not stored, and the next higher code is 207RC0000X.
  EXPECT_TRUE(SelectProviderTaxonomy({false, "207RC"}, t));
  EXPECT_TRUE(t.Found);
  EXPECT_EQ(t.Code, "207RC0000X");
  EXPECT_EQ(t.Classification, "Internal Medicine");
  EXPECT_EQ(t.Specialization, "Cardiovascular Disease");

  TProvSpecialtySelection s;
  EXPECT_TRUE(SelectProviderSpecialty({true, "08"}, s));
  EXPECT_EQ(s.Code, "08");
  EXPECT_EQ(s.Description, "FAMILY PRACTICE");
  EXPECT_TRUE(SelectProviderSpecialty({true, "99"}, s));  // missing: the first row
  EXPECT_EQ(s.Code, "01");

  // Starts as true so that the first check fails if the hook is not called at all.
  bool selectShown = true;
  frame::SetListWindowExec([&](frame::CodeListWindow& w) {
    selectShown = !w.BtnSelect->isHidden();
    return int(QDialog::Rejected);
  });
  MaintainProviderTaxonomy();
  EXPECT_FALSE(selectShown);
  MaintainProviderSpecialties();
  EXPECT_FALSE(selectShown);
}

// Specialties is not called here, so there is no row for Enter to select.
TEST_F(ProviderForms, EnterOnAnEmptySpecialtyListInSelectModeLeavesItOpen) {
  TfrmProvSpecialtyList w;
  w.PrepareSelect(true, "");
  w.Controller().OpenList();
  Show(w);
  EXPECT_TRUE(w.BtnSelect->isDefault());
  w.Grid->setFocus();
  QTest::keyClick(w.Grid, Qt::Key_Return);
  EXPECT_TRUE(w.isVisible());
  // The result is 0 before a close and also after a reject, so the visibility check above is what
  // shows that the window stayed open.
  EXPECT_EQ(w.result(), 0);
  w.Controller().CloseList();
}

TEST_F(ProviderForms, TheAuditWindowShowsTheAddingUserAndUnmodified) {
  Specialties();
  TfrmProvSpecialtyList w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  QStringList labels;
  w.ExecEditDialog = [&](frame::CodeUpDialog& d) {
    EXPECT_TRUE(d.BtnAudit);
    // Queued before the click because the click does not return while the audit window is open;
    // the timer fires inside that window's event loop.
    QTimer::singleShot(0, [&] {
      QWidget* audit = QApplication::activeModalWidget();
      for (const char* name : {"lblUserID", "lblAddDate", "lblChgDate"})
        if (auto* l = audit ? audit->findChild<QLabel*>(name) : nullptr) labels << l->text();
      // Closing the audit window ends its event loop and lets the click below return.
      if (audit) static_cast<QDialog*>(audit)->reject();
    });
    d.BtnAudit->click();
    return int(QDialog::Rejected);
  };
  Show(w);
  w.BtnUpdateClick();
  // If no audit window appeared, no labels were collected, and the test stops here before indexing
  // the list.
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0], "DEMO");
  EXPECT_NE(labels[1], "(unspecified)");
  EXPECT_EQ(labels[2], "(unmodified)");
  w.Controller().CloseList();
}

TEST_F(ProviderForms, WithoutTheRightTheDialogsAreReadOnlyWithClose) {
  Specialties();
  // Only this right is taken away, so the read-only state can be traced to it.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  for (int which = 0; which < 2; ++which) {
    std::unique_ptr<frame::CodeListWindow> w;
    if (which == 0) w = std::make_unique<TfrmProvTaxonomyList>();
    else w = std::make_unique<TfrmProvSpecialtyList>();
    w->PrepareMaintenance();
    w->Controller().OpenList();
    Show(*w);
    EXPECT_FALSE(w->BtnNew->isEnabled());
    EXPECT_FALSE(w->BtnDelete->isEnabled());
    EXPECT_EQ(w->BtnUpdate->text(), "&View");
    // Shows that the dialog hook really ran; otherwise the checks inside it could be skipped
    // unnoticed.
    bool checked = false;
    w->ExecEditDialog = [&](frame::CodeUpDialog& d) {
      checked = true;
      EXPECT_TRUE(d.BtnOK->isHidden());
      EXPECT_EQ(d.BtnCancel->text(), "Close");
      // Control 1 is the second dialog entry: the classification in one table, the description in
      // the other.
      EXPECT_TRUE(static_cast<QLineEdit*>(d.Control(1))->isReadOnly());
      return int(QDialog::Rejected);
    };
    w->BtnUpdateClick();
    EXPECT_TRUE(checked);
    w->Controller().CloseList();
  }
}

// Saves a picture of the list and then of its edit dialog, and reports a failure for each text
// that does not fit its widget.
template <class List>
void PictureOf(const char* list, const char* dialog) {
  List w;
  w.PrepareMaintenance();
  w.Controller().OpenList();
  // Shows the dialog without running it modally, takes the picture and answers as cancelled, so
  // nothing is stored.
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
  // Opens the dialog on the current row, which runs the hook above; the list's picture has been
  // taken by then.
  w.BtnUpdateClick();
  w.Controller().CloseList();
}

TEST_F(ProviderForms, PicturesOfTheListsAndDialogs) {
  // The specialty dialog is opened on a row, so its table is filled first; the taxonomy rows are
  // there from SetUp.
  Specialties();
  PictureOf<TfrmProvTaxonomyList>("provider_taxonomy_list.png", "provider_taxonomy_dialog.png");
  PictureOf<TfrmProvSpecialtyList>("provider_practice_area_list.png", "provider_practice_area_dialog.png");
}

}  // namespace
}  // namespace reference::codes::providers
