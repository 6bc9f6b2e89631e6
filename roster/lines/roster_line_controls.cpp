/*
 * Describes the controls of the roster line editor as a table: a patient page with a grid of line
 * rows, and an insured page with a single set of edits. build makes the whole table once, taking
 * names, widths and lookup kinds from LineFieldOf, so the field order there decides the layout
 * here. Each edit carries a tag and the name of its linked field.
 */
#include "roster/lines/roster_line_controls.h"

#include <array>

#include "core/forms/control_tag.h"
#include "roster/lines/roster_line_fields.h"

namespace rosterbilling {

namespace fw = claims::framework;

namespace {

constexpr std::array<fw::LinkedPrefix, 2> kPrefixes = {{
    {"R", kRosterHeaderCode, "BSROSTER"},
    {"RL", kRosterLineCode, "BSROSTLN"},
}};

// Indexed by the same number as LineFieldOf, so the order must follow the first kGridColumns line
// fields. One caption too few would compile and leave a null pointer at the end.
constexpr std::array<const char*, kGridColumns> kColumnCaptions = {
    "Patient Control #", "Insured ID", "Last Name", "First Name", "MI",  "Suffix", "Sex", "Birth Date",
    "Address 1",         "Address 2",  "City",      "ST",         "Zip", "AOB",    "SRC", "Rel"};

fw::ControlSpec spec(std::string name, fw::ControlClass cls, std::string parent, fw::GridPlace place) {
  fw::ControlSpec s;
  s.name = std::move(name);
  s.cls = cls;
  s.parent = std::move(parent);
  s.place = place;
  return s;
}

// Birth dates use a date control and get no length limit; the other fields take theirs from the
// field's width. The lookup handler is added only for fields with a lookup kind.
fw::ControlSpec edit(int field, std::string name, std::string parent, fw::GridPlace place, std::uint32_t tag,
                     std::string linked) {
  const LineFieldInfo& info = LineFieldOf(field);
  fw::ControlSpec s = spec(std::move(name), field == lfBirthDate ? fw::ControlClass::DateEdit : fw::ControlClass::Edit,
                           std::move(parent), place);
  s.tabOrder = fw::ControlTable::kNextTabOrder;
  s.tag = tag;
  s.linkedField = std::move(linked);
  if (field != lfBirthDate) s.length = info.width;
  s.textCase = fw::TextCase::Upper;
  if (IsZipField(field)) s.mask = kZipMask;
  s.handlers = fw::hrEnter | fw::hrExit | fw::hrChange | (info.lookupKind ? fw::hrLookup : fw::hrNone);
  return s;
}

fw::ControlTable build() {
  fw::ControlTable t("RosterLineGrid");
  t.add(spec(kLinePages, fw::ControlClass::PageControl, "", {0, 0}));
  fw::ControlSpec patient = spec(kPatientPage, fw::ControlClass::Page, kLinePages, {});
  patient.caption = "Patient Information";
  t.add(patient);
  fw::ControlSpec insured = spec(kInsuredPage, fw::ControlClass::Page, kLinePages, {});
  insured.caption = kInsuredPageCaption;
  t.add(insured);

  for (int c = 0; c < kGridColumns; ++c) {
    // Column 0 is left to the line numbers and row 0 to the captions, so field c stands in column
    // c + 1.
    fw::ControlSpec caption = spec("lblCol" + std::string(LineFieldOf(c).control), fw::ControlClass::Label,
                                   kPatientPage, {0, c + 1});
    caption.caption = kColumnCaptions[static_cast<std::size_t>(c)];
    t.add(caption);
  }
  for (int r = 1; r <= kGridRows; ++r) {
    fw::ControlSpec label = spec("lblLN" + std::to_string(r), fw::ControlClass::Label, kPatientPage, {r, 0});
    label.caption = std::to_string(r);
    t.add(label);
    for (int c = 0; c < kGridColumns; ++c) {
      const LineFieldInfo& info = LineFieldOf(c);
      // Each row has its own tag group, counted up from kFirstLineGroup; the last argument is true
      // for row 1 only.
      const std::uint32_t tag = core::forms::MakeControlTag(kFirstLineGroup + r - 1, info.lookupKind, false, false,
                                                            false, false, r == 1);
      // The linked name ends in the row number, such as "(3)" in row 3. The row data is then set
      // through the reference that add returns.
      fw::ControlSpec& e = t.add(edit(c, GridControl(c, r), kPatientPage, {r, c + 1}, tag,
                                      std::string(info.field) + "(" + std::to_string(r) + ")"));
      e.rowGroup = "Lines";
      e.rowNumber = r;
    }
  }
  const char* buttons[] = {kBtnLinesUp, kBtnLinesPageUp, kBtnLinesPageDown, kBtnLinesDown};
  const char* captions[] = {"Up", "Page Up", "Page Down", "Down"};
  for (int i = 0; i < 4; ++i) {
    // Stacked in rows 1 to 4, one column to the right of the last field.
    fw::ControlSpec b = spec(buttons[i], fw::ControlClass::Button, kPatientPage, {i + 1, kGridColumns + 1});
    b.caption = captions[i];
    b.tabOrder = -1;
    b.handlers = fw::hrClick;
    t.add(b);
  }

  // The insured page: label and edit pairs, four to a grid row.
  const std::array<const char*, 11> insuredCaptions = {"Last Name", "First Name", "MI",  "Suffix",    "Address 1",
                                                       "Address 2", "City",       "ST",  "Zip",       "Diagnosis",
                                                       ""};
  // Relies on the insured fields being numbered without gaps from lfInsLastName to
  // lfDiagnosisVersion, eleven in all, to match the captions.
  for (int f = lfInsLastName; f <= lfDiagnosisVersion; ++f) {
    const int i = f - lfInsLastName;
    // Splits the fields into rows of 4, 2, 3 and 2. Address 2 has i = 5, giving row 1 and col 1,
    // so its label stands in grid column 2 and its edit in column 3.
    const int row = i < 4 ? 0 : i < 6 ? 1 : i < 9 ? 2 : 3;
    const int col = i < 4 ? i : i < 6 ? i - 4 : i < 9 ? i - 6 : i - 9;
    const LineFieldInfo& info = LineFieldOf(f);
    if (f != lfDiagnosisVersion) {
      fw::ControlSpec label = spec("lbl" + std::string(info.control), fw::ControlClass::Label, kInsuredPage,
                                   {row, col * 2});
      label.caption = insuredCaptions[static_cast<std::size_t>(i)];
      t.add(label);
    }
    fw::ControlSpec e = edit(f, std::string(info.control), kInsuredPage, {row, col * 2 + 1},
                             core::forms::MakeControlTag(0, info.lookupKind), std::string(info.field));
    // Replaces the automatic tab order that edit has just set.
    if (f == lfDiagnosisVersion) e.tabOrder = -1;
    t.add(e);
  }
  return t;
}

}  // namespace

fw::LinkedPrefixTable RosterPrefixes() { return kPrefixes; }

const fw::ControlTable& RosterLineGridControls() {
  static const fw::ControlTable table = build();
  return table;
}

}  // namespace rosterbilling
