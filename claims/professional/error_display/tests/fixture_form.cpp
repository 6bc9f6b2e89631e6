/*
 * Builds a cut-down claim form for the error display tests and stands in for the row paging of the
 * real one. FixtureForm supplies the control table, and FakeRows answers the display's hooks from
 * two maps and logs each paging call, so a test can set which rows show and then read back what
 * the display asked for. Form joins table, view, list, presenter and display. Entry adds a
 * validation record, while Enter first resets the list and the shown rows to what a Place says.
 */
#include "claims/professional/error_display/tests/fixture_form.h"

#include "claims/error_display/tests/fixture_controls.h"
#include "core/forms/control_tag.h"

namespace claims::professional::error_display::testing {

using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::RowStem;
using core::forms::MakeControlTag;

namespace {

using claims::error_display::testing::Edit;
using claims::error_display::testing::Rows;

}  // namespace

// The names, parents and row counts are what the tests address, so renaming a control here breaks
// expectations rather than the build.
ControlTable FixtureForm() {
  ControlTable t("frmClaimEntry1500");
  t.add({.name = "PageControl1", .cls = ControlClass::PageControl});
  for (const char* page : {"tabPatient", "tabPayer", "tabLines", "tabExtPatient", "tabExtPatient2", "tabPayerExt"})
    t.add({.name = page, .cls = ControlClass::Page, .parent = "PageControl1"});
  t.add({.name = "PageControlLines", .cls = ControlClass::PageControl, .parent = "tabLines"});
  for (const char* page : {"tabLineDetail", "tabLineDetailExt", "tabLineDetailExt2", "tabLineDetailExt3",
                           "tabLineCOB", "tabLineAttachAMB"})
    t.add({.name = page, .cls = ControlClass::Page, .parent = "PageControlLines"});
  t.add({.name = "PageControlExtPayer", .cls = ControlClass::PageControl, .parent = "tabPayerExt"});
  for (const char* page : {"tabExtPayerPrimary", "tabExtPayerSecondary", "tabExtPayerPrimaryMedicare",
                           "tabExtPayerSecondaryMedicare"})
    t.add({.name = page, .cls = ControlClass::Page, .parent = "PageControlExtPayer"});

  // The panels are added without a parent, so the table itself doesn't tie them to a page. The
  // tests still expect ScrollBoxLines to open tabLines, and tabSheetOther to open nothing.
  for (const char* box : {"ScrollBoxPatient", "ScrollBoxLines", "grpLineDetails", "ScrollBoxLineExt2",
                          "grpExtPatientClmPwk", "grpPayerMspInfoAnsi", "grpLineMspInfoAnsi", "ScrollBoxAttachAMB",
                          "tabSheetOther"})
    t.add({.name = box, .cls = ControlClass::Panel});
  Edit(t, "PatientLastName", "ScrollBoxPatient");
  Edit(t, "RefPhysID", "ScrollBoxPatient", 450);
  Edit(t, "RefPhysIDType", "ScrollBoxPatient", 450);
  Edit(t, "PCN", "ScrollBoxPatient");
  Edit(t, "BeforeGrid", "ScrollBoxLines");
  // Fifteen columns a line, as on the form.
  Rows(t, "lines", "ScrollBoxLines", 200,
       {"ServDateFrom#", "ServDateTo#", "ProcCode#", "Mod1#", "Mod2#", "Mod3#", "Mod4#", "DiagPtr#", "Charges#",
        "Units#", "Pos#", "Tos#", "Emg#", "Epsdt#", "RendProv#"},
       6);
  Edit(t, "TotalCharges", "ScrollBoxLines");
  // The three fields of one ID row pass the same number, 480 here and 488 for the next three,
  // which keeps the two rows apart.
  Edit(t, "LineRndProvID", "grpLineDetails", 480);
  Edit(t, "LineRndProvIDType", "grpLineDetails", 480);
  Edit(t, "LineRndProvIDPayerID", "grpLineDetails", 480);
  Edit(t, "LineOrdProvID", "grpLineDetails", 488);
  Edit(t, "LineOrdProvIDType", "grpLineDetails", 488);
  Edit(t, "LineOrdProvIDPayerID", "grpLineDetails", 488);
  Edit(t, "LineDetailNote", "grpLineDetails");
  Edit(t, "LineExt2Field", "ScrollBoxLineExt2");
  Edit(t, "ClmPwkType", "grpExtPatientClmPwk", 400);
  Edit(t, "ClmPwkCode", "grpExtPatientClmPwk", 400);
  Rows(t, "cas", "grpPayerMspInfoAnsi", 100, {"ExtMspCasGroup#", "ExtMspCasReason#"}, 3);
  Rows(t, "svd", "grpLineMspInfoAnsi", 300, {"LineSvdPayerType#", "LineSvdProcCode#"}, 3);
  // No row number in the name: the tests expect this field to follow the current SVD row, not a
  // visible copy.
  Edit(t, "LineSvdProcDesc", "grpLineMspInfoAnsi");
  // The tests expect focus to land on this button when a COB line row is left.
  t.add({.name = "BtnLineSvdDown", .cls = ControlClass::Button, .parent = "grpLineMspInfoAnsi"});
  Edit(t, "AmbWeight", "ScrollBoxAttachAMB");
  Edit(t, "OnTabSheet", "tabSheetOther");
  // The flash test greys this field and gives it no entry, to check that it is left alone.
  Edit(t, "ReadOnlyLooking", "ScrollBoxPatient");
  t.add({.name = "ClmPwkSurrogateFirstEmptyLine", .cls = ControlClass::Anchor, .parent = "grpExtPatientClmPwk",
         .tag = MakeControlTag(400, 0)});
  // Payers 1 to 3 get tags 24 to 26, which the tag rule of SurrogateContext turns back into the
  // payer number.
  for (int p = 1; p <= 3; ++p) {
    const std::string first = "PayerInsRefIDSurrogateFirstLine" + std::to_string(p);
    const std::string empty = "PayerInsRefIDSurrogateFirstEmptyLine" + std::to_string(p);
    t.add({.name = first, .cls = ControlClass::Anchor, .parent = "tabPayerExt", .tag = MakeControlTag(23 + p, 0)});
    t.add({.name = empty, .cls = ControlClass::Anchor, .parent = "tabPayerExt", .tag = MakeControlTag(23 + p, 0)});
  }
  t.add({.name = "lblErrorMessage", .cls = ControlClass::Label});
  t.add({.name = "BtnSaveWithErrors", .cls = ControlClass::Button, .caption = "Save With &Errors"});
  t.add({.name = "BtnErrorList", .cls = ControlClass::Button, .caption = "Error List"});
  return t;
}

// The closures hold this object's address, so it must stay in place for as long as the hooks are
// called.
void FakeRows::Wire(ProfessionalErrorHooks& hooks) {
  // A group without an entry reads as top row 0, and find keeps the question from adding one.
  hooks.rows.first = [this](std::string_view g) {
    auto it = first.find(g);
    return it == first.end() ? 0 : it->second;
  };
  // A group without an entry reads as -1, so no row of it counts as current.
  hooks.rows.current = [this](std::string_view g) {
    auto it = current.find(g);
    return it == current.end() ? -1 : it->second;
  };
  // Stores the new top before logging, so a later first() in the same step sees the paged rows.
  hooks.page = [this](std::string_view g, int top) {
    first[std::string(g)] = top;
    calls.push_back("page " + std::string(g) + " " + std::to_string(top));
  };
  hooks.select = [this](std::string_view g, int row) {
    current[std::string(g)] = row;
    calls.push_back("select " + std::string(g) + " " + std::to_string(row));
  };
  hooks.setLastLineControl = [this](std::string_view c) { lastLineControl = c; };
  // The frame follows from the parent panel alone; controls outside the two COB panels belong to
  // the form.
  hooks.frameOf = [](const framework::ControlSpec& c) {
    if (c.parent == "grpLineMspInfoAnsi") return framework::kCobLineFrame;
    return c.parent == "grpPayerMspInfoAnsi" ? framework::kCobPayerFrame2 : framework::kFormFrame;
  };
  // Read at call time, so a test may switch COB mode after wiring.
  hooks.cobActive = [this] { return cobActive; };
}

// The hooks are set before Attach, so they are in place for anything it calls.
Form::Form() {
  rows.Wire(display.hooks);
  display.Attach();
}

// Only row A goes into the position, as its last argument; B and C are just stored. Without a
// linked name the control's own name is used, and only result 3 carries a fatal list.
void Form::Entry(const std::string& control, int a, int b, int c, bool fieldLevel, int result,
                 const std::string& linked) {
  edits::SetEditValidationEntry(list, refs.Ref(control), display.GetControlScreenPosition(control, 0, a),
                                linked.empty() ? control : linked, result, fieldLevel, false, "msg " + control,
                                result == 3 ? "|0|" : "", a, b, c);
}

// Clears both row maps and the list first, so list[0] is this place's entry and unnamed groups
// fall back to their defaults. lastLineControl is kept, and one test reads it after its whole
// loop.
void Form::Enter(const Place& place) {
  rows.first.clear();
  rows.current.clear();
  rows.calls.clear();
  for (const auto& [g, v] : place.first) rows.first[g] = v;
  for (const auto& [g, v] : place.current) rows.current[g] = v;
  rows.cobActive = place.cob;
  edits::ClearEditValidationList(list);
  Entry(place.control, place.a, place.b, place.c);
}

}  // namespace claims::professional::error_display::testing
