#include "appengine/ArchiveObjectEvent.h"

QEvent::Type ObjectCreatedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

QEvent::Type ObjectEditRequestEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

QEvent::Type PatchCreatedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}
