// Room for the texts a window shows at its font: layouts may squeeze a radio
// button or a check box below its text, and a column sized from a field's
// width in average characters cuts upper-case names, its header or a marker
// such as "<< ALL >>".
#pragma once

class QSize;
class QTableView;
class QWidget;

namespace platform {

// Every radio button and check box under root keeps the width of its text.
void KeepTextsWhole(QWidget* root);

// Widens each shown column (a stretched last one aside) to its header and
// to the texts of the rows on show; never narrows one.
void FitColumnsToTexts(QTableView* view);

// FitColumnsToTexts again whenever the view is shown or resized and its rows
// are reset or added, so that a reload or a filter never cuts what it brings.
void KeepColumnsFitted(QTableView* view);

// What a window's frame adds to its size, also before it is first shown
// (the style's title bar and borders then).
QSize FrameRoom(const QWidget& window);

// The width grid needs, frame and vertical scroll bar included, to show its
// columns side by side up to the last one with a heading; a blank filler
// column after it may lie past the edge.
int ColumnsRoom(const QTableView& grid);

// Widens window (never narrows it), within its screen's work area, until
// its grid shows its columns up to the last one with a heading.
void WidenToShowColumns(QWidget& window, const QTableView& grid);

}  // namespace platform
