#include "appengine/upload/ProjectUploadModel.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArchiveException.h"
#include "archive/project/ModelInterfaces.h"
#include "model/ProjectProperties.h"

#include <QtCore/QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("QAbstractTableModel", text); }

QString statusText(ProjectUploadStatus status, const ProjectUploadRow& row)
{
    switch (status) {
    case ProjectUploadStatus::Unavailable:
        return row.key.text().isEmpty() ? tr("Not associated with a physical controller") : tr("Not found on the network");
    case ProjectUploadStatus::RemoteSiteOnly:
        return tr("Only available via Remote Site");
    case ProjectUploadStatus::SecurityUninitialised:
        return tr("Security is uninitialised");
    case ProjectUploadStatus::FirmwareIncompatible:
        return tr("Firmware is incompatible");
    case ProjectUploadStatus::NotOnSameNetwork:
        return tr("Not on the same network");
    case ProjectUploadStatus::MemoryCardMissing:
        return tr("Memory card is missing");
    case ProjectUploadStatus::MemoryCardReadOnly:
        return tr("Memory card is read only");
    case ProjectUploadStatus::MemoryCardCorrupt:
        return tr("Memory card is corrupt");
    case ProjectUploadStatus::AssociatedControllerOffline:
        return tr("Associated controller is offline");
    case ProjectUploadStatus::Waiting:
        return tr("Waiting to begin upload");
    case ProjectUploadStatus::Failed:
        return row.detail.isEmpty() ? tr("Upload failed") : tr("Upload failed") + QStringLiteral(" - ") + row.detail;
    case ProjectUploadStatus::Cancelled:
        return tr("Upload cancelled");
    case ProjectUploadStatus::TimedOut:
        return tr("Upload timed out");
    case ProjectUploadStatus::Complete:
        return tr("Upload complete");
    default:
        return {};
    }
}

} // namespace

ProjectUploadModel::ProjectUploadModel(CloudConnected cloudConnected, QObject* parent)
    : QAbstractTableModel(parent)
    , m_cloudConnected(std::move(cloudConnected))
{
    qRegisterMetaType<NodeKey>("NodeKey");
    qRegisterMetaType<NodeKey::TypeVariant>("NodeKey::TypeVariant");
    qRegisterMetaType<ProgressVariant>("ProgressVariant");
    m_icons[Warning] = QIcon(QStringLiteral("vlmr:/icons/upload_warning.svg"));
    m_icons[Failure] = QIcon(QStringLiteral("vlmr:/icons/upload_warning.svg"));
    m_icons[Login] = QIcon(QStringLiteral("vlmr:/icons/locked.svg"));
    m_icons[SiteOffline] = QIcon(QStringLiteral("vlmr:/icons/cloud_offline.svg"));
    m_icons[SiteOnline] = QIcon(QStringLiteral("vlmr:/icons/cloud_online.svg"));
    m_icons[CloudConnectedIcon] = QIcon(QStringLiteral("vlmr:/icons/cloud_connected.svg"));
    m_icons[Overrides] = QIcon(QStringLiteral("vlmr:/icons/overrides_not_applied.svg"));
}

void ProjectUploadModel::setUploadState(ProjectUploadState* state)
{
    beginResetModel();
    if (m_state)
        m_state->removeListener(this);
    m_state = state;
    if (m_state)
        m_state->setListener(this, [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {}); });
    endResetModel();
}

int ProjectUploadModel::rowCount(const QModelIndex&) const { return m_state ? m_state->rowCount() : 0; }

int ProjectUploadModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant ProjectUploadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Serial Number");
    case 2:
        return tr("Address");
    case 3:
        return tr("Remote Site Status");
    case 4:
        return tr("Status");
    default:
        return {};
    }
}

