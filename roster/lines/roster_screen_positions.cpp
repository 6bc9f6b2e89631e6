/*
 * Builds the table of formulas that turns a control and a line index into one integer sort key.
 * Each area of the form has its own base constant, from 1'000'000 for the header up to 99'000'000
 * for a control that fits no area. RosterScreenPosition gathers the control's parent, tab order
 * and group into a query and has the key worked out from the table.
 */
#include "roster/lines/roster_screen_positions.h"

#include <string>
#include <utility>

#include "core/forms/control_tag.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/lines/roster_line_fields.h"

namespace rosterbilling {

namespace fw = claims::framework;

namespace {

// The header form's parents: its table lives one library up, so its panel
// names are spelt here.
constexpr const char* kHeaderParent = "grpHeader";
constexpr const char* kExtendedParents[] = {"grpFacility", "grpReferring", "grpMisc"};

fw::PositionFormula area(std::string parent, std::int64_t base) {
  fw::PositionFormula f;
  f.Parent = std::move(parent);
  f.Constant = base;
  f.RowFactor = 1000;
  f.SubRowFactor = 0;
  f.Column = fw::PositionColumn::TabOrder;
  return f;
}

fw::ScreenPositionLayout build() {
  fw::ScreenPositionLayout l;
  // One container: the areas are the formulas' constants.
  l.OtherCode = 0;
  // The grid has the same parent as the plain patient page formula below and is told apart by its
  // group range, one group per visible row.
  fw::PositionFormula grid = area(kPatientPage, 2'100'000);
  grid.GroupLow = kFirstLineGroup;
  grid.GroupHigh = kFirstLineGroup + kGridRows - 1;
  grid.SubRowFactor = 1;  // the column
  grid.Column = fw::PositionColumn::None;
  l.Formulas.push_back(grid);
  l.Formulas.push_back(area(kPatientPage, 2'000'000));
  l.Formulas.push_back(area(kInsuredPage, 3'000'000));
  l.Formulas.push_back(area(kHeaderParent, 1'000'000));
  for (const char* p : kExtendedParents) l.Formulas.push_back(area(p, 10'000'000));
  l.Default = area("", 99'000'000);
  return l;
}

}  // namespace

const fw::ScreenPositionLayout& RosterScreenPositions() {
  static const fw::ScreenPositionLayout layout = build();
  return layout;
}

std::int64_t RosterScreenPosition(const fw::ControlSpec* s, int lineIndex) {
  fw::PositionQuery q;
  q.Row = lineIndex;
  if (s) {
    q.Parent = s->parent;
    q.TabOrder = s->tabOrder;
    q.Group = core::forms::GetControlTagValue(s->tag, core::forms::tsGroup);
    // Only grid controls have a column to look up. A null spec leaves the parent empty, like that
    // of the default area.
    if (q.Group >= kFirstLineGroup) q.SubRow = LineFieldOfControl(s->name);
  }
  return fw::ScreenPositionKey(RosterScreenPositions(), q);
}

}  // namespace rosterbilling
