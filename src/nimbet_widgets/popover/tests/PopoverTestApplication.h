#pragma once
// The application object of the popover tests: like the program's own, it passes every event to
// the popover hook first and does not deliver an event the hook swallows.

#include "nimbet_widgets/popover/Popover.h"

#include <QtWidgets/QApplication>

class PopoverTestApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (Popover::filterApplicationEvent(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    }
};
