// The advanced filter dialogs on the offscreen platform: the claim list's
// command round trip, the thru-date pre-fill, the keys (F2 by lookup kind,
// Alt+F2, Alt+F3, Esc, Enter on OK), the billing provider's exit rule, and a
// picture of each dialog.
#include <gtest/gtest.h>
#include <ftw.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "claims/operations/list/advanced/advanced_filter_form.h"
#include "claims/operations/list/advanced/tests/fake_advanced_filter_host.h"
#include "claims/operations/list/advanced/tests/fake_advanced_filter_lookups.h"
#include "claims/operations/list/qt/advanced_filter_command.h"
#include "claims/operations/list/qt/advanced_filter_dialog.h"
#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"
#include "core/core_state.h"
#include "core/gui/lookup_menus.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::list::qt {
namespace {

using advanced::FakeHost;
using advanced::FakeLookups;

// Gives each test the application, fake lookups and an interaction that records message texts, so
// that a test can drive a real dialog without a user. The lookups and the exec hook are set
// outside the fixture object, so TearDown has to take both back.
class AdvancedFilterDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    SetAdvancedFilterLookups(&lookups);
  }
  void TearDown() override {
    // The hook's lambdas capture a test's local variables by reference and must not outlive them.
    AdvancedFilterDialog::SetExec(nullptr);
    SetAdvancedFilterLookups(nullptr);
  }

  std::unique_ptr<AdvancedFilterDialog> Shown(bool professional, const ClaimListAdvancedCriteria& criteria = {}) {
    auto d = CreateAdvancedFilterDialog(professional, lookups, nullptr);
    d->LoadCriteria(criteria, true);
    d->show();
    d->activateWindow();
    // Focus and key events need an active window, so the tests wait for it here.
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
    return d;
  }
  static dbaccess::TCBEdit* Edit(AdvancedFilterDialog& d, std::string_view name) {
    return dynamic_cast<dbaccess::TCBEdit*>(d.Control(name));
  }
  static void Focus(QWidget* w) {
    w->setFocus(Qt::OtherFocusReason);
    // Events queued by the focus change are handled before the test goes on.
    QApplication::processEvents();
  }

  FakeLookups lookups;
  platform::RecordingInteraction ui;
  // Declared after ui and so destroyed before it.
  platform::ScopedInteraction scoped{ui};
};

TEST_F(AdvancedFilterDialogs, OkCopiesTheDialogBackIntoTheListAndRequeries) {
  FakeHost host;
  host.location = "TR -- transmitted only";
  host.limit = platform::delphi::EncodeDate(2024, 1, 1);
  host.criteria.transmitFrom = host.limit;
  host.criteria.payerId = "OLD";
  bool sawList = false;
  // The hook takes the place of the modal loop: it plays the user and returns the dialog's result
  // to the command.
  AdvancedFilterDialog::SetExec([&](AdvancedFilterDialog& d) {
    // Checks what the list handed over before any edit: its payer, its transmit date, and the
    // unpaid age enabled for a TR location.
    sawList = Edit(d, "CSelPayerID")->Text() == "OLD" && d.Control("CSelUnpaidAge")->isEnabled() &&
              Edit(d, "CSelTransmitFromDate")->Text() == dbaccess::DateToDisplay(host.limit);
    EXPECT_TRUE(host.busy);
    d.show();
    Edit(d, "CSelPayerID")->SetText("MCR01");
    Edit(d, "CSelTransmitFromDate")->SetText("");
    Edit(d, "CSelUnpaidAge")->SetText("30");
    d.CSelUnpaidAgeUpDown->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // counts on from the typed days
    d.BtnOK->click();
    return d.result();
  });
  BtnAdvancedClick(host, nullptr);
  EXPECT_TRUE(sawList);
  EXPECT_EQ(host.criteria.payerId, "MCR01");
  // One step up adds five days: 30 typed becomes 35.
  EXPECT_EQ(host.criteria.unpaidAgeDays, 35);
  EXPECT_EQ(host.criteria.transmitFrom, host.limit);  // cleared dates bring the limit back
  EXPECT_TRUE(host.active);
  // The list is busy from before the dialog opens until the grid has the focus again, and the
  // forced requery comes before the checks are cleared.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "apply forced", "clear checks", "update actions",
                                                  "focus grid", "idle"}));
}

