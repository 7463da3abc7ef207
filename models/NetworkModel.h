#pragma once
// The network view's tree: the open project's controllers, with their remote devices and devices
// of other makers as child rows, joined with the nodes the node controller sees. A project object
// and the node that answers for it share one row; nodes no project object claims are top-level
// rows of their own ("discovered"). A device with several matching nodes on the network has one
// row per node.
//
// Each row is backed by a NetworkEntry; an index keeps the entries ordered by other-maker device,
// remote device, controller and bound node key, so lookups by id or key are logarithmic. Two
// more orderings, by project key and by device type and number, give a node the few rows it can
// match, so a node found or a project edit never walks every row. Cells hold plain pointers to
// their entry: a row's cells leave the model before its entry is erased. A rebuild builds the
// rows quietly and ends in one model reset. Everything runs on the GUI thread.

#include "common/comms/NodeState.h"
#include "nimbet_core/NodeKey.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QPointer>
#include <QtGui/QStandardItemModel>
#include <QtNetwork/QNetworkAddressEntry>

#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <memory>
#include <set>
#include <vector>

class NodeController;
class QStandardItem;

namespace Archive {
class ArrayChangeSignal;
using ObjectId = quint32;
} // namespace Archive

class NetworkModel : public QStandardItemModel {
public:
    enum Column {
        NumberColumn = 0,
        NameColumn,
        ManufacturerColumn,
        TypeColumn,
        SerialColumn,
        StatusColumn,
        AddressColumn,
        FirmwareColumn,
        ProjectNameColumn,
        CapacityColumn,
        UsedColumn,
        ColumnCount
    };
    enum Role {
        ControllerIdRole = Qt::UserRole + 1,   // 257
        RemoteDeviceIdRole,                    // 258
        ThirdPartyDeviceIdRole,                // 259
        TypeRole,                              // 260: NodeKey::TypeVariant
        SerialRole,                            // 261
        NodeKeyRole,                           // 262
        FirmwareCompatibleRole,                // 263
        NeedsSecuritySetupRole,                // 264
        AuthenticatedRole,                     // 265
        UnsecuredRole,                         // 266
        RemoteSiteRole,                        // 267: bit 0 known through a remote site, bit 1 online or connected
        SortRole,                              // 268
        TestModeRole,                          // 269
        OverridesNotAppliedRole,               // 270
    };
    static constexpr quint32 NoId = 0xFFFFFFFFu;

    struct NetworkEntry;
    class NetworkModelItem;

    struct NetworkEntry {
        quint32 controllerId = NoId;
        quint32 remoteDeviceId = NoId;
        quint32 thirdPartyDeviceId = NoId;
        NodeKey boundKey; // null: unbound
        bool otherReplication = false;
        std::vector<NetworkModelItem*> cells;
        quint32 number = 0;
        NodeKey projectKey{NodeKey::TypeVariant(std::in_place_index<0>, quint8(0)), QString()};
        qint32 capacity = 0; // -1 any
        quint32 usedChannels = 0;
        QNetworkAddressEntry address;
        SoftwareVersion firmware;
        quint8 hardwareVariant = 0;
        bool needsSecuritySetup = false;
        bool authenticated = false;
        bool unsecured = false;
        bool remoteSiteOnline = false;
        bool remoteSiteConnected = false;
        bool overridesNotApplied = false;
        QString remoteSiteText;
        quint32 stateFlags = 0; // bit 0 network mismatch, bit 1 firmware incompatible
        quint32 configurationFlags = 0;
        QString projectName;
        bool testMode = false;
        ThirdPartyDevices::DeviceDetailsPtr thirdPartyInfo;
        // Among entries with an equal bound key, the later inserted or re-keyed walks later.
        quint64 walkOrder = 0;

        bool isBound() const { return !boundKey.isNull(); }
        bool hasProjectObject() const
        {
            return controllerId != NoId || remoteDeviceId != NoId || thirdPartyDeviceId != NoId;
        }
        const NodeKey& key() const { return boundKey; }
    };

    class NetworkModelItem : public QStandardItem {
    public:
        explicit NetworkModelItem(NetworkEntry* entry) : m_entry(entry) {}
        QVariant data(int role = Qt::UserRole + 1) const override;
        NetworkEntry* entry() const { return m_entry; }
        void detach() { m_entry = nullptr; }

    private:
        NetworkEntry* m_entry;
    };

    explicit NetworkModel(NodeController* nodes, QObject* parent = nullptr);
    ~NetworkModel() override;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void activateProject();
    void deactivateProject();
    void setProjectReplication(qint32 replication);
    qint32 projectReplication() const { return m_replication; }
    void onPatchChanged(const std::set<Archive::ObjectId>& universes, const std::set<Archive::ObjectId>& controllers);

