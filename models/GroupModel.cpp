#include "models/GroupModel.h"

#include "appengine/ColourTagIcon.h"
#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "model/ColourTag.h"
#include "model/FixOrGroupKey.h"
#include "model/Group.h"

#include <QtGui/QIcon>

namespace {

constexpr quint32 ColourTagArray = 59;
constexpr quint32 NotAGroup = 0xFFFFFFFFu;

quint32 subGroupOf(const FixOrGroupKey& key)
{
    return key.kind() == FixOrGroupKey::Group ? quint32(key.number()) : NotAGroup;
}

Archive::ConstObjectPtr<Group> groupAt(quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(GroupModel::ArrayId))
        return {};
    return Archive::ConstObjectPtr<Group>(Archive::getObject(GroupModel::ArrayId, id));
}

} // namespace

GroupModel* GroupModel::instance()
{
    static GroupModel* model = new GroupModel();
    return model;
}

QString GroupModel::displayText(quint32 id) { return groupDisplayName(id, true); }

bool GroupModel::isListed(quint32 id) { return id == AllFixtures || !Group::isReservedNumber(id); }

QVariant GroupModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index))
        return {};
    const Row& row = rowAt(index.row());
    if (role == Qt::DecorationRole) {
        const Archive::ConstObjectPtr<Group> group = groupAt(row.id);
        if (!group)
            return {};
        const quint32 tagId = group->getColourTagId();
        const Archive::ConstObjectPtr<ColourTag> tag(
            tagId == Group::None || !Archive::findArray(ColourTagArray) ? Archive::ConstObjectPtr<>()
                                                                        : Archive::getObject(ColourTagArray, tagId));
        return tag ? colourTagIcon(*tag) : QIcon();
    }
    if (role == SortKeyRole) {
        const auto found = m_order.find(row.id);
        if (found == m_order.end())
            return {};
        return found->second;
    }
    return ArchiveObjectModel::data(index, role);
}

void GroupModel::activateProject()
{
    beginResetModel();
    clearRows();
    if (Archive::databaseExists() && Archive::findArray(ArrayId)) {
        for (Archive::ObjectIterator<Group> it(Archive::getArray(ArrayId)); it.next();)
            if (isListed(it.currentId()))
                appendRow({it.currentId(), displayText(it.currentId()), it.current()});
    }
    computeOrder();
    endResetModel();
}

void GroupModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    m_order.clear();
    endResetModel();
}

void GroupModel::computeOrder()
{
    m_order.clear();
    quint32 allFixturesPosition = 0xFFFF;
    if (const Archive::ConstObjectPtr<Group> root = groupAt(AllGroups)) {
        const auto& members = root->members();
        for (std::size_t p = 0; p < members.size(); ++p) {
            const quint32 id = subGroupOf(members[p]);
            m_order[id] = int(quint32(p) << 16);
            if (id == AllFixtures && allFixturesPosition == 0xFFFF)
                allFixturesPosition = quint32(p);
        }
    }
    if (const Archive::ConstObjectPtr<Group> all = groupAt(AllFixtures)) {
        const auto& members = all->members();
        for (std::size_t q = 0; q < members.size(); ++q)
            m_order[subGroupOf(members[q])] = int(allFixturesPosition << 16 | quint32(q));
    }
}

void GroupModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    bool orderChanged = false;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<Group> previous(change.oldSlot);
        const Archive::ConstObjectPtr<Group> current(change.newSlot);
        // Entries of another class are not groups.
        if ((change.oldSlot.hasObject() && !previous) || (change.newSlot.hasObject() && !current))
            continue;
        const quint32 id = change.objectId;
        const int row = rowForObject(id);
        if (previous && !current) {
            if (row >= 0) {
                beginRemoveRows(QModelIndex(), row, row);
                m_rows.erase(m_rows.begin() + row);
                endRemoveRows();
            }
            m_order.erase(id);
            // The tree's roots themselves gone (a damaged project): no order is left from them.
            if (id == AllGroups || id == AllFixtures)
                orderChanged = true;
        } else if (previous && current) {
            if (row >= 0) {
                m_rows.modify(m_rows.begin() + row, [&](Row& r) {
                    r.name = displayText(id);
                    r.object = current;
                });
                emit dataChanged(index(row, 0), index(row, 0), {});
            }
            if (id == AllGroups || id == AllFixtures)
                orderChanged = true;
        } else if (current) {
            if (row < 0 && isListed(id)) {
                const int at = rowCount();
                beginInsertRows(QModelIndex(), at, at);
                appendRow({id, displayText(id), current});
                endInsertRows();
            }
            if (id == AllGroups || id == AllFixtures)
                orderChanged = true;
        }
    }
    if (orderChanged) {
        computeOrder();
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
    }
}

// ---- GroupSortFilterModel

GroupSortFilterModel::GroupSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
}

bool GroupSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!hideAllFixtures)
        return true;
    const auto* source = qobject_cast<const ArchiveObjectModel*>(sourceModel());
    if (!source)
        return true;
    return source->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt()
           != GroupModel::AllFixtures;
}

bool GroupSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return left.data(GroupModel::SortKeyRole).toInt() < right.data(GroupModel::SortKeyRole).toInt();
}
