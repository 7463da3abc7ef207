#include "models/ComputeDeviceModel.h"

#include <QtCore/QCoreApplication>

#include <tuple>

ComputeDeviceModel* ComputeDeviceModel::instance()
{
    static ComputeDeviceModel* model = new ComputeDeviceModel();
    return model;
}

ComputeDeviceModel::ComputeDeviceModel() { registerComputeDeviceTypes(); }

int ComputeDeviceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ComputeDeviceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant ComputeDeviceModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(row.description) : QVariant();
    case VersionRole: {
        if (!row.device)
            return QVariant::fromValue(ComputeDeviceVersion{1, 2});
        const auto [major, minor] = row.device->getDeviceVersion();
        return QVariant::fromValue(ComputeDeviceVersion{major, minor});
    }
    case InfoRole: {
        ComputeDeviceInfo info;
        if (row.device)
            row.device->getInfo(info);
        return QVariant::fromValue(info);
    }
    case ScoreRole:
        return QVariant::fromValue(uint(row.score));
    default:
        return {};
    }
}

QVariant ComputeDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("QAbstractListModel", "Description");
    return {};
}

void ComputeDeviceModel::setDevices(std::vector<std::unique_ptr<ComputeDevice>> devices)
{
    beginResetModel();
    m_rows.clear();
    Row autoDetect;
    autoDetect.description = QCoreApplication::translate("QAbstractListModel", "Auto-detect");
    m_rows.push_back(std::move(autoDetect));
    for (std::unique_ptr<ComputeDevice>& device : devices) {
        if (!device)
            continue;
        Row row;
        row.platformIndex = device->platformIndex;
        row.deviceIndex = device->deviceIndex;
        row.platformName = device->getPlatformName();
        row.deviceName = device->getDeviceName();
        row.score = quint32(std::max(device->score, 0));
        row.description = computeDeviceDescription(*device);
        row.device = std::shared_ptr<ComputeDevice>(std::move(device));
        // A repeated index or name pair is refused by its index and the device released here.
        m_rows.push_back(std::move(row));
    }
    endResetModel();
}

QModelIndex ComputeDeviceModel::indexOf(Rows::const_iterator row) const
{
    return index(int(row - m_rows.begin()), 0);
}

QModelIndex ComputeDeviceModel::indexForDeviceIndexes(qint32 platformIndex, qint32 deviceIndex) const
{
    const auto& byIndexes = m_rows.get<1>();
    const auto found = byIndexes.find(std::make_tuple(platformIndex, deviceIndex));
    return found == byIndexes.end() ? QModelIndex() : indexOf(m_rows.project<0>(found));
}

QModelIndex ComputeDeviceModel::autoDetectIndex() const { return indexForDeviceIndexes(-1, -1); }

ComputeDeviceInfo ComputeDeviceModel::bestDeviceInfo() const
{
    const auto& byScore = m_rows.get<3>();
    if (byScore.empty())
        return {};
    // Equal scores keep their insertion order: the last of the top scores is the one listed last.
    const Row& best = *std::prev(byScore.end());
    ComputeDeviceInfo info;
    if (best.score != 0 && best.device)
        best.device->getInfo(info);
    return info;
}

QModelIndex ComputeDeviceModel::indexForDeviceInfo(const ComputeDeviceInfo& info) const
{
    const auto& byIndexes = m_rows.get<1>();
    const auto found = byIndexes.find(std::make_tuple(info.platformIndex, info.deviceIndex));
    if (found != byIndexes.end()) {
        if (!found->device)
            return indexOf(m_rows.project<0>(found));
        if (found->device->getPlatformName() == info.platformName && found->device->getDeviceName() == info.deviceName)
            return indexOf(m_rows.project<0>(found));
    }
    const auto& byNames = m_rows.get<2>();
    const auto named = byNames.find(std::make_tuple(info.platformName, info.deviceName));
    return named == byNames.end() ? QModelIndex() : indexOf(m_rows.project<0>(named));
}

bool ComputeDeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!sourceModel())
        return false;
    return sourceModel()->index(sourceRow, 0, sourceParent).data(ComputeDeviceModel::ScoreRole).toUInt() != 0;
}
