#pragma once

#include "nimbet_core/NodeKey.h"

#include <QtCore/QUuid>

#include <optional>

// What the node controller asks of the open project. The application installs an implementation
// answered from its usage tracker; without one, every answer is "nothing in the project".
class NodeProjectLookups {
public:
    virtual ~NodeProjectLookups() = default;
    virtual bool isProjectOpen() const = 0;
    virtual QUuid projectDatabaseUuid() const = 0;
    // The key is a controller model in alternative 0 and the project holds that controller.
    virtual bool projectHasController(const NodeKey& key) const = 0;
    // The serial of the controller that the project's remote device (model, serial) belongs to,
    // with the controller's model; nothing when the project has no such device.
    virtual std::optional<NodeKey> controllerOfRemoteDevice(const NodeKey& device) const = 0;
};
