/*
 * Checks a group of rows that keeps a stored list and shows six of its rows on a form at a time,
 * and the guards that mark a form as loading, busy, switching page or navigating. The LineGroup
 * fixture joins a headless view, a load counter and a RowGroup through callbacks: show() settles
 * the top row, then has the visible rows filled or cleared. Stored rows count from 0 and form rows
 * from 1, so a stored index is top + visible row - 1.
 */
#include "claims/framework/row_group.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "claims/framework/headless_form_view.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "platform/interaction/recording_interaction.h"

namespace claims::framework {
namespace {

struct Line {
  // 0 marks a row that was never stored; remove() then drops it without calling the callback that
  // deletes the stored record.
  std::int32_t recNo = 0;
  std::string hcpcs;
  std::vector<int> svd;  // sub-rows a new line gets at once
};

ControlTable LineGrid() {
  ControlTable t("frmLines");
  for (int k = 1; k <= 6; ++k) {
    t.add({.name = "lblLN" + std::to_string(k), .cls = ControlClass::Label});
    t.add({.name = "HCPCS" + std::to_string(k), .cls = ControlClass::Edit, .tabOrder = ControlTable::kNextTabOrder,
           .linkedField = "L_HCPCS(" + std::to_string(k) + ")"});
  }
  t.add({.name = "BtnLinesUp", .cls = ControlClass::Button});
  t.add({.name = "BtnLinesPageUp", .cls = ControlClass::Button});
  return t;
}

class LineGroup : public ::testing::Test {
 protected:
  LineGroup() : view(LineGrid()), lines({.shown = 6, .limit = 12, .labelStem = "lblLN#",
                                         .upButtons = {"BtnLinesUp", "BtnLinesPageUp"}}) {
    lines.hasData = [](const Line& l) { return !l.hcpcs.empty(); };
    // Both fill and clearRow expect the load counter to be raised while they write, so show() has
    // to enter the loading state before it touches a row and leave it afterwards.
    lines.fill = [this](FormView& v, int k, const Line& l) {
      EXPECT_TRUE(load.loading());
      v.setValue("HCPCS" + std::to_string(k), l.hcpcs);
    };
    lines.clearRow = [this](FormView& v, int k) {
      EXPECT_TRUE(load.loading());
      v.setValue("HCPCS" + std::to_string(k), "");
    };
    // Runs on rows the group makes itself, when the list grows and when a delete frees a slot, so
    // such rows start with three sub-rows.
    lines.prepare = [](Line& l) { l.svd.assign(3, 0); };
  }

  void store(int count) {
    // The list gets 12 rows first, so the rows from count on exist and are empty.
    lines.grow(12);
    for (int i = 0; i < count; ++i) lines[i] = {100 + i, "H" + std::to_string(i + 1), {0, 0, 0}};
  }

  std::string shownLabels() const {
    std::string s;
    for (int k = 1; k <= 6; ++k) s += view.value("lblLN" + std::to_string(k)) + (k < 6 ? "," : "");
    return s;
  }

