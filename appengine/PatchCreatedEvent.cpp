#include "appengine/PatchCreatedEvent.h"

QEvent::Type PatchCreatedEvent::type()
{
    static const QEvent::Type registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}
