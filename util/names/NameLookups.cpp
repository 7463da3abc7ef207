#include "util/names/NameLookups.h"

#include "model/ObjectLookup.h"
#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "output/Universe.h"

#include "archive/ArchiveAccess.h"

#include <QtCore/QDebug>

#include <mutex>
#include <optional>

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

struct IoModuleDescriber {
    std::mutex mutex;
    IoModuleDescription describe;
    // The request that found no answer in time; while it stays unanswered the IO-module thread
    // is taken to be busy and nobody waits for it again.
    std::optional<std::future<QString>> stalled;
};

IoModuleDescriber& describer()
{
    static IoModuleDescriber instance;
    return instance;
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

void setIoModuleDescription(IoModuleDescription describe)
{
    IoModuleDescriber& d = describer();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.describe = std::move(describe);
    d.stalled.reset();
}

QString ioModuleDescription(const Archive::ObjectKey& key)
{
    IoModuleDescriber& d = describer();
    std::unique_lock<std::mutex> lock(d.mutex);
    if (d.stalled) {
        if (d.stalled->wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            return QStringLiteral("???");
        d.stalled.reset();
    }
    std::future<QString> future = d.describe ? d.describe(key) : std::future<QString>();
    if (!future.valid()) {
        qDebug("IoM::getTriggerConditionActionDescription() called before IoM intialised");
        return {};
    }
    lock.unlock();
    if (future.wait_for(ioModuleDescriptionLimit) != std::future_status::ready) {
        qWarning("The IO module runtime did not describe object %u of array %u within %lld ms; it reads \"???\"",
                 unsigned(key.objectId), unsigned(key.arrayId), static_cast<long long>(ioModuleDescriptionLimit.count()));
        lock.lock();
        d.stalled = std::move(future);
        return QStringLiteral("???");
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        return {};
    }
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
