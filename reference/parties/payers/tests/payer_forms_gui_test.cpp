// The payer windows under the offscreen platform: the update form with its
// entry routines, the local fields editor it opens on an error, the payer
// list through SelectPayer and both modes of the matching strings.
#include "reference/parties/payers/payer_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/gui/small_windows.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "edits/edit_engine_services.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/paste_into.h"
#include "platform/qtgui/test_app.h"
#include "reference/parties/frame/tests/party_form_fixture.h"
#include "reference/parties/frame/tests/typed_update_form.h"
#include "reference/parties/frame/tests/ways_out.h"
#include "platform/testing/test_paths.h"

namespace reference::parties::payers {
namespace {

using platform::ModalResult;

// The window is shown and its events are run before the check for cut texts, so that the layout
// has its final sizes. A cut text is a failure that doesn't stop the test. The window stays shown
// on return, and later isVisible() checks depend on that: a child of a hidden window counts as not
// visible.
void SaveShot(QWidget& w, const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  w.show();
  QApplication::processEvents();
  for (const std::string& cut : platform::testing::CutTextsOnShow(&w)) ADD_FAILURE() << cut;
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

// The tests never enter a modal loop for the form or the payer dialogs. A handler given to SetExec
// or SetPayerDialogExec gets the window instead, drives it and returns the modal result: 1 as if
// accepted, 0 as if cancelled.
class PayerFormsGui : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    // The application object has to exist before a test builds its first widget.
    platform::testing::testApp();
    PartyFormDatabase::SetUp();
    // A reference into process-wide state, so what is assigned here changes what every form sees
    // until TearDown puts back an empty set.
    auto& payer = core::LocalFields().sections[static_cast<std::size_t>(core::LocalFieldSection::Payer)];
    // Six slots, of which three get a caption and a length. The other three stay blank, and the
    // editor hides the edit of a blank slot.
    payer.assign(6, {});
    payer[0] = {"CLAIM OFFICE", 10};
    payer[1] = {"REGION", 1};
    payer[2] = {"PLAN CODE", 5};
    // This is record 1, the one the tests open with ShowPayer(1, true) and copy with AddPayer(1).
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYUSAGE", "U"},
                     {"PAYFULDESC", "MEDICARE PART A - NOVITAS SOLUTIONS"}, {"PAYCITY", "MECHANICSBURG"},
                     {"PAYSTATE", "PA"}, {"PAYZIP", "170551849"}, {"PAYCONPHO", "8552525111"}});
    // Record 2 differs from record 1 in ID, LOB and usage, so a filter or a start payer can tell
    // the two apart. Its description sorts before that of record 1.
    AddRow("PAYER", {{"PAYID", "62308"}, {"PAYLOB", "COM"}, {"PAYUSAGE", "H"},
                     {"PAYFULDESC", "CIGNA HEALTHCARE - PHYSICIAN CLAIMS"}, {"PAYSTATE", "TN"}});
    // Two matching strings belong to payer 04412 and one to 62308, which gives the counts 2 for
    // one payer and 3 for all.
    AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "NOVITAS~"}});
    AddRow("PAYPM", {{"PM_PAYID", "04412"}, {"PM_PAYLOB", "MCA"}, {"PM_PAYUSE", "U"}, {"PM_DESC", "MEDICARE PART A|"}});
    AddRow("PAYPM", {{"PM_PAYID", "62308"}, {"PM_PAYLOB", "COM"}, {"PM_PAYUSE", "H"}, {"PM_DESC", "CIGNA~"}});
  }
  void TearDown() override {
    // The handlers are global and capture locals of the test body by reference. Left in place,
    // they would refer to dead variables when the next test opens a window.
    frame::UpdateFormWindow::SetExec(nullptr);
    SetPayerDialogExec(nullptr);
    core::LocalFields() = core::LocalFieldAssignments();
    PartyFormDatabase::TearDown();
  }
};

TEST_F(PayerFormsGui, ShowPayerViewsAndUpdates) {
  // Set inside the handler and checked at the end. Without it the test would pass with none of its
  // expectations run if the form never opened.
  bool ran = false;
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    ran = true;
    auto& form = static_cast<TfrmPayUp&>(w);
    SaveShot(form, "payer_form.png");
    EXPECT_EQ(form.windowTitle(), "Payer Information");
    EXPECT_EQ(form.Edit("cbePayID")->text(), "04412");
    EXPECT_TRUE(form.BtnSave->isVisible());
    EXPECT_TRUE(form.BtnLocalFields->isVisible());
    EXPECT_TRUE(form.BtnPrintmorph->isVisible());
    // An edit turns the closing button from Close into Cancel, which the next line reads as the
    // sign that the form knows of the change.
    form.Edit("cbeCity")->setText("HARRISBURG");
    EXPECT_EQ(form.BtnClose->text(), "&Cancel");
    form.BtnSaveWithErrorsClick();  // no errors: a plain save
    EXPECT_TRUE(form.Payer().Frame().Saved);
    return 1;
  });
  ShowPayer(1, true);
  EXPECT_TRUE(ran);
  // Read back from the table and not from the form, so this proves that the save reached the row.
  EXPECT_EQ(FieldOfRow("PAYER", 1, "PAYCITY"), "HARRISBURG");
  // The test types no user. The save itself stamps the session's user on the row.
  EXPECT_EQ(FieldOfRow("PAYER", 1, "USER_ID"), "TESTER");
}

