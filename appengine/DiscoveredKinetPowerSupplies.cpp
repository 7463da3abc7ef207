#include "appengine/DiscoveredKinetPowerSupplies.h"

#include "appengine/KinetPowerSupplyLibrary.h"

#include <utility>

DiscoveredKinetPowerSupplies::DiscoveredKinetPowerSupplies(KinetPowerSupplyLibrary* library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
}

int DiscoveredKinetPowerSupplies::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_supplies.size());
}

QVariant DiscoveredKinetPowerSupplies::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_supplies.size()))
        return {};
    const Supply& s = m_supplies[std::size_t(index.row())];
    if (role == UsedByProjectRole)
        return s.usedByProject;
    if (role != Qt::DisplayRole)
        return {};
    const int type = m_library ? m_library->rowOfSerial(s.typeSerial) : -1;
    return type >= 0 ? m_library->types()[std::size_t(type)].name : QString::number(s.serial);
}

void DiscoveredKinetPowerSupplies::addSupply(const Supply& supply)
{
    for (std::size_t i = 0; i < m_supplies.size(); ++i)
        if (m_supplies[i].address == supply.address) {
            m_supplies[i] = supply;
            emit dataChanged(index(int(i)), index(int(i)));
            return;
        }
    const int row = int(m_supplies.size());
    beginInsertRows(QModelIndex(), row, row);
    m_supplies.push_back(supply);
    endInsertRows();
}

void DiscoveredKinetPowerSupplies::setUsedByProject(int row, bool used)
{
    if (row < 0 || row >= int(m_supplies.size()) || m_supplies[std::size_t(row)].usedByProject == used)
        return;
    m_supplies[std::size_t(row)].usedByProject = used;
    emit dataChanged(index(row), index(row), {UsedByProjectRole});
}

void DiscoveredKinetPowerSupplies::deactivateProject()
{
    RowSet changed(m_supplies.size());
    for (std::size_t row = 0; row < m_supplies.size(); ++row)
        if (std::exchange(m_supplies[row].usedByProject, false))
            changed.set(row);
    emitBatchedDataChanged(this, changed);
}
