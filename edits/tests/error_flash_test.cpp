/*
 * Drives the flashing of edits in error and of lookup edits one timer step at a time, without a
 * form or a real timer, and checks which save button an error list leads to. A fake surface keeps
 * a colour per edit name; the step functions visit those colours and repaint them from the
 * validation list, the settings and a FlashState that carries the phase from one step to the next.
 * The state must therefore be the same object through all steps of a sequence, and the stop
 * functions have to restore the window colour from whichever phase they meet.
 */
#include "edits/error_flash.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace edits {
namespace {

// Edits by name; an entry's control is the address of its edit's name.
class FakeSurface : public FlashSurface {
 public:
  // All edits start in the window colour. A lookup name must also be among the names, since its
  // colour is looked up there.
  explicit FakeSurface(std::vector<std::string> names, std::vector<std::string> lookups = {}) {
    for (auto& n : names) edits_[n] = clWindow;
    for (auto& n : lookups) lookup_.push_back(n);
  }
  // Map nodes do not move, so the address of a key is a stable identity for the control as long as
  // the surface lives. The name must exist in the map.
  ControlRef Ref(const std::string& name) { return ControlRef(const_cast<std::string*>(&edits_.find(name)->first)); }
  Colour& operator[](const std::string& name) { return edits_.at(name); }
  void VisitErrorEdits(const Visit& visit) override {
    // The colour is handed over as the map's own element, so what a step paints shows at once in
    // operator[].
    for (auto& [name, colour] : edits_) visit(Ref(name), colour);
  }
  void VisitLookupEdits(const Visit& visit) override {
    for (const std::string& name : lookup_) visit(Ref(name), edits_.at(name));
  }
  // An entry paints its own control unless moved_ redirects it; an empty reference there means
  // that no control shows the entry at the moment.
  ControlRef Showing(const TEditValidationRecord& entry) override {
    auto it = moved_.find(entry.Control.get());
    return it == moved_.end() ? entry.Control : it->second;
  }
  // The entries of one control shown by another, or by none.
  std::map<void*, ControlRef> moved_;

