// One QApplication for the tests of this executable.
#pragma once

#include <QApplication>
#include <QThreadPool>

namespace platform::testing {

inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "kestr-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Kestr32"));
        // One painting thread: the raster engine hands each tall fill to the
        // global pool, and over a program's thousands of repaints the
        // hand-offs cost a fifth of its time. What is painted is the same.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        return a;
    }();
    return *app;
}

}  // namespace platform::testing
