// A click as the window system delivers it, for the GUI tests: through the
// widget's top-level window, where Qt drops it when a modal window blocks
// that window. QTest's widget click hands the event straight to the widget
// and so reaches even a blocked window.
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace platform::testing {

inline void clickThroughWindowSystem(QWidget* w) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
}

}  // namespace platform::testing
