// The error display registered on the professional form itself, over the
// claim tables: a line's entry blinks on its page only, and going to it
// pages the grid through the form's row paging.
#include <gtest/gtest.h>

#include <set>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/form/tests/form_fixture.h"

namespace claims::professional::error_display {
namespace {

using form::testing_support::FormTest;
using form::testing_support::kClaim;
using form::testing_support::Line;
using form::testing_support::Rows;

// The colour expected for field-level entries, which are the only kind these tests add.
constexpr framework::Colour kField = 255;

// Opens a claim on the full form, registers the error display there and drives it through the
// form's own paging, focus and buttons. Tests either call Open or, when they need other rows, open
// the claim and register the display themselves.
class OnTheClaimForm : public FormTest {
 protected:
  // Null until the display is registered, and not deleted by these tests.
  ProfessionalErrorDisplay* display = nullptr;
  void Open(int lines) {
    writeLobs({{"MCB", 50}});
    Rows rows;
    for (int l = 1; l <= lines; ++l) rows.push_back({"BSLINES", Line(l)});
    ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}}, rows));
    display = RegisterProfessionalErrorDisplay(form->context(), form->controls());
    ASSERT_TRUE(display);
    // The form must report through this display's own presenter, otherwise the entries added here
    // and the form's buttons would work on different objects.
    ASSERT_EQ(form->context().errors, &display->presenter());
    // Steady painting lights the fields at every tick, so one tick by hand gives a definite
    // result.
    display->presenter().Settings.FlashEditErrors = false;
  }
  // The line is 0-based and goes into both the position and row A. The control stays the first
  // row's copy whatever the line, and the display works out which copy shows it.
  void Entry(const char* control, int line) {
    display->AddEditErrorEntry({.control = control, .position = display->GetControlScreenPosition(control, 0, line),
                                .rowA = line, .linkedName = "L_FROM(1)"},
                               {.resultCode = 2, .fieldLevel = true, .messages = "Date required"});
  }
  // Starts the flash again and ticks once by hand, so the colours reflect the rows showing now.
  // Only the six ServDateFrom copies are looked at.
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
  // Index 8 lies outside the rows 0 to 5 shown at first, so nothing may be painted yet.
  Entry("ServDateFrom1", 8);  // line 9
  EXPECT_EQ(Painted(), std::vector<std::string>{});
  // Returns the name of the copy that shows the entry after paging. The grid moves to top row 6,
  // and 8 - 6 = 2 is the third copy, ServDateFrom3.
  const std::optional<std::string> shown = display->ShowErrorEntryControl(display->list()[0]);
  EXPECT_EQ(shown, std::optional<std::string>("ServDateFrom3"));
  EXPECT_EQ(form->paging().lineTop(), 6);
  EXPECT_EQ(Painted(), std::vector<std::string>{"ServDateFrom3"});
  // Paging by the form's own button must take the paint away too, although the entry is still in
  // the list.
  click("BtnLinesPageUp");
  EXPECT_EQ(Painted(), std::vector<std::string>{});
}

TEST_F(OnTheClaimForm, TabToErrorChecksTheGridRowItLeavesThroughItsExitHandlers) {
  Open(3);
  std::vector<std::string> exits;
  // Records the control name at each exit of a ProcCode copy, so the test sees both how often and
  // from where the handler ran.
  form->context().handlers.AttachRow("ProcCode", framework::ControlEvent::Exit,
                                     [&](std::string_view control) { exits.emplace_back(control); });
  Entry("ServDateFrom1", 2);
  // The search for the next error is made on the sorted list.
  edits::SortEditValidationList(display->list());
  display->presenter().StartErrorFlash();
  view->showPage("tabLineDetail");
  ASSERT_TRUE(view->setFocus("ProcCode1"));
  // Drops whatever was recorded while the page and the focus were being set up.
  exits.clear();
  EXPECT_TRUE(display->presenter().TabToError(true, display->TabHooks()));
  // The row's check before the search, then the focus leaving it.
  EXPECT_EQ(exits, (std::vector<std::string>{"ProcCode1", "ProcCode1"}));
  // Index 2 with the grid still at the top is the third copy, so no paging is needed.
  EXPECT_EQ(view->activeControl(), "ServDateFrom3");
}

