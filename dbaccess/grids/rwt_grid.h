// The list grids: TwwDBMessageGrid, a data grid that announces vertical
// scrolling before and after the grid acts on it, and TRwtDBGrid, a data grid
// without scroll bars. The grid's record is its current row: a scroll moves
// it as a data grid moves its dataset (a line, a page, to the thumb's place,
// to the top or the bottom).
#pragma once

#include <QTableView>

#include <functional>

namespace dbaccess::grids {

// The vertical-scroll codes of the scroll message.
enum TScrollCode : int {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5,
    SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8
};

struct TWMScroll {
    int ScrollCode = SB_ENDSCROLL;
    int Pos = 0;
};

class TwwDBMessageGrid;
using TwwDBMessageGridVScrollEvent = std::function<void(TwwDBMessageGrid* Sender, const TWMScroll& ScrollMsg)>;

class TwwDBMessageGrid : public QTableView {
public:
    explicit TwwDBMessageGrid(QWidget* parent = nullptr);

    TwwDBMessageGridVScrollEvent OnBeforeVScroll;
    TwwDBMessageGridVScrollEvent OnAfterVScroll;

    // Handles one vertical-scroll message as the scroll bar sends it.
    void VScroll(const TWMScroll& msg);
    int CurrentRow() const;

private:
    void OnScrollAction(int action);
    void MoveTo(int row);
    int VisibleRows() const;
    bool inScroll_ = false;
};

class TRwtDBGrid : public QTableView {
public:
    explicit TRwtDBGrid(QWidget* parent = nullptr);
};

}  // namespace dbaccess::grids
