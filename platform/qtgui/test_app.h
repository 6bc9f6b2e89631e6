// One QApplication for the tests of this executable.
#pragma once

#include <QApplication>

namespace platform::testing {

inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "kestr-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Kestr32"));
        return a;
    }();
    return *app;
}

}  // namespace platform::testing
