#include "models/BusFilterModel.h"

#include "archive/ArchiveAccess.h"
#include "model/ProjectInputs.h"
#include "model/ProjectSettings.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QStandardItemModel>

namespace {

constexpr quint32 ProjectArray = 0;
constexpr quint32 TimecodeBusesObject = 3;
constexpr quint32 AudioBusesObject = 4;
constexpr int TimecodeBase = 100;
constexpr int AudioBase = 200;

template <class T>
Archive::ConstObjectPtr<T> projectObject(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(ProjectArray))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(ProjectArray, id));
}

QStandardItem* busItem(const QString& text, int number)
{
    auto* item = new QStandardItem(text);
    item->setData(number, BusFilterModel::BusNumberRole);
    return item;
}

} // namespace

BusFilterModel::BusFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_items(new QStandardItemModel(this))
{
    setSourceModel(m_items);
}

void BusFilterModel::setBusType(int type)
{
    if (type == m_busType)
        return;
    m_busType = type;
    QList<QStandardItem*> items;
    items << busItem(QCoreApplication::translate("QSortFilterProxyModel", "None"), 0);
    if (type == AudioBusType)
        for (int n = 0; n < 4; ++n)
            items << busItem(QCoreApplication::translate("QSortFilterProxyModel", "Audio") + QLatin1Char(' ')
                                 + QString::number(n + 1),
                             AudioBase + n);
    if (type == TimecodeBusType)
        for (int n = 0; n < 12; ++n)
            items << busItem(QCoreApplication::translate("QSortFilterProxyModel", "Timecode") + QLatin1Char(' ')
                                 + QString::number(n + 1),
                             TimecodeBase + n);
    m_items->clear();
    m_items->appendColumn(items);
    invalidateFilter();
}

void BusFilterModel::setEditedObjects(const Bits& objects)
{
    if (objects == m_edited)
        return;
    m_edited = objects;
    invalidateFilter();
}

void BusFilterModel::setCurrentBus(quint8 bus)
{
    if (bus == m_currentBus)
        return;
    m_currentBus = bus;
    invalidateFilter();
}

bool BusFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const quint8 bus = quint8(sourceModel()->index(sourceRow, 0, sourceParent).data(BusNumberRole).toInt());
    if (bus == 0)
        return true;
    if (m_edited.count() != 1)
        return false;
    bool used = false;
    if (m_busType == TimecodeBusType) {
        const auto buses = projectObject<TimecodeBuses>(TimecodeBusesObject);
        // Without the project's bus record no bus can be shown free.
        used = !buses || buses->isUsed(int(bus) - TimecodeBase);
    } else if (m_busType == AudioBusType) {
        const auto buses = projectObject<AudioBuses>(AudioBusesObject);
        used = !buses || buses->isUsed(int(bus) - AudioBase);
    } else {
        return false;
    }
    return !used || bus == m_currentBus;
}
