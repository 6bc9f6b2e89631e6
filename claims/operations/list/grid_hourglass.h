// When the claim list grid shows the hourglass over a move: the keys that
// may read far (to the first or last row, a page on) and only while there
// is somewhere to go.
#pragma once

namespace claims::operations::list {

enum class ClaimListGridKey { Home, PageUp, End, PageDown, Other };

bool KeyAsksForHourglass(ClaimListGridKey key, bool atFirstRow, bool atLastRow);

}  // namespace claims::operations::list
