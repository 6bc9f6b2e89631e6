/*
 * Drives ErrorPresenter and ControlPositions against a headless view built from a small control
 * table. Validation entries go into a list shared with the presenter, which turns them into
 * colours when its timer methods run; the tests call those methods by hand, one call per tick, and
 * read the result back from the view. Fixture holds the view, the list and the presenter, and
 * TabToError extends it with hooks that supply screen positions and record what the presenter asks
 * for. A flash has to be running before Tab can step from error to error.
 */
#include "claims/framework/error_presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "claims/framework/control_positions.h"
#include "claims/framework/headless_form_view.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"

namespace claims::framework {
namespace {

// These have to equal the presenter's default colours for field-level errors, record-level errors
// and lookups, because the fixture does not set them.
constexpr Colour kField = 255, kRecord = 0xFF00FF, kPopup = 0xFFFF00;

// A header edit with a lookup, a memo, a read-only looking edit, three
// visible line rows of a longer line list, a frame's edit, the buttons.
ControlTable SmallForm() {
  ControlTable t("frmSmall");
  t.add({.name = "ScrollBoxPatient", .cls = ControlClass::Panel});
  t.add({.name = "PatientID", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 0,
         .handlers = hrLookup | hrExit});
  t.add({.name = "Remarks", .cls = ControlClass::Memo, .parent = "ScrollBoxPatient", .tabOrder = 1});
  t.add({.name = "ClaimNo", .cls = ControlClass::Edit, .parent = "ScrollBoxPatient", .tabOrder = 2});
  t.add({.name = "Sex", .cls = ControlClass::ComboBox, .parent = "ScrollBoxPatient", .tabOrder = 3});
  t.add({.name = "ScrollBoxLines", .cls = ControlClass::Panel});
  // The # in a column's name becomes the row number, so the three rows yield ServDateFrom1 to
  // ServDateFrom3 and Units1 to Units3.
  RowStem lines{.group = "lines", .columns = {}, .count = 3};
  lines.columns.push_back({{.name = "ServDateFrom#", .cls = ControlClass::DateEdit, .parent = "ScrollBoxLines",
                            .tabOrder = 0, .tag = core::forms::MakeControlTag(200, 0)},
                           1});
  lines.columns.push_back({{.name = "Units#", .cls = ControlClass::NumEdit, .parent = "ScrollBoxLines", .tabOrder = 0,
                            .tag = core::forms::MakeControlTag(200, 0)},
                           1});
  t.addRows(lines);
  t.add({.name = "grpPayerMspInfoAnsi", .cls = ControlClass::Panel});
  t.add({.name = "ExtMspCasGroup1", .cls = ControlClass::Edit, .parent = "grpPayerMspInfoAnsi", .tabOrder = 0,
         .tag = core::forms::MakeControlTag(100, 0), .handlers = hrLookup});
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label});
  t.add({.name = "BtnSaveWithErrors", .cls = ControlClass::Button, .caption = "Save With &Errors"});
  t.add({.name = "BtnErrorList", .cls = ControlClass::Button, .caption = "Error List"});
  return t;
}

// The order of the members matters: they are constructed as declared, the view needs the table,
// and the presenter needs the four members above it.
struct Fixture : ::testing::Test {
  ControlTable table = SmallForm();
  HeadlessFormView view{table};
  ControlRefs refs;
  edits::TEditValidationList list;
  ErrorPresenter presenter{view, table, refs, list};
  int timerChanges = 0;

  Fixture() {
    presenter.TimersChanged = [this] { ++timerChanges; };
    // A fatal entry linked to one of these names takes the Save With button away; the button test
    // relies on C_PCN being here.
    presenter.SaveWith.ProtectedNames = {"C_LOB", "C_PCN"};
    // Gives ClaimNo the look of a read-only edit, so tests can tell whether painting skips it and
    // whether an untouched control keeps its colour.
    view.setColour("ClaimNo", kClBtnFace);
  }
  // The linked name is the control's unless given: entries are keyed by it.
  void Entry(const char* control, bool fieldLevel, int result = 2, int row = 0, const char* linked = nullptr) {
    edits::SetEditValidationEntry(list, presenter.Ref(control), 0, linked ? linked : control, result, fieldLevel,
                                  false, "msg",
                                  result == 3 ? "|0|" : "", row, 0, 0);
  }
};

