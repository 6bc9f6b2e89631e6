#include "claims/operations/list/qt/list_window_support.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>

#include "claims/operations/list/grid_hourglass.h"
#include "claims/operations/list/list_placement.h"
#include "dbaccess/cb_datasource.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/wait_cursor.h"

namespace claims::operations::list {

void PlaceListWindow(QWidget& window, const ListWindowSettings& saved, int minimumWidth) {
  const SavedListPlacement placement{*saved.left, *saved.top, *saved.width, *saved.height, *saved.state};
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry(), full = screen->geometry();
  const ListPlacement p = ChooseClaimListPlacement(placement, {work.left(), work.top(), work.width(), work.height()},
                                                   full.width(), full.height(),
                                                   std::max(window.width(), minimumWidth), window.minimumHeight());
  if (p.keepDesign) return;
  window.setGeometry(p.rect.left, p.rect.top, p.rect.width, p.rect.height);
  if (p.maximised) window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void StoreListWindowPlacement(const QWidget& window, const ListWindowSettings& saved) {
  const bool maximised = window.windowState() & Qt::WindowMaximized;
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
  const bool atLast = row >= model.rowCount() - 1 && !model.canFetchMore(QModelIndex());
  if (!KeyAsksForHourglass(which, atFirst, atLast)) return false;
  // The grid moves (and reads the rows it needs) under the hourglass.
  platform::WaitCursor wait;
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
  d4aliasSet(data, listAlias);
  if (!code4data(ds.DataSource()->EngineHandle(), table)) d4aliasSet(data, table);
}

void RunListQuery(dbaccess::TwwCBQSet& ds, const std::string& filter, const std::string& sort, bool force,
                  std::string& current, const std::function<std::string()>& failed) {
  try {
    // One run of the query, by First().
    const bool changed = filter != current || force;
    ds.SetExpressions(changed ? filter : ds.QueryExpr(), sort);
    if (changed) current = filter;
    ds.First();
  } catch (const std::exception&) {
    if (dbaccess::TCBDataSource* source = ds.DataSource()) code4errorCode(source->EngineHandle(), 0);
    const std::string basic = failed();
    ds.SetQueryExpr(basic);
    current = basic;
    ds.First();
  }
}

}  // namespace claims::operations::list
