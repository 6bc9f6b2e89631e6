// What the list windows do alike: open where their saved placement says,
// keep it when they close, and move their grid far under the hourglass.
#pragma once

#include <QPixmap>

#include <functional>
#include <string>

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QWidget;

namespace dbaccess {
class TwwCBQSet;
}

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

// The check box a list draws in its first column.
QPixmap ListCheckImage(bool on);

// The list's handle takes the list's own alias only while another handle
// keeps the table's name: other opens find the table by its name.
void TakeListAlias(dbaccess::TwwCBQSet& ds, const char* table, const char* listAlias);

// Runs the list's query: filter (when it differs from current, or forced),
// sort, the first row. A query the engine cannot compile clears the
// engine's error and calls failed(), which reports it and gives the basic
// filter the list falls back to, run without the sort.
void RunListQuery(dbaccess::TwwCBQSet& ds, const std::string& filter, const std::string& sort, bool force,
                  std::string& current, const std::function<std::string()>& failed);

}  // namespace claims::operations::list