    // Node handlers.
    void onNodeFound(const NodeKey& key);
    void onNodeLost(const NodeKey& key);
    void onNodeConfigChanged(const NodeKey& key);
    void onNodeAuthenticated(const NodeKey& key);
    void onNodeUnauthenticated(const NodeKey& key);

    // Project handlers (archive arrays 19, 20 and 58; the replications' added and removed lists).
    void onControllersChanged(const Archive::ArrayChangeSignal& signal);
    void onRemoteDevicesChanged(const Archive::ArrayChangeSignal& signal);
    void onThirdPartyDevicesChanged(const Archive::ArrayChangeSignal& signal);
    void onProjectReplicationsChanged(bool addedOrRemoved);

    // The project object behind a node: {array 19 or 20 or 58, object id}; array -1 when none.
    struct ObjectRef {
        qint32 arrayId = -1;
        quint32 objectId = NoId;
        bool isValid() const { return arrayId >= 0; }
    };
    ObjectRef objectForNode(const NodeKey& key) const;

    QModelIndex indexForController(quint32 controllerId) const;
    QModelIndexList indexesForRemoteDevice(quint32 deviceId) const;
    QModelIndexList indexesForThirdPartyDevice(quint32 deviceId) const;
    QStandardItem* itemForController(quint32 controllerId) const;
    QStandardItem* itemForNode(const NodeKey& key) const;
    QList<QStandardItem*> itemsForRemoteDevice(quint32 deviceId) const;
    QList<QStandardItem*> itemsForThirdPartyDevice(quint32 deviceId) const;
    void recheckReplicationMarks();

    int entryCount() const { return int(m_entries.size()); }

    // Whether the node controller's found signal may give a node a row.
    static bool isSupported(const NodeKey& key);

private:
    using EntryPtr = std::shared_ptr<NetworkEntry>;
    struct ByThirdParty {};
    struct ByRemote {};
    struct ByController {};
    struct ByKey {};
    struct ByProjectKey {};
    struct ByDeviceNumber {};
    struct KeyOf {
        using result_type = NodeKey;
        const NodeKey& operator()(const EntryPtr& e) const { return e->boundKey; }
    };
    struct ThirdPartyOf {
        using result_type = quint32;
        quint32 operator()(const EntryPtr& e) const { return e->thirdPartyDeviceId; }
    };
    struct RemoteOf {
        using result_type = quint32;
        quint32 operator()(const EntryPtr& e) const { return e->remoteDeviceId; }
    };
    struct ControllerOf {
        using result_type = quint32;
        quint32 operator()(const EntryPtr& e) const { return e->controllerId; }
    };
    // The project key of a row with a project object; the null key for the others. Project keys
    // change only through setProjectIdentity. Read in place: no key is copied to compare.
    static const NodeKey& projectKeyOf(const NetworkEntry& e);
    struct ProjectKeyLess {
        bool operator()(const NetworkEntry* a, const NetworkEntry* b) const
        {
            // Rows without a project object (most discovered rows) all share the null key.
            if (!a->hasProjectObject() && !b->hasProjectObject())
                return false;
            return NodeKey::compare(projectKeyOf(*a), projectKeyOf(*b)) < 0;
        }
        bool operator()(const NetworkEntry* a, const NodeKey& b) const { return NodeKey::compare(projectKeyOf(*a), b) < 0; }
        bool operator()(const NodeKey& a, const NetworkEntry* b) const { return NodeKey::compare(a, projectKeyOf(*b)) < 0; }
    };
    // The device rows by (type code, number) and within one (type, number) in walk order, so the
    // first row a node of that number can take is found without a walk; every other row sorts
    // under NoDevice. The fields read here change only through the index.
    using DeviceNumber = std::pair<quint32, quint32>;
    static constexpr DeviceNumber NoDevice{0xFFFFFFFFu, 0xFFFFFFFFu};
    static quint32 typeCode(const NodeKey::TypeVariant& type);
    static DeviceNumber deviceNumberOf(const NetworkEntry& e)
    {
        if (e.remoteDeviceId == NoId && e.thirdPartyDeviceId == NoId)
            return NoDevice;
        return {typeCode(e.projectKey.type()), e.number};
    }
    struct EntryOf {
        using result_type = const NetworkEntry*;
        const NetworkEntry* operator()(const EntryPtr& e) const { return e.get(); }
    };
    struct DeviceNumberLess {
        bool operator()(const NetworkEntry* a, const NetworkEntry* b) const
        {
            const DeviceNumber na = deviceNumberOf(*a);
            const DeviceNumber nb = deviceNumberOf(*b);
            if (na != nb)
                return na < nb;
            // The rows that are no device are never looked up in this ordering: their walk
            // order alone keeps them apart, without comparing keys.
            return na == NoDevice ? a->walkOrder < b->walkOrder : walksBefore(*a, *b);
        }
        bool operator()(const NetworkEntry* a, const DeviceNumber& b) const { return deviceNumberOf(*a) < b; }
        bool operator()(const DeviceNumber& a, const NetworkEntry* b) const { return a < deviceNumberOf(*b); }
    };
    using Index = boost::multi_index_container<
        EntryPtr,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByThirdParty>, ThirdPartyOf>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByRemote>, RemoteOf>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByController>, ControllerOf>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByKey>, KeyOf, NodeKeyLess>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByProjectKey>, EntryOf, ProjectKeyLess>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByDeviceNumber>, EntryOf, DeviceNumberLess>>>;

