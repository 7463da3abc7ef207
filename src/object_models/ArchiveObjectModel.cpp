#include "object_models/ArchiveObjectModel.h"

#include "nimbet_core/ModelHelper.h"

#include <QtCore/QAbstractProxyModel>
#include <QtCore/QCoreApplication>

#include <algorithm>
#include <set>

ArchiveObjectModel::ArchiveObjectModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

// A flat list: rows have no children (counting the rows under any parent would nest the list
// into itself without end in a tree view).
int ArchiveObjectModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ArchiveObjectModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

bool ArchiveObjectModel::isRowIndex(const QModelIndex& index) const
{
    return index.row() >= 0 && index.column() >= 0 && index.model() && std::size_t(index.row()) < m_rows.size();
}

QVariant ArchiveObjectModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index))
        return {};
    const Row& row = rowAt(index.row());
    if (role == ObjectIdRole)
        return QVariant::fromValue(uint(row.id));
    if (role == Qt::DisplayRole && index.column() == 0)
        return row.name;
    return {};
}

QVariant ArchiveObjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("ArchiveObjectModel", "Name");
    return {};
}

QHash<int, QByteArray> ArchiveObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ObjectIdRole, QByteArrayLiteral("objectId"));
    return names;
}

int ArchiveObjectModel::rowForObject(quint32 id) const
{
    const auto& byId = m_rows.get<1>();
    const auto it = byId.find(id);
    if (it == byId.end())
        return -1;
    return int(m_rows.project<0>(it) - m_rows.begin());
}

bool ArchiveObjectModel::appendRow(Row row) { return m_rows.push_back(std::move(row)).second; }

void ArchiveObjectModel::handleArrayChange(const Archive::ArrayChangeSignal& signal, const NameFunction& name,
                                           const Filter& filter)
{
    if (!signal.changes || !name)
        return;
    RowBits removed(m_rows.size());
    std::vector<Row> added;
    const int lastColumn = std::max(columnCount() - 1, 0);
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const auto previous = change.oldObject();
        const auto current = change.newObject();
        if (!previous) {
            if (current)
                added.push_back({change.objectId, name(change.objectId), current});
            continue;
        }
        const int row = rowForObject(change.objectId);
        if (row < 0)
            continue;
        if (!current) {
            removed.set(std::size_t(row));
            continue;
        }
        m_rows.modify(m_rows.begin() + row, [&](Row& r) {
            r.name = name(change.objectId);
            r.object = current;
        });
        if (!filter || filter(previous, current))
            emit dataChanged(index(row, 0), index(row, lastColumn), {});
    }
    removeRows(removed);
    insertObjectRows(std::move(added));
}

void ArchiveObjectModel::removeRows(const RowBits& rows)
{
    RowBits marked(rows);
    marked.resize(std::min(marked.size(), m_rows.size()));
    Nimbet::removeModelRows(marked, [this](unsigned first, unsigned last) {
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
    });
}

void ArchiveObjectModel::insertObjectRows(std::vector<Row> entries)
{
    // Only what is really added is announced: rows already present and repeats are dropped first.
    std::set<quint32> seen;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Row& r) { return rowForObject(r.id) >= 0 || !seen.insert(r.id).second; }),
                  entries.end());
    if (entries.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    for (Row& row : entries)
        m_rows.push_back(std::move(row));
    endInsertRows();
}

QModelIndex modelIndexForObject(const QAbstractItemModel* model, quint32 objectId)
{
    if (!model)
        return {};
    if (const auto* objects = qobject_cast<const ArchiveObjectModel*>(model)) {
        const int row = objects->rowForObject(objectId);
        return row < 0 ? QModelIndex() : objects->index(row, 0);
    }
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        const QModelIndex source = modelIndexForObject(proxy->sourceModel(), objectId);
        return source.isValid() ? proxy->mapFromSource(source) : QModelIndex();
    }
    return {};
}

int proxyRowForObject(const QAbstractProxyModel* proxy, quint32 objectId)
{
    if (!proxy)
        return -1;
    const auto* objects = qobject_cast<const ArchiveObjectModel*>(proxy->sourceModel());
    if (!objects)
        return -1;
    const int row = objects->rowForObject(objectId);
    if (row < 0)
        return -1;
    const QModelIndex mapped = proxy->mapFromSource(objects->index(row, 0));
    return mapped.isValid() ? mapped.row() : -1;
}
