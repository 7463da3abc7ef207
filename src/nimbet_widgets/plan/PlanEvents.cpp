#include "nimbet_widgets/plan/PlanEvents.h"

QEvent::Type GraphicsSceneEnterEvent::type()
{
    static const auto value = QEvent::Type(QEvent::registerEventType());
    return value;
}

QEvent::Type GraphicsSceneLeaveEvent::type()
{
    static const auto value = QEvent::Type(QEvent::registerEventType());
    return value;
}

QEvent::Type ViewAutoScrollEvent::type()
{
    static const auto value = QEvent::Type(QEvent::registerEventType());
    return value;
}

QEvent::Type FitInViewRequestEvent::type()
{
    static const auto value = QEvent::Type(QEvent::registerEventType());
    return value;
}
