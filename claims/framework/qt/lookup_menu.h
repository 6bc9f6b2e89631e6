// F2 on a field with a lookup: the field's lookup menu opens below the
// middle of the field, and opening it runs the lookup (its aboutToShow).
#pragma once

#include <QPoint>

class QMenu;
class QWidget;

namespace claims::framework::qt {

// Screen point of the menu's top left corner: the control's horizontal
// centre, its bottom edge.
QPoint LookupMenuPoint(const QWidget& control);

// Opens menu for control unless the control is hidden; false when nothing
// opened.
bool PopupLookupMenu(QMenu& menu, QWidget* control);

}  // namespace claims::framework::qt
