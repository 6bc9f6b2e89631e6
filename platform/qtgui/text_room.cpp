/*
 * Asks Qt's size hints how much room texts need and widens buttons, table columns and windows to
 * match, never narrowing them. KeepColumnsFitted hangs one ColumnFitter on a view, and that fitter
 * runs FitColumnsToTexts after shows, resizes and model changes. WidenToShowColumns works from the
 * column widths it finds, so the columns must be fitted before it is called.
 */
#include "platform/qtgui/text_room.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// Refits its view once the events of a change have settled.
class ColumnFitter : public QObject {
 public:
  // KeepColumnsFitted finds the fitter by this object name and casts it unchecked, so no other
  // direct child of the view may carry it.
  static constexpr const char* kName = "ColumnFitter";
  explicit ColumnFitter(QTableView* view) : QObject(view), view_(view) {
    setObjectName(QString::fromLatin1(kName));
    view->installEventFilter(this);
  }

  // However many events arrive in one turn of the event loop, they give one fit: pending_ holds
  // further calls back until the zero timer has run. With this as its context the timer cannot
  // fire after the view has deleted its fitter.
  void Schedule() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      pending_ = false;
      Watch();
      FitColumnsToTexts(view_);
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) Schedule();
    return false;
  }

 private:
  // The model is compared at each fit, and the connections move over when the view has been given
  // another one.
  void Watch() {
    if (model_ == view_->model()) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = view_->model();
    if (!model_) return;
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { Schedule(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { Schedule(); });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { Schedule(); });
  }

  QTableView* view_;
  // Turns null by itself when the model is destroyed, so Watch never disconnects from a dead one.
  QPointer<QAbstractItemModel> model_;
  bool pending_ = false;
};

}  // namespace

void KeepTextsWhole(QWidget* root) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QRadioButton*>(b) && !qobject_cast<QCheckBox*>(b)) continue;
    if (b->text().isEmpty()) continue;
    // A greater minimum set earlier stays: 120 against a hint of 95 remains 120.
    b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
  }
  // A least size set by hand would let the window shrink below its layout.
  if (QLayout* layout = root->layout(); layout && root->isWindow()) {
    // Drops the layout's cached sizes, so that the minimum widths just set count in its total.
    layout->invalidate();
    const QSize least = root->minimumSize().expandedTo(layout->totalMinimumSize());
    root->setMinimumSize(least);
    root->resize(root->size().expandedTo(least));
  }
}

void FitColumnsToTexts(QTableView* view) {
  QAbstractItemModel* model = view->model();
  if (!model) return;
  QHeaderView* header = view->horizontalHeader();
  const int columns = model->columnCount();
  int last = columns - 1;
  while (last >= 0 && view->isColumnHidden(last)) --last;
  // Only the rows on show: a list over a large table reads no more of it.
  int first = -1, end = -1;
  if (view->isVisible() && model->rowCount() > 0) {
    // rowAt gives -1 where no row lies. At the bottom that means the rows end above the edge, so
    // the last row closes the range. In a hidden view first stays -1 and only the headings are
    // measured.
    first = std::max(0, view->rowAt(0));
    end = view->rowAt(view->viewport()->height() - 1);
    if (end < 0) end = model->rowCount() - 1;
  }
  // A cell paints inside its column less the grid line.
  const int line = view->showGrid() ? 1 : 0;
  for (int c = 0; c < columns; ++c) {
    if (view->isColumnHidden(c)) continue;
    // The header sets the width of a stretched last column itself.
    if (header->stretchLastSection() && c == last) continue;
    int wanted = header->isHidden() ? 0 : header->sectionSizeHint(c);
    for (int r = first; r >= 0 && r <= end; ++r)
      wanted = std::max(wanted, view->sizeHintForIndex(model->index(r, c)).width() + line);
    if (wanted > view->columnWidth(c)) view->setColumnWidth(c, wanted);
  }
}

void KeepColumnsFitted(QTableView* view) {
  // No meta-object of its own: found by its name.
  QObject* found = view->findChild<QObject*>(QString::fromLatin1(ColumnFitter::kName), Qt::FindDirectChildrenOnly);
  auto* fitter = found ? static_cast<ColumnFitter*>(found) : new ColumnFitter(view);
  // Runs on a repeated call too, which makes the fitter notice a model set since the last one.
  fitter->Schedule();
}

QSize FrameRoom(const QWidget& window) {
  // Both sizes are equal while the window has no frame yet. The estimate with a frame width of 1
  // is then 2 * 1 + 8 = 10 each way, plus the title bar in height.
  const QSize frame = window.frameGeometry().size() - window.geometry().size();
  if (frame.width() > 0 || frame.height() > 0) return frame;
  const int border = 2 * window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
  return {border, border + window.style()->pixelMetric(QStyle::PM_TitleBarHeight)};
}

int ColumnsRoom(const QTableView& grid) {
  const QHeaderView* header = grid.horizontalHeader();
  const QAbstractItemModel* model = grid.model();
  int right = 0;
  for (int c = 0; model && c < header->count(); ++c) {
    if (header->isSectionHidden(c) || model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty())
      continue;
    // The right edge counts, so a blank column between two headed ones is included. Headed columns
    // ending at 80 and 200 with a filler up to 300 give 200.
    right = std::max(right, header->sectionPosition(c) + header->sectionSize(c));
  }
  return right + 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
}

void WidenToShowColumns(QWidget& window, const QTableView& grid) {
  // Brings the widths of window and grid up to date before they are compared.
  if (QLayout* layout = window.layout()) layout->activate();
  // What surrounds the grid keeps its width: a window of 400 with a grid of 360 that needs 500
  // becomes 540, or less if the screen has less room.
  const int wanted = window.width() + ColumnsRoom(grid) - grid.width();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const int room = screen ? screen->availableGeometry().width() - FrameRoom(window).width() : wanted;
  const int width = std::min(wanted, room);
  if (width > window.width()) window.resize(width, window.height());
}

}  // namespace platform
