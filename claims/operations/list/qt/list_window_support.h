// What the list windows do alike: open where their saved placement says,
// keep it when they close, and move their grid far under the hourglass.
#pragma once

#include <QPixmap>

#include <functional>
#include <string>

class QAbstractItemModel;
class QAbstractItemView;
class QKeyEvent;
class QTableView;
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
// Where the window does not open at the size the user saved, it opens at
// least as large as its controls and grid want (FitListWindowRoom). The
// grid shows its texts on one line, its columns kept as wide as their
// headings and the rows on show.
void PlaceListWindow(QWidget& window, const ListWindowSettings& saved, int minimumWidth, QTableView& grid);

// The rows a list window opens with room for.
inline constexpr int kListRowsOnShow = 15;

// The size a list window wants, within the screen's work area: its
// controls at their full widths, its grid's columns side by side and
// kListRowsOnShow rows. The grid's columns are widened to their headings and
// to the first rows first.
struct ListWindowRoom {
  int width = 0, height = 0;
};
ListWindowRoom FitListWindowRoom(QWidget& window, QTableView& grid);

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
