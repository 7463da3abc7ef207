#pragma once
// Threads a panel's tab order through the controls of a composite input: before, then the
// controls in order, then after (a null before or after is skipped). Returns the last control.

#include <QtWidgets/QWidget>

#include <initializer_list>

inline QWidget* chainTabOrder(QWidget* before, std::initializer_list<QWidget*> controls, QWidget* after)
{
    QWidget* previous = before;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    if (previous && after)
        QWidget::setTabOrder(previous, after);
    return previous;
}
