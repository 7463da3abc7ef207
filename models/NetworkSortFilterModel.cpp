#include "models/NetworkSortFilterModel.h"

#include "appengine/upload/ProjectUploadState.h"
#include "models/NetworkModel.h"

NetworkSortFilterModel::NetworkSortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(NetworkModel::SortRole);
}

NetworkSortFilterModel::~NetworkSortFilterModel() = default;

bool NetworkSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (left.column() != 0) {
        if (left.column() == NetworkModel::NameColumn) {
            const bool l = left.data(Qt::DisplayRole).isValid();
            const bool r = right.data(Qt::DisplayRole).isValid();
            if (l != r)
                return l;
        }
        if (QSortFilterProxyModel::lessThan(left, right))
            return true;
        if (QSortFilterProxyModel::lessThan(right, left))
            return false;
    }
    // The sort keys as numbers; a text converts to 0 when it is none.
    const QVariant l = left.data(NetworkModel::SortRole);
    const QVariant r = right.data(NetworkModel::SortRole);
    bool lok = false;
    bool rok = false;
    const uint lv = l.toUInt(&lok);
    const uint rv = r.toUInt(&rok);
    if (l.typeId() == QMetaType::QString) {
        lok = true;
    }
    if (r.typeId() == QMetaType::QString) {
        rok = true;
    }
    if (lok && rok) {
        if (lv != rv)
            return lv < rv;
    } else if (lok != rok) {
        return lok;
    }
    // Then the product type: 8-bit models before 16-bit types of other makers, then by value.
    const QVariant lt = left.data(NetworkModel::TypeRole);
    const QVariant rt = right.data(NetworkModel::TypeRole);
    const bool lhas = lt.canConvert<NodeKey::TypeVariant>();
    const bool rhas = rt.canConvert<NodeKey::TypeVariant>();
    if (lhas != rhas)
        return !lhas;
    if (lhas) {
        const auto a = lt.value<NodeKey::TypeVariant>();
        const auto b = rt.value<NodeKey::TypeVariant>();
        if (a != b)
            return a < b;
    }
    // Then the serial, case-sensitively.
    return left.data(NetworkModel::SerialRole).toString() < right.data(NetworkModel::SerialRole).toString();
}

QModelIndex NetworkSortFilterModel::indexForController(quint32 controllerId) const
{
    const auto* model = dynamic_cast<const NetworkModel*>(sourceModel());
    return model ? mapFromSource(model->indexForController(controllerId)) : QModelIndex();
}

QModelIndexList NetworkSortFilterModel::indexesForRemoteDevice(quint32 deviceId) const
{
    QModelIndexList out;
    if (const auto* model = dynamic_cast<const NetworkModel*>(sourceModel()))
        for (const QModelIndex& index : model->indexesForRemoteDevice(deviceId))
            out.push_back(mapFromSource(index));
    return out;
}

QModelIndexList NetworkSortFilterModel::indexesForThirdPartyDevice(quint32 deviceId) const
{
    QModelIndexList out;
    if (const auto* model = dynamic_cast<const NetworkModel*>(sourceModel()))
        for (const QModelIndex& index : model->indexesForThirdPartyDevice(deviceId))
            out.push_back(mapFromSource(index));
    return out;
}
