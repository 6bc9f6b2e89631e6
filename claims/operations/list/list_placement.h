// Where the claim list window opens: the saved rectangle when it lies within
// the work area (10 pixels of tolerance), else centred at half the screen's
// height; a saved maximised state opens maximised.
#pragma once

namespace claims::operations::list {

struct ListRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const ListRect&) const = default;
};

// The five saved values (-1 each when never saved).
struct SavedListPlacement {
    int left = -1, top = -1, width = -1, height = -1, state = -1;
};

struct ListPlacement {
    ListRect rect;
    bool maximised = false;
    bool keepDesign = false;  // an unknown state: the designed placement stays
};

// screen: the full-screen client size; width: the window's current width.
ListPlacement ChooseClaimListPlacement(const SavedListPlacement& saved, const ListRect& workArea, int screenWidth,
                                       int screenHeight, int width, int minimumHeight);

}  // namespace claims::operations::list
