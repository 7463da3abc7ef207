#include "util/names/NameLookups.h"

#include "model/ObjectLookup.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include "archive/ArchiveAccess.h"

namespace NameLookups {

namespace {

LayoutController& layoutLookup()
{
    static LayoutController lookup;
    return lookup;
}

DaliInterfaceUniverse& universeLookup()
{
    static DaliInterfaceUniverse lookup;
    return lookup;
}

bool arrayOpen(quint32 arrayId)
{
    return Archive::databaseExists() && Archive::findArray(arrayId) != nullptr;
}

// The controller that sends the layout to its video output.
qint32 archiveControllerOfLayout(quint32 layoutId)
{
    if (!arrayOpen(Controller::ArrayId))
        return -1;
    for (Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId)); it.next();) {
        if (it.current()->getDviLayoutId() == qint32(layoutId))
            return qint32(it.currentId());
    }
    return -1;
}

qint32 archiveDaliInterfaceUniverse(quint32 interfaceId)
{
    if (!arrayOpen(Universe::ArrayId))
        return -1;
    for (Archive::ObjectIterator<Universe> it(Archive::getArray(Universe::ArrayId)); it.next();) {
        const Patch::UniverseKey& key = it.current()->getKey();
        if (key.type == Patch::ProtocolDali && key.number == interfaceId)
            return qint32(it.currentId());
    }
    return -1;
}

} // namespace

void setLayoutController(LayoutController lookup)
{
    layoutLookup() = std::move(lookup);
}

void setDaliInterfaceUniverse(DaliInterfaceUniverse lookup)
{
    universeLookup() = std::move(lookup);
}

qint32 controllerOfLayout(quint32 layoutId)
{
    return layoutLookup() ? layoutLookup()(layoutId) : archiveControllerOfLayout(layoutId);
}

qint32 daliInterfaceUniverse(quint32 interfaceId)
{
    return universeLookup() ? universeLookup()(interfaceId) : archiveDaliInterfaceUniverse(interfaceId);
}

} // namespace NameLookups
