/*
 * Tests how the institutional error display orders, paints and withholds entries, first over a
 * small hand-built control table and then over the form's real one. A test records an entry
 * through the display, moves the working copy's pages or current rows, fires the flash timer by
 * hand and compares the colours left in a headless view. The display learns the visible rows and
 * frames through its hooks, which the first fixture sets before it calls Attach. Entries keep
 * their document row throughout, so paging changes only the control that shows them.
 */
#include "claims/institutional/error_display/institutional_error_display.h"

#include <gtest/gtest.h>

#include <map>

#include "claims/error_display/tests/fixture_controls.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/headless_form_view.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::error_display {
namespace {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlTable;
using framework::kClWindow;
using framework::RowStem;

// kField paints a field-level entry and kRecord one recorded with fieldLevel false; where a
// control has both, kField is expected.
constexpr framework::Colour kField = 255, kRecord = 0xFF00FF;

using claims::error_display::testing::Edit;
using claims::error_display::testing::Rows;

// The containers and row groups of the institutional form the display reads.
ControlTable Form() {
  // The parent names and row-group codes must match those in the shown-row rules and the screen
  // positions, or a control would fall under no rule written for it.
  ControlTable t("frmClaimEntryUB92");
  for (const char* box : {"ScrollBoxPatient", "ScrollBoxLines", "grpLineDetails", "grpLineDetailsSupProviders",
                          "grpLineDetailsPwk", "grpLineMspInfoAnsi", "grpLineMspInfoAnsiMisc", "grpPayerMspInfoAnsi",
                          "ScrollBoxDiagnosis", "grpExtPatientClmPwk", "ScrollBoxHomeHealth", "tabSheetGeneral"})
    t.add({.name = box, .cls = ControlClass::Panel});
  Edit(t, "PatientName", "ScrollBoxPatient");
  Edit(t, "LOB", "ScrollBoxPatient", 0, "C_LOB");
  Edit(t, "PCN", "ScrollBoxPatient", 0, "C_PCN");
  Edit(t, "TOB", "ScrollBoxPatient", 0, "C_TOB");
  // The # in each name takes the row number and the group code rises with the row, so Revcd1 to
  // Revcd8 carry 200 to 207.
  Rows(t, "lines", "ScrollBoxLines", 200, {"Revcd#", "Units#"}, 8);
  Edit(t, "TotalTotChgs", "ScrollBoxLines");
  Edit(t, "ProcDesc", "grpLineDetails");
  Edit(t, "LineOperPhysID", "grpLineDetailsSupProviders", 490);
  Edit(t, "LineOperPhysIDType", "grpLineDetailsSupProviders", 490);
  Edit(t, "LineOperPhysIDPayerID", "grpLineDetailsSupProviders", 490);
  Rows(t, "linePwk", "grpLineDetailsPwk", 320, {"LinePwkType#", "LinePwkCode#"}, 3);
  Rows(t, "svd", "grpLineMspInfoAnsi", 300, {"LineSvdPayerType#", "LineSvdRevCode#"}, 3);
  Edit(t, "LineSvdProcDesc", "grpLineMspInfoAnsi");
  Rows(t, "svdCas", "grpLineMspInfoAnsiMisc", 310, {"LineSvdCasGroup#", "LineSvdCasReason#"}, 3);
  Rows(t, "cas", "grpPayerMspInfoAnsi", 100,
       {"ExtMspCasGroup#", "ExtMspCasReason#", "ExtMspCasAmount#", "ExtMspCasUnits#"}, 3);
  Edit(t, "ExtMspMoaAmtCode1", "grpPayerMspInfoAnsi", 105);
  Edit(t, "AttPhysID", "ScrollBoxDiagnosis", 440);
  Edit(t, "AttPhysIDType", "ScrollBoxDiagnosis", 440);
  Edit(t, "ClmPwkType", "grpExtPatientClmPwk", 400);
  Edit(t, "HomeHealthAgency", "ScrollBoxHomeHealth");
  Edit(t, "OnTabSheet", "tabSheetGeneral");
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label});
  t.add({.name = "BtnSaveWithErrors", .cls = ControlClass::Button, .caption = "Save With &Errors"});
  t.add({.name = "BtnErrorList", .cls = ControlClass::Button, .caption = "Error List"});
  return t;
}

