/*
 * Sizes and places a list window, saves its placement, moves its grid under the wait cursor and
 * runs its query with a fallback. PlaceListWindow calls FitListWindowRoom, which widens the
 * columns before it measures, and passes the result on as the wanted opening size.
 * StoreListWindowPlacement writes through the same kind of pointers that PlaceListWindow reads.
 * Nothing is remembered here between calls: the settings and the current filter belong to the
 * caller.
 */
#include "claims/operations/list/qt/list_window_support.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "claims/operations/list/grid_hourglass.h"
#include "claims/operations/list/list_placement.h"
#include "dbaccess/cb_datasource.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/text_room.h"
#include "platform/qtgui/wait_cursor.h"

namespace claims::operations::list {

namespace {

// Widens each column of grid to its heading and to the texts of its first
// rows (the model reads no further than it has); returns the columns'
// total width.
int FitColumnsToFirstRows(QTableView& grid, int rows) {
  QAbstractItemModel* model = grid.model();
  if (!model) return 0;
  QHeaderView* header = grid.horizontalHeader();
  const int shown = std::min(model->rowCount(), rows);
  // Trailing hidden columns are passed over so that last is the final visible one, the column a
  // stretching header widens: with columns 0 to 5 and 5 hidden, last is 4.
  int last = model->columnCount() - 1;
  while (last >= 0 && grid.isColumnHidden(last)) --last;
  // A cell paints inside its column less the grid line.
  const int line = grid.showGrid() ? 1 : 0;
  int total = 0;
  for (int c = 0; c <= last; ++c) {
    if (grid.isColumnHidden(c)) continue;
    int wanted = header->isHidden() ? 0 : header->sectionSizeHint(c);
    for (int r = 0; r < shown; ++r)
      wanted = std::max(wanted, grid.sizeHintForIndex(model->index(r, c)).width() + line);
    if (c != last || !header->stretchLastSection()) {
      // Columns grow but never shrink, and the width is read back so that the total counts what is
      // on screen: texts wanting 80 in a column of 100 add 100.
      if (wanted > grid.columnWidth(c)) grid.setColumnWidth(c, wanted);
      wanted = grid.columnWidth(c);
    } else {
      // A stretched last column keeps a default width where it cannot stretch.
      wanted = std::max(wanted, header->defaultSectionSize());
    }
    total += wanted;
  }
  return total;
}

}  // namespace

ListWindowRoom FitListWindowRoom(QWidget& window, QTableView& grid) {
  // The style's fonts and margins as the window will show them.
  window.ensurePolished();
  grid.setWordWrap(false);
  const int columns = FitColumnsToFirstRows(grid, kListRowsOnShow);
  platform::KeepColumnsFitted(&grid);
  QLayout* layout = window.layout();
  if (!layout) return {window.width(), window.height()};
  layout->activate();
  const QSize controls = layout->totalSizeHint();
  const QMargins margins = layout->contentsMargins();
  const int frame = 2 * grid.frameWidth();
  const int gridWidth = columns + frame + grid.verticalScrollBar()->sizeHint().width();
  const int gridHeight = (grid.horizontalHeader()->isHidden() ? 0 : grid.horizontalHeader()->sizeHint().height()) +
                         kListRowsOnShow * grid.verticalHeader()->defaultSectionSize() + frame +
                         grid.horizontalScrollBar()->sizeHint().height();
  // The layout's height already holds the grid's own hint, so that is taken out and the height for
  // the wanted rows put in: 400 with a hint of 192 and a grid height of 480 gives 688.
  ListWindowRoom room{std::max(controls.width(), gridWidth + margins.left() + margins.right()),
                      controls.height() - grid.sizeHint().height() + gridHeight};
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect work = screen->availableGeometry();
    // Widget sizes leave out the title bar and borders, so their room comes off the work area.
    const QSize frameRoom = platform::FrameRoom(window);
    room.width = std::min(room.width, work.width() - frameRoom.width());
    room.height = std::min(room.height, work.height() - frameRoom.height());
  }
  return room;
}

