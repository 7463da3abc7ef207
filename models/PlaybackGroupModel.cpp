#include "models/PlaybackGroupModel.h"

#include "archive/ArchiveAccess.h"
#include "programming/StaticScene.h"

#include <QtCore/QCoreApplication>

PlaybackGroupModel* PlaybackGroupModel::instance()
{
    static PlaybackGroupModel* model = new PlaybackGroupModel();
    return model;
}

QString PlaybackGroupModel::displayText(quint32 id) { return playbackGroupDisplayName(qint32(id), true); }

void PlaybackGroupModel::activateProject()
{
    beginResetModel();
    clearRows();
    appendRow({NoObject, QCoreApplication::translate("PlaybackGroupModel", "None"), {}});
    if (Archive::databaseExists() && Archive::findArray(ArrayId)) {
        for (Archive::ObjectIterator<PlaybackGroup> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), displayText(it.currentId()), it.current()});
    }
    endResetModel();
}

void PlaybackGroupModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void PlaybackGroupModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes || rowCount() == 0)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<PlaybackGroup> previous(change.oldSlot);
        const Archive::ConstObjectPtr<PlaybackGroup> current(change.newSlot);
        // Entries of another class are no playback groups.
        if ((change.oldSlot.hasObject() && !previous) || (change.newSlot.hasObject() && !current))
            continue;
        const quint32 id = change.objectId;
        if (id == NoObject)
            continue;
        const int row = rowForObject(id);
        if (current && !previous) {
            if (row < 0) {
                const int at = rowCount();
                beginInsertRows(QModelIndex(), at, at);
                appendRow({id, displayText(id), current});
                endInsertRows();
            }
        } else if (previous && !current) {
            if (row >= 0) {
                beginRemoveRows(QModelIndex(), row, row);
                m_rows.erase(m_rows.begin() + row);
                endRemoveRows();
            }
        } else if (previous && current && row >= 0) {
            m_rows.modify(m_rows.begin() + row, [&](Row& r) { r.object = current; });
            if (previous->getUserName() != current->getUserName() || previous->getUserNumber() != current->getUserNumber()) {
                m_rows.modify(m_rows.begin() + row, [&](Row& r) { r.name = displayText(id); });
                emit dataChanged(index(row, 0), index(row, 0), {});
            }
        }
    }
}

// ---- PlaybackGroupSortFilterModel

PlaybackGroupSortFilterModel::PlaybackGroupSortFilterModel(QObject* parent) : ArchiveObjectSortFilterModel(parent) {}

void PlaybackGroupSortFilterModel::setFilterFlags(quint32 flags, bool on)
{
    if (!on) {
        m_flags &= ~flags;
    } else {
        if ((flags & ShowNone) && (flags & ShowAny))
            return;
        if (flags & ShowNone)
            m_flags &= ~quint32(ShowAny);
        if (flags & ShowAny)
            m_flags &= ~quint32(ShowNone);
        m_flags |= flags;
    }
    invalidateFilter();
    // The special row's text follows the flags.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

QVariant PlaybackGroupSortFilterModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.isValid()
        && index.data(ArchiveObjectModel::ObjectIdRole).toUInt() == ArchiveObjectModel::NoObject)
        return (m_flags & ShowAny) ? QCoreApplication::translate("QSortFilterProxyModel", "Any")
                                   : QCoreApplication::translate("QSortFilterProxyModel", "None");
    return ArchiveObjectSortFilterModel::data(index, role);
}

bool PlaybackGroupSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    if (source.data(ArchiveObjectModel::ObjectIdRole).toUInt() != ArchiveObjectModel::NoObject)
        return true;
    return (m_flags & (ShowNone | ShowAny)) != 0;
}
