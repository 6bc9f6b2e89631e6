/*
 * Decides from the key and the current row's place whether a move deserves the hourglass: upward
 * keys are refused on the first row, downward keys on the last.
 */
#include "claims/operations/list/grid_hourglass.h"

namespace claims::operations::list {

bool KeyAsksForHourglass(ClaimListGridKey key, bool atFirstRow, bool atLastRow) {
    switch (key) {
        case ClaimListGridKey::Home:
        case ClaimListGridKey::PageUp: return !atFirstRow;
        case ClaimListGridKey::End:
        case ClaimListGridKey::PageDown: return !atLastRow;
        case ClaimListGridKey::Other: return false;
    }
    return false;
}

}  // namespace claims::operations::list
