// What the list windows do alike: open where their saved placement says,
// keep it when they close, and move their grid far under the hourglass.
#pragma once

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QWidget;

namespace claims::operations::list {

// A list window's five saved placement settings.
struct ListWindowSettings {
  int *left, *top, *width, *height, *state;
};

// Places window by ChooseClaimListPlacement over its screen, at least
// minimumWidth wide; an unknown saved state leaves the designed placement.
void PlaceListWindow(QWidget& window, const ListWindowSettings& saved, int minimumWidth);

// Keeps the window's normal rectangle and whether it is maximised.
void StoreListWindowPlacement(const QWidget& window, const ListWindowSettings& saved);

// Home, End and the page keys that may read far move grid (over model)
// under the hourglass: true when the key was handled so, false to leave it
// to the grid.
bool MoveGridUnderHourglass(QAbstractItemView& grid, const QAbstractItemModel& model, QKeyEvent* key);

}  // namespace claims::operations::list
