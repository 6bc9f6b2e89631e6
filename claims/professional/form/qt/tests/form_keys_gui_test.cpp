// The keys and bottom buttons of the real window: Enter as the Save key when
// the user asks for it, "Cancel &Run" in a processing run, the error list
// after a save, and service dates that lie ahead.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTest>

#include <string>

#include "claims/professional/form/qt/tests/program_session.h"

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramSession;

class FormKeys : public ProgramSession {
 protected:
  void TearDown() override {
    core::core().settings.EnterKeySavesClaim = false;
    core::core().settings.EnableClaimEditErrorAutoDisplay = autoDisplay_;
    ProgramSession::TearDown();
  }
  int errorListsShown() const {
    int n = 0;
    for (const platform::RecordedCall& call : ui.calls())
      if (call.caption == "error list") ++n;
    return n;
  }
  const bool autoDisplay_ = core::core().settings.EnableClaimEditErrorAutoDisplay;
  bool told(const std::string& part) const {
    for (const std::string& t : ui.texts())
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
};

// With the setting on, Enter in an edit saves the claim and closes the form;
// with it off, Enter moves to the next field.
TEST_F(FormKeys, EnterSavesTheClaimOnlyWhenTheSettingSaysSo) {
  for (const bool saves : {false, true}) {
    SCOPED_TRACE(saves);
    core::core().settings.EnterKeySavesClaim = saves;
    ui.clear();
    std::string focused;
    bool open = false;
    whenShown([&](TfrmClaimEntry1500& form) {
      type(form, "tabPatient", "PatLName", saves ? "ENTERED" : "MOVED");
      QTest::keyClick(form.view().widget("PatLName"), Qt::Key_Return);
      QApplication::processEvents();
      focused = form.view().activeControl();
      open = form.isVisible();
      if (open) {
        ui.answerNext(platform::ModalResult::yes);
        click(form, "BtnClose");
      }
    });
    claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
    EXPECT_EQ(open, !saves);
    if (saves) {
      EXPECT_EQ(storedOf(6, "C_PATLNAME"), "ENTERED");
    } else {
      EXPECT_EQ(focused, "PatFName");
      EXPECT_EQ(storedOf(6, "C_PATLNAME"), "SMITH");
    }
  }
}

// "Cancel &Run" of a claim shown by the processing run stops the run and
// closes the form.
TEST_F(FormKeys, CancelRunStopsTheRunAndClosesTheForm) {
  bool shown = false;
  whenShown([&](TfrmClaimEntry1500& form) {
    shown = form.view().visible("BtnCancelRun");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnCancelRun");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, true, nullptr);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(core::core().ProcessingRunCancelled);
}

// A save of a new claim that finds errors opens the error list only when the
// site asks for it; the button opens it always.
TEST_F(FormKeys, ASaveWithErrorsOpensTheErrorListOnlyWhenTheSiteAsks) {
  for (const bool autoDisplay : {false, true}) {
    SCOPED_TRACE(autoDisplay);
    core::core().settings.EnableClaimEditErrorAutoDisplay = autoDisplay;
    claims::professional::ClaimEntry::FreeClaim();  // the form reads the setting when it is made
    ui.clear();
    int afterSave = -1, afterButton = -1;
    bool refused = false;
    whenShown([&](TfrmClaimEntry1500& form) {
      type(form, "tabPatient", "PatLName", "KEYED");
      click(form, "BtnSave");  // refused: the claim has no payer
      refused = form.isVisible();
      afterSave = errorListsShown();
      click(form, "BtnErrorList");
      afterButton = errorListsShown();
      ui.answerNext(platform::ModalResult::yes);
      click(form, "BtnClose");
    });
    claims::professional::ClaimEntry::EnterClaim();
    EXPECT_TRUE(refused);
    EXPECT_EQ(afterSave, autoDisplay ? 1 : 0);
    EXPECT_EQ(afterButton, afterSave + 1);
  }
}

// A service date a month ahead is taken without the future-date error.
TEST_F(FormKeys, AServiceDateAheadIsNoError) {
  const QDate ahead = QDate::currentDate().addMonths(1);
  std::string message;
  whenShown([&](TfrmClaimEntry1500& form) {
    type(form, "tabLineDetail", "ServDateFrom1", ahead.toString(QStringLiteral("MMddyyyy")).toLatin1().constData());
    QTest::keyClick(form.view().widget("ServDateFrom1"), Qt::Key_Tab);
    QApplication::processEvents();
    message = form.view().value("lblErrorMessage");
    click(form, "BtnSave");
    if (form.isVisible() && form.view().visible("BtnSaveWithErrors")) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  EXPECT_EQ(message.find("Future"), std::string::npos) << message;
  EXPECT_FALSE(told("Future Service From Date Not Allowed"));
}

}  // namespace
}  // namespace claims::professional::form::qt
