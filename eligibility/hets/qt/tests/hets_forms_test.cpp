// The HETS entry form and the preferred provider dialogs on screen: the
// provider list, the patient pre-fill through the form, the period dates,
// F2, Submit through the button, and the dialogs' refusals.
#include "eligibility/hets/qt/hets_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QPainter>

#include <algorithm>

#include "core/settings.h"
#include "core/gui/owner_drawn_rows.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "eligibility/hets/qt/hets_provider_rows.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/lookups/party_records.h"

namespace eligibility::hets::qt {
namespace {

using platform::ModalResult;
using platform::delphi::EncodeDate;
using reference::parties::TPatientSelection;

// Keeps a picture for a person to look at; the only thing tested is that the file could be
// written, not how it looks.
void screenshot(QWidget& w, const char* name) {
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

// Finds a control by object name. An ASSERT needs a function returning void, so a missing control
// is recorded here with its name and null goes back to the caller.
template <class T>
T* child(QWidget& w, const char* name) {
  T* found = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Runs the forms without a database or a real exchange: the services set here are lambdas that
// answer from the fixture and record what they were asked, and messages go to the recording
// interaction. A test changes settings or the answer before it builds or submits a form.
class HetsForms : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    settings.PreferredMedicareHETSProviders = "1234567893,1P,N|";
    settings.UseFirstProviderAsHETSDefault = false;
    services.RetrievePatient = [](bool institutional, const std::string& pcn, TPatientSelection& p) {
      // Any other PCN, the empty one included, is reported as not found, and the form opens
      // without patient data.
      if (pcn != "P1") return false;
      p.Found = true;
      p.PCN = pcn;
      p.LastName = "DOE";
      p.FirstName = "JANE";
      p.Sex = "F";
      p.BirthDate = EncodeDate(1950, 3, 4);
      // The institutional view yields a payer that is not Medicare and no insured, so a form
      // showing JOHN must have used the professional view.
      if (institutional) {
        p.Payers[0].LOB = "BC";
      } else {  // the professional view's alternate primary set
        p.Payers[0].LOB = "MCB";
        p.Payers[0].InsuredLastName = "DOE";
        p.Payers[0].InsuredFirstName = "JOHN";
        p.Payers[0].InsuredSex = "M";
        p.Payers[0].InsuredID = "1EG4TE5MK73";
      }
      return true;
    };
    services.HasRequestRight = [] { return true; };
    services.CountReportWindows = [] { return 0; };
    // Counts the call, then yields 0 through the comma operator; with 0 the submit goes ahead.
    services.AcquireEligibilityLock = [this](bool) { return ++locks, 0; };
    services.ReleaseEligibilityLock = [this] { ++releases; };
    // The copy is stored before the answer is given, so a request counts as sent even when the
    // exchange fails.
    services.RunPrepare = [this](TMedicareHETSRequestInfo& info) {
      sent.push_back(info);
      return answer;
    };
  }

  platform::delphi::ScopedFixedClock clock{EncodeDate(2025, 6, 15)};
  platform::RecordingInteraction ui;
  // Declared after ui because it refers to it: members are destroyed in reverse order, so the
  // scope ends while ui still exists.
  platform::ScopedInteraction scope{ui};
  core::Settings settings;
  HETSEntryServices services;
  int locks = 0, releases = 0;
  // False plays an exchange without an answer; a test sets it to true to let the form close.
  bool answer = false;
  std::vector<TMedicareHETSRequestInfo> sent;
};

// Walks one form from pre-fill to a submit that gets no answer, so later checks depend on the
// entries made earlier in the test.
TEST_F(HetsForms, EntryFormPrefillsAndSubmitsThroughItsControls) {
  TfrmEligReqEntryHETS form(services, settings);
  TMedicareHETSRequestInfo info;
  form.Entry().Open("P1", info);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Medicare Eligibility Request Form (HETS)"));
  // One provider is selected without the setting.
  EXPECT_EQ(child<QComboBox>(form, "cbProvider")->currentText(), QStringLiteral("1234567893"));
  EXPECT_EQ(child<dbaccess::TCBEdit>(form, "SubFirstName")->Text(), "JOHN");
  EXPECT_EQ(child<QComboBox>(form, "cbSubGender")->currentText(), QStringLiteral("Male"));
  EXPECT_EQ(child<dbaccess::TCBEdit>(form, "SubMemberID")->Text(), "1EG4TE5MK73");
  // All information: the dates are off; the specific period turns them on.
  auto* from = child<dbaccess::TCBDateEdit>(form, "SubEligDateFrom");
  EXPECT_FALSE(from->isEnabled());
  EXPECT_FALSE(child<QLabel>(form, "lblFromDate")->isEnabled());
  // A real click, so that the button's click handling runs as it would for a user.
  child<QRadioButton>(form, "rbEligPeriodSpecific")->click();
  EXPECT_TRUE(from->isEnabled());
  from->SetDateValue(EncodeDate(2025, 1, 1));
  child<dbaccess::TCBDateEdit>(form, "SubEligDateThru")->SetDateValue(EncodeDate(2025, 1, 31));
  // "Unspecified" leaves the gender box empty.
  auto* gender = child<QComboBox>(form, "cbSubGender");
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
  // the test emits it to reach the form's handler.
  gender->setCurrentIndex(0);
  emit gender->activated(0);
  EXPECT_EQ(gender->currentIndex(), -1);
  screenshot(form, "hets_entry_form.png");

  // F2 on a name edit without a lookup is consumed.
  auto* last = child<dbaccess::TCBEdit>(form, "SubLastName");
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  // Both parts matter: sendEvent reports that the event was handled, isAccepted that it will not
  // travel on to the parent.
  EXPECT_TRUE(QApplication::sendEvent(last, &f2) && f2.isAccepted());

  child<QPushButton>(form, "BtnSubmit")->click();
  // ASSERT stops the test here, since the next lines read sent[0].
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].PeriodFrom, EncodeDate(2025, 1, 1));
  // The emptied gender box is sent as an empty text, not as the word "Unspecified".
  EXPECT_EQ(sent[0].SubscriberGender, "");
  // The exchange returned false, yet the lock is released once for the one time it was taken; a
  // missing release on the failure path would show here.
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(form.isVisible());  // not answered: the form stays with its entries
  EXPECT_TRUE(child<QPushButton>(form, "BtnSubmit")->isEnabled());
  EXPECT_EQ(child<dbaccess::TCBEdit>(form, "SubFirstName")->Text(), "JOHN");
}

