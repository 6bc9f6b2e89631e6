// The error flash on the institutional form's window offscreen: the form's
// timers paint the control of an entry on the page shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/error_display/register_error_display.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "core/core_state.h"
#include "platform/qtgui/test_app.h"

namespace claims::institutional::error_display {
namespace {

// The line row below repeats this number as the text "77"; change both together.
constexpr long kClaim = 77;

class FlashOnWindow : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    // Qt needs its application object before any widget is made, so this precedes the form.
    platform::testing::testApp();
    DocumentTest::SetUp();
    CreateTables({"System Counters", "Edit Rules", "Field Hints"});
    addRow("UTILMAST", {{"ID_3", "500"}});
    c->SessionUserID = "CLERK1";
    form = std::make_unique<form::qt::TfrmClaimEntryUB92>(*c, ui);
    form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  }
  void TearDown() override {
    // The session is closed while the form still exists, and the form goes before the base fixture
    // tears down the core it was built on. The null test covers a SetUp that failed early.
    if (form && form->logic().session()) form->UnInitializeForm(session, false);
    form.reset();
    DocumentTest::TearDown();
  }
  std::unique_ptr<form::qt::TfrmClaimEntryUB92> form;
  framework::ClaimSession session;
};

TEST_F(FlashOnWindow, TheFormsTimersBlinkTheEntrysControl) {
  addClaim(kClaim, {{"STATUS", "ERR"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  form->logic().FormShow();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form::InstitutionalFormContext& context = form->logic().context();
  // Returns the display already registered for this context if there is one, so the entry below
  // goes through the form's own.
  const std::shared_ptr<InstitutionalErrorDisplay> display = RegisterInstitutionalErrorDisplay(context);
  ASSERT_TRUE(display);
  // Row 0 is the first line: its control is Units1 and its linked name L_UNITS(1).
  display->SetSurrogateEditValidationEntry(
      {.control = "Units1", .position = display->GetScreenPositionKey("Units1", 0, 0), .linkedName = "L_UNITS(1)"},
      {.resultCode = 2, .fieldLevel = true, .messages = "Units required"});
  context.errors->Settings.FlashEditErrors = false;
  // qWaitFor below runs the event loop, which lets the timer fire; it returns as soon as the
  // colour matches, so the 60 seconds are only an upper limit.
  context.errors->StartErrorFlash();
  // The first tick of the 500 ms timer colours it.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return context.view.colour("Units1") == context.errors->Settings.EditFieldErrorBlinkColor; }, 60000));
  // The neighbouring row has no entry and must keep the window colour.
  EXPECT_EQ(context.view.colour("Units2"), framework::kClWindow);
  context.errors->StopErrorFlash();
  // Checked without waiting, so stopping has to restore the colour at once.
  EXPECT_EQ(context.view.colour("Units1"), framework::kClWindow);
}

}  // namespace
}  // namespace claims::institutional::error_display
