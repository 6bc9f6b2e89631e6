// The error display registered on the professional form itself, over the
// claim tables: a line's entry blinks on its page only, and going to it
// pages the grid through the form's row paging.
#include <gtest/gtest.h>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::error_display {
namespace {

using form::testing_support::FormTest;
using form::testing_support::kClaim;
using form::testing_support::Line;
using form::testing_support::Rows;

constexpr framework::Colour kField = 255;

class OnTheClaimForm : public FormTest {
 protected:
  ProfessionalErrorDisplay* display = nullptr;
  void Open(int lines) {
    writeLobs({{"MCB", 50}});
    Rows rows;
    for (int l = 1; l <= lines; ++l) rows.push_back({"BSLINES", Line(l)});
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, rows));
    display = RegisterProfessionalErrorDisplay(form->context(), form->controls());
    ASSERT_TRUE(display);
    ASSERT_EQ(form->context().errors, &display->presenter());
    display->presenter().Settings.FlashEditErrors = false;
  }
  void Entry(const char* control, int line) {
    display->AddEditErrorEntry({.control = control, .position = display->GetControlScreenPosition(control, 0, line),
                                .rowA = line, .linkedName = "L_FROM(1)"},
                               {.resultCode = 2, .fieldLevel = true, .messages = "Date required"});
  }
  std::vector<std::string> Painted() {
    display->presenter().StartErrorFlash();
    display->presenter().FlashErrorTimerTimer();
    std::vector<std::string> painted;
    for (int r = 1; r <= 6; ++r)
      if (view->colour("ServDateFrom" + std::to_string(r)) == kField) painted.push_back("ServDateFrom" + std::to_string(r));
    return painted;
  }
};

TEST_F(OnTheClaimForm, ALineEntryBlinksOnItsPageAndIsPagedIntoView) {
  Open(10);
  Entry("ServDateFrom1", 8);  // line 9
  EXPECT_EQ(Painted(), std::vector<std::string>{});
  const std::optional<std::string> shown = display->ShowErrorEntryControl(display->list()[0]);
  EXPECT_EQ(shown, std::optional<std::string>("ServDateFrom3"));
  EXPECT_EQ(form->paging().lineTop(), 6);
  EXPECT_EQ(Painted(), std::vector<std::string>{"ServDateFrom3"});
  click("BtnLinesPageUp");
  EXPECT_EQ(Painted(), std::vector<std::string>{});
}

TEST_F(OnTheClaimForm, TabToErrorChecksTheGridRowItLeavesThroughItsExitHandlers) {
  Open(3);
  std::vector<std::string> exits;
  form->context().handlers.AttachRow("ProcCode", framework::ControlEvent::Exit,
                                     [&](std::string_view control) { exits.emplace_back(control); });
  Entry("ServDateFrom1", 2);
  edits::SortEditValidationList(display->list());
  display->presenter().StartErrorFlash();
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("ProcCode1"));
  exits.clear();
  EXPECT_TRUE(display->presenter().TabToError(true, display->TabHooks()));
  // The row's check before the search, then the focus leaving it.
  EXPECT_EQ(exits, (std::vector<std::string>{"ProcCode1", "ProcCode1"}));
  EXPECT_EQ(view->activeControl(), "ServDateFrom3");
}

