#include "appengine/NonLocalControllerAddressModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/ObjectArray.h"
#include "common/comms/NodeController.h"
#include "model/ProjectInputs.h"
#include "nimbet_core/ProductCatalogue.h"

namespace {

constexpr quint32 ProjectObjectsArray = 0;
constexpr quint32 DirectConnectObject = 13;
// The flags word of a node reached directly (0x100), neither mismatch bit set.
constexpr quint32 DirectMask = 0x103;
constexpr quint32 DirectNode = 0x100;

NonLocalControllerAddressModel::Endpoint endpointOf(const NodeState& state)
{
    return {state.address.ip().toString(), state.sessionPort};
}

bool isDirect(const NodeState& state)
{
    return !state.address.ip().isNull() && (state.flags & DirectMask) == DirectNode;
}

} // namespace

NonLocalControllerAddressModel::NonLocalControllerAddressModel(NodeController* nodes, QObject* parent)
    : QAbstractTableModel(parent)
{
    setNodeController(nodes);
}

NonLocalControllerAddressModel::~NonLocalControllerAddressModel() = default;

void NonLocalControllerAddressModel::setNodeController(NodeController* nodes)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_nodes = nodes;
    if (!nodes)
        return;
    m_connections << connect(nodes, &NodeController::nodeFound, this, &NonLocalControllerAddressModel::onNodeFound)
                  << connect(nodes, &NodeController::nodeLost, this, &NonLocalControllerAddressModel::onNodeLost)
                  << connect(nodes, &NodeController::nodeConfigChanged, this,
                             &NonLocalControllerAddressModel::onNodeConfigChanged);
    // Seeding takes every direct node, whatever its mismatch bits.
    for (const auto& [key, state] : nodes->getNodeStates())
        if (qualifies(key) && (state.flags & DirectNode))
            m_endpoints.emplace(endpointOf(state), key);
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
}

bool NonLocalControllerAddressModel::qualifies(const NodeKey& key)
{
    return key.type().index() == 0 && isControllerModel(std::get<0>(key.type()));
}

std::optional<NonLocalControllerAddressModel::Endpoint> NonLocalControllerAddressModel::parseAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() > 2)
        return std::nullopt;
    if (parts.size() == 1)
        return Endpoint{parts[0], DefaultPort};
    bool ok = false;
    const uint port = parts[1].toUInt(&ok, 10);
    // A port past 65535 names no endpoint (it would wrap to another one).
    if (!ok || port > 65535)
        return std::nullopt;
    return Endpoint{parts[0], quint16(port)};
}

int NonLocalControllerAddressModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int NonLocalControllerAddressModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant NonLocalControllerAddressModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return tr("Address");
    case 1: return tr("Type");
    case 2: return tr("Serial Number");
    default: return {};
    }
}

const NodeKey* NonLocalControllerAddressModel::keyAt(int row) const
{
    auto it = std::next(m_rows.begin(), row);
    const auto endpoint = parseAddress(*it);
    if (!endpoint)
        return nullptr;
    auto found = m_endpoints.find(*endpoint);
    return found == m_endpoints.end() ? nullptr : &found->second;
}

QVariant NonLocalControllerAddressModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() < 0 || index.column() > 2)
        return {};
    const QString& text = *std::next(m_rows.begin(), index.row());
    if (role == AddressRole || (role == Qt::DisplayRole && index.column() == 0))
        return text;
    const NodeKey* key = keyAt(index.row());
    if (role == Qt::DisplayRole && index.column() == 1)
        return key && qualifies(*key) ? QVariant(productModelName(std::get<0>(key->type()), 0, false)) : QVariant();
    if (role == SerialRole || (role == Qt::DisplayRole && index.column() == 2))
        return key && !key->text().isEmpty() ? QVariant(key->text()) : QVariant();
    if (role == ModelRole)
        return key && key->type().index() == 0 ? QVariant(uint(std::get<0>(key->type()))) : QVariant();
    return {};
}

void NonLocalControllerAddressModel::setAddresses(const DirectConnectAddresses* addresses)
{
    beginResetModel();
    m_rows = addresses ? addresses->addresses() : std::set<QString>();
    endResetModel();
}

void NonLocalControllerAddressModel::clearAddresses()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QStringList NonLocalControllerAddressModel::addresses() const { return QStringList(m_rows.begin(), m_rows.end()); }

void NonLocalControllerAddressModel::activateProject()
{
    if (!Archive::databaseExists() || !Archive::findArray(ProjectObjectsArray)) {
        setAddresses(nullptr);
        return;
    }
    const Archive::ConstObjectPtr<DirectConnectAddresses> object(Archive::getObject(ProjectObjectsArray, DirectConnectObject));
    setAddresses(object.get());
}

void NonLocalControllerAddressModel::deactivateProject() { clearAddresses(); }

void NonLocalControllerAddressModel::onObjectChanged(const Archive::ObjectChangeSignal&) { activateProject(); }

int NonLocalControllerAddressModel::rowOfEndpoint(const Endpoint& endpoint) const
{
    int row = 0;
    for (const QString& text : m_rows) {
        const int colon = text.indexOf(QLatin1Char(':'), 1);
        const QString host = colon < 0 ? text : text.left(colon);
        // The host must be the endpoint's exactly: "10.0.0.50" is not a row of 10.0.0.5.
        if (host == endpoint.first) {
            if (colon < 0)
                return row;
            bool ok = false;
            const uint port = text.mid(colon + 1).toUInt(&ok, 10);
            if ((ok ? port : 0u) == endpoint.second)
                return row;
        }
        ++row;
    }
    return -1;
}

void NonLocalControllerAddressModel::refreshRow(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, 2));
}

void NonLocalControllerAddressModel::onNodeFound(const NodeKey& key)
{
    if (!qualifies(key) || !m_nodes)
        return;
    const NodeState state = m_nodes->getNodeState(key);
    if (!isDirect(state))
        return;
    const Endpoint endpoint = endpointOf(state);
    m_endpoints[endpoint] = key;
    refreshRow(rowOfEndpoint(endpoint));
}

void NonLocalControllerAddressModel::onNodeLost(const NodeKey& key)
{
    if (!qualifies(key))
        return;
    for (auto it = m_endpoints.begin(); it != m_endpoints.end(); ++it) {
        if (!(it->second == key))
            continue;
        const int row = rowOfEndpoint(it->first);
        m_endpoints.erase(it);
        refreshRow(row);
        return;
    }
}

void NonLocalControllerAddressModel::onNodeConfigChanged(const NodeKey& key)
{
    if (!qualifies(key) || !m_nodes)
        return;
    for (auto it = m_endpoints.begin(); it != m_endpoints.end(); ++it) {
        if (!(it->second == key))
            continue;
        const NodeState state = m_nodes->getNodeState(key);
        const Endpoint moved = endpointOf(state);
        if (!isDirect(state) || moved.first == it->first.first)
            return;
        const int oldRow = rowOfEndpoint(it->first);
        m_endpoints.erase(it);
        refreshRow(oldRow);
        m_endpoints.emplace(moved, key);
        refreshRow(rowOfEndpoint(moved));
        return;
    }
}