// Takes the place of the form's frame lookup. The table has a single payer panel and this puts it
// in payer 2's frame, so its rows follow copy.payers[1].
int FrameOf(const framework::ControlSpec& c) {
  if (c.parent == "grpPayerMspInfoAnsi") return framework::kCobPayerFrame2;
  if (c.parent == "grpLineMspInfoAnsi" || c.parent == "grpLineMspInfoAnsiMisc") return framework::kCobLineFrame;
  return framework::kFormFrame;
}

// The member order matters: the view is built on the table, the presenter on the view, table, refs
// and list, and the display on the presenter, so each must be declared after what it is given.
struct Display : ::testing::Test {
  ControlTable table = Form();
  framework::HeadlessFormView view{table};
  framework::ControlRefs refs;
  edits::TEditValidationList list;
  framework::ErrorPresenter presenter{view, table, refs, list};
  framework::LoadCounter load;
  document::WorkingCopy copy;
  InstitutionalErrorDisplay display{table, list, presenter};
  bool cob = false;
  // The groups the working copy does not keep.
  std::map<std::string, int, std::less<>> first, current;

  Display() {
    claims::error_display::ShownRows rest;
    // A group a test has not set is shown from row 0, and has -1 as its current row, which equals
    // no entry's row because rows count from 0.
    rest.first = [this](std::string_view g) {
      auto it = first.find(g);
      return it == first.end() ? 0 : it->second;
    };
    rest.current = [this](std::string_view g) {
      auto it = current.find(g);
      return it == current.end() ? -1 : it->second;
    };
    display.hooks.rows = WorkingCopyRows(copy, rest);
    display.hooks.frameOf = FrameOf;
    display.hooks.cobActive = [this] { return cob; };
    display.Attach();
    copy.lines.setLimit(450);
    copy.lines.show(view, load, 0);
  }
  std::int64_t Key(const char* control, int row, int subRow) {
    return display.GetScreenPositionKey(control, row, subRow);
  }
  // The position is taken from row a alone, so entries that differ only in b or c sort as equal; b
  // and c matter only to whether the entry is shown. The linked name falls back to the control's
  // name, and only result 3 carries a fatal list.
  void Entry(const char* control, int a, int b = 0, int c = 0, bool fieldLevel = true, int result = 2,
             const char* linked = nullptr) {
    display.SetSurrogateEditValidationEntry(
        {.control = control, .position = Key(control, 0, a), .rowA = a, .rowB = b, .rowC = c,
         .linkedName = linked ? linked : control},
        {.resultCode = result, .fieldLevel = fieldLevel, .messages = "msg", .fatalList = result == 3 ? "|0|" : ""});
  }
  // The controls painted by one tick of a steady flash.
  std::map<std::string, framework::Colour> Painted() {
    // With flashing off the paint is steady, so one timer call made by hand is enough and the
    // outcome does not hang on the blink phase.
    presenter.Settings.FlashEditErrors = false;
    presenter.StartErrorFlash();
    presenter.FlashErrorTimerTimer();
    std::map<std::string, framework::Colour> painted;
    for (const framework::ControlSpec& s : table.controls())
      if (s.cls == ControlClass::Edit && view.colour(s.name) != kClWindow) painted[s.name] = view.colour(s.name);
    return painted;
  }
};

using Painting = std::map<std::string, framework::Colour>;

// The entry is recorded under Revcd1 with row 11. With row 8 at the top it is 11 - 8 = 3 rows
// down, which is the fourth control, Revcd4; tops 0 and 16 show rows 0-7 and 16-23, so nothing is
// painted.
TEST_F(Display, ALineOffThePageBlinksOnlyOnceItsPageShows) {
  Entry("Revcd1", 11);  // line 12
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(Painted(), Painting{});
  copy.lines.show(view, load, 8);  // lines 9-16
  EXPECT_EQ(Painted(), (Painting{{"Revcd4", kField}}));
  copy.lines.show(view, load, 16);
  EXPECT_EQ(Painted(), Painting{});
}

