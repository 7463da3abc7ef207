#include "appengine/usage_tracker/NodeUsage.h"

#include "model/RemoteDevice.h"
#include "nimbet_core/ProductCatalogue.h"
#include "output/Controller.h"
#include "archive/ArchiveAccess.h"
#include "archive/Database.h"

namespace {

constexpr quint32 RemoteDeviceArrayId = 20;

bool hasArray(quint32 arrayId) { return Archive::databaseExists() && Archive::findArray(arrayId); }

} // namespace

bool NodeUsage::projectHasController(const NodeKey& key)
{
    if (key.type().index() != 0 || !isControllerModel(std::get<0>(key.type())) || !hasArray(Controller::ArrayId))
        return false;
    const quint8 type = std::get<0>(key.type());
    Archive::ObjectIterator<Controller> it(Archive::getArray(Controller::ArrayId));
    while (it.next()) {
        if (it.current()->findReplicationWithSerial(type, key.text()) != Controller::NoId)
            return true;
    }
    return false;
}

std::pair<qint32, qint32> NodeUsage::remoteDeviceWithSerial(quint8 type, const QString& serial)
{
    if (serial.isEmpty() || !hasArray(RemoteDeviceArrayId))
        return {-1, 0};
    Archive::ObjectIterator<RemoteDevice> it(Archive::getArray(RemoteDeviceArrayId));
    while (it.next()) {
        if (it.current()->getType() != type)
            continue;
        for (const auto& [replication, text] : it.current()->serialNumbers()) {
            if (text == serial)
                return {qint32(it.currentId()), replication};
        }
    }
    return {-1, 0};
}

bool ProjectNodeLookups::isProjectOpen() const { return Archive::databaseExists(); }

QUuid ProjectNodeLookups::projectDatabaseUuid() const
{
    return Archive::databaseExists() ? Archive::databaseUuid() : QUuid();
}

std::optional<NodeKey> ProjectNodeLookups::controllerOfRemoteDevice(const NodeKey& device) const
{
    if (device.type().index() != 0)
        return std::nullopt;
    const auto [id, replication] = NodeUsage::remoteDeviceWithSerial(std::get<0>(device.type()), device.text());
    if (id < 0 || !hasArray(Controller::ArrayId))
        return std::nullopt;
    const Archive::ConstObjectPtr<RemoteDevice> remote(Archive::getObject(RemoteDeviceArrayId, quint32(id)));
    if (!remote)
        return std::nullopt;
    const Archive::ConstObjectPtr<Controller> controller(Archive::getObject(Controller::ArrayId, remote->getControllerId()));
    if (!controller)
        return std::nullopt;
    const QString serial = controller->getSerialNumber(quint32(replication));
    if (serial.isEmpty())
        return std::nullopt;
    return NodeKey::controller(controller->getType(), serial);
}
