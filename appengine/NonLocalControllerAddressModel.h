#pragma once
// The project's direct-connect addresses (controllers that are not on the local network), as a
// table of Address, Type and Serial Number. Type and serial come from the controllers the node
// controller reports at those addresses: an endpoint table, kept across projects, follows the
// node controller's signals; the address rows exist only while a project is active. GUI thread.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>

#include <map>
#include <optional>
#include <set>
#include <utility>

class DirectConnectAddresses;
class NodeController;

namespace Archive {
class ObjectChangeSignal;
}

class NonLocalControllerAddressModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { AddressRole = Qt::UserRole + 1, ModelRole, SerialRole }; // 257, 258, 259
    static constexpr quint16 DefaultPort = 38008;

    explicit NonLocalControllerAddressModel(NodeController* nodes = nullptr, QObject* parent = nullptr);
    ~NonLocalControllerAddressModel() override;

    // Listens to the node controller and takes in the controllers it already knows.
    void setNodeController(NodeController* nodes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The address rows become the object's addresses (none without one).
    void setAddresses(const DirectConnectAddresses* addresses);
    void clearAddresses();
    // The project's list at activation, none at close, the new list on every change.
    void activateProject();
    void deactivateProject();
    void onObjectChanged(const Archive::ObjectChangeSignal& signal);

    QStringList addresses() const;

    using Endpoint = std::pair<QString, quint16>;
    // "host" or "host:port"; empty for more than one colon or a port that is not a number in 0
    // to 65535.
    static std::optional<Endpoint> parseAddress(const QString& text);

    void onNodeFound(const NodeKey& key);
    void onNodeLost(const NodeKey& key);
    void onNodeConfigChanged(const NodeKey& key);

private:
    static bool qualifies(const NodeKey& key);
    int rowOfEndpoint(const Endpoint& endpoint) const;
    void refreshRow(int row);
    const NodeKey* keyAt(int row) const;

    QPointer<NodeController> m_nodes;
    std::set<QString> m_rows;
    std::map<Endpoint, NodeKey> m_endpoints;
    QList<QMetaObject::Connection> m_connections;
};
