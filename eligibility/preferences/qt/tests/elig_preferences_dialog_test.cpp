// The preferences dialog's widgets over real payer and provider tables.
#include "eligibility/preferences/qt/elig_preferences_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "eligibility/preferences/tests/eligibility_party_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace eligibility::qt {
namespace {

// Runs the real dialog over the rows PartyTables writes and a settings record of its own. The
// stored lists name payers and sequences that exist in those tables, because entries without a row
// are dropped on reading.
class PreferencesDialogWidgets : public testing::PartyTables {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    platform::testing::testApp();
    testing::PartyTables::SetUp();
    // Matches the first preferred payer in ID, LOB and usage, so row 0 of the list is protected
    // and row 1 is free.
    settings.PredefinedUB92ServiceTypePayers = "11111|MCA|U|";
    settings.PreferredUB92ServiceTypePayers = "11111|MCA|U|22222|COM|B|";
    settings.PreferredUB92ServiceTypeProviders = "17|18|19|";
    settings.Preferred1500ServiceTypePayers = "44444|MCB|H|";
    settings.Preferred1500ServiceTypeProviders = "31|32|33|";
  }
  // Reads the settings at the moment of the call, so a test changes them first. Handling the
  // pending events lets the show event do its work before widgets are read.
  std::unique_ptr<TfrmEligPreferences> open(bool institutional) {
    auto d = std::make_unique<TfrmEligPreferences>(institutional, PreferencesOf(settings, institutional),
                                                   SiteRulesOf(settings, institutional), parties);
    d->show();
    QApplication::processEvents();
    return d;
  }

  core::Settings settings;
};

TEST_F(PreferencesDialogWidgets, ScreenshotsOfBothPagesForEachClaimKind) {
  QDir().mkpath(kestr::testing::kTestOutputDir);
  for (const bool institutional : {true, false}) {
    auto d = open(institutional);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Eligibility Benefit Request Preferences"));
    EXPECT_EQ(d->property("HelpContext").toInt(), 34);
    EXPECT_EQ(d->PageControl->currentWidget(), d->tabGeneral);
    EXPECT_EQ(d->checkBox(kLoadInfoReceiverWithOrganization)->isEnabled(), !institutional);
    const QString kind = institutional ? QStringLiteral("inst") : QStringLiteral("prof");
    EXPECT_TRUE(d->grab().save(QString(kestr::testing::kTestOutputDir) + "/elig_preferences_" + kind + "_general.png"));
    d->PageControl->setCurrentWidget(d->tabServiceType);
    d->PayerListBox->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_TRUE(
        d->grab().save(QString(kestr::testing::kTestOutputDir) + "/elig_preferences_" + kind + "_service_type.png"));
    // Both kinds expect 3, since 17, 18, 19 and 31, 32, 33 all have rows in their own tables.
    EXPECT_EQ(d->ProviderListBox->count(), institutional ? 3 : 3);
  }
  auto inst = open(true);
  // The stored text holds only 22222, COM and B; the name comes from the payer table.
  EXPECT_EQ(inst->PayerListBox->item(1)->text(), QStringLiteral("COMMERCIAL HEALTH"));
  EXPECT_EQ(inst->PredefinedListBox->count(), 1);
  EXPECT_TRUE(inst->PredefinedListBox->isHidden());
  inst->PayerListBox->setCurrentRow(0);  // predefined
  EXPECT_FALSE(inst->BtnRemovePayer->isEnabled());
  EXPECT_TRUE(inst->BtnPayerDown->isEnabled());
  inst->PayerListBox->setCurrentRow(1);
  EXPECT_TRUE(inst->BtnRemovePayer->isEnabled());
}

TEST_F(PreferencesDialogWidgets, ClicksUpdateTheDependentBoxesAndTheSiteRulesHideTheBox) {
  settings.AllowUB92ServiceTypePreferredPayerAdd = false;
  settings.EnableUB92ServiceTypeRequestForm = false;
  auto d = open(true);
  EXPECT_FALSE(d->PageControl->isTabVisible(d->PageControl->indexOf(d->tabServiceType)));
  EXPECT_TRUE(d->BtnAddPayer->isHidden());
  // Forbidding the adding of payers hides their move buttons as well, while the provider buttons
  // stay.
  EXPECT_TRUE(d->BtnPayerUp->isHidden());
  EXPECT_FALSE(d->BtnAddProvider->isHidden());
  d->checkBox(kDefaultInfoSourceIDTypeToNAIC)->click();
  EXPECT_TRUE(d->checkBox(kDefaultInfoSourceIDTypeToNAIC)->isChecked());
  // This box starts checked, so the click clears it, and that both clears and disables the NAIC
  // box checked just before.
  d->checkBox(kDefaultInfoSourceToPayer)->click();
  EXPECT_FALSE(d->checkBox(kDefaultInfoSourceIDTypeToNAIC)->isChecked());
  EXPECT_FALSE(d->checkBox(kDefaultInfoSourceIDTypeToNAIC)->isEnabled());
  EXPECT_FALSE(d->checkBox(kUseGenericTaxIDTypeFI)->isEnabled());
}

TEST_F(PreferencesDialogWidgets, TheCommandStoresAfterOkOnlyAndNeverTheSiteValues) {
  // The command does not return until the dialog closes, so the answer is queued beforehand: the
  // timer fires inside the dialog's event loop, edits the page and then presses OK or Cancel.
  const auto answer = [](bool ok) {
    QTimer::singleShot(0, [ok] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<TfrmEligPreferences*>(w);
        if (!d || !d->isVisible()) continue;
        // Row 2 is provider 19; one step up turns 17, 18, 19 into 17, 19, 18.
        d->ProviderListBox->setCurrentRow(2);
        d->BtnProviderUp->click();
        d->checkBox(kDefaultToServiceTypeRequestForm)->click();
        (ok ? d->OKBtn : d->CancelBtn)->click();
      }
    });
  };
  // 99999 has no payer row, so the dialog's list leaves it out. The stored text must lose it after
  // OK only.
  settings.PreferredUB92ServiceTypePayers = "11111|MCA|U|99999|MCA|U|";
  answer(false);
  EXPECT_FALSE(RunEligibilityPreferences(true, settings, parties));
  EXPECT_EQ(settings.PreferredUB92ServiceTypeProviders, "17|18|19|");
  // The setting starts on and the click turned the box off, so a value still on shows that Cancel
  // stored nothing.
  EXPECT_TRUE(settings.DefaultToUB92ServiceTypeRequestForm);

  answer(true);
  EXPECT_TRUE(RunEligibilityPreferences(true, settings, parties));
  EXPECT_EQ(settings.PreferredUB92ServiceTypeProviders, "17|19|18|");
  EXPECT_EQ(settings.PreferredUB92ServiceTypePayers, "11111|MCA|U|");  // the missing payer is gone
  EXPECT_FALSE(settings.DefaultToUB92ServiceTypeRequestForm);
  EXPECT_EQ(settings.PredefinedUB92ServiceTypePayers, "11111|MCA|U|");
  EXPECT_EQ(settings.Preferred1500ServiceTypeProviders, "31|32|33|");
}

}  // namespace
}  // namespace eligibility::qt
