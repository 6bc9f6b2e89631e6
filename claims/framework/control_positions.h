// Screen position keys of the controls of a form's control table: the
// table gives each control's parent, tab order and Tag group, and the tab
// orders of the anchors the formulas name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "claims/framework/control_table.h"
#include "claims/framework/screen_position.h"

namespace claims::framework {

class ControlPositions {
 public:
  ControlPositions(const ScreenPositionLayout& layout, const ControlTable& table);

  // Which embedded frame a control belongs to and whether that frame is in
  // use now (defaults: the form itself, always in use).
  std::function<int(const ControlSpec&)> FrameOf;
  std::function<bool(int frame)> FrameInUse;
  // The container the layout knows a control by (default: its parent), for
  // a form whose table hangs controls on the pages that hold their panels.
  std::function<std::string(const ControlSpec&)> ContainerOf;

  // The key of the named control for row R and sub-row S (the caller's row
  // numbers, as each area defines them); a name the table lacks sorts last.
  std::int64_t Key(std::string_view control, int row, int subRow) const;

 private:
  const ControlSpec* Find(std::string_view name) const;

  const ScreenPositionLayout& layout_;
  const ControlTable& table_;
};

}  // namespace claims::framework