// With no entries in the setting the box is empty and takes the focus, and Submit is refused
// before the exchange service is called, which is why nothing is recorded in sent.
TEST_F(HetsForms, EmptyProviderListNamesMaintain) {
  settings.PreferredMedicareHETSProviders = "";
  TfrmEligReqEntryHETS form(services, settings);
  TMedicareHETSRequestInfo info;
  form.Entry().Open("", info);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(child<QComboBox>(form, "cbProvider")->count(), 0);
  // The focus settles only once the shown window's events have run, hence the processEvents before
  // it.
  EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(form, "cbProvider"));
  child<QPushButton>(form, "BtnSubmit")->click();
  EXPECT_EQ(ui.texts().back(),
            "You must select a provider from the dropdown list. Click the 'Maintain' button to add provider NPIs.");
  EXPECT_TRUE(sent.empty());
}

// Runs the modal entry twice with the same record: a cancelled run must leave it as it was, an
// answered one must fill it. The empty PCN means the fields are typed here, not pre-filled.
TEST_F(HetsForms, AnsweredSubmitClosesWithOKAndCancelKeepsTheRecord) {
  TMedicareHETSRequestInfo info;
  info.SubscriberID = "OLD";
  {  // Cancel after a failed exchange.
    TfrmEligReqEntryHETS form(services, settings);
    // exec() blocks in its own event loop, so the input is queued first and runs once that loop
    // starts. Passing the form as context drops the call if the form is gone.
    QTimer::singleShot(0, &form, [&] {
      child<dbaccess::TCBEdit>(form, "SubLastName")->SetText("SMITH");
      child<dbaccess::TCBEdit>(form, "SubFirstName")->SetText("JOHN");
      child<dbaccess::TCBEdit>(form, "SubMemberID")->SetText("1EG4TE5MK73");
      child<QPushButton>(form, "BtnSubmit")->click();
      child<QPushButton>(form, "BtnCancel")->click();
    });
    EXPECT_FALSE(RunMedicareHETSEntry(form.Entry(), [&] { return form.exec() == QDialog::Accepted; }, "", info));
    // One request did go out with the new ID, but the caller's record still holds OLD: the form's
    // entries reach it only when the dialog is accepted.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(info.SubscriberID, "OLD");
  }
  // Read by the RunPrepare lambda at the time of the call, so setting it here is enough for the
  // second form.
  answer = true;
  TfrmEligReqEntryHETS form(services, settings);
  QTimer::singleShot(0, &form, [&] {
    child<dbaccess::TCBEdit>(form, "SubLastName")->SetText("SMITH");
    child<dbaccess::TCBEdit>(form, "SubFirstName")->SetText("JOHN");
    child<dbaccess::TCBEdit>(form, "SubMemberID")->SetText("1EG4TE5MK73");
    child<QPushButton>(form, "BtnSubmit")->click();
  });
  EXPECT_TRUE(RunMedicareHETSEntry(form.Entry(), [&] { return form.exec() == QDialog::Accepted; }, "", info));
  EXPECT_TRUE(info.HasPreviousRequest);
  EXPECT_EQ(info.SubscriberID, "1EG4TE5MK73");
  // No period was entered, so this is the form's own Thru date: four months after the fixed day,
  // 15 June to 15 October 2025.
  EXPECT_EQ(info.PeriodThru, EncodeDate(2025, 10, 15));
}

