// Both advanced selection dialogs offscreen: the thru-date pre-fill of every
// range, Esc, the checks on OK, values in and out, and a picture of each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "attachments/advanced/qt/advanced_selection_dialog.h"
#include "claims/operations/list/advanced/tests/fake_advanced_filter_lookups.h"
#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"
#include "core/settings.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::advanced::qt {
namespace {

// Runs each test against real dialogs on the test application, with messages recorded in ui
// instead of shown. ui is declared before scoped, so it outlives the object that refers to it.
class AdvancedSelectionDialogs : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::testApp(); }
  // Loads the values before showing, as a caller would. The wait matters because Qt delivers focus
  // to a widget only in the active window, and most tests here depend on focus.
  std::unique_ptr<AdvancedSelectionDialog> Shown(SelectionDialog kind, const SelectionValues& v = {}) {
    auto d = kind == SelectionDialog::PlanOfCare ? std::unique_ptr<AdvancedSelectionDialog>(new TfrmPocAdvSelect)
                                                 : std::unique_ptr<AdvancedSelectionDialog>(new TfrmMedicalAttachAdvSelect);
    d->Load(v);
    d->show();
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
    return d;
  }
  // Processes the pending events so that the dialog's reaction to the focus has happened before
  // the caller checks it.
  static void Focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
  }
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scoped{ui};
};

// Takes the date rows from the layout itself, so a date range added there is tested too, once the
// count below is adapted.
TEST_F(AdvancedSelectionDialogs, EveryEmptyThruDateTakesItsFromDate) {
  const TDateTime day = platform::delphi::EncodeDate(2024, 5, 17);
  const std::string text = dbaccess::DateToDisplay(day);
  for (SelectionDialog kind : {SelectionDialog::PlanOfCare, SelectionDialog::MedicalAttachment}) {
    auto d = Shown(kind);
    int ranges = 0;
    for (const SelectionRow& row : Layout(kind).rows) {
      if (row.kind != FieldKind::Date) continue;
      ++ranges;
      d->Edit(row.from.control)->SetText(text);
      dbaccess::TCBEdit* thru = d->Edit(row.thru->control);
      Focus(thru);
      EXPECT_EQ(thru->Text(), text) << row.thru->control;
      // The whole pre-filled date must be selected, so that typing replaces it.
      EXPECT_EQ(thru->selectedText().toStdString(), text) << row.thru->control;
      EXPECT_TRUE(thru->hasFocus()) << row.thru->control;  // no auto-advance on the pre-fill
    }
    // Guards the loop: if the layout lost its date rows, the checks above would pass without
    // testing a thing.
    EXPECT_EQ(ranges, kind == SelectionDialog::PlanOfCare ? 5 : 3);
    // A thru date already set is kept.
    const SelectionRow& first = *std::find_if(Layout(kind).rows.begin(), Layout(kind).rows.end(),
                                              [](const SelectionRow& r) { return r.kind == FieldKind::Date; });
    // Moves the focus away first, because setting it on an edit that already has it sends no new
    // focus event. The thru date then holds 20 May 2024 against a from date of 17 May and must
    // stay.
    Focus(d->BtnCancel);
    d->Edit(first.thru->control)->SetText(dbaccess::DateToDisplay(day + 3));
    Focus(d->Edit(first.thru->control));
    EXPECT_EQ(d->Edit(first.thru->control)->Text(), dbaccess::DateToDisplay(day + 3));
  }
}

TEST_F(AdvancedSelectionDialogs, EscNeverClosesCancelDoes) {
  for (SelectionDialog kind : {SelectionDialog::PlanOfCare, SelectionDialog::MedicalAttachment}) {
    auto d = Shown(kind);
    // The key goes to an edit, as in real use; KeyDown does not take it, so it travels up to the
    // dialog's keyPressEvent.
    QTest::keyClick(d->Edit("CSelUserID"), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    d->BtnCancel->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
}

// Follows one dialog through loading, a refused OK and an accepted one, then checks Clear on the
// other dialog.
TEST_F(AdvancedSelectionDialogs, ValuesRoundTripAndOkChecksTheSerials) {
  SelectionValues v;
  v.SetText("CSelFromName", "O'BRIEN");
  v.SetDate("CSelEntryFromDate", platform::delphi::EncodeDate(2024, 1, 2));
  v.invert = true;
  auto d = Shown(SelectionDialog::MedicalAttachment, v);
  SelectionValues back = d->Values();
  EXPECT_EQ(back.Text("CSelFromName"), "O'BRIEN");
  EXPECT_EQ(back.Date("CSelEntryFromDate"), v.Date("CSelEntryFromDate"));
  EXPECT_TRUE(back.invert);

  // The bad text is in the thru field, yet the focus is expected on the from field: the check
  // reports a range as a whole and points to its first control.
  d->Edit("CSelTransmitThruSerialNo")->SetText("12A");
  d->BtnOK->click();
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->Edit("CSelTransmitFromSerialNo")->hasFocus());
  // An assertion rather than an expectation, as back() on an empty list would be undefined.
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), "The Transmit Serial No values must be numeric and greater than zero if specified.");
  d->Edit("CSelTransmitThruSerialNo")->SetText("123");
  d->BtnOK->click();
  EXPECT_FALSE(d->isVisible());
  // The controls keep their texts after the dialog closes, which is how a caller gets the serial
  // padded to six digits.
  EXPECT_EQ(d->Values().Text("CSelTransmitThruSerialNo"), "000123");

  // Both of v's controls exist in this dialog too, so Clear has a text, a date and the invert box
  // to empty.
  d = Shown(SelectionDialog::PlanOfCare, v);
  d->BtnClear->click();
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(FilterActive(SelectionDialog::PlanOfCare, d->Values()));
  EXPECT_FALSE(d->chkInvertFilter->isChecked());
}

