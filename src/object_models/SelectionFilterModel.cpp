#include "object_models/SelectionFilterModel.h"

#include "object_models/ArchiveObjectModel.h"
#include "selection/SelectionManager.h"

SelectionFilterModel::SelectionFilterModel(quint32 arrayId, SelectionManager* manager, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_arrayId(arrayId)
    , m_manager(manager)
{
}

void SelectionFilterModel::setShowAllWhenNoneSelected(bool showAll)
{
    if (showAll == m_showAllWhenNoneSelected)
        return;
    m_showAllWhenNoneSelected = showAll;
    invalidateFilter();
}

void SelectionFilterModel::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (deselected.contains(m_arrayId) || selected.contains(m_arrayId))
        invalidateFilter();
}

bool SelectionFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!m_manager || !sourceModel())
        return false;
    if (m_showAllWhenNoneSelected && !m_manager->isSelected(m_arrayId, SelectionManager::AnyObject))
        return true;
    bool ok = false;
    const uint id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    // A special row (no object) is never a selected object.
    return ok && id != ArchiveObjectModel::NoObject && m_manager->isSelected(m_arrayId, id);
}
