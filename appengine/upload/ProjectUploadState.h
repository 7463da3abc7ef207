#pragma once
// The upload targets of the open project: one row per controller (and per device of another
// maker) and project replication, in one store shared by the upload manager, which owns it and
// changes the rows, and the table model, which reads them and learns of changes through the
// listener it registers.

#include "nimbet_core/NodeKey.h"

#include <QtCore/QFlags>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtNetwork/QNetworkAddressEntry>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>
#include <functional>
#include <map>

// Progress of a running save or transfer, as it travels in a QVariant to the delegate.
struct ProgressVariant {
    qint64 progress = 0;
    qint64 total = 0;
    QString text;
    friend bool operator==(const ProgressVariant&, const ProgressVariant&) = default;
};
Q_DECLARE_METATYPE(ProgressVariant)
Q_DECLARE_METATYPE(NodeKey::TypeVariant)

enum class ProjectUploadRowKind : uint32_t { Controller = 0, ThirdPartyDevice = 1 };

enum class ProjectUploadStatus : uint32_t {
    Unavailable = 0,
    Ready = 1,
    RemoteSiteOnly = 2,
    SecurityUninitialised = 3,
    FirmwareIncompatible = 4,
    NotOnSameNetwork = 5,
    MemoryCardMissing = 6,
    MemoryCardReadOnly = 7,
    MemoryCardCorrupt = 8,
    AssociatedControllerOffline = 9,
    Waiting = 10,
    Saving = 11,
    Uploading = 12,
    Failed = 13,
    Cancelled = 14,
    TimedOut = 15,
    Complete = 16,
};

struct ProjectUploadRow {
    ProjectUploadRowKind kind = ProjectUploadRowKind::Controller;
    int32_t id = -1;
    int32_t replicationId = 0;
    NodeKey key;
    QString name;
    uint32_t resourceMask = 0;
    bool restoreAfterUpload = false;
    QNetworkAddressEntry address;
    ProjectUploadStatus status = ProjectUploadStatus::Unavailable;
    QString detail;
    uint8_t memoryCard = 0;
    bool authenticated = false;
    bool cloudFlag = false;
    bool siteConnected = false;
    bool cloudListed = false;
    bool overridesPending = false;
    ProgressVariant progress;
};

class ProjectUploadState {
public:
    using Listener = std::function<void(int row)>;

    int rowCount() const { return int(m_rows.size()); }
    const ProjectUploadRow& row(int position) const { return m_rows[size_t(position)]; }
    // The first row inserted with the key; null when none has it.
    const ProjectUploadRow* find(const NodeKey& key) const;
    int positionOf(const NodeKey& key) const; // -1 when no row has the key
    // Changes the first row with the key in place; false when none has it. The key must stay.
    bool modify(const NodeKey& key, const std::function<void(ProjectUploadRow&)>& change);
    void append(const ProjectUploadRow& row);

    void setListener(const void* owner, Listener listener) { m_listeners[owner] = std::move(listener); }
    void removeListener(const void* owner) { m_listeners.erase(owner); }
    // Tells every listener, in owner order, the position of the first row with the key.
    void notifyRowChanged(const NodeKey& key) const;

private:
    struct ByKey {};
    using Rows = boost::multi_index_container<
        ProjectUploadRow,
        boost::multi_index::indexed_by<
            boost::multi_index::random_access<>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByKey>,
                                                   boost::multi_index::member<ProjectUploadRow, NodeKey, &ProjectUploadRow::key>,
                                                   NodeKeyLess>>>;
    Rows m_rows;
    std::map<const void*, Listener> m_listeners;
};