TEST_F(PayerFormsGui, WithoutRight17TheFormIsReadOnlyAndTheEditorOnlyCloses) {
  // The right is taken away before the form opens, since the buttons and the read-only state are
  // checked as soon as it is shown.
  core::core().SessionRights[core::kRightUpdateReferenceFiles] = false;
  bool editorShown = false;
  SetPayerDialogExec([&](QDialog& d) {
    // The hook gets whichever payer dialog opens, so the cast picks out the local fields editor
    // and others are answered as cancelled.
    if (auto* lf = dynamic_cast<TfrmLocalFields*>(&d)) {
      lf->show();
      EXPECT_FALSE(lf->BtnOK->isVisible());
      EXPECT_EQ(lf->BtnCancel->text(), "&Close");
      editorShown = true;
    }
    return 0;
  });
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPayUp&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.BtnSave->isVisible());
    EXPECT_TRUE(form.Edit("cbePayID")->isReadOnly());
    // The local fields button still opens its editor in a read-only form. The handler above checks
    // that the editor offers nothing but Close.
    form.BtnLocalFieldsClick();
    return 0;
  });
  ShowPayer(1, true);
  EXPECT_TRUE(editorShown);
}

// The copy keeps the payer ID and blanks the LOB, and it counts as changed from the start: the
// button reads Cancel before anything is typed.
TEST_F(PayerFormsGui, ACopyOpensWithABlankLobAndItsCancelLeavesNoRow) {
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPayUp&>(w);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.Edit("cbePayID")->text(), "04412");
    EXPECT_EQ(form.Edit("cbeLOB")->text(), "");
    EXPECT_EQ(form.BtnClose->text(), "&Cancel");
    // The answer is queued before close(), because the question comes up while close() is running.
    ui.answerNext(ModalResult::yes);
    form.close();
    return 0;
  });
  EXPECT_EQ(payers::AddPayer(1), 0);
  // The two rows of SetUp are still the only ones. A copy left behind would give 3.
  EXPECT_EQ(ValidRows("PAYER", "BY_IDLOB"), 2);
}

TEST_F(PayerFormsGui, ALocalFieldErrorOpensTheEditorOnThatField) {
  // The expression states what a good value looks like: "Y" satisfies it, while "X" fails and
  // raises the fatal message.
  AddRule({.file = "PAYER", .field = "PAYLOCAL2", .name = "LOC2", .edit = "TRIM(PAYLOCAL2)<>'X'", .message = "region X is closed",
           .fatal = true});
  // A start value that is no field index, so a handler that never ran can't look like a focused
  // field.
  int focused = -2;
  SetPayerDialogExec([&](QDialog& d) {
    if (auto* lf = dynamic_cast<TfrmLocalFields*>(&d)) {
      // FocusField counts from 0: PAYLOCAL2 is the second local field, hence the 1 expected at the
      // end.
      focused = lf->FocusField;
      SaveShot(*lf, "payer_local_fields.png");
      EXPECT_FALSE(lf->cbeFieldLocal[3]->isVisible());
      // The limit is the length 1 that SetUp gave REGION.
      EXPECT_EQ(lf->cbeFieldLocal[1]->maxLength(), 1);
      lf->cbeFieldLocal[1]->setFocus();
      // Alt+F3 copies the table and field name of the focused edit, so the focus has to be set
      // first.
      QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::AltModifier);
      EXPECT_TRUE(lf->KeyDown(f3));
      EXPECT_EQ(QApplication::clipboard()->text(), "PAYER->PAYLOCAL2");
      lf->cbeFieldLocal[1]->setText("Y");
      lf->accept();
      return 1;
    }
    return 0;
  });
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPayUp&>(w);
    // Stands in for the error list window. It checks that the broken rule is the one entry and
    // returns at once, so the save goes on to open the editor.
    form.Core().ShowErrorList = [](const edits::TEditValidationList& list) {
      EXPECT_EQ(list.size(), 1u);
      return 0;
    };
    form.show();
    QApplication::processEvents();
    form.Edit("cbeLocal2")->setText("X");
    form.BtnSaveWithErrorsClick();
    EXPECT_FALSE(form.Payer().Frame().Saved);
    // The editor opens 150 ms after the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Edit("cbeLocal2")->text() == "Y"; }, 60000))
        << form.Edit("cbeLocal2")->text().toStdString();
    // The editor's "Y" is now in the form and satisfies the rule, so the same call that was
    // refused before saves the row.
    form.BtnSaveWithErrorsClick();
    EXPECT_TRUE(form.Payer().Frame().Saved);
    return 1;
  });
  ShowPayer(1, true);
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(FieldOfRow("PAYER", 1, "PAYLOCAL2"), "Y");
}

