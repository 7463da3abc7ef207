#include "appengine/UsageTracker.h"

#include "archive/ArchiveAccess.h"
#include "output/Controller.h"
#include "output/Universe.h"

namespace UsageTracker {

qint32 controllerOfLayout(qint32 layoutId)
{
    if (layoutId < 0 || !Archive::databaseExists() || !Archive::findArray(Controller::ArrayId))
        return -1;
    Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId));
    while (it.next())
        if (it.current()->dviLayoutId() == quint32(layoutId))
            return qint32(it.currentId());
    return -1;
}

bool isControllerLayout(qint32 layoutId)
{
    return controllerOfLayout(layoutId) != -1;
}

qint32 universeOfPowerSupplyPort(quint32 supplyId, quint16 port)
{
    if (!Archive::databaseExists() || !Archive::findArray(Universe::ArrayId))
        return -1;
    const Patch::UniverseKey wanted{Patch::ProtocolKinet, supplyId, port};
    Archive::ObjectIterator<Universe> it(Archive::getArray(Universe::ArrayId));
    while (it.next())
        if (it.current()->getKey() == wanted)
            return qint32(it.currentId());
    return -1;
}

} // namespace UsageTracker
