/*
 * Tests the display and its presenter on the small fixture form, where the fake rows say what is
 * visible and log each paging request. Most tests add entries, set the visible rows, then either
 * tick the flash by hand and read the colours or go to an entry and read the calls, pages and
 * returned control. The Tab tests also sort the list and start the flash before moving, as the
 * search works on that state. Rows are 0-based in entries and hooks but 1-based in control names,
 * so copy = row - top + 1.
 */
#include "claims/professional/error_display/professional_error_display.h"

#include <gtest/gtest.h>

#include "claims/professional/error_display/tests/fixture_form.h"

namespace claims::professional::error_display {
namespace {

using framework::kClBtnFace;
using framework::kClWindow;
using testing::Form;

// Field-level entries paint in the first colour, entries on the whole record in the second.
constexpr framework::Colour kField = 255, kRecord = 0xFF00FF;

// Inherits the form, so each test starts with a fresh table, view and list and uses them by name.
struct Display : ::testing::Test, Form {
  // The colour each control ends with after one tick of a steady flash.
  void SteadyTick() {
    presenter.Settings.FlashEditErrors = false;
    presenter.StartErrorFlash();
    presenter.FlashErrorTimerTimer();
  }
};

TEST_F(Display, PagedRowsPaintTheCopyShowingTheEntryOrNothing) {
  const struct {
    const char* what;
    testing::Place place;
    const char* painted;  // "" none
  } cases[] = {
      {"line 4 while lines 3-8 show", {"ServDateFrom1", 3, 0, 0, {{"Lines", 2}}, {}, false}, "ServDateFrom2"},
      {"line 4 while lines 5-10 show", {"ServDateFrom1", 3, 0, 0, {{"Lines", 4}}, {}, false}, ""},
      {"line 6 on the last visible row", {"ProcCode1", 5, 0, 0, {{"Lines", 0}}, {}, false}, "ProcCode6"},
      {"second claim PWK row while shown", {"ClmPwkType", 1, 0, 0, {}, {{"ClmPwk", 1}}, false}, "ClmPwkType"},
      {"second claim PWK row while the first shows", {"ClmPwkType", 1, 0, 0, {}, {{"ClmPwk", 0}}, false}, ""},
      {"line details of the current line", {"LineDetailNote", 2, 0, 0, {}, {{"Lines", 2}}, false}, "LineDetailNote"},
      {"line details of another line", {"LineDetailNote", 2, 0, 0, {}, {{"Lines", 1}}, false}, ""},
      {"line ID row shown for its line", {"LineOrdProvID", 2, 1, 0, {}, {{"Lines", 2}, {"RefId:ORDL", 1}}, false},
       "LineOrdProvID"},
      {"line ID row, another slot shown", {"LineOrdProvID", 2, 1, 0, {}, {{"Lines", 2}, {"RefId:ORDL", 0}}, false},
       ""},
      {"referring ID row shown", {"RefPhysIDType", 3, 0, 0, {}, {{"RefId:REFC", 3}}, false}, "RefPhysIDType"},
      {"referring ID row not shown", {"RefPhysIDType", 3, 0, 0, {}, {{"RefId:REFC", 2}}, false}, ""},
      {"payer 2 CAS row 5 on rows 4-6", {"ExtMspCasReason1", 4, 0, 0, {{"PayerCas2", 3}}, {}, true},
       "ExtMspCasReason2"},
      {"payer 2 CAS row 5 on rows 1-3", {"ExtMspCasReason1", 4, 0, 0, {{"PayerCas2", 0}}, {}, true}, ""},
      {"attachment page of the current line", {"AmbWeight", 1, 0, 0, {}, {{"Lines", 1}}, false}, "AmbWeight"},
      {"unlisted parent", {"OnTabSheet", 7, 0, 0, {}, {}, false}, "OnTabSheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces both the list and the shown rows, so nothing carries over from the case before.
    Enter(c.place);
    SteadyTick();
    // Checks all data controls and not just the expected one, so an entry painted on two copies
    // fails as well. The surrogate anchors are left out.
    for (const framework::ControlSpec& s : table.controls()) {
      if (!framework::IsDataClass(s.cls) || s.cls == framework::ControlClass::Anchor) continue;
      EXPECT_EQ(view.colour(s.name), s.name == c.painted ? kField : kClWindow) << s.name;
    }
    // Stops the flash so that the next case starts with unpainted fields.
    presenter.StopErrorFlash();
  }
}

TEST_F(Display, TheFlashPaintsSteadilyOrBlinksAndStopsOnAnEmptyList) {
  // Both fields start in button face, but only PCN has an entry; the pair shows that being listed
  // decides whether such a field is painted.
  view.setColour("ReadOnlyLooking", kClBtnFace);
  view.setColour("PCN", kClBtnFace);
  Entry("PCN", 0, 0, 0, false);
  Entry("PatientLastName", 0);
  for (bool blink : {false, true}) {
    SCOPED_TRACE(blink);
    // Set while the flash is stopped, so each pass runs in one mode from its first tick.
    presenter.Settings.FlashEditErrors = blink;
    presenter.StartErrorFlash();
    for (int tick = 0; tick < 3; ++tick) {
      presenter.FlashErrorTimerTimer();
      // A steady flash is lit at each tick. A blinking one starts lit, so ticks 0 and 2 are lit
      // and tick 1 is dark.
      const bool lit = !blink || tick % 2 == 0;
      EXPECT_EQ(view.colour("PatientLastName"), lit ? kField : kClWindow) << tick;
      EXPECT_EQ(view.colour("PCN"), lit ? kRecord : kClWindow) << tick;  // listed: painted though button face
      EXPECT_EQ(view.colour("ReadOnlyLooking"), kClBtnFace) << tick;      // not listed: spared
    }
    presenter.StopErrorFlash();
  }
  // An empty list: the next tick restores the window colour and stops.
  presenter.Settings.FlashEditErrors = false;
  presenter.StartErrorFlash();
  presenter.FlashErrorTimerTimer();
  // Emptied only after a tick has painted, so there is a colour to restore.
  edits::ClearEditValidationList(list);
  presenter.FlashErrorTimerTimer();
  EXPECT_FALSE(presenter.ErrorFlashRunning());
  EXPECT_EQ(view.colour("PatientLastName"), kClWindow);
}

TEST_F(Display, KeysOrderLinesAndKeepContainersApart) {
  // The arguments are R then S; for the grid S is the line.
  const auto key = [&](const char* c, int r, int s) { return display.GetControlScreenPosition(c, r, s); };
  // One line is worth 100 and neighbouring columns differ by 1, so the fifteen columns of a line
  // stay clear of the next line.
  EXPECT_EQ(key("ProcCode1", 0, 8) - key("ProcCode1", 0, 7), 100);
  EXPECT_EQ(key("ServDateTo1", 0, 7) - key("ServDateFrom1", 0, 7), 1);  // columns of one line stay together
  EXPECT_EQ(key("ServDateFrom1", 0, 7), key("ServDateFrom3", 0, 7));  // every visible row: the same columns
  EXPECT_GT(key("TotalCharges", 0, 0), key("ProcCode1", 0, 2'499));
  EXPECT_LT(key("BeforeGrid", 0, 0), key("ServDateFrom1", 0, 0));
  // Line 450's details (S the line) and beyond stay before the next container.
  for (int line : {399, 400, 449, 450, 2'499})
    EXPECT_LT(key("LineDetailNote", 0, line), key("LineExt2Field", 0, 0)) << line;
  // The largest values tried here for an ID row, line index 450 with slot 20, still stay within
  // their container's span.
  EXPECT_LT(key("LineOrdProvIDPayerID", 450, 20), key("LineExt2Field", 0, 0));
  // The COB frame counts only in COB mode; otherwise it sorts with the unlisted.
  rows.cobActive = true;
  // Taken while COB mode is on, since the same call gives another key once the flag is cleared.
  const std::int64_t inFrame = key("ExtMspCasGroup1", 0, 1);
  rows.cobActive = false;
  EXPECT_LT(inFrame, key("OnTabSheet", 0, 0));
  // Outside COB mode the frame falls back to the rank of its plain parent panel.
  EXPECT_EQ(key("ExtMspCasGroup1", 0, 1) / framework::kContainerSpan, 214);
}

// The worst result in the list picks the caption: 3 gives the fatal one, 2 the error one, and 1
// alone the informational one. A fatal result hides the button only when its linked name is C_PCN
// or C_LOB; on C_NAME the button stays.
TEST_F(Display, SaveWithAndErrorListButtons) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> entries;  // linked name, result
    bool visible;
    const char* saveWith;
    const char* errorList;
  } cases[] = {
      {"fatal on C_PCN", {{"C_PCN", 3}, {"C_NAME", 2}}, false, "Sav&e With Fatal", "Error List"},
      {"fatal on C_LOB", {{"C_LOB", 3}}, false, "Sav&e With Fatal", "Error List"},
      {"fatal elsewhere", {{"C_NAME", 3}}, true, "Sav&e With Fatal", "Error List"},
      {"errors", {{"C_NAME", 2}, {"C_PCN", 1}}, true, "Save With &Errors", "Error List"},
      {"informational only", {{"C_NAME", 1}, {"C_PCN", 1}}, true, "Save With &Info", "Info List"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    edits::ClearEditValidationList(list);
    presenter.BeginValidationRun();
    // All entries sit on one control and differ in linked name and result, the two things the
    // buttons depend on.
    for (const auto& [linked, result] : c.entries) Entry("PatientLastName", 0, 0, 0, true, result, linked);
    presenter.UpdateButtons();
    EXPECT_EQ(view.visible("BtnSaveWithErrors"), c.visible);
    EXPECT_EQ(view.value("BtnSaveWithErrors"), c.saveWith);
    EXPECT_EQ(view.value("BtnErrorList"), c.errorList);
    EXPECT_TRUE(view.visible("BtnErrorList"));
    // Ending the run must hide the list button again, which also resets it for the next case.
    presenter.EndValidationRun();
    EXPECT_FALSE(view.visible("BtnErrorList"));
  }
  // The professional stop does nothing while the flash is not running.
  view.setValue("lblErrorMessage", "kept");
  presenter.StopErrorFlash();
  EXPECT_EQ(view.value("lblErrorMessage"), "kept");
}

// Going to an entry: the pages, the paging and the control that shows it.
TEST_F(Display, ShowErrorEntryControlPagesTheRowIntoView) {
  const struct {
    const char* what;
    testing::Place place;
    const char* shown;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> pages;
  } cases[] = {
      {"line 9 while lines 1-6 show", {"ServDateFrom1", 8, 0, 0, {{"Lines", 0}}, {}, false}, "ServDateFrom3",
       {"page Lines 6"}, {{"PageControl1", "tabLines"}, {"PageControlLines", "tabLineDetail"}}},
      {"line 8 already shown", {"ProcCode1", 7, 0, 0, {{"Lines", 6}}, {}, false}, "ProcCode2", {},
       {{"PageControl1", "tabLines"}}},
      {"fourth CAS row of payer 2", {"ExtMspCasGroup1", 3, 0, 0, {{"PayerCas2", 0}}, {}, true}, "ExtMspCasGroup1",
       {"page PayerCas2 3"},
       {{"PageControl1", "tabPayerExt"}, {"PageControlExtPayer", "tabExtPayerSecondaryMedicare"}}},
      {"second ordering-provider ID row of line 3", {"LineOrdProvIDType", 2, 1, 0, {{"Lines", 0}}, {{"RefId:ORDL", 0}},
       false}, "LineOrdProvIDType", {"select Lines 2", "select RefId:ORDL 1"},
       {{"PageControl1", "tabLines"}, {"PageControlLines", "tabLineDetailExt"}}},
      {"line 14's details page the grid", {"LineDetailNote", 13, 0, 0, {{"Lines", 0}}, {}, false}, "LineDetailNote",
       {"page Lines 12", "select Lines 13"}, {{"PageControlLines", "tabLineDetailExt"}}},
      {"second referring ID row", {"RefPhysID", 1, 0, 0, {}, {{"RefId:REFC", 0}}, false}, "RefPhysID",
       {"select RefId:REFC 1"}, {{"PageControl1", "tabPatient"}}},
      {"claim PWK row already shown", {"ClmPwkCode", 2, 0, 0, {}, {{"ClmPwk", 2}}, false}, "ClmPwkCode", {},
       {{"PageControl1", "tabExtPatient2"}}},
      {"unlisted parent", {"OnTabSheet", 0, 0, 0, {}, {}, false}, "OnTabSheet", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Enter(c.place);
    // The returned name is the copy showing the row, which can differ from the control stored in
    // the entry.
    const std::optional<std::string> shown = display.ShowErrorEntryControl(list[0]);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, c.shown);
    EXPECT_EQ(rows.calls, c.calls);
    // Only the page controls named by the case are compared; the view is shared, so others may
    // still show an earlier case's page.
    for (const auto& [pageControl, page] : c.pages) EXPECT_EQ(view.currentPage(pageControl), page) << pageControl;
    // The guard must be released after each visit, also when no page was opened.
    EXPECT_FALSE(guards.switchingPage);
  }
  EXPECT_EQ(rows.lastLineControl, "ServDateFrom2");  // line 14 on the page of lines 13-18
}

TEST_F(Display, AnAttachmentPageThatDoesNotApplyStopsTheFlash) {
  std::vector<int> shownFor;
  bool applies = false;
  // Refuses until applies is set, and after that accepts lines below index 4, so the entry on
  // index 2 passes.
  display.hooks.attachmentApplies = [&](std::string_view control, int line) {
    EXPECT_EQ(control, "AmbWeight");
    return applies && line < 4;
  };
  // Records the line, to show that the page is asked for only once the attachment applies.
  display.hooks.showAttachmentPage = [&](std::string_view, int line) { shownFor.push_back(line); };
  Entry("AmbWeight", 2);
  // Filled beforehand so that clearing it can be seen.
  view.setValue("lblErrorMessage", "msg AmbWeight");
  presenter.StartErrorFlash();
  // A refused page gives no control, stops the flash and empties the label, without asking for the
  // page.
  EXPECT_FALSE(display.ShowErrorEntryControl(list[0]).has_value());
  EXPECT_FALSE(presenter.ErrorFlashRunning());
  EXPECT_EQ(view.value("lblErrorMessage"), "");
  EXPECT_TRUE(shownFor.empty());
  applies = true;
  // The same entry now succeeds, and its line becomes the current one as well.
  EXPECT_EQ(display.ShowErrorEntryControl(list[0]), std::optional<std::string>("AmbWeight"));
  EXPECT_EQ(shownFor, std::vector<int>{2});
  EXPECT_EQ(rows.current["Lines"], 2);
}

// Adds what tabbing needs: a log of the exit handlers run on the way and a current row for the
// referring ID.
struct TabToError : Display {
  std::vector<std::string> exits;
  TabToError() {
    display.hooks.runExit = [this](std::string_view handler, std::string_view control) {
      // Exit handlers run by the search must find the navigating guard set.
      EXPECT_TRUE(guards.navigating);
      exits.push_back(std::string(handler) + " " + std::string(control));
    };
    rows.current["RefId:REFC"] = 0;
  }
  // Tab (or Shift+Tab) from a control: handled, and where the focus is then.
  std::pair<bool, std::string> Tab(const char* from, bool forward) {
    view.setFocus(from);
    const bool handled = presenter.TabToError(forward, display.TabHooks());
    return {handled, view.activeControl()};
  }
  // Entries are on row 0. The list is sorted because the search goes by position, and the flash
  // must be running for it.
  void Errors(std::initializer_list<const char*> controls) {
    edits::ClearEditValidationList(list);
    for (const char* c : controls) Entry(c, 0);
    edits::SortEditValidationList(list);
    presenter.StartErrorFlash();
  }
};

// RefPhysID and RefPhysIDType form one row lying between the two errors. Tab inside the row is
// left to the form; only leaving it at either end runs the row's exit check and jumps to an error.
// Beyond the last or first error the search wraps round.
TEST_F(TabToError, RecurringIdRowPassesInsideAndJumpsFromItsEnds) {
  Errors({"PatientLastName", "PCN"});
  const struct {
    const char* from;
    bool forward;
    bool handled;
    const char* to;
    std::vector<std::string> exits;
  } cases[] = {
      {"RefPhysID", true, false, "RefPhysID", {}},                                    // inside the row: a plain Tab
      {"RefPhysIDType", true, true, "PCN", {"RecRefIDExit RefPhysIDType"}},           // its last control
      {"RefPhysIDType", false, false, "RefPhysIDType", {}},                           // back inside the row
      {"RefPhysID", false, true, "PatientLastName", {"RecRefIDExit RefPhysID"}},      // back from its first
      {"PCN", true, true, "PatientLastName", {}},                                     // the last error wraps
      {"PatientLastName", false, true, "PCN", {}},                                    // Shift+Tab wraps back
      {"TotalCharges", false, true, "PCN", {}},                                       // backward from after both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.forward ? " Tab" : " Shift+Tab"));
    exits.clear();
    const auto [handled, at] = Tab(c.from, c.forward);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(at, c.to);
    EXPECT_EQ(exits, c.exits);
  }
  // The last case ended on PCN, and the label must follow the focus.
  EXPECT_EQ(view.value("lblErrorMessage"), "msg PCN");
}

// The only error is the field being left, so wrapping round finds no other place and the key is
// left to the form in both directions.
TEST_F(TabToError, AnEqualPositionMovesNormally) {
  Errors({"PCN"});
  EXPECT_EQ(Tab("PCN", true), std::make_pair(false, std::string("PCN")));
  EXPECT_EQ(Tab("PCN", false), std::make_pair(false, std::string("PCN")));
  EXPECT_EQ(Tab("PatientLastName", true), std::make_pair(true, std::string("PCN")));
}

// A numbered copy takes its row from the page: top 3 and copy 2 give 3 + 2 - 1 = 4.
// LineSvdProcDesc has no number and takes the current row, 5. R is the current line, 4, in both
// cases.
TEST_F(TabToError, ACobLineRowIsCheckedAndLeftBeforeTheSearch) {
  rows.cobActive = true;
  rows.current["Lines"] = 4;
  rows.current["Svd"] = 5;
  rows.first["Svd"] = 3;
  const struct {
    const char* from;
    const char* exit;  // "" none
    int r, s;
  } cases[] = {{"LineSvdProcCode2", "LineSvdItemExit LineSvdProcCode2", 4, 4},
               {"LineSvdProcDesc", "", 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    exits.clear();
    view.setFocus(c.from);
    // TabPosition does more than compute a key: it runs the exit check and moves the focus to the
    // button, as the next lines verify.
    EXPECT_EQ(display.TabPosition(c.from, true), display.GetControlScreenPosition(c.from, c.r, c.s));
    EXPECT_EQ(exits, *c.exit ? std::vector<std::string>{c.exit} : std::vector<std::string>{});
    EXPECT_EQ(view.activeControl(), "BtnLineSvdDown");
    // The guard that the exit handler needed must be released again on return.
    EXPECT_FALSE(guards.navigating);
  }
}

TEST_F(TabToError, TheNextEntrysRowIsPagedIntoView) {
  Errors({"ServDateFrom1", "PatientLastName"});
  // The grid row's exit check runs first; the entry is line 1 (A = 0).
  EXPECT_EQ(Tab("TotalCharges", false), std::make_pair(true, std::string("ServDateFrom1")));
  edits::ClearEditValidationList(list);
  Entry("ServDateFrom1", 8);  // line 9
  Entry("PatientLastName", 0);
  edits::SortEditValidationList(list);
  EXPECT_EQ(Tab("PatientLastName", true), std::make_pair(true, std::string("ServDateFrom3")));
  EXPECT_EQ(rows.first["Lines"], 6);
  EXPECT_EQ(view.value("lblErrorMessage"), "msg ServDateFrom1");
  exits.clear();
  // From a later column of line 9, back: the line row is checked first,
  // then its earlier column is the entry before.
  EXPECT_EQ(Tab("ProcCode3", false), std::make_pair(true, std::string("ServDateFrom3")));
  EXPECT_EQ(exits, std::vector<std::string>{"LineItemOnExit ProcCode3"});
  exits.clear();
  // Now the focus is on the entry's own position, which doesn't count as earlier, so the search
  // goes on to PatientLastName.
  EXPECT_EQ(Tab("ServDateFrom3", false), std::make_pair(true, std::string("PatientLastName")));
}

}  // namespace
}  // namespace claims::professional::error_display