// A site length beyond the column's width: the editor takes only what the
// 40-wide PAYLOCAL1 keeps, and that is what the save stores.
TEST_F(PayerFormsGui, TheLocalFieldsEditorTakesNoMoreThanTheColumnKeeps) {
  // Replaces the length 10 of SetUp for this test. 60 is more than the column holds, so the limit
  // must come from the column.
  core::LocalFields().sections[static_cast<std::size_t>(core::LocalFieldSection::Payer)][0] = {"CLAIM OFFICE", 60};
  const std::string typed(45, 'A');
  bool shown = false;
  SetPayerDialogExec([&](QDialog& d) {
    if (auto* lf = dynamic_cast<TfrmLocalFields*>(&d)) {
      lf->show();
      QApplication::processEvents();
      EXPECT_EQ(lf->cbeFieldLocal[0]->maxLength(), 40);
      lf->cbeFieldLocal[0]->setFocus();
      // With all text selected, the first key replaces what was there and the count starts from
      // nothing.
      lf->cbeFieldLocal[0]->selectAll();
      // 45 letters are sent as single keys and the edit drops the last 5.
      QTest::keyClicks(lf->cbeFieldLocal[0], QString::fromStdString(typed));
      EXPECT_EQ(lf->cbeFieldLocal[0]->text().size(), 40);
      shown = true;
      lf->accept();
      return 1;
    }
    return 0;
  });
  frame::UpdateFormWindow::SetExec([&](frame::UpdateFormWindow& w) {
    auto& form = static_cast<TfrmPayUp&>(w);
    form.show();
    QApplication::processEvents();
    form.BtnLocalFieldsClick();
    form.BtnSaveWithErrorsClick();
    EXPECT_TRUE(form.Payer().Frame().Saved);
    return 1;
  });
  ShowPayer(1, true);
  EXPECT_TRUE(shown);
  EXPECT_EQ(FieldOfRow("PAYER", 1, "PAYLOCAL1"), std::string(40, 'A'));
}

TEST_F(PayerFormsGui, SelectPayerReturnsTheChosenRow) {
  // The handler runs while SelectPayer has the list open. What it leaves as the current row is
  // what the caller gets when it returns 1.
  SetPayerDialogExec([&](QDialog& d) {
    auto& s = static_cast<TfrmPayerSelect&>(d);
    s.show();
    QApplication::processEvents();
    SaveShot(s, "payer_list.png");
    EXPECT_EQ(s.List().Sort, PayerSort::ID);
    EXPECT_EQ(s.CBGridPayer->model()->rowCount(), 2);
    // Row 1 is payer 62308 in ID order, and column 4 shows its usage "H" as text.
    EXPECT_EQ(s.CBGridPayer->model()->data(s.CBGridPayer->model()->index(1, 4)).toString(), "Prof Only");
    // A letter typed in the grid starts the ID filter.
    s.CBGridPayer->setFocus();
    // "6" starts 62308 but not 04412, so one row is left.
    QKeyEvent six(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, QStringLiteral("6"));
    EXPECT_TRUE(s.KeyDown(six));
    EXPECT_EQ(s.txtPayerID->text(), "6");
    EXPECT_EQ(s.CBGridPayer->model()->rowCount(), 1);
    // The empty filler column closes the row.
    QAbstractItemModel* m = s.CBGridPayer->model();
    EXPECT_EQ(m->columnCount(), 6);
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), " ");
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), "");
    // Tab and the moving keys pass from the "or containing" edit to the grid.
    s.rbShowPayerName->click();
    EXPECT_EQ(m->rowCount(), 2);
    // Starting on row 0 makes the step that Tab takes in the grid visible.
    s.CBGridPayer->setCurrentIndex(m->index(0, 0));
    s.txtPayerNameAll->setFocus();
    // Just the CIGNA row contains CLAIMS. That the current row can become 1 below shows that Tab
    // moved on without applying this text.
    s.txtPayerNameAll->setText("CLAIMS");
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(s.KeyDown(tab));
    EXPECT_EQ(QApplication::focusWidget(), s.CBGridPayer);
    EXPECT_EQ(s.CBGridPayer->currentIndex().row(), 1);
    s.txtPayerNameAll->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(s.KeyDown(up));
    EXPECT_EQ(QApplication::focusWidget(), s.CBGridPayer);
    EXPECT_EQ(s.CBGridPayer->currentIndex().row(), 0);  // CIGNA, first by description
    return 1;
  });
  TPayerSelectionOptions options;
  options.Institutional = options.Professional = true;
  options.SortOrder = 1;
  // The start payer is the row that the handler ends on, and the checks below expect its fields.
  options.StartPayerID = "62308";
  TPayerSelection payer;
  ASSERT_TRUE(SelectPayer(options, payer));
  EXPECT_TRUE(payer.Found);
  EXPECT_EQ(payer.PayerID, "62308");
  EXPECT_EQ(payer.LOB, "COM");
  EXPECT_EQ(payer.Description, "CIGNA HEALTHCARE - PHYSICIAN CLAIMS");
  // Cancel touches only Found.
  SetPayerDialogExec([](QDialog&) { return 0; });
  // A value that the first call didn't return, so any write by the cancelled call would show.
  payer.City = "KEPT";
  EXPECT_FALSE(SelectPayer(options, payer));
  EXPECT_FALSE(payer.Found);
  EXPECT_EQ(payer.City, "KEPT");
}