 private:
  std::map<std::string, Colour> edits_;
  std::vector<std::string> lookup_;
};

// Results rank 3 fatal, 2 error, 1 information. A fatal entry also marks its only message, number
// 0, in the fatal list.
void Add(TEditValidationList& list, ControlRef control, bool fieldLevel, int result = 2, int row = 0,
         const char* linked = "F") {
  SetEditValidationEntry(list, control, 0, linked, result, fieldLevel, false, "m", result == 3 ? "|0|" : "", row,
                         0, 0);
}

// Field-level and record-level colours painted with a default state and default settings.
constexpr Colour kField = 255, kRecord = 0xFF00FF;

TEST(ErrorFlash, BlinksOrStaysByTheSetting) {
  for (bool blink : {true, false}) {
    SCOPED_TRACE(blink);
    FakeSurface s({"A", "B", "C"});
    TEditValidationList list;
    Add(list, s.Ref("A"), true);
    Add(list, s.Ref("B"), false);
    FlashState state;
    state.ErrorTimerEnabled = true;
    FlashSettings settings;
    settings.FlashEditErrors = blink;
    // Without blinking the second step keeps the error colours instead of going back to the window
    // colour.
    const Colour off = blink ? clWindow : kField, offRecord = blink ? clWindow : kRecord;
    // One row per step with the colours of A, B and C. The third row equals the first, as the
    // cycle has two phases.
    const Colour expected[][3] = {
        {kField, kRecord, clWindow}, {off, offRecord, clWindow}, {kField, kRecord, clWindow}};
    for (const auto& step : expected) {
      FlashErrorStep(state, settings, list, s);
      EXPECT_EQ(s["A"], step[0]);
      EXPECT_EQ(s["B"], step[1]);
      EXPECT_EQ(s["C"], step[2]);
    }
    EXPECT_TRUE(state.ErrorTimerEnabled);
    // The third step left the errors painted, so stopping has something to clear in both modes.
    StopErrorFlash(state, settings, list, s);
    EXPECT_FALSE(state.ErrorTimerEnabled);
    EXPECT_EQ(s["A"], clWindow);
    EXPECT_EQ(s["B"], clWindow);
  }
}

TEST(ErrorFlash, FieldLevelWinsAndButtonFaceIsSpared) {
  FakeSurface s({"Both", "Face", "FaceInError", "Stale"});
  s["Face"] = clBtnFace;
  s["FaceInError"] = clBtnFace;
  s["Stale"] = 0x123456;  // painted by an earlier step, no longer listed
  TEditValidationList list;
  Add(list, s.Ref("Both"), false);
  // Added after the record-level entry for the same control; the field-level colour must win.
  Add(list, s.Ref("Both"), true);
  Add(list, s.Ref("FaceInError"), false);
  FlashState state;
  state.ErrorTimerEnabled = true;
  FlashErrorStep(state, {}, list, s);
  EXPECT_EQ(s["Both"], kField);
  // An edit in button face colour that has no entry is left alone, while the one with an entry is
  // painted.
  EXPECT_EQ(s["Face"], clBtnFace);
  EXPECT_EQ(s["FaceInError"], kRecord);
  EXPECT_EQ(s["Stale"], clWindow);
  FlashErrorStep(state, {}, list, s);  // the off half
  EXPECT_EQ(s["Face"], clBtnFace);
  // Once painted, the edit goes to the window colour in the off phase and not back to its former
  // button face.
  EXPECT_EQ(s["FaceInError"], clWindow);
}

TEST(ErrorFlash, PaintsTheControlShowingTheEntryOrNone) {
  FakeSurface s({"Row5", "Row1", "Off"});
  TEditValidationList list;
  Add(list, s.Ref("Row5"), true, 2, 5);
  Add(list, s.Ref("Off"), true, 2, 9);
  // The entry still names the Row5 control, but the colour has to land on Row1, and Row5 itself
  // must stay unpainted.
  s.moved_[s.Ref("Row5").get()] = s.Ref("Row1");  // row 5 shows in the first visible slot
  s.moved_[s.Ref("Off").get()] = ControlRef();    // its row is not on the page
  FlashState state;
  state.ErrorTimerEnabled = true;
  FlashErrorStep(state, {}, list, s);
  EXPECT_EQ(s["Row1"], kField);
  EXPECT_EQ(s["Row5"], clWindow);
  EXPECT_EQ(s["Off"], clWindow);
}

TEST(ErrorFlash, AnEmptyListResetsAndStopsTheTimer) {
  FakeSurface s({"A"});
  s["A"] = kField;
  TEditValidationList list;
  FlashState state;
  state.ErrorTimerEnabled = true;
  // Starts from the window colour as current error colour; the step on an empty list must leave it
  // there while it clears the edit and stops the timer.
  state.FieldErrorColor = clWindow;
  FlashErrorStep(state, {}, list, s);
  EXPECT_EQ(s["A"], clWindow);
  EXPECT_FALSE(state.ErrorTimerEnabled);
  EXPECT_EQ(state.FieldErrorColor, clWindow);
}

TEST(ErrorFlash, LookupFlashTogglesAndStopsOnTheWindowColour) {
  FakeSurface s({"Look", "Plain"}, {"Look"});
  FlashState state;
  state.PopupTimerEnabled = true;
  FlashSettings settings;
  FlashPopupStep(state, settings, s);
  EXPECT_EQ(s["Look"], settings.PopupBlinkColor);
  EXPECT_EQ(s["Plain"], clWindow);
  FlashPopupStep(state, settings, s);
  EXPECT_EQ(s["Look"], clWindow);
  // A third step lights the edit again, so the first stop below meets the painted phase and the
  // second one the window colour.
  FlashPopupStep(state, settings, s);
  StopPopupFlash(state, settings, s);
  EXPECT_FALSE(state.PopupTimerEnabled);
  EXPECT_EQ(s["Look"], clWindow);
  StopPopupFlash(state, settings, s);  // from either phase
  EXPECT_EQ(s["Look"], clWindow);
}

TEST(SaveWithErrorsButton, ByTheWorstEntryAndThePolicy) {
  // The claim policy allows saving with fatal errors or information alone, except when a fatal
  // entry is linked to a protected name. The party policy below allows neither, so only plain
  // errors show its button.
  const SaveWithPolicy claim{.OffersFatal = true, .OffersInfo = true, .ProtectedNames = {"C_LOB", "C_PCN"}};
  const SaveWithPolicy party{.OffersFatal = false, .OffersInfo = false, .ProtectedNames = {}};
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> entries;  // result, linked name
    bool current;
    const SaveWithPolicy* policy;
    bool visible;
    const char* caption;
  } cases[] = {
      {"fatal elsewhere", {{3, "C_DOB"}, {2, "C_SEX"}}, true, &claim, true, "Sav&e With Fatal"},
      {"fatal on a protected name", {{3, "C_PCN"}}, true, &claim, false, "Sav&e With Fatal"},
      {"protected name in another case", {{3, "c_pcn"}}, true, &claim, true, "Sav&e With Fatal"},
      {"protected name, not fatal", {{2, "C_LOB"}}, true, &claim, true, "Save With &Errors"},
      {"errors", {{2, "C_SEX"}, {1, "C_DOB"}}, true, &claim, true, "Save With &Errors"},
      {"info only", {{1, "C_DOB"}}, true, &claim, true, "Save With &Info"},
      {"list not current", {{2, "C_SEX"}}, false, &claim, false, "Save With &Errors"},
      {"empty", {}, true, &claim, false, ""},
      {"party: errors", {{2, "PAYID"}}, true, &party, true, "Save With &Errors"},
      {"party: fatal", {{3, "PAYID"}, {2, "PAYCITY"}}, true, &party, false, "Sav&e With Fatal"},
      {"party: info only", {{1, "PAYID"}}, true, &party, false, "Save With &Info"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditValidationList list;
    int n = 0;
    // The control only has to be some non-null address, and the counter gives each entry a row of
    // its own.
    for (auto [result, linked] : c.entries) Add(list, ControlRef(&list), true, result, ++n, linked);
    const SaveWithButton b = SaveWithErrorsButton(list, c.current, *c.policy);
    EXPECT_EQ(b.Visible, c.visible);
    EXPECT_EQ(b.Caption, c.caption);
  }
}

}  // namespace
}  // namespace edits