Qt::ItemFlags ProjectUploadModel::flags(const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndex ProjectUploadModel::indexForKey(const NodeKey& key) const
{
    if (!m_state)
        return {};
    const int position = m_state->positionOf(key);
    return position < 0 ? QModelIndex() : index(position, 0);
}

QString ProjectUploadModel::remoteSiteName()
{
    try {
        if (!Archive::databaseExists())
            return {};
        const Archive::ConstObjectPtr<ProjectProperties> properties(
            Archive::getObject(ProjectArrays::Misc, ProjectArrays::ProjectPropertiesObject));
        return properties ? properties->getCloudSiteName() : QString();
    } catch (const Archive::archive_exception&) {
        return {};
    }
}

QVariant ProjectUploadModel::statusData(const ProjectUploadRow& row, int role) const
{
    const bool display = role == Qt::DisplayRole;
    switch (row.status) {
    case ProjectUploadStatus::Unavailable:
    case ProjectUploadStatus::AssociatedControllerOffline:
        return display ? QVariant(statusText(row.status, row)) : QVariant(m_icons[Warning]);
    case ProjectUploadStatus::Ready:
        if (!row.authenticated)
            return display ? QVariant(tr("Password required")) : QVariant(m_icons[Login]);
        if (row.overridesPending)
            return display ? QVariant(tr("Overrides have not been applied")) : QVariant(m_icons[Overrides]);
        return display ? QVariant() : QVariant(m_icons[Ready]);
    case ProjectUploadStatus::Saving:
    case ProjectUploadStatus::Uploading:
        return display ? QVariant::fromValue(row.progress) : QVariant();
    case ProjectUploadStatus::Failed:
    case ProjectUploadStatus::Cancelled:
    case ProjectUploadStatus::TimedOut:
        return display ? QVariant(statusText(row.status, row)) : QVariant(m_icons[Failure]);
    case ProjectUploadStatus::Complete:
        return display ? QVariant(statusText(row.status, row)) : QVariant(m_icons[Complete]);
    default:
        return display ? QVariant(statusText(row.status, row)) : QVariant();
    }
}

QVariant ProjectUploadModel::remoteSiteData(const ProjectUploadRow& row, int role) const
{
    const bool display = role == Qt::DisplayRole;
    const auto site = [] { return remoteSiteName(); };
    if (row.cloudFlag || (row.cloudListed && row.siteConnected))
        return display ? QVariant(tr("Online on %1").arg(site())) : QVariant(m_icons[SiteOnline]);
    if (row.cloudListed)
        return display ? QVariant(tr("Offline on %1").arg(site())) : QVariant(m_icons[SiteOffline]);
    if (row.siteConnected && m_cloudConnected && m_cloudConnected())
        return display ? QVariant(tr("Connected, but not to %1").arg(site())) : QVariant(m_icons[CloudConnectedIcon]);
    if (row.siteConnected)
        return display ? QVariant(tr("Connected")) : QVariant(m_icons[CloudConnectedIcon]);
    return display ? QVariant(tr("Not connected")) : QVariant();
}

QVariant ProjectUploadModel::data(const QModelIndex& index, int role) const
{
    if (!m_state || index.row() < 0 || index.column() < 0 || !index.model() || index.row() >= m_state->rowCount())
        return {};
    const ProjectUploadRow& row = m_state->row(index.row());
    const bool controllerRow = row.kind == ProjectUploadRowKind::Controller;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return row.name;
        case 1:
            return row.key.text();
        case 2:
            return row.address.ip().toString();
        case 3:
            return remoteSiteData(row, role);
        case 4:
            return statusData(row, role);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == 3)
            return remoteSiteData(row, role);
        if (index.column() == 4)
            return statusData(row, role);
        return {};
    case SortRole:
        switch (index.column()) {
        case 0:
            return row.name;
        case 1:
            return row.key.text();
        case 2: {
            const QHostAddress ip = row.address.ip();
            if (ip.protocol() == QAbstractSocket::IPv6Protocol)
                return ip.toString();
            bool ok = false;
            const quint32 v4 = ip.toIPv4Address(&ok);
            return QVariant(uint(ok ? v4 : 0));
        }
        case 4:
            return statusData(row, Qt::DisplayRole);
        default:
            return {};
        }
    case NodeKeyRole:
        return QVariant::fromValue(row.key);
    case NodeTypeRole:
        return QVariant::fromValue(row.key.type());
    case SerialRole:
        return row.key.text();
    case ControllerIdRole:
        return QVariant(uint(controllerRow ? uint32_t(row.id) : 0xFFFFFFFFu));
    case DeviceIdRole:
        return QVariant(uint(controllerRow ? 0xFFFFFFFFu : uint32_t(row.id)));
    case StatusRole:
        return QVariant(uint(row.status));
    case AuthenticatedRole:
        return row.authenticated;
    case OverridesPendingRole:
        return row.overridesPending;
    default:
        return {};
    }
}