// Edits one list step by step: a refused duplicate, an added entry, a move and the removal of all
// three. ListText is compared as the stored form, each entry closed by a bar.
TEST_F(HetsForms, PreferencesDialogAddsIgnoresDuplicatesAndRemovesTheLast) {
  TfrmEligPrefHETS dialog(true, "1234567893,1P,N|1245319599,80,Y|");
  std::string npi = "1234567893";
  // Takes the place of the modal provider dialog. It reads npi by reference, so assigning npi
  // below changes what the next Add returns.
  dialog.SetProviderDialogRunner([&](std::string& n, bool& hospital, bool& facility, bool& psych) {
    n = npi;
    hospital = false;
    facility = true;
    psych = false;
    return true;
  });
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Medicare Eligibility (HETS) Preferences"));
  EXPECT_EQ(child<QCheckBox>(dialog, "chkUseFirstProviderAsHETSDefault")->text(),
            QStringLiteral("Use first provider as default for HETS requests "));
  auto* list = child<QListWidget>(dialog, "ProviderListBox");
  EXPECT_EQ(list->count(), 2);
  // Remove is still off in the newly opened dialog; the loop at the end makes a row current before
  // each click.
  EXPECT_FALSE(child<QPushButton>(dialog, "BtnRemoveProvider")->isEnabled());
  screenshot(dialog, "hets_preferences_dialog.png");

  // The runner returns a facility while the stored entry has type 1P, and it is still refused: the
  // NPI alone decides what is a duplicate.
  child<QPushButton>(dialog, "BtnAddProvider")->click();
  EXPECT_EQ(ui.texts().back(), "This Provider NPI will be ignored since it is already present in the list.");
  EXPECT_EQ(list->count(), 2);
  npi = "1679576722";
  child<QPushButton>(dialog, "BtnAddProvider")->click();
  EXPECT_EQ(list->count(), 3);
  // The new entry goes to the end and becomes current. Row 2 of 3 is the last, so it can move up
  // but not down.
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_TRUE(child<QPushButton>(dialog, "BtnProviderUp")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(dialog, "BtnProviderDown")->isEnabled());
  // Swaps rows 1 and 2, which puts 1679576722 before 1245319599; the facility choice is stored as
  // FA.
  child<QPushButton>(dialog, "BtnProviderUp")->click();
  EXPECT_EQ(dialog.ListText(), "1234567893,1P,N|1679576722,FA,N|1245319599,80,Y|");

  for (int i = 0; i < 3; ++i) {
    list->setCurrentRow(0);
    // The answer has to be queued before the click, because the confirmation is asked while the
    // click is being handled. Row 0 is removed each time, so the third pass covers the last
    // remaining entry.
    ui.answerNext(ModalResult::ok);
    child<QPushButton>(dialog, "BtnRemoveProvider")->click();
  }
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(dialog.ListText(), "");
}

