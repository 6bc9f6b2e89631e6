// A shown window made the active one, as a window manager does when a window
// appears, for the GUI tests. Offscreen, a window shown again (a kept form
// opened for its next record) is not activated by itself: the window system
// still counts it as the focus window from its last showing, so asking for
// activation changes nothing, no focus event reaches its controls and no
// field exit runs.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace platform::testing {

inline bool activateAsWindowManager(QWidget* w) {
    QWidget* top = w->window();
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        QApplication::processEvents();
    }
    if (QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
    return QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }, 5000);
}

}  // namespace platform::testing