TEST_F(OnTheClaimForm, TheErrorListButtonGoesToTheChosenEntry) {
  Open(10);
  Entry("ServDateFrom1", 8);  // line 9
  display->AddEditErrorEntry({.control = "PCN", .position = display->GetControlScreenPosition("PCN", 0, 0),
                              .linkedName = "C_PCN"},
                             {.resultCode = 2, .fieldLevel = true, .messages = "PCN odd"});
  edits::SortEditValidationList(display->list());
  int shown = 0, choice = -1;
  display->errorListButton.chooseEntry = [&](const edits::TEditValidationList& list) {
    EXPECT_EQ(list.size(), 2u);
    ++shown;
    return choice;
  };
  const struct {
    const char* what;
    bool byButton;
    int choice;
    const char* focused;
    const char* message;
  } cases[] = {
      {"the button, nothing chosen: the first entry", true, -1, "PCN", "PCN odd"},
      {"the button, line 9's entry", true, 1, "ServDateFrom3", "Date required"},
      {"the save's call", false, 1, "ServDateFrom3", "Date required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shown = 0;
    choice = c.choice;
    view->showPage("tabPayer");
    if (c.byButton) {
      click("BtnErrorList");
    } else {
      form->context().hooks.showErrorList();
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view->activeControl(), c.focused);
    EXPECT_EQ(display->presenter().LastErrorControl, c.focused);
    EXPECT_EQ(view->value("lblErrorMessage"), c.message);
  }
  // Busy with another command: nothing.
  form->context().guards.busy = true;
  shown = 0;
  view->setValue("lblErrorMessage", "");
  click("BtnErrorList");
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(view->value("lblErrorMessage"), "");
  form->context().guards.busy = false;
}

TEST_F(OnTheClaimForm, TheFormsPagesFallInTheirPanels) {
  Open(1);
  const struct {
    const char* control;
    std::int64_t rank;
  } cases[] = {{"PCN", 1},     {"ServDateFrom3", 3}, {"Mod3", 5},          {"LinePurSvcsID", 10},
               {"LineFacilityName", 12}, {"LineLocalField1", 17}, {"ExtPayerCity2", 72}};
  for (const auto& c : cases)
    EXPECT_EQ(display->GetControlScreenPosition(c.control, 0, 0) / framework::kContainerSpan, c.rank) << c.control;
  // The grid's rows share their columns.
  EXPECT_EQ(display->GetControlScreenPosition("ServDateFrom1", 0, 40),
            display->GetControlScreenPosition("ServDateFrom4", 0, 40));
}

TEST_F(OnTheClaimForm, SaveWithIsWithheldForAFatalLobOrPcnEntry) {
  Open(1);
  display->presenter().BeginValidationRun();
  display->AddEditErrorEntry({.control = "PCN", .position = display->GetControlScreenPosition("PCN", 0, 0),
                              .linkedName = "C_PCN"},
                             {.resultCode = 3, .fieldLevel = true, .messages = "PCN required", .fatalList = "|0|"});
  display->presenter().UpdateButtons();
  EXPECT_FALSE(view->visible("BtnSaveWithErrors"));
  EXPECT_TRUE(view->visible("BtnErrorList"));
  EXPECT_EQ(view->value("BtnErrorList"), "Error List");
  // Not fatal: offered.
  display->AddEditErrorEntry({.control = "PCN", .position = display->GetControlScreenPosition("PCN", 0, 0),
                              .linkedName = "C_PCN"},
                             {.resultCode = 2, .fieldLevel = true, .messages = "PCN odd"});
  display->presenter().UpdateButtons();
  EXPECT_TRUE(view->visible("BtnSaveWithErrors"));
  EXPECT_EQ(view->value("BtnSaveWithErrors"), "Save With &Errors");
}

}  // namespace
}  // namespace claims::professional::error_display

namespace claims::professional::error_display {
namespace {

// Going to an entry opens the pages of its control on the form itself.
TEST_F(OnTheClaimForm, GoingToAnEntryOpensThePagesOfItsControl) {
  Open(1);
  form->SetCobActive(true, true);
  const std::string otaf = cobframes::CobPayerControl(2, "ExtMspOTAF");
  const struct {
    const char* control;
    const char* mainPage;
    const char* payerPage;  // "" when not asked
  } cases[] = {
      {otaf.c_str(), "tabPayerExt", "tabExtPayerSecondaryMedicare"},
      {"ExtPayerCity2", "tabPayerExt", "tabExtPayerSecondary"},
      {"InsDOB3", "tabPayerExt", "tabExtPayerTertiary"},
      {"PayerLocal21", "tabPayerExt", "tabPayerLocalFields"},
      {"InsAddr21", "tabPayer", ""},
      {"LineLocalField1", "tabLines", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_TRUE(view->hasControl(c.control));
    edits::ClearEditValidationList(display->list());
    display->AddEditErrorEntry({.control = c.control, .position = display->GetControlScreenPosition(c.control, 0, 0),
                                .linkedName = c.control},
                               {.resultCode = 2, .fieldLevel = true, .messages = "Wrong"});
    view->showPage("tabPatient");
    const std::optional<std::string> shown = display->ShowErrorEntryControl(display->list()[0]);
    EXPECT_EQ(shown, std::optional<std::string>(c.control));
    EXPECT_EQ(view->currentPage("PageControl1"), c.mainPage);
    if (*c.payerPage) {
      EXPECT_EQ(view->currentPage("PageControlExtPayer"), c.payerPage);
    }
  }
  EXPECT_EQ(view->currentPage("PageControlLines"), "tabLineLocalFields");
}

}  // namespace
}  // namespace claims::professional::error_display
