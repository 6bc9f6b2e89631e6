/*
 * Places a lookup menu under its control and opens it without waiting: true means the menu opened,
 * not that something was chosen.
 */
#include "claims/framework/qt/lookup_menu.h"

#include <QMenu>
#include <QWidget>

namespace claims::framework::qt {

QPoint LookupMenuPoint(const QWidget& control) { return control.mapToGlobal(QPoint(control.width() / 2, control.height())); }

bool PopupLookupMenu(QMenu& menu, QWidget* control) {
  if (!control || !control->isVisible()) return false;
  menu.popup(LookupMenuPoint(*control));
  return true;
}

}  // namespace claims::framework::qt