// In COB mode an entry of an SVD row, of its adjustment rows and of a COB
// payer's adjustment rows opens its frame's page, pages its rows into view
// and blinks on the copy that shows it, inside its frame, and nowhere once
// its rows are paged away.
TEST_F(OnTheClaimForm, CobFrameEntriesArePagedIntoViewAndPaintedInTheirFrames) {
  // Open is not used here because the claim needs payers, SVD rows and adjustments besides its
  // line.
  writeLobs({{"MCB", 50}});
  Rows rows = {{"BSCPAYER", form::testing_support::Payer("01")}, {"BSCPAYER", form::testing_support::Payer("02")},
               {"BSLINES", Line(1)}};
  // Five SVD rows, four adjustments under the fifth and five payer adjustments: just enough for
  // each entry below to lie on a second page of three rows.
  for (int svd = 1; svd <= 5; ++svd) rows.push_back({"BSLINESC", form::testing_support::Svd(1, svd)});
  for (int cas = 1; cas <= 4; ++cas) rows.push_back({"BSCOB", form::testing_support::Cob("CL", 1, 5, cas)});
  for (int cas = 1; cas <= 5; ++cas) rows.push_back({"BSCOB", form::testing_support::Cob("CS", 0, 0, cas)});
  ASSERT_TRUE(openExisting({{"STATUS", "ERR"}, {"C_LOB", "MCB"}, {"C_COBIND", "Y"}}, rows));
  display = RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_TRUE(display);
  display->presenter().Settings.FlashEditErrors = false;
  // The COB indicator in the claim must have switched the mode on, since the frames count only
  // then.
  ASSERT_TRUE(form->context().cobActive);
  // Each payer's frame has its own copies of the fields, so the name is built for payer 2 rather
  // than written out.
  const std::string payerCas = cobframes::CobPayerControl(2, "ExtMspCasGroup1");
  // The meaning of A, B and C depends on the frame. For line entries they are line, SVD row and
  // adjustment, while for the payer frame A is the adjustment row. With three rows a page, SVD
  // index 4 under top 3 is copy 2, and adjustment index 3 under top 3 is copy 1.
  const struct {
    std::string control;
    int a, b, c;
    std::string shown;
  } entries[] = {{"LineSvdPaidAmount1", 0, 4, 0, "LineSvdPaidAmount2"},  // line 1, SVD row 5
                 {"LineSvdCasGroup1", 0, 4, 3, "LineSvdCasGroup1"},     // its fourth adjustment
                 {payerCas, 4, 0, 0, cobframes::CobPayerControl(2, "ExtMspCasGroup2")}};  // payer 2, row 5
  for (const auto& e : entries) {
    SCOPED_TRACE(e.control);
    display->AddEditErrorEntry({.control = e.control, .position = display->GetControlScreenPosition(e.control, 0, e.a),
                                .rowA = e.a, .rowB = e.b, .rowC = e.c, .linkedName = e.control},
                               {.resultCode = 2, .fieldLevel = true, .messages = "Adjustment odd"});
    const edits::TEditValidationRecord* entry = nullptr;
    // Found by linked name, which equals the control here, so the check doesn't depend on where
    // the list puts a new entry.
    for (std::size_t i = 0; i < display->list().size(); ++i)
      if (display->list()[i].LinkedName == e.control) entry = &display->list()[i];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(display->ShowErrorEntryControl(*entry), std::optional<std::string>(e.shown));
  }
  // Read after all three visits, so this also checks that going to a later entry leaves the paging
  // of the earlier ones alone.
  EXPECT_EQ(view->currentPage("PageControlExtPayer"), "tabExtPayerSecondaryMedicare");
  EXPECT_EQ(form->paging().payerCasTop(2), 3);
  EXPECT_EQ(form->paging().svdTop(), 3);
  // The adjustments shown are those of the current SVD row, so that row must be selected as well
  // as paged into view.
  EXPECT_EQ(form->paging().currentSvd(), 4);
  EXPECT_EQ(form->paging().svdCasTop(), 3);
  // Goes through all data controls of the form, so paint on a wrong copy or in another payer's
  // frame fails the comparison too.
  const auto painted = [&] {
    display->presenter().StartErrorFlash();
    display->presenter().FlashErrorTimerTimer();
    std::set<std::string> on;
    for (const framework::ControlSpec& c : form->controls().controls())
      if (framework::IsDataClass(c.cls) && view->colour(c.name) == kField) on.insert(c.name);
    return on;
  };
  EXPECT_EQ(painted(), (std::set<std::string>{"LineSvdPaidAmount2", "LineSvdCasGroup1",
                                              cobframes::CobPayerControl(2, "ExtMspCasGroup2")}));
  // The SVD rows paged back: row 5's entry shows nowhere, while its
  // adjustments stay those of the current SVD row until they are paged too.
  form->paging().ShowLineSvdPage(0, 0);
  EXPECT_EQ(painted(), (std::set<std::string>{"LineSvdCasGroup1", cobframes::CobPayerControl(2, "ExtMspCasGroup2")}));
  form->paging().ShowLineSvdCasPage(0, 4, 0);
  EXPECT_EQ(painted(), (std::set<std::string>{cobframes::CobPayerControl(2, "ExtMspCasGroup2")}));
}