TEST_F(PayerFormsGui, MatchingStringsInBothModes) {
  TfrmPayerPrintmorph w({"04412", "MCA", "U"}, "MEDICARE PART A - NOVITAS SOLUTIONS", true);
  SaveShot(w, "payer_matching_strings.png");
  EXPECT_EQ(w.lbMatchStrings->count(), 2);
  EXPECT_EQ(w.lblUsage->text(), "(Institutional use only)");
  // Test Match is off while the strings of one payer are shown, and comes on with the list of all
  // payers.
  EXPECT_FALSE(w.BtnTestMatch->isEnabled());
  w.rbShowAll->click();
  EXPECT_EQ(w.lbMatchStrings->count(), 3);
  EXPECT_TRUE(w.BtnTestMatch->isEnabled());
  EXPECT_EQ(w.Headings[0]->text(), "Payer ID");
  SaveShot(w, "payer_matching_strings_all.png");
}

// A matching string pasted into the prompt as a spreadsheet gives it (a
// line break inside and after the cell, small letters) is stored on one
// line, in the prompt's capitals.
TEST_F(PayerFormsGui, APastedMatchingStringIsStoredOnOneLineInCapitals) {
  TfrmPayerPrintmorph w({"04412", "MCA", "U"}, "MEDICARE PART A - NOVITAS SOLUTIONS", true);
  w.show();
  QApplication::processEvents();
  bool prompted = false;
  // Queued before the click on New, because that click runs the prompt's own modal loop and
  // returns when the prompt has closed. The timer fires inside that loop.
  QTimer::singleShot(0, [&] {
    auto* prompt = dynamic_cast<core::gui::TfrmSimplePrompt*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    prompted = true;
    platform::testing::PasteInto(prompt->txtPrompt, "blue cross\nbox 100\r\n");
    QTest::mouseClick(prompt->BtnOK, Qt::LeftButton);
  });
  QTest::mouseClick(w.BtnNew, Qt::LeftButton);
  EXPECT_TRUE(prompted);
  std::vector<std::string> texts;
  // The table is read directly, so the check sees the stored text and not what the list displays.
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("PAYPM");
  t.Open();
  for (t.GoTop(); !t.Eof(); t.Skip(1)) texts.push_back(dbaccess::TrimBlanks(t.FieldAsStringRaw("PM_DESC")));
  t.Close();
  // A count of exactly 1 also rules out that the two pasted lines became two rows.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "BLUE CROSS BOX 100"), 1);
}

TEST_F(PayerFormsGui, EveryWayOutClosesTheWindow) {
  testing::ExpectEveryWayOutCloses(ui, "PAYCITY", [] { ShowPayer(1, true); });
  testing::ExpectEscStopsFlashingFirst([] { ShowPayer(1, true); });
}

// The payer form binds no date, number or logical: its audit dates are the
// frame's own. One bound later joins the check here.
TEST_F(PayerFormsGui, ThePayerFormBindsNoTypedField) {
  testing::TypedUpdateForm form(ui, "PAYER", "PAYCITY", [](std::int32_t recNo) { ShowPayer(recNo, true); });
  reference::testing::CheckTypedFields(form, 1, ui, reference::testing::Binds::None);
}

}  // namespace
}  // namespace reference::parties::payers
