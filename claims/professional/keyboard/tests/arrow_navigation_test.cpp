// Up and Down in the professional claim form's line grid over a loaded
// claim, and the automatic advance of a full edit.
#include <gtest/gtest.h>

#include "claims/framework/position_search.h"
#include "claims/professional/keyboard/tests/keyboard_fixture.h"

namespace claims::professional::keyboard {
namespace {

using namespace testing_support;

// One key press in the grid. The tops are zero-based line indexes, while the digit in a control
// name is the visible row, counted from 1.
struct ArrowCase {
  const char* name;
  int lines;
  int top;
  const char* from;
  int key;
  const char* lands;
  int topAfter;
};

class Arrows : public KeyboardTest, public ::testing::WithParamInterface<ArrowCase> {};

// The page is set before the focus, so that the named control already shows the intended line. The
// key must be consumed in every case, even where nothing moves.
TEST_P(Arrows, MoveInTheColumnAndPageAtTheEdges) {
  const ArrowCase& k = GetParam();
  ASSERT_TRUE(openWithLines(k.lines));
  form->paging().ShowLinePage(k.top);
  onLines(k.from);
  EXPECT_TRUE(press(k.key));
  EXPECT_EQ(view->activeControl(), k.lands);
  EXPECT_EQ(form->paging().lineTop(), k.topAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, Arrows,
    ::testing::Values(ArrowCase{"DownToTheRowBelow", 4, 0, "ProcCode3", vkDown, "ProcCode4", 0},
                      ArrowCase{"UpToTheRowAbove", 4, 0, "Charges4", vkUp, "Charges3", 0},
                      ArrowCase{"DownOnAFilledLastRowPages", 8, 0, "ProcCode6", vkDown, "ProcCode6", 1},
                      ArrowCase{"DownOnAnEmptyLastRowPagesWithNothingBelow", 3, 0, "Units6", vkDown, "Units6", 1},
                      ArrowCase{"UpOnTheFirstRowPagesBack", 12, 3, "ProcCode1", vkUp, "ProcCode1", 2},
                      ArrowCase{"UpAtTheTopStays", 4, 0, "ProcCode1", vkUp, "ProcCode1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The search itself: a grid with a wide edit below two narrow ones.
TEST(PositionSearch, TheCandidateIsTheEditUnderTheCurrentLeft) {
  using framework::PositionedControl;
  // Bounds are left, top, width and height; the flag tells whether the entry may be landed on. The
  // cases below refer to entries by index, so a new entry belongs at the end.
  const std::vector<PositionedControl> list = {
      {"a1", {0, 0, 100, 24}, true},   {"b1", {100, 0, 100, 24}, true}, {"c1", {200, 0, 100, 24}, true},
      {"wide", {0, 30, 250, 24}, true}, {"c2", {250, 30, 50, 24}, true}, {"label", {0, 60, 100, 24}, false},
      {"a3", {0, 90, 100, 24}, true}};
  // From b1 the left edge 100 falls inside wide, which spans 0 to 250. From c2 the left edge 250
  // lies in c1, 200 to 300. The label is passed over in both directions, and an empty name means
  // that there is no candidate.
  const struct {
    std::size_t from;
    bool forward;
    const char* lands;
  } cases[] = {{1, true, "wide"}, {2, true, "wide"}, {3, true, "a3"}, {4, false, "c1"}, {3, false, "a1"},
               {6, false, "wide"}, {6, true, ""}, {0, false, ""}};
  for (const auto& k : cases)
    EXPECT_EQ(framework::FindControlByPosition(list, k.from, k.forward), k.lands)
        << list[k.from].name << (k.forward ? " down" : " up");
}

// Inside a row the focus moves at once; at the row's end a Tab is posted instead, so that the
// paging and group rules get their turn. The focus stays on RendPhys4 because the posted key is
// not delivered here.
TEST_F(KeyboardTest, AFullEditMovesOnAndARowEndPostsATab) {
  ASSERT_TRUE(openWithLines(4));
  keys().ports.shouldAutoTab = [](std::string_view) { return true; };
  onLines("Mod13");
  form->ControlEvent("Mod13", framework::ControlEvent::Change);
  EXPECT_EQ(view->activeControl(), "Mod23");
  EXPECT_TRUE(view->postedKeys().empty());
  onLines("RendPhys4");
  form->ControlEvent("RendPhys4", framework::ControlEvent::Change);
  ASSERT_EQ(view->postedKeys().size(), 1u);
  EXPECT_EQ(view->postedKeys().front().key, vkTab);
  EXPECT_EQ(view->activeControl(), "RendPhys4");
}

// Without the window's test the grid's own lengths decide: a modifier is
// full at two characters, the rendering provider at fifteen.
TEST_F(KeyboardTest, TheGridsLengthsMakeAnEditFull) {
  ASSERT_TRUE(openWithLines(4));
  // Clearing the hook is what brings the grid's own lengths into play.
  keys().ports.shouldAutoTab = nullptr;
  const struct {
    const char* control;
    const char* typed;
    const char* lands;  // "" : stays, a Tab posted
    bool posted;
  } cases[] = {{"Mod13", "2", "Mod13", false},
               {"Mod13", "22", "Mod23", false},
               {"RendPhys4", "R1234567890123", "RendPhys4", false},
               {"RendPhys4", "R12345678901234", "RendPhys4", true}};
  // The values sit on both sides of the limit: one and two characters for the modifier, 14 and 15
  // for the provider.
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.control) + " '" + k.typed + "'");
    onLines(k.control);
    view->setValue(k.control, k.typed);
    form->ControlEvent(k.control, framework::ControlEvent::Change);
    EXPECT_EQ(view->activeControl(), k.lands);
    EXPECT_EQ(view->postedKeys().size(), k.posted ? 1u : 0u);
    // Drains the queue into a handler that does nothing, so a posted Tab is not counted in a
    // following case.
    view->deliverPostedKeys([](const std::string&, FormKey) {});
  }
}

// The hook reports every edit as full, so the loading flag alone accounts for the focus staying.
TEST_F(KeyboardTest, NoAdvanceWhileAClaimLoads) {
  ASSERT_TRUE(openWithLines(4));
  keys().ports.shouldAutoTab = [](std::string_view) { return true; };
  onLines("Mod13");
  form->document().loading = true;
  form->ControlEvent("Mod13", framework::ControlEvent::Change);
  form->document().loading = false;
  EXPECT_EQ(view->activeControl(), "Mod13");
  EXPECT_TRUE(view->postedKeys().empty());
}

TEST_F(KeyboardTest, F8GoesToTheNextLineThroughTheRowEnd) {
  ASSERT_TRUE(openWithLines(8));
  onLines("ProcCode6");
  EXPECT_TRUE(press(vkF8));
  EXPECT_EQ(view->activeControl(), "ServDateFrom6");
  EXPECT_EQ(form->paging().lineTop(), 1);
}

}  // namespace
}  // namespace claims::professional::keyboard
