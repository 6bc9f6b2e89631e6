// The Tab key on the professional claim form over a loaded claim: the line
// grid pages at its edges, empty groups are jumped over, and the error walk
// and the settings come first as they should.
#include <gtest/gtest.h>

#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/keyboard/tests/keyboard_fixture.h"
#include "claims/save/tests/reference_tables_fixture.h"

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;

// Eight lines are loaded over six visible rows, so leaving the last row's final control shifts the
// view by one line instead of moving to a seventh row. Focus and page top have to change together,
// in both directions.
TEST_F(KeyboardTest, TabFromTheLastRowScrollsTheGridAndLandsInTheNewRow) {
  ASSERT_TRUE(openWithLines(8));
  onLines("RendPhys6");
  EXPECT_FALSE(press(vkTab));
  EXPECT_EQ(view->activeControl(), "ServDateFrom6");
  EXPECT_EQ(form->paging().lineTop(), 1);
  EXPECT_EQ(shown("lblLN6"), "7");
  // Shift+Tab from the first row pages back while lines are hidden above.
  onLines("ServDateFrom1");
  press(vkTab, ssShift);
  EXPECT_EQ(view->activeControl(), "RendPhys1");
  EXPECT_EQ(form->paging().lineTop(), 0);
  // At the top it moves the normal way.
  onLines("ServDateFrom1");
  // The top is already 0, so nothing is hidden above and RendPhys1 must not be entered. Where
  // focus does go is left open.
  press(vkTab, ssShift);
  EXPECT_NE(view->activeControl(), "RendPhys1");
  EXPECT_EQ(form->paging().lineTop(), 0);
}

// One Tab press: the texts are put over the loaded claim, focus starts at from, and lands must
// hold the focus afterwards. The name becomes part of the test's name, so it has to be unique and
// free of blanks and punctuation.
struct GroupCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> texts;  // set before the key
  const char* from;
  unsigned shift;
  const char* lands;
};

