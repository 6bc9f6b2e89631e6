// The arrow-key search of a grid of edits: from the active control, the
// control of the row above or below that lies under it, found by Top and
// Left among the controls of its container in tab order. Kind-neutral; the
// forms supply the boxes (widget geometry, or the control table's grid
// places where there are no widgets).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "claims/framework/control_table.h"

namespace claims::framework {

struct ControlBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// A control's box from its grid place (columns 100 wide, rows 30 high):
// what a headless form measures with.
ControlBox GridPlaceBox(const ControlSpec& control);

struct PositionedControl {
  std::string name;
  ControlBox box;
  bool focusable = false;  // a bound edit that takes the focus
};

// Walks list (a container's controls in tab order) from the control after
// start (forward) or before it (backward). The first focusable control of a
// later row becomes the candidate; in its row, forward, the one whose extent
// covers the current Left ends the search, and one left of it stays the
// candidate; backward, the one at the current Left, else the nearest to its
// right. A control of yet another row ends the search unless a control
// between the current row and that one follows later in the list. "" when
// there is no candidate.
std::string FindControlByPosition(const std::vector<PositionedControl>& list, std::size_t start, bool forward);

}  // namespace claims::framework
