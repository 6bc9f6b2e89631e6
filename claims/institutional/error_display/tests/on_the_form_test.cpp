// The error display registered on the institutional form itself, over the
// claim tables: an entry of a line off the page blinks once paging shows it.
#include <gtest/gtest.h>

#include "claims/institutional/error_display/register_error_display.h"
#include "claims/institutional/form/tests/form_fixture.h"

namespace claims::institutional::error_display {
namespace {

constexpr long kClaim = 77;
constexpr framework::Colour kField = 255;

core::testing::FieldValues Line(int line) {
  return {{"CLAIM", std::to_string(kClaim)}, {"LINE", std::to_string(line)}, {"L_REVCD", "0250"},
          {"L_UNITS", "1"}, {"L_TOTCHGS", "12.5"}};
}

class OnTheClaimForm : public form::testing_support::FormTest {};

TEST_F(OnTheClaimForm, ALineEntryBlinksOnItsPageOnly) {
  addClaim(kClaim, {{"STATUS", "ERR"}});
  for (int line = 1; line <= 12; ++line) addRow("BCLINES", Line(line));
  ASSERT_TRUE(openClaim(kClaim));
  form::InstitutionalFormContext& context = form->context();
  const std::shared_ptr<InstitutionalErrorDisplay> display = RegisterInstitutionalErrorDisplay(context);
  ASSERT_TRUE(display);
  form->document().copy.lines.setLimit(450);  // as the claim's LOB would
  framework::ErrorPresenter& presenter = *context.errors;
  presenter.Settings.FlashEditErrors = false;
  display->SetSurrogateEditValidationEntry(
      {.control = "Units1", .position = display->GetScreenPositionKey("Units1", 0, 11), .rowA = 11,
       .linkedName = "L_UNITS(1)"},
      {.resultCode = 2, .fieldLevel = true, .messages = "Units required"});
  presenter.StartErrorFlash();
  presenter.FlashErrorTimerTimer();
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(view->colour("Units" + std::to_string(r)), framework::kClWindow) << r;
  form->BtnLinesClick("BtnLinesPageDown");
  ASSERT_EQ(form->document().copy.lines.top(), 8);
  presenter.FlashErrorTimerTimer();
  EXPECT_EQ(view->colour("Units4"), kField);
  EXPECT_EQ(view->colour("Revcd4"), framework::kClWindow);
  form->BtnLinesClick("BtnLinesPageUp");
  presenter.FlashErrorTimerTimer();
  EXPECT_EQ(view->colour("Units4"), framework::kClWindow);
  // The error list button, through the program's window: the keyboard
  // commands' reveal pages the lines to an entry off the page.
  int windows = 0;
  claims::error_display::ProgramErrorListWindow() = [&windows](const edits::TEditValidationList&) {
    ++windows;
    return 0;
  };
  view->setValue("lblErrorMessage", "");
  form->ButtonClick("BtnErrorList");
  EXPECT_EQ(view->value("lblErrorMessage"), "Units required");
  EXPECT_EQ(view->activeControl(), "Units4");
  EXPECT_EQ(form->document().copy.lines.top(), 8);
  form->BtnLinesClick("BtnLinesPageDown");
  form->ButtonClick("BtnErrorList");
  EXPECT_EQ(view->value("lblErrorMessage"), "Units required");
  EXPECT_EQ(view->activeControl(), "Units4");
  EXPECT_EQ(windows, 2);
  claims::error_display::ProgramErrorListWindow() = nullptr;
}

TEST_F(OnTheClaimForm, AControlAloneReachesTheSurrogateTable) {
  addClaim(kClaim, {{"STATUS", "ERR"}});
  ASSERT_TRUE(openClaim(kClaim));
  const std::shared_ptr<InstitutionalErrorDisplay> display = RegisterInstitutionalErrorDisplay(form->context());
  ASSERT_TRUE(display);
  const auto& target = form->context().hooks.errorTarget;
  // The form's own surrogate table, then one a test puts in.
  EXPECT_EQ(target("ClmPwkSurrogateFirstEmptyLine"), "ClmPwkType");
  display->mapSurrogate = [](ErrorTarget& t) {
    if (t.control != "ClmPwkSurrogateFirstEmptyLine") return false;
    t.control = "ClmPwkType";
    return true;
  };
  EXPECT_EQ(target("ClmPwkSurrogateFirstEmptyLine"), "ClmPwkType");
  EXPECT_EQ(target("PCN"), "PCN");
}

}  // namespace
}  // namespace claims::institutional::error_display