  HeadlessFormView view;
  LoadCounter load;
  RowGroup<Line> lines;
};

TEST_F(LineGroup, ShowClampsToTheLimitAndGrowsByTheVisibleCount) {
  struct Case {
    int limit, top;
    int shownTop;
    const char* labels;
    bool up;
    int size;
  };
  // The top is cut to limit - 6, and the list grows by 6 until top + 6 rows exist: top 20 needs 26
  // rows and gets 30, top 3 needs 9 and gets 12. The up buttons are enabled only when the shown
  // top is above 0.
  const Case cases[] = {
      {12, 6, 6, "7,8,9,10,11,12", true, 12},   // Page Down from the top: lines 7-12
      {12, 12, 6, "7,8,9,10,11,12", true, 12},  // a further Page Down keeps the top at limit - 6
      {12, 3, 3, "4,5,6,7,8,9", true, 12},
      {6, 6, 0, "1,2,3,4,5,6", false, 6},  // the smallest limit never scrolls
      {2500, 0, 0, "1,2,3,4,5,6", false, 6},
      {2500, 20, 20, "21,22,23,24,25,26", true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.limit) + "/" + std::to_string(c.top));
    // A fresh group starts with an empty list, so its size shows the growth of this one show().
    // The view is shared by the cases, so the labels must be written anew each time.
    RowGroup<Line> g({.shown = 6, .limit = c.limit, .labelStem = "lblLN#", .upButtons = {"BtnLinesUp", "BtnLinesPageUp"}});
    g.prepare = lines.prepare;
    g.show(view, load, c.top);
    EXPECT_EQ(g.top(), c.shownTop);
    EXPECT_EQ(shownLabels(), c.labels);
    EXPECT_EQ(view.enabled("BtnLinesUp"), c.up);
    EXPECT_EQ(view.enabled("BtnLinesPageUp"), c.up);
    EXPECT_EQ(g.size(), c.size);
    for (const Line& l : g.rows()) EXPECT_EQ(l.svd.size(), 3u);  // grown rows are prepared
    EXPECT_EQ(load.value(), 0);
  }
}

TEST_F(LineGroup, FillShowsRowsWithDataAndClearsTheOthers) {
  store(8);
  // With top 3 the page shows rows 3 to 8, and row 8 has no data, so the old text in the sixth
  // form row must go.
  view.setValue("HCPCS6", "stale");
  lines.show(view, load, 3);
  EXPECT_EQ(view.value("HCPCS1"), "H4");
  EXPECT_EQ(view.value("HCPCS5"), "H8");
  EXPECT_EQ(view.value("HCPCS6"), "");
  // 7 - 3 + 1 gives form row 5. Row 2 lies above the page and gives 0, which is no form row.
  EXPECT_EQ(lines.visibleRowOf(7), 5);
  EXPECT_EQ(lines.visibleRowOf(2), 0);
  EXPECT_EQ(lines.indexOfVisible(1), 3);
}

TEST_F(LineGroup, DeleteMovesStoredRowsUpToTheFirstEmptySlot) {
  store(5);
  lines[6] = {200, "LOOSE", {}};  // after a gap: stays where it is
  lines.show(view, load, 0);
  lines.setCurrent(2);
  lines.setPosition(2);
  std::vector<int> deleted;
  ASSERT_TRUE(lines.remove(2, view, load, [&](int row) {
    deleted.push_back(row);
    return true;
  }));
  EXPECT_EQ(deleted, std::vector<int>{2});
  std::vector<std::int32_t> recNos;
  for (const Line& l : lines.rows()) recNos.push_back(l.recNo);
  // Rows 3 and 4 move up by one and row 4 becomes empty. The move stops at row 5, which had no
  // data, so record 200 keeps index 6.
  EXPECT_EQ(recNos, (std::vector<std::int32_t>{100, 101, 103, 104, 0, 0, 200, 0, 0, 0, 0, 0}));
  EXPECT_EQ(lines[4].svd.size(), 3u);  // the moved source is a fresh row
  EXPECT_EQ(lines.current(), kNoCurrentRow);
  EXPECT_EQ(lines.position(), kNoPosition);
  EXPECT_EQ(view.value("HCPCS3"), "H4");  // the page is shown again
  EXPECT_EQ(view.value("HCPCS5"), "");
}

TEST_F(LineGroup, DeleteThatCannotReachTheStoredRowChangesNothing) {
  store(3);
  lines.show(view, load, 0);
  lines.setCurrent(1);
  // A callback that returns false stops the delete before the list or the current row is changed.
  EXPECT_FALSE(lines.remove(1, view, load, [](int) { return false; }));
  EXPECT_EQ(lines[1].recNo, 101);
  EXPECT_EQ(lines.current(), 1);
  // A row never stored is removed from memory only.
  bool touched = false;
  lines[4].hcpcs = "typed";
  EXPECT_TRUE(lines.remove(4, view, load, [&](int) { return touched = true; }));
  EXPECT_FALSE(touched);
  EXPECT_EQ(lines[4].hcpcs, "");
}

TEST_F(LineGroup, ClearTakesSpansAndAll) {
  store(6);
  // Both ends of the span are included, so rows 1 and 2 go while 0 and 3 stay.
  lines.clear(1, 2);
  EXPECT_EQ(lines[0].recNo, 100);
  EXPECT_EQ(lines[1].recNo, 0);
  EXPECT_EQ(lines[2].recNo, 0);
  EXPECT_EQ(lines[3].recNo, 103);
  lines.clear(4, 99);  // out of range at the end: cut to the list
  EXPECT_EQ(lines[5].recNo, 0);
  lines.clear(3, 2);   // empty span
  EXPECT_EQ(lines[3].recNo, 103);
  // With -1 as the first row the whole list is cleared, although the last row given is 0.
  lines.clear(-1, 0);
  for (const Line& l : lines.rows()) EXPECT_EQ(l.recNo, 0);
  // grow() adds to the rows already there and returns the new size, 12 + 6; the limit of 12 does
  // not stop it.
  EXPECT_EQ(lines.grow(6), 18);
}

TEST(RowGroupPosition, PayerSlotsUse99) {
  struct Payer {
    std::int32_t recNo = 0;
  };
  RowGroup<Payer> payers({.shown = 3, .limit = 3, .noPosition = kNoPayerPosition});
  EXPECT_EQ(payers.position(), 99);
  payers.setPosition(1);
  EXPECT_TRUE(payers.positioned(1));
  payers.pendingTabTarget = "edtPayId2";
  payers.lastExitedControl = "edtPayId1";
  payers.reset();
  EXPECT_EQ(payers.position(), 99);
  EXPECT_EQ(payers.pendingTabTarget, "");
  EXPECT_EQ(payers.lastExitedControl, "");
  EXPECT_EQ(payers.current(), kNoCurrentRow);
}

TEST(FormGuards, LoadCounterRepairsAFallBelowZero) {
  platform::RecordingInteraction ui;
  // The counter's message goes to the interaction in force, so ui must be installed before the
  // counter can fall below zero.
  platform::ScopedInteraction scope(ui);
  LoadCounter load;
  load.AdjustLoadCounter(true);
  load.AdjustLoadCounter(7);  // only checks
  EXPECT_EQ(load.value(), 1);
  load.AdjustLoadCounter(false);
  EXPECT_TRUE(ui.texts().empty());
  load.AdjustLoadCounter(false);
  EXPECT_EQ(load.value(), 0);
  ASSERT_EQ(ui.texts().size(), 1u);
  EXPECT_EQ(ui.texts()[0], "Load counter is invalid. " + core::ComposeSupportPersistText(core::settings()));
  try {
    // The scope lowers the counter while the exception unwinds, so it ends at 0 and no second
    // message appears.
    LoadScope loading(load);
    throw std::runtime_error("fill failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(load.value(), 0);
  EXPECT_EQ(ui.texts().size(), 1u);
}

TEST(FormGuards, FlagScopesRefuseReentryAndRestore) {
  FormGuards g;
  {
    BusyScope outer(g.busy);
    ASSERT_TRUE(outer);
    // The inner scope finds the flag taken and converts to false; the flag stays set as long as
    // the outer scope holds it.
    BusyScope inner(g.busy);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(g.busy);
  }
  EXPECT_FALSE(g.busy);
  try {
    PageSwitchScope page(g.switchingPage);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(g.switchingPage);
  NavigationScope nav(g.navigating);
  EXPECT_TRUE(nav.taken());
}

}  // namespace
}  // namespace claims::framework