// Each case sets one entry's rows against one state of paging and expects a single painted control
// or none. For CAS row 5, a = 4 is the current line, b = 3 the current SVD row and c = 4 lies one
// below casTop = 3, so LineSvdCasReason2 lights up.
TEST_F(Display, PagedRowsOfTheLineDetailsCobFramesAndClaimGroups) {
  const struct {
    const char* what;
    const char* control;
    // Document rows counted from 0: a is compared first, and b and c narrow it down within that
    // row.
    int a, b, c;
    // What the working copy shows. A line or svd of -1 means no current row; the three tops are
    // the first rows of the SVD, line CAS and payer CAS pages.
    int line, svd, svdTop, casTop, payerCasTop;
    // Rows of groups the working copy does not keep, handed to the fixture's maps.
    std::vector<std::pair<std::string, int>> first, current;
    bool cob;
    const char* painted;  // "" none
  } cases[] = {
      {"line details, current line", "ProcDesc", 4, 0, 0, 4, -1, 0, 0, 0, {}, {}, false, "ProcDesc"},
      {"line details, other line", "ProcDesc", 4, 0, 0, 3, -1, 0, 0, 0, {}, {}, false, ""},
      {"line OPRL row shown", "LineOperPhysIDType", 4, 2, 0, 4, -1, 0, 0, 0, {}, {{"RefId:OPRL", 2}}, false,
       "LineOperPhysIDType"},
      {"line OPRL row not the role's current", "LineOperPhysIDType", 4, 2, 0, 4, -1, 0, 0, 0, {}, {{"RefId:OPRL", 1}},
       false, ""},
      {"line paperwork row 5 on rows 4-6", "LinePwkCode1", 4, 4, 0, 4, -1, 0, 0, 0, {{"LinePwk", 3}}, {}, false,
       "LinePwkCode2"},
      {"line paperwork row 5 on rows 1-3", "LinePwkCode1", 4, 4, 0, 4, -1, 0, 0, 0, {{"LinePwk", 0}}, {}, false, ""},
      {"SVD row 4 on rows 4-6", "LineSvdRevCode1", 4, 3, 0, 4, 3, 3, 0, 0, {}, {}, true, "LineSvdRevCode1"},
      {"SVD row 4, another line", "LineSvdRevCode1", 5, 3, 0, 4, 3, 3, 0, 0, {}, {}, true, ""},
      {"SVD field of the current SVD row", "LineSvdProcDesc", 4, 3, 0, 4, 3, 3, 0, 0, {}, {}, true,
       "LineSvdProcDesc"},
      {"SVD field of another SVD row", "LineSvdProcDesc", 4, 2, 0, 4, 3, 3, 0, 0, {}, {}, true, ""},
      {"CAS row 5 of the current SVD row", "LineSvdCasReason1", 4, 3, 4, 4, 3, 3, 3, 0, {}, {}, true,
       "LineSvdCasReason2"},
      {"CAS row of another SVD row", "LineSvdCasReason1", 4, 2, 4, 4, 3, 3, 3, 0, {}, {}, true, ""},
      {"payer 2 CAS row 2 on rows 1-3", "ExtMspCasAmount1", 1, 0, 0, -1, -1, 0, 0, 0, {}, {}, true,
       "ExtMspCasAmount2"},
      {"payer 2 CAS row 2 on rows 4-6", "ExtMspCasAmount1", 1, 0, 0, -1, -1, 0, 0, 3, {}, {}, true, ""},
      {"COB panels off", "ExtMspCasAmount1", 1, 0, 0, -1, -1, 0, 0, 0, {}, {}, false, ""},
      {"attending ID row current", "AttPhysIDType", 1, 0, 0, -1, -1, 0, 0, 0, {}, {{"RefId:ATTC", 1}}, false,
       "AttPhysIDType"},
      {"attending ID row not current", "AttPhysIDType", 1, 0, 0, -1, -1, 0, 0, 0, {}, {{"RefId:ATTC", 0}}, false, ""},
      {"claim paperwork row current", "ClmPwkType", 2, 0, 0, -1, -1, 0, 0, 0, {}, {{"ClmPwk", 2}}, false,
       "ClmPwkType"},
      {"claim paperwork row not current", "ClmPwkType", 2, 0, 0, -1, -1, 0, 0, 0, {}, {{"ClmPwk", 1}}, false, ""},
      {"a control on a tab sheet", "OnTabSheet", 3, 0, 0, -1, -1, 0, 0, 0, {}, {}, false, "OnTabSheet"},
  };
  // The cases index rows 3 and 4 of the lines, so the copy must cover them before the loop.
  copy.CoverLines(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case; a current row left from the one before could light a control that
    // should stay dark.
    first.clear();
    current.clear();
    for (const auto& [g, v] : c.first) first[g] = v;
    for (const auto& [g, v] : c.current) current[g] = v;
    cob = c.cob;
    copy.currentLine = c.line;
    if (c.line >= 0) {
      document::LineRow& line = copy.lines[c.line];
      line.svd.show(view, load, c.svdTop);
      line.svd.setCurrent(c.svd);
      // The CAS rows belong to one SVD row, so without a current SVD row there is no page to set.
      if (c.svd >= 0) line.svd[c.svd].cas.show(view, load, c.casTop);
    }
    copy.payers[1].cas.show(view, load, c.payerCasTop);
    // Leaves this case's entry as the only one that can paint.
    edits::ClearEditValidationList(list);
    Entry(c.control, c.a, c.b, c.c);
    const Painting painted = Painted();
    const Painting expected = *c.painted ? Painting{{c.painted, kField}} : Painting{};
    EXPECT_EQ(painted, expected);
    // Stopping puts the window colour back, so the next case starts with nothing painted.
    presenter.StopErrorFlash();
  }
}