TEST_F(Fixture, ErrorColoursBlinkOrStayUntilStopped) {
  for (bool blink : {true, false}) {
    SCOPED_TRACE(blink);
    presenter.Settings.FlashEditErrors = blink;
    Entry("PatientID", true);
    Entry("Remarks", false);
    Entry("ClaimNo", false);
    // Set by hand so that there is a message for StopErrorFlash() to clear.
    view.setValue("lblErrorMessage", "Patient ID is required");
    presenter.StartErrorFlash();
    EXPECT_TRUE(presenter.ErrorFlashRunning());
    presenter.FlashErrorTimerTimer();
    EXPECT_EQ(view.colour("PatientID"), kField);
    EXPECT_EQ(view.colour("Remarks"), kRecord);
    EXPECT_EQ(view.colour("ClaimNo"), kRecord);  // painted although it looks read-only
    EXPECT_EQ(view.colour("Sex"), kClWindow);    // no edit: never painted
    // The second tick is the off half of a blink; with blinking switched off it paints the error
    // colours again.
    presenter.FlashErrorTimerTimer();
    EXPECT_EQ(view.colour("PatientID"), blink ? kClWindow : kField);
    // The off half gives ClaimNo the window colour and not the button face it had before the
    // flash.
    EXPECT_EQ(view.colour("ClaimNo"), blink ? kClWindow : kRecord);
    presenter.StopErrorFlash();
    EXPECT_FALSE(presenter.ErrorFlashRunning());
    EXPECT_EQ(view.colour("PatientID"), kClWindow);
    EXPECT_EQ(view.colour("Remarks"), kClWindow);
    EXPECT_EQ(view.value("lblErrorMessage"), "");
    // Both resets prepare the second pass: it needs an empty list and ClaimNo looking read-only
    // again.
    edits::ClearEditValidationList(list);
    view.setColour("ClaimNo", kClBtnFace);
  }
}

TEST_F(Fixture, TheFlashStopsItselfOnceTheListIsEmpty) {
  Entry("PatientID", true);
  presenter.StartErrorFlash();
  presenter.FlashErrorTimerTimer();
  // Taken after the start and the first tick, so the comparison below counts just the change made
  // by the flash stopping itself.
  const int before = timerChanges;
  Entry("PatientID", true, 0);  // the field was mended
  EXPECT_TRUE(list.empty());
  // Removing the entry does not stop the flash; the next tick finds the list empty and does so.
  presenter.FlashErrorTimerTimer();
  EXPECT_FALSE(presenter.ErrorFlashRunning());
  EXPECT_EQ(timerChanges, before + 1);
  EXPECT_EQ(view.colour("PatientID"), kClWindow);
  EXPECT_EQ(view.colour("ClaimNo"), kClBtnFace);
}

TEST_F(Fixture, PagedRowsPaintTheVisibleCopyOnly) {
  // Captured by reference below, so a new value acts as a page change that the next tick picks up.
  int first = 0;  // 0-based line shown in the first visible row
  presenter.ShowingControl = [&](const edits::TEditValidationRecord& e, std::string_view control) -> std::string {
    if (control.rfind("ServDateFrom", 0) == 0 || control.rfind("Units", 0) == 0)
      return PagedRowControl(control, e.RowKeyA, first, 3);
    return std::string(control);
  };
  // The row key is the 0-based line, so 4 means the fifth line. The name ServDateFrom1 records
  // only where it showed at the time and must not decide where it is painted now.
  Entry("ServDateFrom1", true, 2, 4);  // the fifth line, made while it showed in row 1
  presenter.Settings.FlashEditErrors = false;
  presenter.StartErrorFlash();
  const struct {
    int first;
    // The visible row is 4 - first + 1: first = 2 gives row 3 and first = 4 gives row 1, while 0
    // gives row 5 and 5 gives row 0, both outside the three visible rows.
    const char* painted;  // nullptr: the line is not on the page
  } pages[] = {{0, nullptr}, {2, "ServDateFrom3"}, {4, "ServDateFrom1"}, {5, nullptr}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.first);
    first = page.first;
    presenter.FlashErrorTimerTimer();
    // Looking at the three rows, not just the painted one, also proves that the colour from the
    // previous page was taken away.
    for (int r = 1; r <= 3; ++r) {
      const std::string name = "ServDateFrom" + std::to_string(r);
      EXPECT_EQ(view.colour(name), page.painted && name == page.painted ? kField : kClWindow);
      EXPECT_EQ(view.colour("Units" + std::to_string(r)), kClWindow);
    }
  }
}

