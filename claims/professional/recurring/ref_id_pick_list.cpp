/*
 * Computes the pick list's size and place from its item count and the measurements passed in,
 * keeping no state.
 */
#include "claims/professional/recurring/ref_id_pick_list.h"

#include <algorithm>

namespace claims::professional::recurring {

PickListGeometry LayOutPickList(int itemCount, bool opensUpward, const PickListMetrics& m) {
  PickListGeometry g;
  g.itemHeight = m.textHeight + 2;
  // With a text height of 13 an item is 15 high: no items give 17, two give 36, and five give 3 *
  // 15 + 6 = 51 with a scroll bar.
  g.height = itemCount == 0 ? g.itemHeight + 2 : std::min(itemCount, kPickListRowsShown) * g.itemHeight + 6;
  g.width = m.buttonLeft - m.idLeft;
  g.scrollBar = itemCount > kPickListRowsShown;
  if (g.scrollBar) g.width += m.scrollBarWidth + 1;
  g.top = opensUpward ? m.idTop - g.height : m.designedTop;
  return g;
}

}  // namespace claims::professional::recurring
