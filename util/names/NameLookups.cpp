#include "util/names/NameLookups.h"

#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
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

RemoteDeviceByKey& deviceLookup()
{
    static RemoteDeviceByKey lookup;
    return lookup;
}

bool arrayOpen(quint32 arrayId, int databaseId = 0)
{
    return Archive::databaseExists(databaseId) && Archive::findArray(arrayId, databaseId) != nullptr;
}

constexpr quint32 RemoteDeviceArrayId = 20;

qint32 archiveRemoteDeviceByKey(quint8 type, quint8 number, int databaseId)
{
    if (!arrayOpen(RemoteDeviceArrayId, databaseId))
        return -1;
    for (Archive::ObjectIterator<RemoteDevice> it(Archive::getArray(RemoteDeviceArrayId, databaseId)); it.next();) {
        if (it.current()->getType() == type && it.current()->getNumber() == number)
            return qint32(it.currentId());
    }
    return -1;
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

void setRemoteDeviceByKey(RemoteDeviceByKey lookup)
{
    deviceLookup() = std::move(lookup);
}

qint32 controllerOfLayout(quint32 layoutId)
{
    return layoutLookup() ? layoutLookup()(layoutId) : archiveControllerOfLayout(layoutId);
}

qint32 daliInterfaceUniverse(quint32 interfaceId)
{
    return universeLookup() ? universeLookup()(interfaceId) : archiveDaliInterfaceUniverse(interfaceId);
}

qint32 remoteDeviceByKey(quint8 type, quint8 number, int databaseId)
{
    if (databaseId == 0 && deviceLookup())
        return deviceLookup()(type, number);
    return archiveRemoteDeviceByKey(type, number, databaseId);
}

} // namespace NameLookups