TEST_F(Fixture, FramesOutOfUseAreNotPainted) {
  bool cobActive = false;
  // Asked again on a later tick, so a frame that comes into use while the flash is running gets
  // its colours without a restart.
  presenter.InUse = [&](const ControlSpec& c) { return c.parent != "grpPayerMspInfoAnsi" || cobActive; };
  Entry("ExtMspCasGroup1", true);
  presenter.Settings.FlashEditErrors = false;
  presenter.StartErrorFlash();
  presenter.FlashErrorTimerTimer();
  EXPECT_EQ(view.colour("ExtMspCasGroup1"), kClWindow);
  cobActive = true;
  presenter.FlashErrorTimerTimer();
  EXPECT_EQ(view.colour("ExtMspCasGroup1"), kField);
}

TEST_F(Fixture, LookupFlashTogglesOnTheLookupEdits) {
  presenter.ToggleLookupFlash();
  EXPECT_TRUE(presenter.LookupFlashRunning());
  // PatientID and ExtMspCasGroup1 are the edits with hrLookup among their handlers; ServDateFrom1
  // lacks it and stays plain.
  presenter.FlashPopupTimerTimer();
  EXPECT_EQ(view.colour("PatientID"), kPopup);
  EXPECT_EQ(view.colour("ExtMspCasGroup1"), kPopup);
  EXPECT_EQ(view.colour("ServDateFrom1"), kClWindow);
  presenter.FlashPopupTimerTimer();
  EXPECT_EQ(view.colour("PatientID"), kClWindow);
  // A third tick puts the colour back on, so that switching the flash off has something to clear.
  presenter.FlashPopupTimerTimer();
  presenter.ToggleLookupFlash();  // the second Alt+F2
  EXPECT_FALSE(presenter.LookupFlashRunning());
  EXPECT_EQ(view.colour("PatientID"), kClWindow);
  EXPECT_EQ(view.colour("ExtMspCasGroup1"), kClWindow);
}

TEST_F(Fixture, ButtonsFollowTheListWhileItIsCurrent) {
  // The gravest result picks the caption: a 3 gives Fatal, otherwise a 2 gives Errors, and 1 alone
  // gives Info. In the second case the fatal entry is linked to the protected C_PCN, which hides
  // the Save With button but leaves the list button visible.
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> entries;  // result, linked name
    bool current;
    bool saveWithVisible;
    const char* saveWithCaption;
    bool listVisible;
    const char* listCaption;
  } cases[] = {
      {"fatal", {{3, "C_DOB"}}, true, true, "Sav&e With Fatal", true, "Error List"},
      {"fatal on the PCN", {{3, "C_PCN"}, {2, "C_DOB"}}, true, false, "Sav&e With Fatal", true, "Error List"},
      {"errors", {{2, "C_DOB"}, {1, "C_SEX"}}, true, true, "Save With &Errors", true, "Error List"},
      {"information only", {{1, "C_SEX"}}, true, true, "Save With &Info", true, "Info List"},
      {"not current", {{2, "C_DOB"}}, false, false, "Save With &Errors", false, "Error List"},
      {"empty, caption kept", {}, true, false, "Save With &Errors", false, "Error List"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presenter.EndValidationRun();  // field exits between saves add entries too
    // An empty list leaves the caption alone, so the last case would otherwise see whatever an
    // earlier case had set.
    view.setValue("BtnSaveWithErrors", "Save With &Errors");
    int row = 0;
    for (auto [result, linked] : c.entries) Entry("PatientID", true, result, ++row, linked);
    // BeginValidationRun() makes the list current and refreshes the buttons. UpdateButtons() alone
    // leaves it not current, and then both buttons stay hidden even though the list has an entry.
    if (c.current)
      presenter.BeginValidationRun();
    else
      presenter.UpdateButtons();
    EXPECT_EQ(view.visible("BtnSaveWithErrors"), c.saveWithVisible);
    EXPECT_EQ(view.value("BtnSaveWithErrors"), c.saveWithCaption);
    EXPECT_EQ(view.visible("BtnErrorList"), c.listVisible);
    EXPECT_EQ(view.value("BtnErrorList"), c.listCaption);
  }
}