TEST_F(AdvancedFilterDialogs, CancelLeavesTheListAsItWasAndABusyListOpensNothing) {
  FakeHost host;
  host.professional = true;
  host.criteria.payerId = "OLD";
  bool unpaidAgeEnabled = true;
  AdvancedFilterDialog::SetExec([&](AdvancedFilterDialog& d) {
    unpaidAgeEnabled = d.Control("CSelUnpaidAge")->isEnabled();
    EXPECT_EQ(d.objectName(), "Tfrm1500AdvSelect");
    Edit(d, "CSelPayerID")->SetText("NEW");
    d.BtnCancel->click();
    return d.result();
  });
  BtnAdvancedClick(host, nullptr);
  EXPECT_FALSE(unpaidAgeEnabled);  // location CL
  EXPECT_EQ(host.criteria.payerId, "OLD");
  // Cancel still updates the actions, returns the focus and ends the busy state, but it neither
  // requeries nor clears the checks.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"busy", "update actions", "focus grid", "idle"}));

  host.calls.clear();
  // With busy already set, the command must return before the host records any call, even a second
  // "busy".
  host.busy = true;
  BtnAdvancedClick(host, nullptr);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(AdvancedFilterDialogs, EnteringAnEmptyThruDateCopiesTheFromDateSelected) {
  auto d = Shown(false);
  const std::string date = dbaccess::DateToDisplay(platform::delphi::EncodeDate(2024, 5, 17));
  Edit(*d, "CSelServFromDate")->SetText(date);
  dbaccess::TCBEdit* thru = Edit(*d, "CSelServThruDate");
  Focus(thru);
  QApplication::processEvents();
  EXPECT_EQ(thru->Text(), date);
  // The copied date is selected, so typing replaces it.
  EXPECT_EQ(thru->selectedText().toStdString(), date);
  EXPECT_TRUE(thru->hasFocus());  // the pre-fill is no typing: no auto-tab
}

TEST_F(AdvancedFilterDialogs, F2OpensTheLookupOfTheFieldsKind) {
  auto d = Shown(false);
  // Each row gives a field, the lookup call F2 must make and the text left in the field
  // afterwards. The provider call is the UB92 one because the dialog was made with professional
  // false.
  struct Case {
    const char* control;
    const char* call;
    const char* filled;
  } cases[] = {{"CSelPayerID", "payer", "MCR01"}, {"CSelProviderID", "provider UB92", "HOSP1"},
               {"CSelTOB", "tob", "111"}};
  for (const Case& c : cases) {
    lookups.calls.clear();
    dbaccess::TCBEdit* e = Edit(*d, c.control);
    Focus(e);
    QTest::keyClick(e, Qt::Key_F2);
    EXPECT_EQ(lookups.calls, std::vector<std::string>{c.call}) << c.control;
    EXPECT_EQ(e->Text(), c.filled);
  }
  // F2 on a field without a lookup opens nothing and types nothing.
  lookups.calls.clear();
  dbaccess::TCBEdit* media = Edit(*d, "CSelMedia");
  Focus(media);
  QTest::keyClick(media, Qt::Key_F2);
  EXPECT_TRUE(lookups.calls.empty());
  EXPECT_TRUE(d->isVisible());
}

TEST_F(AdvancedFilterDialogs, AltF3CopiesTheFieldReferenceAndEscClosesNothing) {
  auto d = Shown(false);
  Focus(d->Control("CSelUserID"));
  QTest::keyClick(d->Control("CSelUserID"), Qt::Key_F3, Qt::AltModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "ABCCLAIM->CLERK");
  Focus(d->Control("chkInvertFilter"));
  QTest::keyClick(d->Control("chkInvertFilter"), Qt::Key_F3, Qt::AltModifier);
  // The check box has no field reference, and the key empties the clipboard. The text left there
  // by the first copy is what gives this check its meaning.
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

  QWidget* payer = d->Control("CSelPayerID");
  Focus(payer);
  // Alt+F2 starts the flash, and Esc then stops it, where a QDialog would by default close.
  // Visibility is checked as well because result 0 is also the value of Rejected.
  QTest::keyClick(payer, Qt::Key_F2, Qt::AltModifier);
  EXPECT_TRUE(d->FlashPopupTimer->isActive());
  QTest::keyClick(payer, Qt::Key_Escape);
  EXPECT_FALSE(d->FlashPopupTimer->isActive());
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->result(), 0);
}

