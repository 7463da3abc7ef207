#pragma once
// How the application steers mouse and wheel events before delivering them:
// - a mouse press with no other button down makes its widget the grab target; further presses,
//   moves and the final release go to that widget while it lives (drag enter ends the grab);
// - a plain wheel event (no scroll phase) handled by a widget inside a scroll area that cannot
//   scroll (a scroll bar missing or without range) makes that widget the wheel target: the
//   following wheel events go to it until the next mouse move, key or focus-in event, so a wheel
//   turn that started over an inner view is not taken over by an outer one as the content moves.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QEvent;
class QObject;

class EventRouter {
public:
    // Delivers an event to a receiver (the framework's delivery); returns its result.
    using Delivery = std::function<bool(QObject* receiver, QEvent* event)>;

    bool route(QObject* receiver, QEvent* event, const Delivery& deliver);

    QWidget* wheelTarget() const { return m_wheelTarget.data(); }
    QWidget* mouseGrabTarget() const { return m_mouseGrabTarget.data(); }

private:
    static bool scrollAreaCannotScroll(QWidget* widget);

    // Both are guarded: a target destroyed meanwhile is never delivered to.
    QPointer<QWidget> m_mouseGrabTarget;
    QPointer<QWidget> m_wheelTarget;
    int m_wheelDepth = 0;
};
