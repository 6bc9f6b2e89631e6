/*
 * Finds the control an up or down arrow leads to by walking the tab order one way from the active
 * control. The first focusable control beyond the current row becomes the candidate and fixes the
 * row; later controls of that row refine it by their Left. A control of another row either ends
 * the walk or makes it jump ahead.
 */
#include "claims/framework/position_search.h"

#include <algorithm>

namespace claims::framework {

ControlBox GridPlaceBox(const ControlSpec& control) {
  // A span of 0 counts as one column: column 2 with span 0 gives left 200, width 100.
  return ControlBox{control.place.column * 100, control.place.row * 30, std::max(1, control.place.columnSpan) * 100,
                    24};
}

std::string FindControlByPosition(const std::vector<PositionedControl>& list, std::size_t start, bool forward) {
  if (start >= list.size()) return {};
  const ControlBox here = list[start].box;
  const long step = forward ? 1 : -1;
  const long end = static_cast<long>(list.size());
  auto beyond = [&](const ControlBox& b) { return forward ? b.top > here.top : b.top < here.top; };
  const PositionedControl* candidate = nullptr;
  int candidateRow = 0;
  for (long i = static_cast<long>(start) + step; i >= 0 && i < end; i += step) {
    const PositionedControl& c = list[static_cast<std::size_t>(i)];
    // The comparison is strict, so the rest of the current row is passed over.
    if (!beyond(c.box)) continue;
    if (!candidate) {
      if (c.focusable) {
        candidate = &c;
        candidateRow = c.box.top;
      }
      continue;
    }
    if (c.box.top != candidateRow) {
      // A control of another row: the walk goes on only where a control
      // between the current row and that one follows.
      const int low = std::min(here.top, c.box.top), high = std::max(here.top, c.box.top);
      long next = -1;
      for (long k = i + step; k >= 0 && k < end; k += step) {
        const int top = list[static_cast<std::size_t>(k)].box.top;
        if (top > low && top < high) {
          next = k;
          break;
        }
      }
      if (next < 0) break;
      // One step short, because the loop's own increment then lands on next.
      i = next - step;
      continue;
    }
    if (!c.focusable) continue;
    if (forward) {
      if (c.box.left > here.left) break;
      candidate = &c;
      // With the current Left at 200, a control at 100 and 200 wide reaches 300, covers it and
      // ends the search; one at 0 and 100 wide only stays the candidate.
      if (c.box.left + c.box.width > here.left) break;
    } else {
      if (c.box.left == here.left) {
        candidate = &c;
        break;
      }
      if (c.box.left < here.left) break;
      candidate = &c;
    }
    candidateRow = c.box.top;
  }
  return candidate ? candidate->name : std::string();
}

}  // namespace claims::framework