TEST_F(Fixture, EndingTheEditClearsTheListTheFlashAndTheButtons) {
  Entry("PatientID", true);
  presenter.BeginValidationRun();
  presenter.StartErrorFlash();
  // One tick, so there is paint on the screen that ending the run has to remove without a separate
  // stop.
  presenter.FlashErrorTimerTimer();
  ASSERT_EQ(view.colour("PatientID"), kField);
  presenter.EndValidationRun();
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(presenter.ListCurrent());
  EXPECT_FALSE(presenter.ErrorFlashRunning());
  EXPECT_EQ(view.colour("PatientID"), kClWindow);
  EXPECT_FALSE(view.visible("BtnSaveWithErrors"));
  EXPECT_FALSE(view.visible("BtnErrorList"));
}

TEST_F(Fixture, StopWhileIdleClearsTheMessageOnlyWhereTheFormSaysSo) {
  // No flash is started here, so the stop finds nothing running. By default it then leaves the
  // message, which may come from something other than validation; with StopWhenIdle it clears it.
  for (bool whenIdle : {false, true}) {
    presenter.StopWhenIdle = whenIdle;
    view.setValue("lblErrorMessage", "Claim cannot be modified.");
    presenter.StopErrorFlash();
    EXPECT_EQ(view.value("lblErrorMessage"), whenIdle ? "" : "Claim cannot be modified.");
  }
}

TEST_F(Fixture, SaveWithErrorsHoldsItsFlagForOneSaveOnly) {
  LoadCounter load;
  bool seen = false;
  const auto save = [&] {
    // Sampled from inside the save, because the flag is down again by the time the click returns.
    seen = presenter.SavingWithErrors();
    return true;
  };
  {
    // While the scope holds the load counter, the click returns false and seen stays false; the
    // closing brace ends the load, so the next click goes through.
    LoadScope loading(load);
    EXPECT_FALSE(presenter.BtnSaveWithErrorsClick(load, save));
    EXPECT_FALSE(seen);
  }
  EXPECT_TRUE(presenter.BtnSaveWithErrorsClick(load, save));
  EXPECT_TRUE(seen);
  EXPECT_FALSE(presenter.SavingWithErrors());
  // The exception reaches the caller, and the flag must still come down, or a later ordinary save
  // would count as one with errors. The return type is spelled out because a lambda that just
  // throws would be deduced as void.
  EXPECT_THROW(presenter.BtnSaveWithErrorsClick(load, [] () -> bool { throw std::runtime_error("write"); }),
               std::runtime_error);
  EXPECT_FALSE(presenter.SavingWithErrors());
}

TEST(ControlPositions, KeysFromTheControlTable) {
  ControlTable t = SmallForm();
  ControlPositions positions(ProfessionalScreenPositions(), t);
  // Read from the table instead of written as numbers, so the expected key follows SmallForm() if
  // its controls change.
  const int tab1 = t.find("ServDateFrom1")->tabOrder;
  const int tab2 = t.find("Units2")->tabOrder;
  // Line rows: the column is the distance from ServDateFrom1, mod 15.
  EXPECT_EQ(positions.Key("Units2", 0, 7),
            3 * kContainerSpan + 700 + 100 + (tab2 - tab1) % 15);
  // Container 214 is the answer for a name the table does not have, and the same container is
  // expected below for a frame that is not in use.
  EXPECT_EQ(positions.Key("NoSuchControl", 0, 0), 214 * kContainerSpan);
  // The COB frame's controls count only while the frame is in use.
  positions.FrameOf = [](const ControlSpec& c) {
    return c.parent == "grpPayerMspInfoAnsi" ? kCobPayerFrame1 : kFormFrame;
  };
  bool inUse = false;
  positions.FrameInUse = [&](int) { return inUse; };
  // Dividing by the span drops the position within the container and leaves the container number
  // alone.
  EXPECT_EQ(positions.Key("ExtMspCasGroup1", 0, 1) / kContainerSpan, 214);
  inUse = true;
  EXPECT_EQ(positions.Key("ExtMspCasGroup1", 0, 1), 85 * kContainerSpan + 100);
}

}  // namespace
}  // namespace claims::framework