class TabGroups : public KeyboardTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(TabGroups, TabJumpsOverTheEmptyRestOfAGroup) {
  const GroupCase& k = GetParam();
  ASSERT_TRUE(openWithLines(2));
  for (const auto& [control, text] : k.texts) view->setValue(control, text);
  const std::string from = k.from;
  view->showPage("tabLineDetail");
  // Asserted because after a refused focus the Tab would start from some other control and the
  // case would prove nothing.
  ASSERT_TRUE(view->setFocus(from));
  press(vkTab, k.shift);
  EXPECT_EQ(view->activeControl(), k.lands);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabGroups,
    ::testing::Values(
        GroupCase{"EmptyDiagnosesGoToTheLines", {{"DiagCode1", "I10"}}, "DiagCode3", ssNone, "ServDateFrom1"},
        GroupCase{"AFilledDiagnosisBelowMovesOn", {{"DiagCode6", "E119"}}, "DiagCode3", ssNone, "DiagCode4"},
        GroupCase{"ACodeNineToTwelveMovesOn", {{"DiagCode10", "E119"}}, "DiagCode3", ssNone, "DiagCode4"},
        GroupCase{"AFilledDiagnosisItselfMovesOn", {{"DiagCode3", "E119"}}, "DiagCode3", ssNone, "DiagCode4"},
        GroupCase{"ShiftTabNeverJumps", {}, "DiagCode3", ssShift, "DiagCode2"},
        GroupCase{"AnEmptyLineGoesToTheTotals", {}, "ServDateFrom4", ssNone, "TotalTotChgs"},
        GroupCase{"ALineWithDataMovesOn", {{"ServDateFrom2", ""}}, "ServDateFrom2", ssNone, "ServDateThru2"},
        GroupCase{"AFromDateMovesOn", {}, "ServDateFrom1", ssNone, "ServDateThru1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag governs only the group jumps: the empty DiagCode3 that would go to ServDateFrom1 now
// steps to DiagCode4, while row 6 still scrolls to top 1.
TEST_F(KeyboardTest, WithTabGroupsOffOnlyThePagingRemains) {
  ASSERT_TRUE(openWithLines(8));
  keys().tab.enableTabControlGroups = false;
  view->showPage("tabLineDetail");
  view->setFocus("DiagCode3");
  press(vkTab);
  EXPECT_EQ(view->activeControl(), "DiagCode4");
  onLines("RendPhys6");
  press(vkTab);
  EXPECT_EQ(view->activeControl(), "ServDateFrom6");
  EXPECT_EQ(form->paging().lineTop(), 1);
}

TEST_F(KeyboardTest, WhileTheErrorFlashRunsTheErrorWalkTakesTheTab) {
  ASSERT_TRUE(openWithLines(8));
  ASSERT_NE(form->context().errors, nullptr);
  form->context().errors->TabToErrorControls = true;
  form->context().errors->StartErrorFlash();
  onLines("RendPhys6");
  press(vkTab);  // no error entries: the Tab pages as without the flash
  EXPECT_EQ(form->paging().lineTop(), 1);
  EXPECT_EQ(view->activeControl(), "ServDateFrom6");
  // An empty diagnosis jumps its group as without the flash.
  view->showPage("tabLineDetail");
  view->setFocus("DiagCode3");
  press(vkTab);
  EXPECT_EQ(view->activeControl(), "ServDateFrom1");
  // With an entry listed the walk takes the Tab, and neither the paging
  // nor the groups apply.
  error_display::ProfessionalErrorDisplay* display =
      error_display::RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_NE(display, nullptr);
  claims::error_display::ErrorTarget target;
  target.control = "PCN";
  target.position = display->GetControlScreenPosition("PCN", 0, 0);
  target.linkedName = "C_PCN";
  claims::error_display::ErrorOutcome outcome;
  outcome.resultCode = 2;
  outcome.fieldLevel = true;
  outcome.messages = "PCN odd";
  // Starts from the two places that paged or jumped in the first half, so a key the walk did not
  // take would show as a scroll or as focus on ServDateFrom1.
  for (const char* from : {"RendPhys6", "DiagCode3"}) {
    SCOPED_TRACE(from);
    if (std::string_view(from) == "RendPhys6") {
      onLines(from);
    } else {
      view->showPage("tabLineDetail");
      view->setFocus(from);
    }
    // (Leaving PCN checked it again and took its entry away.)
    display->AddEditErrorEntry(target, outcome);
    const int top = form->paging().lineTop();
    EXPECT_TRUE(press(vkTab));
    EXPECT_EQ(view->activeControl(), "PCN");
    EXPECT_EQ(form->paging().lineTop(), top);
  }
  form->context().errors->StopErrorFlash();
}

// The recurring groups' edges, with the rows their unit keeps.
TEST_F(KeyboardTest, TheReferenceIdRowsPageBelowTheirLastRow) {
  ASSERT_TRUE(openWithLines(1));
  // The callback below captures this by reference, so each case sets the displayed row by
  // assigning it. The callback ignores which group is asked for.
  int displayed = 0;
  std::string pending;
  keys().ports.recurring.top = [&](GroupRef) { return displayed; };
  // The same control changes its answer with the displayed row: RefPhysIDType pages on at row 5
  // but not at 6, LineRndProvIDPayerID at 19 but not at 20, and Shift on RefPhysID pages back from
  // 3 but not from 0.
  const struct {
    const char* control;
    unsigned shift;
    int row;
    const char* target;  // "" for none
  } cases[] = {{"RefPhysIDType", ssNone, 5, "RefPhysID"},   {"RefPhysIDType", ssNone, 6, ""},
               {"RefPhysID", ssShift, 0, ""},               {"RefPhysID", ssShift, 3, "RefPhysIDType"},
               {"LineRndProvIDPayerID", ssNone, 19, "LineRndProvID"}, {"LineRndProvIDPayerID", ssNone, 20, ""},
               {"PayerInsRefNoType23", ssNone, 0, "PayerInsRefNo23"}, {"ClmPwkACN", ssNone, 0, "ClmPwkType"},
               {"LineSvdLineRef2", ssNone, 0, ""}};
  for (const auto& k : cases) {
    displayed = k.row;
    // Asks for the target directly, with no key pressed; an empty result is turned into "" to
    // compare with the table.
    const auto t = keys().tab.RowPagingTarget(k.control, k.shift != ssNone);
    EXPECT_EQ(t ? t->control : std::string(), k.target) << k.control << " at row " << k.row;
  }
}

TEST_F(KeyboardTest, TheCobWindowsPageOnlyInCobMode) {
  ASSERT_TRUE(openWithLines(1, {{"STATUS", "ERR"}, {"C_COBIND", "Y"}}));
  using Window = PagingTarget::Window;
  // A payer control carries its frame's number as the payer, 1 or 2, and its target stays in that
  // frame. The line windows have payer 0.
  const struct {
    const char* control;
    unsigned shift;
    Window window;
    int payer;
    const char* target;  // "" for none
  } cases[] = {{"FrameCobPayer1.ExtMspCasUnits3", ssNone, Window::PayerCas, 1, "FrameCobPayer1.ExtMspCasGroup3"},
               {"FrameCobPayer2.ExtMspMoaAmtAmount3", ssNone, Window::PayerMoa, 2, "FrameCobPayer2.ExtMspMoaAmtCode3"},
               {"FrameCobPayer1.ExtMspCasGroup1", ssShift, Window::PayerCas, 1, ""},  // the window at its top
               {"LineSvdCasUnits3", ssNone, Window::SvdCas, 0, "LineSvdCasGroup3"},
               {"LineSvdLineRef3", ssNone, Window::Svd, 0, "LineSvdProcDesc"},
               {"LineSvdPayerType1", ssShift, Window::Svd, 0, ""}};
  for (const auto& k : cases) {
    const auto t = keys().tab.RowPagingTarget(k.control, k.shift != ssNone);
    EXPECT_EQ(t ? t->control : std::string(), k.target) << k.control;
    if (t) {
      EXPECT_EQ(t->window, k.window) << k.control;
      EXPECT_EQ(t->payer, k.payer) << k.control;
    }
  }
  // The same control gave a target in the loop above; with COB switched off it must give none.
  form->SetCobActive(false, false);
  EXPECT_FALSE(keys().tab.RowPagingTarget("LineSvdCasUnits3", false));
}

}  // namespace
}  // namespace claims::professional::keyboard

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;

// The refused save's finding on every line walked headless, key by key: the
// line grid pages to the seventh line and on, and back.
class TabToErrorWalk : public KeyboardTest {
 protected:
  // The base set-up runs first because the edit environment is begun on c, which the base
  // provides. The one rule on L_UNITS gives each line a finding to walk to.
  void SetUp() override {
    KeyboardTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
    claims::save::testing_support::AddRule({"BSLINES", "L_UNITS", 'F', ".F.", "Units not allowed"});
  }
  void TearDown() override {
    KeyboardTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
};

TEST_F(TabToErrorWalk, EveryLinesFindingInTurnOverTheLinePages) {
  ASSERT_TRUE(openWithLines(9));
  error_display::ProfessionalErrorDisplay* display =
      error_display::RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_NE(display, nullptr);
  // Stays -1 until an L_UNITS entry is found; after that the search is skipped and later calls
  // return the same index.
  int first = -1;
  display->errorListButton.chooseEntry = [&](const edits::TEditValidationList& list) {
    for (std::size_t i = 0; i < list.size() && first < 0; ++i)
      if (list[i].LinkedName.rfind("L_UNITS", 0) == 0) first = static_cast<int>(i);
    return first;
  };
  // Starts on another page, so focus on Units1 after the refused save shows that the save brought
  // it there.
  view->showPage("tabPatient");
  click("BtnSave");
  ASSERT_TRUE(form->context().errors->ErrorFlashRunning());
  ASSERT_EQ(view->activeControl(), "Units1");
  // Taken once after the save: stepping forward through the entries must neither drop nor add one.
  const std::size_t entries = display->list().size();
  for (int line = 2; line <= 9; ++line) {
    SCOPED_TRACE("to line " + std::to_string(line));
    EXPECT_TRUE(press(vkTab));
    const int row = line - form->paging().lineTop();
    EXPECT_EQ(view->activeControl(), "Units" + std::to_string(row));
    EXPECT_EQ(shown("lblLN" + std::to_string(row)), std::to_string(line));
    EXPECT_EQ(display->list().size(), entries);
  }
  for (int line = 8; line >= 5; --line) {
    SCOPED_TRACE("back to line " + std::to_string(line));
    EXPECT_TRUE(press(vkTab, ssShift));
    const int row = line - form->paging().lineTop();
    EXPECT_EQ(view->activeControl(), "Units" + std::to_string(row));
    EXPECT_EQ(shown("lblLN" + std::to_string(row)), std::to_string(line));
  }
}

}  // namespace
}  // namespace claims::professional::keyboard