TEST_F(AdvancedSelectionDialogs, F2RunsTheFieldsLookupAndAltF2FlashesTheLookupFields) {
  // The fake must be set before the dialog is made, because the constructor fetches the lookups in
  // use and keeps them.
  claims::operations::list::advanced::FakeLookups fake;
  fake.patient.LastName = "DOE";
  claims::operations::list::qt::SetAdvancedFilterLookups(&fake);
  auto d = Shown(SelectionDialog::MedicalAttachment);
  // The names come in the sorted order of the dialog's map, which puts CSelThruName last.
  // CSelUserID is absent, as it has no lookup.
  EXPECT_EQ(d->PopupControls(), (std::vector<std::string>{"CSelFromName", "CSelPatientPCN", "CSelPayerID",
                                                          "CSelProviderID", "CSelTOB", "CSelThruName"}));
  Focus(d->Edit("CSelFromName"));
  QTest::keyClick(d->Edit("CSelFromName"), Qt::Key_F2);
  EXPECT_EQ(d->Edit("CSelFromName")->Text(), "DOE");
  // One lookup filled both names, since the thru name was still empty.
  EXPECT_EQ(d->Edit("CSelThruName")->Text(), "DOE");
  EXPECT_TRUE(d->Edit("CSelFromName")->hasFocus());  // no auto-advance from a lookup
  // The typed "13" must reach the lookup as its starting point, and the chosen "111" must replace
  // it with the cursor behind the third character.
  d->Edit("CSelTOB")->SetText("13");
  Focus(d->Edit("CSelTOB"));
  QTest::keyClick(d->Edit("CSelTOB"), Qt::Key_F2);
  EXPECT_EQ(d->Edit("CSelTOB")->Text(), "111");
  EXPECT_EQ(d->Edit("CSelTOB")->cursorPosition(), 3);
  EXPECT_EQ(fake.tobStart, "13");
  // The right button runs the lookup too; a plain field has none.
  emit d->Edit("CSelPayerID")->customContextMenuRequested(QPoint(1, 1));
  EXPECT_EQ(d->Edit("CSelPayerID")->Text(), "MCR01");
  // Forgets the earlier lookups, so the check below speaks only for F2 on the plain field.
  fake.calls.clear();
  Focus(d->Edit("CSelUserID"));
  QTest::keyClick(d->Edit("CSelUserID"), Qt::Key_F2);
  EXPECT_TRUE(fake.calls.empty());

  // Keeps the normal background for comparison. The checks after Alt+F2 need no wait, because
  // ToggleFlash paints the first highlight itself.
  const QColor window = d->Edit("CSelUserID")->palette().color(QPalette::Base);
  QTest::keyClick(d->Edit("CSelUserID"), Qt::Key_F2, Qt::AltModifier);
  EXPECT_TRUE(d->Flashing());
  EXPECT_NE(d->Edit("CSelPayerID")->palette().color(QPalette::Base), window);
  EXPECT_EQ(d->Edit("CSelUserID")->palette().color(QPalette::Base), window);
  QTest::keyClick(d->Edit("CSelUserID"), Qt::Key_Escape);
  EXPECT_FALSE(d->Flashing());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Edit("CSelPayerID")->palette().color(QPalette::Base), window);
  // Starts the flash again, since Esc has just ended it.
  d->ToggleFlash();
  d->Lookup("CSelProviderID");  // a lookup stops the flash
  EXPECT_FALSE(d->Flashing());
  EXPECT_EQ(d->Edit("CSelProviderID")->Text(), "HOSP1");

  // A site list's value is the item's text up to its first blank.
  d->ListValueChosen("CSelUserID", "JANE  Jane Smith");
  EXPECT_EQ(d->Edit("CSelUserID")->Text(), "JANE");
  EXPECT_TRUE(d->Edit("CSelUserID")->hasFocus());
  // fake is local to this test, so the global setting must let go of it before it is destroyed.
  claims::operations::list::qt::SetAdvancedFilterLookups(nullptr);
}

// Checks only that each picture can be saved, not what it shows. Both values belong to controls
// that the two dialogs share.
TEST_F(AdvancedSelectionDialogs, Pictures) {
  QDir().mkpath(kestr::testing::kTestOutputDir);
  SelectionValues v;
  v.SetText("CSelFromName", "SMITH");
  v.SetDate("CSelEntryFromDate", platform::delphi::EncodeDate(2024, 1, 2));
  for (SelectionDialog kind : {SelectionDialog::PlanOfCare, SelectionDialog::MedicalAttachment}) {
    auto d = Shown(kind, v);
    const QString name = kind == SelectionDialog::PlanOfCare ? "poc_adv_select.png" : "medical_attach_adv_select.png";
    EXPECT_TRUE(d->grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
}

}  // namespace
}  // namespace attachments::advanced::qt
