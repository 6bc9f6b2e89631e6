/*
 * Pushes onto Qt's stack of override cursors and pops on destruction, so waits may nest.
 */
#include "platform/qtgui/wait_cursor.h"

#include <QApplication>

namespace platform {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace platform
