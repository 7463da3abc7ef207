#pragma once
// The QApplication the widget benchmarks need, made on first use (offscreen unless the
// environment names a platform).

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

inline QApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: its input devices must outlive the widgets the benchmarks leave behind.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
