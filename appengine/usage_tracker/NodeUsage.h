#pragma once
// What the node controller asks of the open project: whether it holds a controller with a given
// type and serial, and which project device a remote device's serial names. Answered from the
// committed controller and remote-device arrays of the current database.

#include "common/comms/NodeProjectLookups.h"

#include <QtCore/QString>

#include <utility>

namespace NodeUsage {

// The key is in alternative 0 with a controller model, and some replication of a controller of
// that type carries that serial.
bool projectHasController(const NodeKey& key);
// (object id, replication index) of the remote device of that type whose serial in some
// replication is the text; object id -1 when there is none.
std::pair<qint32, qint32> remoteDeviceWithSerial(quint8 type, const QString& serial);

} // namespace NodeUsage

// The lookups the application installs into the node controller.
class ProjectNodeLookups : public NodeProjectLookups {
public:
    bool isProjectOpen() const override;
    QUuid projectDatabaseUuid() const override;
    bool projectHasController(const NodeKey& key) const override { return NodeUsage::projectHasController(key); }
    std::optional<NodeKey> controllerOfRemoteDevice(const NodeKey& device) const override;
};
