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

#include "core/settings.h"
#include "dbaccess/controls/cb_typed_edits.h"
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

void screenshot(QWidget& w, const char* name) {
  QDir().mkpath(kestr::testing::kTestOutputDir);
  EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
}

template <class T>
T* child(QWidget& w, const char* name) {
  T* found = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class HetsForms : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    settings.PreferredMedicareHETSProviders = "1234567893,1P,N|";
    settings.UseFirstProviderAsHETSDefault = false;
    services.RetrievePatient = [this](bool institutional, const std::string& pcn, TPatientSelection& p) {
      if (pcn != "P1") return false;
      p.Found = true;
      p.PCN = pcn;
      p.LastName = "DOE";
      p.FirstName = "JANE";
      p.Sex = "F";
      p.BirthDate = EncodeDate(1950, 3, 4);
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
    services.AcquireEligibilityLock = [this](bool) { return ++locks, 0; };
    services.ReleaseEligibilityLock = [this] { ++releases; };
    services.RunPrepare = [this](TMedicareHETSRequestInfo& info) {
      sent.push_back(info);
      return answer;
    };
  }

  platform::delphi::ScopedFixedClock clock{EncodeDate(2025, 6, 15)};
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope{ui};
  core::Settings settings;
  HETSEntryServices services;
  int locks = 0, releases = 0;
  bool answer = false;
  std::vector<TMedicareHETSRequestInfo> sent;
};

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
  child<QRadioButton>(form, "rbEligPeriodSpecific")->click();
  EXPECT_TRUE(from->isEnabled());
  from->SetDateValue(EncodeDate(2025, 1, 1));
  child<dbaccess::TCBDateEdit>(form, "SubEligDateThru")->SetDateValue(EncodeDate(2025, 1, 31));
  // "Unspecified" leaves the gender box empty.
  auto* gender = child<QComboBox>(form, "cbSubGender");
  gender->setCurrentIndex(0);
  emit gender->activated(0);
  EXPECT_EQ(gender->currentIndex(), -1);
  screenshot(form, "hets_entry_form.png");

  // F2 on a name edit without a lookup is consumed.
  auto* last = child<dbaccess::TCBEdit>(form, "SubLastName");
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(last, &f2) && f2.isAccepted());

  child<QPushButton>(form, "BtnSubmit")->click();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].PeriodFrom, EncodeDate(2025, 1, 1));
  EXPECT_EQ(sent[0].SubscriberGender, "");
  EXPECT_EQ(locks, 1);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(form.isVisible());  // not answered: the form stays with its entries
  EXPECT_TRUE(child<QPushButton>(form, "BtnSubmit")->isEnabled());
  EXPECT_EQ(child<dbaccess::TCBEdit>(form, "SubFirstName")->Text(), "JOHN");
}

TEST_F(HetsForms, EmptyProviderListNamesMaintain) {
  settings.PreferredMedicareHETSProviders = "";
  TfrmEligReqEntryHETS form(services, settings);
  TMedicareHETSRequestInfo info;
  form.Entry().Open("", info);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(child<QComboBox>(form, "cbProvider")->count(), 0);
  EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>(form, "cbProvider"));
  child<QPushButton>(form, "BtnSubmit")->click();
  EXPECT_EQ(ui.texts().back(),
            "You must select a provider from the dropdown list. Click the 'Maintain' button to add provider NPIs.");
  EXPECT_TRUE(sent.empty());
}

TEST_F(HetsForms, AnsweredSubmitClosesWithOKAndCancelKeepsTheRecord) {
  TMedicareHETSRequestInfo info;
  info.SubscriberID = "OLD";
  {  // Cancel after a failed exchange.
    TfrmEligReqEntryHETS form(services, settings);
    QTimer::singleShot(0, &form, [&] {
      child<dbaccess::TCBEdit>(form, "SubLastName")->SetText("SMITH");
      child<dbaccess::TCBEdit>(form, "SubFirstName")->SetText("JOHN");
      child<dbaccess::TCBEdit>(form, "SubMemberID")->SetText("1EG4TE5MK73");
      child<QPushButton>(form, "BtnSubmit")->click();
      child<QPushButton>(form, "BtnCancel")->click();
    });
    EXPECT_FALSE(RunMedicareHETSEntry(form.Entry(), [&] { return form.exec() == QDialog::Accepted; }, "", info));
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(info.SubscriberID, "OLD");
  }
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
  EXPECT_EQ(info.PeriodThru, EncodeDate(2025, 10, 15));
}

TEST_F(HetsForms, PreferencesDialogAddsIgnoresDuplicatesAndRemovesTheLast) {
  TfrmEligPrefHETS dialog(true, "1234567893,1P,N|1245319599,80,Y|");
  std::string npi = "1234567893";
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
  EXPECT_FALSE(child<QPushButton>(dialog, "BtnRemoveProvider")->isEnabled());
  screenshot(dialog, "hets_preferences_dialog.png");

  child<QPushButton>(dialog, "BtnAddProvider")->click();
  EXPECT_EQ(ui.texts().back(), "This Provider NPI will be ignored since it is already present in the list.");
  EXPECT_EQ(list->count(), 2);
  npi = "1679576722";
  child<QPushButton>(dialog, "BtnAddProvider")->click();
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_TRUE(child<QPushButton>(dialog, "BtnProviderUp")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(dialog, "BtnProviderDown")->isEnabled());
  child<QPushButton>(dialog, "BtnProviderUp")->click();
  EXPECT_EQ(dialog.ListText(), "1234567893,1P,N|1679576722,FA,N|1245319599,80,Y|");

  for (int i = 0; i < 3; ++i) {
    list->setCurrentRow(0);
    ui.answerNext(ModalResult::ok);
    child<QPushButton>(dialog, "BtnRemoveProvider")->click();
  }
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(dialog.ListText(), "");
}

TEST_F(HetsForms, ProviderDialogRefusesAnInvalidNpiAndAnUnconfirmedPsychiatricRequest) {
  TfrmEligProvUpHETS dialog;
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(child<QRadioButton>(dialog, "rbTypeProvider")->isChecked());
  auto* npi = child<dbaccess::TCBEdit>(dialog, "ProviderNPI");
  npi->SetText("1234567890");
  child<QPushButton>(dialog, "BtnOK")->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(ui.texts().back(), "You must enter a valid 10-digit National Provider Identifier (NPI).");
  npi->SetText("1234567893");
  child<QCheckBox>(dialog, "chkIncludePsychData")->setChecked(true);
  child<QRadioButton>(dialog, "rbTypeHospital")->setChecked(true);
  screenshot(dialog, "hets_provider_dialog.png");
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

}  // namespace
}  // namespace eligibility::hets::qt