// Two controls of one line get equal keys, so the sort must leave them in the order they were
// recorded: Units1 stays ahead of Revcd1, although PatientName, recorded last, moves to the front.
TEST_F(Display, OneRowsColumnsShareTheirKeyAndKeepTheirOrder) {
  // Revenue code and units of line 5: the row's group code, not the column.
  EXPECT_EQ(Key("Revcd1", 0, 4), Key("Units1", 0, 4));
  // Container 2, then row 4 at 100 a row, then the group code 200 of the line rows. Row 5 adds
  // another 100, so no column of row 4 can pass it.
  EXPECT_EQ(Key("Revcd1", 0, 4), 2 * framework::kContainerSpan + 400 + 200);
  EXPECT_LT(Key("Units1", 0, 4), Key("Revcd1", 0, 5));
  Entry("Units1", 4);
  Entry("Revcd1", 4);
  Entry("PatientName", 0);
  edits::SortEditValidationList(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(refs.Name(list[0].Control), "PatientName");
  EXPECT_EQ(refs.Name(list[1].Control), "Units1");
  EXPECT_EQ(refs.Name(list[2].Control), "Revcd1");
}

// The CAS columns do count in the key, unlike those of the line rows: row 1 gives 100 and the four
// columns add 0 to 3 in container 44.
TEST_F(Display, PayerTwosCasRowAndTheUnlistedParent) {
  cob = true;
  const char* columns[] = {"ExtMspCasGroup1", "ExtMspCasReason1", "ExtMspCasAmount1", "ExtMspCasUnits1"};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(Key(columns[column], 0, 1), 44 * framework::kContainerSpan + 100 + column) << columns[column];
  // Every listed container, whatever its rows, sorts before a control on a tab sheet.
  const std::int64_t last = Key("OnTabSheet", 0, 0);
  // 214 is the rank given to a control whose parent is not listed.
  EXPECT_EQ(last / framework::kContainerSpan, 214);
  for (const framework::ControlSpec& s : table.controls()) {
    if (s.cls != ControlClass::Edit || s.name == "OnTabSheet") continue;
    // Very large rows must not carry a key over into the rank of the unlisted controls.
    EXPECT_LT(Key(s.name.c_str(), 2'499, 2'499), last) << s.name;
  }
  cob = false;  // the frame counts only while the COB panels are on
  EXPECT_EQ(Key("ExtMspCasGroup1", 0, 1) / framework::kContainerSpan, 214);
}

// PatientName has both a record-level and a field-level entry, and the field colour must win
// although the record entry came first. Three rounds show that the paint does not alternate.
TEST_F(Display, SteadyColoursWithTheFieldColourWinning) {
  Entry("PatientName", 0, 0, 0, false);
  Entry("PatientName", 0, 0, 0, true);
  Entry("TOB", 0, 0, 0, false);
  for (int tick = 0; tick < 3; ++tick)
    EXPECT_EQ(Painted(), (Painting{{"PatientName", kField}, {"TOB", kRecord}})) << tick;
  presenter.StopErrorFlash();
  EXPECT_EQ(view.colour("PatientName"), kClWindow);
}

// All entries sit on PatientName, so it is the linked name that decides whether the button shows,
// not the control. The caption changes to the fatal wording even when the button is hidden.
TEST_F(Display, SaveWithIsWithheldForFatalEntriesOfTheClaimsKeys) {
  const struct {
    const char* linked;
    bool visible;
  } cases[] = {{"C_LOB", false}, {"C_PCN", false}, {"C_TOB", false}, {"C_PATNAME", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linked);
    // The last case expects the button back after three cases that hid it, so nothing recorded in
    // an earlier run may count in a later one.
    presenter.BeginValidationRun();
    Entry("PatientName", 0, 0, 0, true, 3, c.linked);
    presenter.UpdateButtons();
    EXPECT_EQ(view.visible("BtnSaveWithErrors"), c.visible);
    EXPECT_EQ(view.value("BtnSaveWithErrors"), "Sav&e With Fatal");
    EXPECT_EQ(view.value("BtnErrorList"), "Error List");
    presenter.EndValidationRun();
  }
  // The institutional stop clears the message even with no flash running.
  view.setValue("lblErrorMessage", "old");
  presenter.StopErrorFlash();
  EXPECT_EQ(view.value("lblErrorMessage"), "");
}

// The entry is painted while the COB panels are on and the lookup flash runs beside it. One call
// must end both, restore the colour and empty the message.
TEST_F(Display, TurningTheCobPanelsOffStopsBothFlashes) {
  cob = true;
  Entry("ExtMspCasGroup1", 0);
  view.setValue("lblErrorMessage", "msg");
  presenter.ToggleLookupFlash();
  presenter.FlashPopupTimerTimer();
  EXPECT_EQ(Painted(), (Painting{{"ExtMspCasGroup1", kField}}));
  claims::error_display::StopFlashesForCobOff(presenter);
  cob = false;
  EXPECT_FALSE(presenter.ErrorFlashRunning());
  EXPECT_FALSE(presenter.LookupFlashRunning());
  EXPECT_EQ(view.colour("ExtMspCasGroup1"), kClWindow);
  EXPECT_EQ(view.value("lblErrorMessage"), "");
}

// Without a hook the entry keeps the control it was given. With one, the hook may rewrite control,
// row, linked name and position before the entry is stored.
TEST_F(Display, EntriesPassTheSurrogateHook) {
  Entry("ClmPwkType", 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(refs.Name(list[0].Control), "ClmPwkType");
  // The recurring groups' table moves a surrogate to its row's control.
  display.mapSurrogate = [this](ErrorTarget& t) {
    // Returning false leaves the target as it came, so other controls pass through untouched.
    if (t.control != "C_PWKCSN") return false;
    t.control = "ClmPwkType";
    t.rowA = 3;
    t.linkedName = "RE_PWRTC(4),PWC";
    t.position = Key("ClmPwkType", 0, 3);
    return true;
  };
  Entry("C_PWKCSN", 0);
  // The list is not sorted here, so the newest entry is the last one.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(refs.Name(list[1].Control), "ClmPwkType");
  EXPECT_EQ(list[1].RowKeyA, 3);
  EXPECT_EQ(list[1].LinkedName, "RE_PWRTC(4),PWC");
  EXPECT_EQ(list[1].Position, Key("ClmPwkType", 0, 3));
}

}  // namespace
}  // namespace claims::institutional::error_display