// OK has two gates, the NPI check and then the question about psychiatric data; a refusal at
// either keeps the dialog open with its entries.
TEST_F(HetsForms, ProviderDialogRefusesAnInvalidNpiAndAnUnconfirmedPsychiatricRequest) {
  TfrmEligProvUpHETS dialog;
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(child<QRadioButton>(dialog, "rbTypeProvider")->isChecked());
  auto* npi = child<dbaccess::TCBEdit>(dialog, "ProviderNPI");
  // Ten digits, but the check digit is wrong. For 123456789 the doubled-digit sum is 43, plus 24
  // for the standard prefix makes 67, so the last digit must be 3 to reach 70, as in the NPI used
  // further down.
  npi->SetText("1234567890");
  child<QPushButton>(dialog, "BtnOK")->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ui.texts().back(), "You must enter a valid 10-digit National Provider Identifier (NPI).");
  npi->SetText("1234567893");
  child<QCheckBox>(dialog, "chkIncludePsychData")->setChecked(true);
  child<QRadioButton>(dialog, "rbTypeHospital")->setChecked(true);
  screenshot(dialog, "hets_provider_dialog.png");
  // Answering no leaves the dialog open; the same click with yes accepts it, so only the answer
  // makes the difference.
  ui.answerNext(ModalResult::no);
  child<QPushButton>(dialog, "BtnOK")->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(ui.texts().back().find("Do you wish to contine?"), std::string::npos);
  ui.answerNext(ModalResult::yes);
  child<QPushButton>(dialog, "BtnOK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.Hospital());
  EXPECT_EQ(dialog.ProviderNPI(), "1234567893");
}

// The columns of one row, measured in the list's font.
TEST(HetsProviderRows, ColumnsAndTexts) {
  // This test has no fixture, and fonts cannot be measured before the application object exists.
  platform::testing::testApp();
  const QFontMetrics fm(QApplication::font());
  const int h = ProviderItemHeight(fm, 96);
  // At 96 the result equals the default item height, so a change to either the default or the 2
  // passed by ProviderItemHeight shows up here.
  EXPECT_EQ(h, core::gui::OwnerDrawnItemHeight(fm));
  EXPECT_EQ(ProviderItemHeight(fm, 120), core::gui::OwnerDrawnItemHeight(fm, 4));
  const int number = fm.horizontalAdvance(QStringLiteral("9999999999"));
  const int type = fm.horizontalAdvance(QStringLiteral("Type = Provider"));
  struct Case {
    TPreferredProviderInfo p;
    const char *type, *psychiatric;
  } cases[] = {{{"1234567893", "1P", false}, "Type = Provider", "Psychiatric = No"},
               {{"1245319599", "80", true}, "Type = Hospital", "Psychiatric = Yes"},
               {{"1679576722", "FA", false}, "Type = Facility", "Psychiatric = No"}};
  for (const Case& k : cases) {
    const core::gui::OwnerDrawnRow r = ProviderListRow(k.p, fm, h);
    // The columns are indexed below, so a wrong count must stop the test.
    ASSERT_EQ(r.columns.size(), 3u);
    EXPECT_EQ(r.columns[0].left, 2);
    EXPECT_EQ(r.columns[1].left, number + 20);
    EXPECT_EQ(r.columns[2].left, number + type + 32);
    EXPECT_EQ(r.columns[0].text.toStdString(), k.p.NPI);
    EXPECT_EQ(r.columns[1].text.toStdString(), k.type);
    EXPECT_EQ(r.columns[2].text.toStdString(), k.psychiatric);
    // Integer division drops the half: a height of 17 with 14-pixel text gives a top of 1. The
    // combo row further down is checked against OwnerDrawnTextTop instead, since the two builders
    // find their tops differently.
    EXPECT_EQ(r.textTop, (h - fm.boundingRect(QStringLiteral("Aj")).height()) / 2);
  }
  const core::gui::OwnerDrawnRow combo = ProviderComboRow(QStringLiteral("1234567893"), fm, h);
  ASSERT_EQ(combo.columns.size(), 1u);
  EXPECT_EQ(combo.columns[0].left, 2);
  EXPECT_EQ(combo.columns[0].text, QStringLiteral("1234567893"));
  EXPECT_EQ(combo.textTop, core::gui::OwnerDrawnTextTop(h, fm));
}

// The x positions where a painted row differs from its background.
std::vector<int> InkColumns(QAbstractItemDelegate& painter, QWidget& view, const QModelIndex& index, int width) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.rect = QRect(0, 0, width, painter.sizeHint(option, index).height());
  // A focus frame would add pixels that are not text and be counted as ink.
  option.state &= ~QStyle::State_HasFocus;
  QImage image(option.rect.size(), QImage::Format_RGB32);
  // A loud colour under the row makes any part the delegate leaves unpainted differ from the
  // painted background.
  image.fill(Qt::magenta);
  QPainter p(&image);
  painter.paint(&p, option, index);
  p.end();
  // The background is whatever the delegate painted in the top right corner, so the width must be
  // large enough that no text reaches it.
  const QRgb base = image.pixel(width - 1, 0);
  std::vector<int> ink;
  // Scans column by column and stops at the first differing pixel, so each x appears once and the
  // result is in rising order.
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != base) {
        ink.push_back(x);
        break;
      }
  return ink;
}