TEST_F(AdvancedFilterDialogs, EnterOnABadSerialKeepsTheDialogOpenOnTheFromField) {
  auto d = Shown(false);
  dbaccess::TCBEdit* thru = Edit(*d, "CSelTransmitThruSerialNo");
  Focus(thru);
  // Zero is numeric but not greater than zero, so Enter must report it and keep the dialog open.
  // The focus goes to the From field although the bad value is in the Thru field.
  QTest::keyClicks(thru, "0");
  QTest::keyClick(thru, Qt::Key_Return);
  EXPECT_TRUE(d->isVisible());
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), "The Transmit Serial No values must be numeric and greater than zero if specified.");
  EXPECT_EQ(QApplication::focusWidget(), d->Control("CSelTransmitFromSerialNo"));
  thru->SetText("42");
  // Enter goes to the From field, which is still empty: a Thru value alone is accepted. The 42
  // comes back padded to six digits, 000042.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Criteria().transmitSerialThru, "000042");
}

TEST_F(AdvancedFilterDialogs, ATypedBillingProviderIsRefusedOnLeavingAndALookedUpOneIsKept) {
  auto d = Shown(true);
  dbaccess::TCBEdit* provider = Edit(*d, "CSelBillProvider");
  Focus(provider);
  QTest::keyClicks(provider, "grp");
  EXPECT_EQ(provider->Text(), "GRP");  // upper-case
  // Leaving with a typed value clears the field, brings the focus back and gives one message.
  QTest::keyClick(provider, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(provider->Text(), "");
  EXPECT_TRUE(provider->hasFocus());
  ASSERT_EQ(ui.texts().size(), 1u);

  // This is what the lookup will answer. F2 then fills in GRP1 and moves on to the next field, and
  // the message count stays at one because a looked-up provider passes the exit check.
  lookups.provider1500.ProviderID = "GRP1";
  lookups.provider1500.RecSeq = 502;
  QTest::keyClick(provider, Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_EQ(provider->Text(), "GRP1");
  EXPECT_EQ(QApplication::focusWidget(), d->Control("CSelServFromDate"));
  EXPECT_EQ(ui.texts().size(), 1u);
  d->BtnOK->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // The record sequence from the lookup, which the field does not show, has to reach the criteria.
  EXPECT_EQ(d->Criteria().billingProviderRecordSequence, 502);
}

// With the lookup tables of the main database in place.
class AdvancedFilterLookupLists : public AdvancedFilterDialogs {
 protected:
  // The base comes first, for the application and the lookups. The dictionary then builds the two
  // lookup tables in a new temporary folder, and LookUp gets two MEDIA values under the
  // institutional dialog's form name. A failed ASSERT here skips the test body, but TearDown still
  // runs.
  void SetUp() override {
    AdvancedFilterDialogs::SetUp();
    char templ[] = "/tmp/advanced_filter_lookup_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = std::string(templ) + "/";
    engine.SetLockAttempts(1);
    db.SetCBEngine(&engine);
    db.SetDataPath(dir);
    db.StruFile = kestr::testing::kInstallStru;
    dbaccess::TCBDataDictionary dict("cbdAdvancedFilter");
    dict.SetDataBaseName("cdbOrb");
    dict.LoadDictionary();
    ASSERT_TRUE(dict.SelectDescription("Local Lookup Values"));
    ASSERT_TRUE(dict.SelectDescription("Lookup Values"));
    dict.UpdateStructures();
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbOrb";
    t.SetFileAlias("LookUp");
    t.Open();
    for (const char* value : {"E - Electronic", "P - Paper"}) {
      t.AppendStart();
      t.ReplaceString("LK_FORM", "TfrmUB92AdvSelect");
      t.ReplaceString("LK_FIELD", "MEDIA");
      t.ReplaceString("LK_DATA", value);
      ASSERT_TRUE(t.AppendEnd());
    }
    t.Close();
    // A known colour lets the test tell the flashed fields from the others.
    core::core().settings.PopupBlinkColor = 0x00FF00;
  }
  void TearDown() override {
    // The settings outlive the fixture, so the colour set in SetUp must not reach the next test.
    core::core().settings = core::Settings{};
    db.SetCBEngine(nullptr);
    // FTW_DEPTH visits a folder's contents before the folder itself, which remove() needs because
    // it refuses a folder that is not empty. FTW_PHYS keeps the walk from following links.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
    AdvancedFilterDialogs::TearDown();
  }

  std::string dir;
  // Declared before db, so it is destroyed after the database that was given its address.
  dbaccess::TCBEngine engine{"cbeAdvancedFilter"};
  dbaccess::TCBDataBase db{"cdbOrb"};
};

TEST_F(AdvancedFilterLookupLists, AListValueGivesItsCodeAndTheFlashShowsWhichFieldsOfferOne) {
  auto d = Shown(false);
  dbaccess::TCBEdit* media = Edit(*d, "CSelMedia");
  QMenu* menu = core::gui::PopupMenuOf(media);
  ASSERT_NE(menu, nullptr);
  // One entry for each row SetUp added to LookUp.
  ASSERT_EQ(menu->actions().size(), 2);
  // The focus starts on another field, so the later check shows that choosing a value moves it to
  // the media field.
  Focus(d->Control("CSelPayerID"));
  QTest::keyClick(d->Control("CSelPayerID"), Qt::Key_F2, Qt::AltModifier);
  // Entry 1 is "P - Paper", of which the field takes the code before the dash.
  menu->actions().at(1)->trigger();
  EXPECT_EQ(media->Text(), "P");
  EXPECT_EQ(QApplication::focusWidget(), media);
  EXPECT_FALSE(d->FlashPopupTimer->isActive());  // choosing a value stops the flash

  // The timer has stopped, so one tick is run by hand to colour the fields.
  d->Form().FlashTick();
  auto colour = [&](const char* name) { return d->Control(name)->property("Colour").toUInt(); };
  EXPECT_EQ(colour("CSelMedia"), 0x00FF00u);
  EXPECT_EQ(colour("CSelPayerID"), 0x00FF00u);  // a lookup kind
  EXPECT_NE(colour("CSelSource"), 0x00FF00u);   // no values, no lookup
}

TEST_F(AdvancedFilterDialogs, Pictures) {
  // The test proves that each picture can be written, not that it looks right; the PNG files are
  // there to be looked at.
  QDir().mkpath(kestr::testing::kTestOutputDir);
  for (bool professional : {false, true}) {
    ClaimListAdvancedCriteria c;
    c.fromName = "SMITH";
    c.payerId = "MCR01";
    c.serviceFrom = platform::delphi::EncodeDate(2024, 1, 2);
    auto d = Shown(professional, c);
    const QString name = professional ? "advanced_filter_1500.png" : "advanced_filter_ub92.png";
    EXPECT_TRUE(d->grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
}

}  // namespace
}  // namespace claims::operations::list::qt
