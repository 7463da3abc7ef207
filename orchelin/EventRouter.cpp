#include "orchelin/EventRouter.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

bool EventRouter::scrollAreaCannotScroll(QWidget* widget)
{
    QWidget* behind = nullptr;
    if (qobject_cast<QScrollBar*>(widget))
        behind = widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr;
    else
        behind = widget->focusProxy();
    auto* area = qobject_cast<QAbstractScrollArea*>(behind);
    if (!area)
        return false;
    const QScrollBar* horizontal = area->horizontalScrollBar();
    const QScrollBar* vertical = area->verticalScrollBar();
    if (!horizontal || !vertical)
        return true;
    return horizontal->minimum() == horizontal->maximum() || vertical->minimum() == vertical->maximum();
}

bool EventRouter::route(QObject* receiver, QEvent* event, const Delivery& deliver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return deliver(receiver, event);

    QObject* target = receiver;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == mouse->button())
            m_mouseGrabTarget = widget;
        else if (m_mouseGrabTarget)
            target = m_mouseGrabTarget.data();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton && m_mouseGrabTarget) {
            target = m_mouseGrabTarget.data();
            m_mouseGrabTarget = nullptr;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_mouseGrabTarget)
            target = m_mouseGrabTarget.data();
        m_wheelTarget = nullptr;
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
        m_wheelTarget = nullptr;
        break;
    case QEvent::Wheel:
        if (m_wheelTarget && m_wheelDepth == 0)
            target = m_wheelTarget.data();
        ++m_wheelDepth;
        break;
    case QEvent::DragEnter:
        m_mouseGrabTarget = nullptr;
        break;
    default:
        break;
    }

    const bool result = deliver(target, event);

    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->phase() == Qt::NoScrollPhase && result) {
            if (auto* delivered = qobject_cast<QWidget*>(target); delivered && scrollAreaCannotScroll(delivered))
                m_wheelTarget = delivered;
        }
        --m_wheelDepth;
    }
    return result;
}
