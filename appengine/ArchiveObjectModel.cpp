#include "appengine/ArchiveObjectModel.h"

#include <algorithm>
#include <vector>

ArchiveObjectModel::ArchiveObjectModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ArchiveObjectModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArchiveObjectModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int ArchiveObjectModel::rowOf(quint32 id) const
{
    const auto& byId = m_rows.get<1>();
    auto it = byId.find(id);
    if (it == byId.end())
        return -1;
    return int(m_rows.project<0>(it) - m_rows.begin());
}

bool ArchiveObjectModel::appendRow(Row row)
{
    return m_rows.push_back(std::move(row)).second;
}

void ArchiveObjectModel::clearRows()
{
    m_rows.clear();
}

void ArchiveObjectModel::handleArrayChange(const Archive::ArrayChangeSignal& signal, const NameFunction& name,
                                           const Filter& filter)
{
    if (!name || !signal.changes)
        return;
    std::vector<int> removed;
    std::vector<Row> added;
    const int lastColumn = columnCount() - 1;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto newObject = change.newObject();
        const auto oldObject = change.oldObject();
        if (!newObject && oldObject) {
            if (const int row = rowOf(change.objectId); row >= 0)
                removed.push_back(row);
        } else if (newObject && oldObject) {
            const int row = rowOf(change.objectId);
            if (row < 0)
                continue;
            m_rows.modify(m_rows.begin() + row, [&](Row& r) {
                r.name = name(change.objectId);
                r.object = newObject;
            });
            if (!filter || filter(oldObject, newObject))
                emit dataChanged(index(row, 0), index(row, std::max(lastColumn, 0)));
        } else if (newObject) {
            added.push_back({change.objectId, name(change.objectId), newObject});
        }
    }

    // Runs of consecutive rows, removed from the back so that the numbers stay valid.
    std::sort(removed.begin(), removed.end());
    for (auto end = removed.end(); end != removed.begin();) {
        auto first = end - 1;
        while (first != removed.begin() && *(first - 1) == *first - 1)
            --first;
        beginRemoveRows(QModelIndex(), *first, *(end - 1));
        m_rows.erase(m_rows.begin() + *first, m_rows.begin() + *(end - 1) + 1);
        endRemoveRows();
        end = first;
    }

    added.erase(std::remove_if(added.begin(), added.end(), [this](const Row& r) { return rowOf(r.id) >= 0; }), added.end());
    if (added.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
    for (Row& row : added)
        appendRow(std::move(row));
    endInsertRows();
}