#include "claims/institutional/form/claim_form_controls.h"

namespace claims::institutional::error_display {
namespace {

// The form's own table: its pages stand for the panels the keys and row
// rules are written for.
struct OnTheForm : ::testing::Test {
  const ControlTable& table = form::InstitutionalClaimControls();
  framework::HeadlessFormView view{table};
  framework::ControlRefs refs;
  edits::TEditValidationList list;
  framework::ErrorPresenter presenter{view, table, refs, list};
  InstitutionalErrorDisplay display{table, list, presenter};
  // Dividing by the span drops the row and column part of the key and leaves the container's rank.
  std::int64_t Rank(const char* control, int row = 0, int subRow = 0) {
    return display.GetScreenPositionKey(control, row, subRow) / framework::kContainerSpan;
  }
};

// Guards the real form against a control moved to another panel, which would change its place in
// the error list.
TEST_F(OnTheForm, ControlsFallInTheirContainers) {
  const struct {
    const char* control;
    std::int64_t rank;
  } cases[] = {{"PCN", 1},         {"Revcd1", 2},       {"TotalTotChgs", 2},  {"ProcDesc", 4},
               {"LineOperPhysID", 4}, {"LinePwkType2", 5}, {"PDiag", 9},        {"ClmPwkType", 13},
               {"ClmNoteType", 14}};
  for (const auto& c : cases) EXPECT_EQ(Rank(c.control), c.rank) << c.control;
  EXPECT_EQ(display.GetScreenPositionKey("Revcd1", 0, 4), display.GetScreenPositionKey("Units1", 0, 4));
  // The total shares rank 2 with the line rows, yet must sort after a column of the last possible
  // line.
  EXPECT_LT(display.GetScreenPositionKey("NonCovChgs1", 0, document::kMaxLines - 1),
            display.GetScreenPositionKey("TotalTotChgs", 0, 0));
  // The line paperwork rows share their columns: rows sort by row, then column.
  EXPECT_EQ(display.GetScreenPositionKey("LinePwkType1", 3, 1), display.GetScreenPositionKey("LinePwkType2", 3, 1));
  EXPECT_LT(display.GetScreenPositionKey("LinePwkACN1", 3, 1), display.GetScreenPositionKey("LinePwkType1", 3, 2));
}

// The protected names are expected only after Attach, which sets them on the presenter.
TEST_F(OnTheForm, SaveWithIsWithheldForTheFormsLobPcnAndTob) {
  display.Attach();
  EXPECT_EQ(presenter.SaveWith.ProtectedNames, (std::vector<std::string>{"C_LOB", "C_PCN", "C_TOB"}));
}

// The same paging rule on the real table, with rows from the working copy alone and no extra
// groups. Row 11 is off the first page, and with row 8 at the top it is the fourth row.
TEST_F(OnTheForm, ALineOffThePageBlinksOnceItsPageShows) {
  document::WorkingCopy copy;
  framework::LoadCounter load;
  display.hooks.rows = WorkingCopyRows(copy);
  display.Attach();
  copy.lines.setLimit(450);
  copy.lines.show(view, load, 0);
  display.SetSurrogateEditValidationEntry(
      {.control = "Units1", .position = display.GetScreenPositionKey("Units1", 0, 11), .rowA = 11,
       .linkedName = "L_UNITS(1)"},
      {.resultCode = 2, .fieldLevel = true, .messages = "Units required"});
  presenter.Settings.FlashEditErrors = false;
  presenter.StartErrorFlash();
  presenter.FlashErrorTimerTimer();
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(view.colour("Units" + std::to_string(r)), kClWindow) << r;
  copy.lines.show(view, load, 8);
  // The flash is still running, so one more tick after paging is enough; it does not have to be
  // started again.
  presenter.FlashErrorTimerTimer();
  EXPECT_EQ(view.colour("Units4"), kField);
  // Same row but another column: the entry names Units, so its neighbour stays plain.
  EXPECT_EQ(view.colour("Revcd4"), kClWindow);
}

}  // namespace
}  // namespace claims::institutional::error_display
