/*
 * Turns vertical scrolling of a table view into moves of its current row, with a handler called
 * before and after. OnScrollAction translates a scroll bar action into a TWMScroll, and VScroll
 * runs the before handler, moves the row through MoveTo and runs the after handler. VScroll can
 * also be called directly, without the bar. While it runs, inScroll_ is set and further bar
 * actions are ignored. The second grid class shares only the common setup and hides both bars.
 */
#include "dbaccess/grids/rwt_grid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

#include "platform/qtgui/guarded.h"

namespace dbaccess::grids {

namespace {

void SetupDataGrid(QTableView& grid) {
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    // With per-item scrolling the bar counts rows and not pixels, which lets VScroll use a thumb
    // position as a row number.
    grid.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid.verticalHeader()->setVisible(false);
}

}  // namespace

TwwDBMessageGrid::TwwDBMessageGrid(QWidget* parent) : QTableView(parent) {
    SetupDataGrid(*this);
    // The action arrives before the scroll bar's value moves, so the grid can
    // refuse or take the scroll over itself.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(action); });
}

int TwwDBMessageGrid::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

// With no rows the height of row 0 is 0, so the default section size stands in. The result is at
// least 1, so a page step never has length zero; a 170-pixel viewport with 30-pixel rows gives 5.
int TwwDBMessageGrid::VisibleRows() const {
    const int h = rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize();
    return std::max(1, viewport()->height() / std::max(1, h));
}

// Fetches from a lazy model until the wanted row exists or nothing is left, then clamps: with 200
// rows, -1 becomes 0 and 200 becomes 199. The current column is kept.
void TwwDBMessageGrid::MoveTo(int row) {
    QAbstractItemModel* m = model();
    if (!m) return;
    while (row >= m->rowCount() && m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    const int rows = m->rowCount();
    if (rows == 0) return;
    row = std::clamp(row, 0, rows - 1);
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m->index(row, column));
    scrollTo(m->index(row, column));
}

void TwwDBMessageGrid::OnScrollAction(int action) {
    if (inScroll_) return;
    QScrollBar* bar = verticalScrollBar();
    TWMScroll msg;
    // The slider position already holds the place the action asks for, while value() still holds
    // the old one.
    msg.Pos = bar->sliderPosition();
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: msg.ScrollCode = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: msg.ScrollCode = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: msg.ScrollCode = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: msg.ScrollCode = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: msg.ScrollCode = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: msg.ScrollCode = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: msg.ScrollCode = SB_THUMBTRACK; break;
        default: return;
    }
    VScroll(msg);
    // The pending move of the bar must not undo the grid's own scroll, and a
    // refused scroll leaves it where it was.
    bar->setSliderPosition(bar->value());
}

void TwwDBMessageGrid::VScroll(const TWMScroll& msg) {
    inScroll_ = true;
    // Clears the flag on every way out, the early return below included; a flag left set would
    // make OnScrollAction ignore all later bar actions.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inScroll_};
    // A failing before handler stops the scroll.
    if (OnBeforeVScroll && !platform::guarded([&] { OnBeforeVScroll(this, msg); })) return;
    // No current row counts as row 0, so a line down from there goes to row 1.
    const int row = std::max(CurrentRow(), 0);
    switch (msg.ScrollCode) {
        case SB_LINEUP: MoveTo(row - 1); break;
        case SB_LINEDOWN: MoveTo(row + 1); break;
        case SB_PAGEUP: MoveTo(row - VisibleRows()); break;
        case SB_PAGEDOWN: MoveTo(row + VisibleRows()); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: MoveTo(msg.Pos); break;
        case SB_TOP: MoveTo(0); break;
        case SB_BOTTOM:
            // rowCount covers only the rows fetched so far, so the model is loaded to its end
            // first. If it is empty, MoveTo returns without moving.
            if (model()) {
                while (model()->canFetchMore(QModelIndex())) model()->fetchMore(QModelIndex());
                MoveTo(model()->rowCount() - 1);
            }
            break;
        default: break;
    }
    // The row has already moved here, so a failing after handler does not undo the scroll.
    if (OnAfterVScroll) platform::guarded([&] { OnAfterVScroll(this, msg); });
}

TRwtDBGrid::TRwtDBGrid(QWidget* parent) : QTableView(parent) {
    SetupDataGrid(*this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace dbaccess::grids