void PlaceListWindow(QWidget& window, const ListWindowSettings& saved, int minimumWidth, QTableView& grid) {
  const SavedListPlacement placement{*saved.left, *saved.top, *saved.width, *saved.height, *saved.state};
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The design's 760 x half the screen cut the boxes and showed about six
  // rows: a placement the user did not save opens at the room the list wants.
  const ListWindowRoom room = FitListWindowRoom(window, grid);
  const QRect work = screen->availableGeometry(), full = screen->geometry();
  const ListPlacement p = ChooseClaimListPlacement(
      placement, {work.left(), work.top(), work.width(), work.height()}, full.width(), full.height(),
      std::max({window.width(), minimumWidth, room.width}), std::max(window.minimumHeight(), room.height));
  if (p.keepDesign) return;
  window.setGeometry(p.rect.left, p.rect.top, p.rect.width, p.rect.height);
  // Maximising comes after setGeometry so that the rectangle just set is the one the window
  // returns to when restored.
  if (p.maximised) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void StoreListWindowPlacement(const QWidget& window, const ListWindowSettings& saved) {
  const bool maximised = window.windowState() & Qt::WindowMaximized;
  // geometry() of a maximised window is its maximised size, so the normal rectangle is saved
  // instead, with state 1 beside it.
  const QRect g = maximised ? window.normalGeometry() : window.geometry();
  *saved.left = g.left();
  *saved.top = g.top();
  *saved.width = g.width();
  *saved.height = g.height();
  *saved.state = maximised ? 1 : 0;
}

bool MoveGridUnderHourglass(QAbstractItemView& grid, const QAbstractItemModel& model, QKeyEvent* key) {
  ClaimListGridKey which = ClaimListGridKey::Other;
  switch (key->key()) {
    case Qt::Key_Home: which = ClaimListGridKey::Home; break;
    case Qt::Key_PageUp: which = ClaimListGridKey::PageUp; break;
    case Qt::Key_End: which = ClaimListGridKey::End; break;
    case Qt::Key_PageDown: which = ClaimListGridKey::PageDown; break;
    default: return false;
  }
  const int row = grid.currentIndex().row();
  const bool atFirst = row <= 0;
  // The model may load rows as needed, so the last loaded row is the end only when nothing more
  // can be fetched: on the last of 50 loaded rows, End still has work if more wait. In an empty
  // list row is -1, which counts as the first row too.
  const bool atLast = row >= model.rowCount() - 1 && !model.canFetchMore(QModelIndex());
  if (!KeyAsksForHourglass(which, atFirst, atLast)) return false;
  // The grid moves (and reads the rows it needs) under the hourglass.
  platform::WaitCursor wait;
  // event() is protected in the view class but public in QObject, hence the cast. The direct call
  // also bypasses event filters, so a filter that calls this function is not entered again for the
  // same key.
  platform::guarded([&] { static_cast<QObject&>(grid).event(key); });
  return true;
}

QPixmap ListCheckImage(bool on) {
  QPixmap p(13, 13);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QPen(Qt::black, 1));
  g.setBrush(Qt::white);
  g.drawRect(0, 0, 12, 12);
  if (on) {
    g.setPen(QPen(Qt::black, 2));
    g.drawLine(3, 6, 5, 9);
    g.drawLine(5, 9, 10, 3);
  }
  return p;
}

void TakeListAlias(dbaccess::TwwCBQSet& ds, const char* table, const char* listAlias) {
  const DATA4 data = ds.GetDataHandle();
  // This handle takes its own alias before the search, so a hit on the table's name must be
  // another handle; searching first could find this one. With no hit it takes the table's name.
  d4aliasSet(data, listAlias);
  if (!code4data(ds.DataSource()->EngineHandle(), table)) d4aliasSet(data, table);
}

void RunListQuery(dbaccess::TwwCBQSet& ds, const std::string& filter, const std::string& sort, bool force,
                  std::string& current, const std::function<std::string()>& failed) {
  try {
    // One run of the query, by First().
    const bool changed = filter != current || force;
    // An unchanged filter keeps the expression the dataset already has, yet the sort is set on
    // every run, so a new sort order works without a new filter.
    ds.SetExpressions(changed ? filter : ds.QueryExpr(), sort);
    if (changed) current = filter;
    ds.First();
  } catch (const std::exception&) {
    // The engine holds its error code until it is reset, which would spoil the second run. That
    // run is outside the try, so if the basic filter fails too, the exception reaches the caller.
    if (dbaccess::TCBDataSource* source = ds.DataSource()) code4errorCode(source->EngineHandle(), 0);
    const std::string basic = failed();
    ds.SetQueryExpr(basic);
    current = basic;
    ds.First();
  }
}

}  // namespace claims::operations::list