namespace claims::framework {
namespace {

struct TabToError : Fixture {
  // Where Tab starts from each control, kept apart from the key of an entry: ClaimNo starts at 5
  // although a test gives its entry the key 10. Sex is left out, so asking for its position would
  // throw and fail the test.
  std::map<std::string, std::int64_t> keys = {{"PatientID", 10}, {"Remarks", 20}, {"Units2", 30}, {"ClaimNo", 5}};
  std::vector<std::string> entered, selected;
  ErrorPresenter::TabToErrorHooks hooks;

  TabToError() {
    hooks.Position = [this](std::string_view active, bool) -> std::optional<std::int64_t> {
      return keys.at(std::string(active));
    };
    hooks.EnterAgain = [this](std::string_view c) { entered.emplace_back(c); };
    hooks.SelectAll = [this](std::string_view c) { selected.emplace_back(c); };
  }
  // Sorts after each insertion, since stepping through the errors expects the list in order of
  // position.
  void At(const char* control, std::int64_t key, const char* message) {
    edits::SetEditValidationEntry(list, presenter.Ref(control), key, control, 2, true, false, message, "", 0, 0, 0);
    edits::SortEditValidationList(list);
  }
  void Flash() {
    presenter.StartErrorFlash();
    // A marker value: a test that still finds "Earlier" knows that no error control was recorded.
    presenter.LastErrorControl = "Earlier";
  }
};

TEST_F(TabToError, StepsThroughTheListInScreenOrderAndWraps) {
  At("PatientID", 10, "Patient ID is required");
  At("Remarks", 20, "Remarks are too long");
  At("Units2", 30, "Units must be entered");
  Flash();
  // From PatientID at 10, forward finds Remarks at 20. From Units2 at 30 nothing lies ahead, so
  // the search wraps to 10; backward from 10 it wraps to 30.
  const struct {
    const char* from;
    bool forward;
    const char* to;
    const char* message;
  } steps[] = {{"PatientID", true, "Remarks", "Remarks are too long"},
               {"Remarks", true, "Units2", "Units must be entered"},
               {"Units2", true, "PatientID", "Patient ID is required"},
               {"PatientID", false, "Units2", "Units must be entered"},
               {"Sex", true, "PatientID", "Patient ID is required"}};  // from a combo box: from the top
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.from) + (s.forward ? " Tab" : " Shift+Tab"));
    // Focus is set anew for each step, so a step does not depend on where the one before it ended.
    ASSERT_TRUE(view.setFocus(s.from));
    EXPECT_TRUE(presenter.TabToError(s.forward, hooks));
    EXPECT_EQ(view.activeControl(), s.to);
    EXPECT_EQ(presenter.LastErrorControl, s.to);
    EXPECT_EQ(view.value("lblErrorMessage"), s.message);
  }
  EXPECT_EQ(selected.back(), "PatientID");
  EXPECT_TRUE(std::find(selected.begin(), selected.end(), "Remarks") == selected.end());  // a memo's text stays
}

// A false result leaves the key to the ordinary Tab handling. The calls below go through the
// reasons one at a time.
TEST_F(TabToError, LeavesTheKeyToTheNormalTab) {
  At("PatientID", 10, "Patient ID is required");
  view.setFocus("PatientID");
  EXPECT_FALSE(presenter.TabToError(true, hooks));  // no flash running
  Flash();
  view.setValue("lblErrorMessage", "old");
  // The start and the single entry are both at 10, so there is nowhere else to go. The old message
  // is cleared all the same, while the last error control is kept.
  EXPECT_FALSE(presenter.TabToError(true, hooks));  // the only entry sits where Tab starts
  EXPECT_EQ(view.value("lblErrorMessage"), "");
  EXPECT_EQ(presenter.LastErrorControl, "Earlier");
  presenter.TabToErrorControls = false;
  // From ClaimNo at 5 the entry at 10 lies ahead, so the setting that was switched off is what
  // makes this call return false.
  view.setFocus("ClaimNo");
  EXPECT_FALSE(presenter.TabToError(true, hooks));
  presenter.TabToErrorControls = true;
  // The setting is on again and the entry still lies ahead, so the missing position alone explains
  // the refusal.
  hooks.Position = [](std::string_view, bool) { return std::optional<std::int64_t>(); };  // inside a recurring row
  EXPECT_FALSE(presenter.TabToError(true, hooks));
  EXPECT_EQ(view.activeControl(), "ClaimNo");
}

