// A claim's lines are loaded into the slot of their stored line number. A
// claim whose numbers leave a gap (a line deleted and the others not
// renumbered, or an imported claim) is still written whole: its lines go
// out in line order and numbered as the file numbers them, 1 to the count,
// so that the claim's counts and totals are those of the lines it carries.
#pragma once

#include <utility>

namespace prepcore {

// Moves the loaded lines of slots 1 .. highest down over the gaps, in
// order: slot k then holds the k-th loaded line, and its `stored` member
// the line number it was stored under (the key of its rows in the line
// tables). The slots past the count hold what the gaps held. Returns the
// count of loaded lines.
template <class Lines, class Loaded, class Slot>
int CloseLineGaps(Lines& lines, int highest, Loaded&& loaded, int Slot::*stored) {
  int count = 0;
  for (int n = 1; n <= highest; ++n) {
    Slot& line = lines.Line(n);
    if (!loaded(line)) continue;
    ++count;
    if (count != n) {
      using std::swap;
      swap(lines.Line(count), line);
    }
    lines.Line(count).*stored = n;
  }
  return count;
}

}  // namespace prepcore