// The range is half open: 2 to 8 tests the pixels 2 through 7.
bool InkBetween(const std::vector<int>& ink, int from, int to) {
  return std::any_of(ink.begin(), ink.end(), [&](int x) { return x >= from && x < to; });
}

// Both lists paint their rows with the shared painter: the entry form's
// items the NPI alone, the preferences list three columns.
TEST_F(HetsForms, ProviderListsAreOwnerDrawn) {
  // Two entries, so that the ink checks can use row 1 and show that the row number reaches the
  // right entry.
  settings.PreferredMedicareHETSProviders = "1234567893,1P,N|1245319599,80,Y|";
  TfrmEligReqEntryHETS form(services, settings);
  TMedicareHETSRequestInfo info;
  form.Entry().Open("", info);
  form.show();
  auto* combo = child<QComboBox>(form, "cbProvider");
  ASSERT_EQ(combo->count(), 2);
  // The cast proves which delegate is installed; the pointer is used below, so null ends the test.
  auto* comboPainter = dynamic_cast<core::gui::OwnerDrawnRowPainter*>(combo->itemDelegate());
  ASSERT_NE(comboPainter, nullptr);
  const QFontMetrics fm = combo->view()->fontMetrics();
  const int number = fm.horizontalAdvance(QStringLiteral("9999999999"));
  const std::vector<int> npiOnly = InkColumns(*comboPainter, *combo->view(), combo->model()->index(1, 0), 400);
  EXPECT_TRUE(InkBetween(npiOnly, 2, 8));
  EXPECT_FALSE(InkBetween(npiOnly, 0, 1));
  // The NPI starts at 2 and is about as wide as the sample, so it ends near number + 2; the check
  // starts a few pixels later to allow for glyph overhang.
  EXPECT_FALSE(InkBetween(npiOnly, number + 6, 400)) << "the NPI alone";
  // The view has no real layout until the popup has been shown and its events have run, and
  // visualRect depends on that layout.
  combo->showPopup();
  QApplication::processEvents();
  EXPECT_EQ(combo->view()->visualRect(combo->model()->index(0, 0)).height(),
            ProviderItemHeight(fm, combo->logicalDpiY()));
  screenshot(*combo->view()->window(), "hets_entry_provider_list.png");
  combo->hidePopup();

  TfrmEligPrefHETS dialog(false, settings.PreferredMedicareHETSProviders);
  dialog.show();
  QApplication::processEvents();
  auto* list = child<QListWidget>(dialog, "ProviderListBox");
  auto* listPainter = dynamic_cast<core::gui::OwnerDrawnRowPainter*>(list->itemDelegate());
  ASSERT_NE(listPainter, nullptr);
  // Measured anew because the preferences list may use another font than the combo box's view.
  const QFontMetrics lfm = list->fontMetrics();
  const int lnumber = lfm.horizontalAdvance(QStringLiteral("9999999999"));
  const int type = lfm.horizontalAdvance(QStringLiteral("Type = Provider"));
  const std::vector<int> ink = InkColumns(*listPainter, *list->viewport(), list->model()->index(1, 0), 500);
  EXPECT_TRUE(InkBetween(ink, 2, 8));
  // A glyph may start a pixel before its column.
  EXPECT_FALSE(InkBetween(ink, lnumber + 6, lnumber + 18)) << "the gap before the type";
  EXPECT_TRUE(InkBetween(ink, lnumber + 18, lnumber + 26));
  // With lnumber 70 and type 90, the type text starts at 90 and ends near 180, and the flag starts
  // at 192. The probe covers 184 to 189, inside that gap.
  EXPECT_FALSE(InkBetween(ink, lnumber + type + 24, lnumber + type + 30)) << "the gap before the flag";
  EXPECT_TRUE(InkBetween(ink, lnumber + type + 30, lnumber + type + 38));
  EXPECT_EQ(list->visualItemRect(list->item(0)).height(), ProviderItemHeight(lfm, list->logicalDpiY()));
}

}  // namespace
}  // namespace eligibility::hets::qt
