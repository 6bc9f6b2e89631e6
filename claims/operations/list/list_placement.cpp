/*
 * Works out the claim list window's placement from numbers alone and touches no window; acting on
 * the result is left to the caller.
 */
#include "claims/operations/list/list_placement.h"

#include <algorithm>

namespace claims::operations::list {

ListPlacement ChooseClaimListPlacement(const SavedListPlacement& saved, const ListRect& workArea, int screenWidth,
                                       int screenHeight, int width, int minimumHeight) {
    const int height = std::max(screenHeight / 2, minimumHeight);
    const ListPlacement centred{{(screenWidth - width) / 2, (screenHeight - height) / 2, width, height}, false, false};
    if (saved.left == -1) return centred;
    if (saved.state == -1 || saved.state == 0) {
        const int right = workArea.left + workArea.width, bottom = workArea.top + workArea.height;
        // The bounds are strict: with a work area starting at 0, a saved left of -9 is kept and
        // -10 is centred. A left of -1 never gets here, because it already counted as never saved.
        if (workArea.left - 10 < saved.left && workArea.top - 10 < saved.top && saved.left + saved.width < right + 10 &&
            saved.top + saved.height < bottom + 10)
            return {{saved.left, saved.top, saved.width, saved.height}, false, false};
        return centred;
    }
    if (saved.state == 1) return {centred.rect, true, false};
    return {{}, false, true};
}

}  // namespace claims::operations::list