    EntryPtr makeEntry();
    void fillFromController(NetworkEntry& entry, quint32 controllerId);
    bool fillFromRemoteDevice(NetworkEntry& entry, quint32 deviceId);
    bool fillFromThirdPartyDevice(NetworkEntry& entry, quint32 deviceId);
    void insert(const EntryPtr& entry);
    void setBoundKey(NetworkEntry& entry, const NodeKey& key);
    // A project row's number and project key, changed through the index.
    void setProjectIdentity(NetworkEntry& entry, quint32 number, const NodeKey& projectKey);
    // Whether a comes before b in the walk over all rows (bound-key order, then walk order).
    static bool walksBefore(const NetworkEntry& a, const NetworkEntry& b);
    // The rows with a project object that a node of this key and reported number can take: the
    // project key equal to the node's, or for devices the node's type and number (the candidates
    // of the matching rule; callers still apply it).
    std::vector<NetworkEntry*> candidateRows(const NodeKey& key, quint32 reportedNumber) const;
    // The bound rows whose key has this type, in walk order.
    std::vector<EntryPtr> rowsBoundToType(const NodeKey::TypeVariant& type) const;
    void applyState(NetworkEntry& entry, const NodeState& state);
    static void clearState(NetworkEntry& entry);
    void bind(NetworkEntry& entry, const NodeKey& key, const NodeState& state);
    void unbind(NetworkEntry& entry);
    void rowChanged(const NetworkEntry& entry);
    bool matches(const NodeKey& node, quint32 reportedNumber, const NetworkEntry& row) const;
    bool computeReplicationMark(const NetworkEntry& entry) const;
    void updateReplicationMark(NetworkEntry& entry);
    QList<QStandardItem*> takeCells(NetworkEntry& entry);
    void removeRow(const NetworkEntry* entry);
    // The node's state is fetched unless given.
    void addDiscoveredRow(const NodeKey& key, const NodeState* known = nullptr);
    void takeOver(NetworkEntry& row, const NetworkEntry& discovered);
    void appendChild(NetworkEntry& parentRow, NetworkEntry& child);
    void appendTopLevel(NetworkEntry& entry);
    QStandardItem* parentCellOf(const NetworkEntry& entry) const;
    bool adoptMatching(NetworkEntry& controllerRow, bool remote, quint32 deviceId);
    // Entries in bound-key order (a copy: callers may change the index while walking).
    std::vector<EntryPtr> walk() const;
    NetworkEntry* entryBoundTo(const NodeKey& key) const;
    NetworkEntry* entryOfController(quint32 controllerId) const;
    void rebuild(bool withProject);
    void buildRows(bool withProject);
    quint32 reportedNumber(const NodeState& state) const;
    void remoteDeviceAdded(quint32 id);
    void thirdPartyDeviceAdded(quint32 id);
    // The rows of a remote device (remote) or other-maker device, in the order they were added.
    std::vector<EntryPtr> deviceRows(bool remote, quint32 id) const;
    // Each of the device's rows goes; its nodes become discovered rows.
    void deviceRemoved(bool remote, quint32 id);
    // The device got another number or key: each row takes them, gives up its node and takes a
    // discovered node that matches now; surplus rows that find none go.
    void rekeyDeviceRows(bool remote, quint32 id, quint32 number, const NodeKey& key);

    QPointer<NodeController> m_nodes;
    Index m_entries;
    quint64 m_walkOrder = 0;
    qint32 m_replication = -1;
    QMetaObject::Connection m_patchConnection;
};
