/*
 * Handles the shared keys of the list windows by where the focus is: the grid, a search edit or
 * the containing edit. ListGridKeyDown calls the matching function in ListGridKeys or moves the
 * row through MoveGridRow, and returns false for keys it leaves to the caller. Nothing is kept
 * between calls.
 */
#include "reference/lookups/list_grid_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace reference::lookups {

bool MoveGridRow(QAbstractItemView* grid, int by) {
  QAbstractItemModel* model = grid->model();
  if (!model) return false;
  const int row = grid->currentIndex().row();
  // The bounds checks fit steps of 1 and -1 only. A model may load its rows in portions, so more
  // are fetched before the current row counts as the last. Without a current row, row is -1: down
  // selects row 0, up fails.
  if (by > 0) {
    while (row + 1 >= model->rowCount() && model->canFetchMore({})) model->fetchMore({});
    if (row + 1 >= model->rowCount()) return false;
  } else if (row <= 0) {
    return false;
  }
  grid->setCurrentIndex(model->index(row + by, 0));
  return true;
}

bool ListGridKeyDown(const ListGridKeys& keys, QKeyEvent& e) {
  QWidget* focus = QApplication::focusWidget();
  const int key = e.key();
  const Qt::KeyboardModifiers mods = e.modifiers();
  const bool shift = mods & Qt::ShiftModifier;
  if (focus && focus == keys.Grid) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (keys.Enter) keys.Enter();
      return true;
    }
    if (key == Qt::Key_F3 && keys.SwitchOrder) {
      keys.SwitchOrder();
      return true;
    }
    // At either end the move fails and the key counts as unused, so Tab is not trapped in the
    // grid. Ctrl+Tab is not taken.
    if (keys.TabMovesRows && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(mods & Qt::ControlModifier))
      return MoveGridRow(keys.Grid, key == Qt::Key_Backtab || shift ? -1 : 1);
    const bool typed = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (typed && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && keys.StartTypedSearch) {
      if (QLineEdit* edit = keys.StartTypedSearch()) {
        edit->setFocus();
        // The key that started the search becomes its first character instead of being lost.
        edit->insert(e.text().toUpper());
      }
      return true;
    }
    return false;
  }
  const auto& edits = keys.SearchEdits;
  if (focus && std::find(edits.begin(), edits.end(), focus) != edits.end()) {
    switch (key) {
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up:
      case Qt::Key_Down: {
        keys.Grid->setFocus();
        // The grid gets an event of its own, so the key moves the row at once instead of only
        // shifting the focus.
        QKeyEvent copy(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(keys.Grid, &copy);
        return true;
      }
      case Qt::Key_Return: case Qt::Key_Enter:
        if (keys.Enter) keys.Enter();
        return true;
      case Qt::Key_Tab:
        // Tab in an empty edit and Shift+Tab keep their usual focus move.
        if (shift || static_cast<QLineEdit*>(focus)->text().isEmpty()) return false;
        keys.Grid->setFocus();
        MoveGridRow(keys.Grid, 1);
        return true;
      default: return false;
    }
  }
  if (focus && focus == keys.ContainingEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    if (keys.ApplyContaining) keys.ApplyContaining();
    return true;
  }
  return false;
}

}  // namespace reference::lookups