TEST_F(TabToError, AnEntryThatCannotBeShownEndsTheKey) {
  At("Units2", 30, "Units must be entered");
  Flash();
  view.setFocus("PatientID");
  // Returning no control name means the entry cannot be brought on screen. The key still counts as
  // handled, so focus stays put and does not move on by an ordinary Tab.
  hooks.ShowEntry = [](std::size_t) { return std::string(); };
  EXPECT_TRUE(presenter.TabToError(true, hooks));
  EXPECT_EQ(view.activeControl(), "PatientID");
  EXPECT_EQ(presenter.LastErrorControl, "Earlier");
}

TEST_F(TabToError, SearchesAgainWhenShowingTheRowCheckedFields) {
  At("Units2", 30, "Units must be entered");
  Flash();
  view.setFocus("PatientID");
  int shown = 0;
  hooks.ShowEntry = [&](std::size_t i) {
    // Adding Remarks at 20 during the first call sorts it ahead of Units2 at 30, so the index
    // passed in no longer means the same entry. The presenter has to search again from 10, which
    // leads to Remarks and to a second call.
    if (shown++ == 0) At("Remarks", 20, "Remarks are too long");  // the row's exit check found one more
    return std::string(refs.Name(list[i].Control));
  };
  EXPECT_TRUE(presenter.TabToError(true, hooks));
  EXPECT_EQ(view.activeControl(), "Remarks");
  EXPECT_EQ(shown, 2);
}

TEST_F(TabToError, TheFocusedErrorControlIsEnteredAgain) {
  At("ClaimNo", 10, "Claim number is required");
  Flash();
  // The target is the control that already has focus, so moving there would bring no enter event;
  // the presenter asks for one through EnterAgain.
  view.setFocus("ClaimNo");  // Tab starts at 5, before its own entry
  EXPECT_TRUE(presenter.TabToError(true, hooks));
  EXPECT_EQ(entered, std::vector<std::string>{"ClaimNo"});
  EXPECT_EQ(view.value("lblErrorMessage"), "Claim number is required");
}

}  // namespace
}  // namespace claims::framework

namespace claims::framework {
namespace {

TEST_F(Fixture, TakesTheUsersSettings) {
  core::Core core;
  // The values differ from the defaults the other tests rely on, so a setting that was not copied
  // would be noticed.
  core.settings.FlashEditErrors = false;
  core.settings.TabToErrorControls = false;
  core.settings.EditFieldErrorBlinkColor = 0x00FF00;
  core.settings.EditFileErrorBlinkColor = 0x0000FF;
  core.settings.PopupBlinkColor = 0xFF0000;
  presenter.LoadSettings(core);
  EXPECT_FALSE(presenter.Settings.FlashEditErrors);
  // This switch sits on the presenter itself, while the flash and the colours are in its Settings.
  EXPECT_FALSE(presenter.TabToErrorControls);
  EXPECT_EQ(presenter.Settings.EditFieldErrorBlinkColor, 0x00FF00u);
  EXPECT_EQ(presenter.Settings.EditFileErrorBlinkColor, 0x0000FFu);
  EXPECT_EQ(presenter.Settings.PopupBlinkColor, 0xFF0000u);
}

}  // namespace
}  // namespace claims::framework

namespace claims::framework {
namespace {

TEST_F(Fixture, ComboBoxesBlinkOnlyWhenTheFormAsks) {
  Entry("Sex", true);
  // The entry for Sex stays in the list through both passes, because stopping a flash restores
  // colours without removing entries; the switch alone makes the difference.
  for (bool combos : {false, true}) {
    SCOPED_TRACE(combos);
    presenter.FlashComboBoxes = combos;
    presenter.StartErrorFlash();
    presenter.FlashErrorTimerTimer();
    EXPECT_EQ(view.colour("Sex"), combos ? kField : kClWindow);
    presenter.StopErrorFlash();
    EXPECT_EQ(view.colour("Sex"), kClWindow);
  }
}

}  // namespace
}  // namespace claims::framework