TEST_F(OnTheClaimForm, TheErrorListButtonGoesToTheChosenEntry) {
  Open(10);
  Entry("ServDateFrom1", 8);  // line 9
  display->AddEditErrorEntry({.control = "PCN", .position = display->GetControlScreenPosition("PCN", 0, 0),
                              .linkedName = "C_PCN"},
                             {.resultCode = 2, .fieldLevel = true, .messages = "PCN odd"});
  edits::SortEditValidationList(display->list());
  int shown = 0, choice = -1;
  // Stands in for the list dialog. It reads choice by reference, so each case sets its own answer,
  // and -1 means that nothing was chosen.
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
    // Starts on a page that holds neither entry, so the focus can only be right if the page was
    // changed.
    view->showPage("tabPayer");
    if (c.byButton) {
      click("BtnErrorList");
    } else {
      // The hook must ask the chooser and go to the entry just as the button does.
      form->context().hooks.showErrorList(true);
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

// Dividing a position by the container span drops the place within the container and leaves the
// container's rank.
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
  // The run is begun before the entry is added, and the buttons change only when UpdateButtons is
  // called.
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
  // COB mode is on so that payer 2's OTAF field is reached through its COB frame.
  form->SetCobActive(true, true);
  // A named string, because the table below keeps only the pointer from c_str().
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
    // Leaves the new entry as the only one, so list()[0] below is this case's.
    edits::ClearEditValidationList(display->list());
    display->AddEditErrorEntry({.control = c.control, .position = display->GetControlScreenPosition(c.control, 0, 0),
                                .linkedName = c.control},
                               {.resultCode = 2, .fieldLevel = true, .messages = "Wrong"});
    // None of the cases expects tabPatient, so a main page left over from the case before can't
    // pass for the right one.
    view->showPage("tabPatient");
    const std::optional<std::string> shown = display->ShowErrorEntryControl(display->list()[0]);
    EXPECT_EQ(shown, std::optional<std::string>(c.control));
    EXPECT_EQ(view->currentPage("PageControl1"), c.mainPage);
    if (*c.payerPage) {
      EXPECT_EQ(view->currentPage("PageControlExtPayer"), c.payerPage);
    }
  }
  // Reads the inner page that the last case, LineLocalField1, left open.
  EXPECT_EQ(view->currentPage("PageControlLines"), "tabLineLocalFields");
}

}  // namespace
}  // namespace claims::professional::error_display
