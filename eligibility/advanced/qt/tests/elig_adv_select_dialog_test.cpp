/*
 * Drives the real dialog with simulated keys, focus changes and clicks, using a lookup stub in
 * place of the selection dialogs. One test walks through cancel, name lookup, thru-date fill,
 * Clear and auto-tab on a single QApplication, and its later steps build on the state the earlier
 * ones leave.
 */
#include "eligibility/advanced/qt/elig_adv_select_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/delphi/date_time.h"
#include "platform/testing/test_paths.h"

namespace eligibility::advanced::qt {
namespace {

namespace parties = claims::operations::list::advanced::parties;

// Picks the same patient each time and declines the payer and provider lookups. The names are
// handed over as separate parts, so the joined "O'BRIEN,PAT" expected below is the form's work.
class Patients : public claims::operations::list::advanced::AdvancedFilterLookups {
 public:
  bool SelectPatient(bool, const parties::TPatientSelectionOptions&, parties::TPatientSelection& p) override {
    p.LastName = "O'BRIEN";
    p.FirstName = "PAT";
    return true;
  }
  bool SelectReferencePayer(const parties::TPayerSelectionOptions&, parties::TPayerSelection&) override {
    return false;
  }
  bool SelectProviderUB92(const parties::TProviderSelectionOptions&, parties::TProviderSelection&) override {
    return false;
  }
  bool SelectProvider1500(const parties::TProvider1500SelectionOptions&, parties::TProvider1500Selection&) override {
    return false;
  }
  void SelectTOB(const reference::codes::assignments::TTobSelectionOptions&, std::string&) override {}
};

// QApplication keeps a reference to argc and uses argv for its whole life, so both have static
// storage.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

TEST(EligReqAdvSelectDialog, LookupClearEscapeAndOk) {
  QApplication app(argc, argv);
  Patients lookups;
  // RunEligReqAdvSelect takes its lookups from this shared setting, not from a parameter. It is
  // reset at the end because the stub is a local of this test.
  claims::operations::list::qt::SetAdvancedFilterLookups(&lookups);
  EligListAdvancedValues kept;
  kept.userId = "JOE";
  {
    // Escape keeps the list's values.
    QTimer::singleShot(0, [] {
      // Queued beforehand because exec blocks: the timer fires inside the dialog's own event loop,
      // when it is the active modal widget.
      QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(RunEligReqAdvSelect(true, kept, nullptr));
    EXPECT_EQ(kept.userId, "JOE");
  }
  TfrmEligReqAdvSelect dialog(true, lookups);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Advanced Eligibility Request List Filter Criteria");
  dialog.SetValues(kept);
  dialog.show();
  // F2 on the from-name runs the name lookup; the empty thru-name follows.
  dialog.Edit("CSelFromName")->setFocus();
  QTest::keyClick(dialog.Edit("CSelFromName"), Qt::Key_F2);
  EXPECT_EQ(dialog.Edit("CSelFromName")->Text(), "O'BRIEN,PAT");
  EXPECT_EQ(dialog.Edit("CSelThruName")->Text(), "O'BRIEN,PAT");
  // Entering the empty entry thru date takes the from date.
  dialog.DateEdit("CSelEntryFromDate")->SetDateValue(platform::delphi::EncodeDate(2024, 3, 1));
  dialog.DateEdit("CSelEntryThruDate")->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(dialog.DateEdit("CSelEntryThruDate")->GetDateValue(), platform::delphi::EncodeDate(2024, 3, 1));
  const QString out = QString::fromLatin1(kestr::testing::kTestOutputDir);
  // QPixmap::save does not create directories.
  QDir().mkpath(out);
  EXPECT_TRUE(dialog.grab().save(out + "/elig_request_adv_select.png"));
  EligListAdvancedValues v = dialog.Values();
  EXPECT_EQ(v.fromName, "O'BRIEN,PAT");
  EXPECT_EQ(v.userId, "JOE");
  // Set first, so that the check for false below proves Clear resets it.
  dialog.chkInvertFilter->setChecked(true);
  dialog.BtnClear->click();
  EXPECT_TRUE(dialog.isVisible()) << "Clear keeps the dialog open";
  v = dialog.Values();
  EXPECT_FALSE(v.Active());
  EXPECT_FALSE(v.invert);
  // A whole date typed moves on, as a full text does.
  QApplication::setActiveWindow(&dialog);
  // Without an active window focusWidget() is null, and the focus check below would say nothing
  // about auto-tab.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.DateEdit("CSelSubmitFromDate")->setFocus();
  QApplication::processEvents();
  // Typed key by key because auto-tab hangs on textEdited, which QLineEdit emits for user edits
  // and not for setText.
  QTest::keyClicks(dialog.DateEdit("CSelSubmitFromDate"), "03012024");
  // The focus must rest here: entering the thru date may fill it, and that fill must not tab on
  // again.
  EXPECT_EQ(QApplication::focusWidget(), dialog.DateEdit("CSelSubmitThruDate"));
  claims::operations::list::qt::SetAdvancedFilterLookups(nullptr);
}

}  // namespace
}  // namespace eligibility::advanced::qt
