/*
 * Turns a control's name and row into a position key by filling a query from the control's table
 * entry and the form's optional callbacks, which is then evaluated against the layout.
 */
#include "claims/framework/control_positions.h"

#include "core/forms/control_tag.h"

namespace claims::framework {

ControlPositions::ControlPositions(const ScreenPositionLayout& layout, const ControlTable& table)
    : layout_(layout), table_(table) {}

const ControlSpec* ControlPositions::Find(std::string_view name) const { return table_.find(name); }

std::int64_t ControlPositions::Key(std::string_view control, int row, int subRow) const {
  const ControlSpec* spec = Find(control);
  PositionQuery q;
  q.Row = row;
  q.SubRow = subRow;
  if (!spec) {
    // With no entry to read, the query carries just the rows and an empty parent.
    q.Parent = {};
    return ScreenPositionKey(layout_, q);
  }
  const std::string container = ContainerOf ? ContainerOf(*spec) : spec->parent;
  q.Parent = container;
  q.Frame = FrameOf ? FrameOf(*spec) : kFormFrame;
  // The callback is asked only about an embedded frame; the form itself, or a missing callback,
  // counts as in use.
  q.FrameInUse = q.Frame == kFormFrame || !FrameInUse || FrameInUse(q.Frame);
  q.TabOrder = spec->tabOrder;
  q.Group = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  q.TabOf = [this](std::string_view name) -> std::optional<int> {
    const ControlSpec* anchor = Find(name);
    if (!anchor) return std::nullopt;
    return anchor->tabOrder;
  };
  return ScreenPositionKey(layout_, q);
}

}  // namespace claims::framework
