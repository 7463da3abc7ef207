#include "appengine/DaliPortModel.h"

#include "model/RemoteDevice.h"
#include "output/Controller.h"
#include "util/names/DeviceTexts.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/ModelHelper.h"
#include "nimbet_core/NaturalCompare.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

bool hasArray(quint32 array) { return Archive::databaseExists() && Archive::findArray(array); }

qint32 interfaceOf(quint32 id) { return id == DaliPortModel::None ? -1 : qint32(id); }

} // namespace

DaliPortModel::DaliPortModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int DaliPortModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant DaliPortModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const Entry& e = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        if (e.ownerArray == None && e.ownerObject == None)
            return QCoreApplication::translate("QAbstractListModel", "None");
        if (e.ownerArray == ControllerArray)
            return controllerDisplayName(e.ownerObject, true, 0);
        if (e.ownerArray != RemoteDeviceArray)
            return {};
        const auto device = Archive::ConstObjectPtr<RemoteDevice>(Archive::getObject(RemoteDeviceArray, e.ownerObject));
        if (!device)
            return {};
        QString text = remoteDeviceDisplayName(e.ownerObject, 0, true, true);
        if (RemoteDevice::daliBusCount(device->getType()) >= 2)
            text += QLatin1Char(' ') + QCoreApplication::translate("QAbstractListModel", "Port") + QStringLiteral(": ")
                    + QString::number(e.port + 1);
        return text;
    }
    case OwnerArrayRole:
        return QVariant::fromValue(uint(e.ownerArray));
    case OwnerObjectRole:
        return QVariant::fromValue(uint(e.ownerObject));
    case PortRole:
        return QVariant::fromValue(uint(quint32(e.port)));
    case InterfaceRole:
        return QVariant::fromValue(uint(quint32(e.interfaceId)));
    default:
        return {};
    }
}

void DaliPortModel::setEntry(const Entry& entry)
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), entry,
                                     [](const Entry& a, const Entry& b) { return a.key() < b.key(); });
    const int row = int(at - m_entries.begin());
    if (at != m_entries.end() && at->key() == entry.key()) {
        if (at->interfaceId != entry.interfaceId) {
            at->interfaceId = entry.interfaceId;
            emit dataChanged(index(row), index(row), {});
        }
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(at, entry);
    endInsertRows();
}

void DaliPortModel::removeEntries(quint32 ownerArray, quint32 ownerObject)
{
    if (ownerArray == None && ownerObject == None)
        return;
    RowSet rows(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].ownerArray == ownerArray && m_entries[i].ownerObject == ownerObject)
            rows.set(i);
    Nimbet::removeModelRows(rows, [this](unsigned first, unsigned last) {
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    });
}

void DaliPortModel::updateController(quint32 id)
{
    const auto controller = Archive::ConstObjectPtr<Controller>(Archive::getObject(ControllerArray, id));
    if (controller && controller->hasExt())
        setEntry({ControllerArray, id, 0, interfaceOf(controller->getDaliInterfaceId())});
    else
        removeEntries(ControllerArray, id);
}

void DaliPortModel::updateRemoteDevice(quint32 id)
{
    const auto device = Archive::ConstObjectPtr<RemoteDevice>(Archive::getObject(RemoteDeviceArray, id));
    if (!device) {
        removeEntries(RemoteDeviceArray, id);
        return;
    }
    const quint16 buses = RemoteDevice::daliBusCount(device->getType());
    // A device whose type now has fewer buses loses the entries of the others.
    RowSet stale(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].ownerArray == RemoteDeviceArray && m_entries[i].ownerObject == id && m_entries[i].port >= buses)
            stale.set(i);
    Nimbet::removeModelRows(stale, [this](unsigned first, unsigned last) {
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
        endRemoveRows();
    });
    for (quint16 bus = 0; bus < buses; ++bus)
        setEntry({RemoteDeviceArray, id, bus, interfaceOf(device->getDaliInterfaceId(bus))});
}

void DaliPortModel::activateProject()
{
    beginResetModel();
    m_entries.clear();
    m_entries.push_back(Entry());
    if (hasArray(ControllerArray))
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(ControllerArray)); it.next();)
            if (it.current()->hasExt())
                m_entries.push_back({ControllerArray, it.currentId(), 0, interfaceOf(it.current()->getDaliInterfaceId())});
    if (hasArray(RemoteDeviceArray))
        for (Archive::ObjectIterator<RemoteDevice> it(Archive::getArray(RemoteDeviceArray)); it.next();) {
            const quint16 buses = RemoteDevice::daliBusCount(it.current()->getType());
            for (quint16 bus = 0; bus < buses; ++bus)
                m_entries.push_back({RemoteDeviceArray, it.currentId(), bus, interfaceOf(it.current()->getDaliInterfaceId(bus))});
        }
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.key() < b.key(); });
    endResetModel();
}

void DaliPortModel::deactivateProject()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void DaliPortModel::onControllerArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (!change.newObject())
            removeEntries(ControllerArray, change.objectId);
        else
            updateController(change.objectId);
    }
}

void DaliPortModel::onRemoteDeviceArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        if (!change.newObject())
            removeEntries(RemoteDeviceArray, change.objectId);
        else
            updateRemoteDevice(change.objectId);
    }
}

void DaliPortModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (signal.arrayId == ControllerArray)
        onControllerArrayChanged(signal);
    else if (signal.arrayId == RemoteDeviceArray)
        onRemoteDeviceArrayChanged(signal);
}

// ---- DaliPortFilterModel

DaliPortFilterModel::DaliPortFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

void DaliPortFilterModel::setDaliInterfaceId(qint32 interfaceId)
{
    if (interfaceId == m_interfaceId)
        return;
    m_interfaceId = interfaceId;
    invalidateFilter();
}

bool DaliPortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_interfaceId == -1)
        return false;
    const quint32 bound = sourceModel()->index(sourceRow, 0, sourceParent).data(DaliPortModel::InterfaceRole).toUInt();
    return bound == DaliPortModel::None || bound == quint32(m_interfaceId);
}

bool DaliPortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (left.data(DaliPortModel::OwnerArrayRole).toUInt() == DaliPortModel::None)
        return true;
    if (right.data(DaliPortModel::OwnerArrayRole).toUInt() == DaliPortModel::None)
        return false;
    return naturalCompare(left.data().toString(), right.data().toString()) < 0;
}
