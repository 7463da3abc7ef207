#include "object_models/ArchiveObjectSelectionModel.h"

#include "object_models/ArchiveObjectModel.h"

ArchiveObjectSelectionModel::ArchiveObjectSelectionModel(QAbstractItemModel* model, SelectionManager& manager,
                                                         quint32 arrayId, std::size_t capacity, QObject* parent)
    : SelectionModelBridge(model, parent)
    , m_manager(manager)
    , m_arrayId(arrayId)
    , m_pending(capacity)
{
}

quint32 ArchiveObjectSelectionModel::objectIdOf(const QModelIndex& index)
{
    if (!index.isValid())
        return ArchiveObjectModel::NoObject;
    bool ok = false;
    const uint id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    return ok ? quint32(id) : ArchiveObjectModel::NoObject;
}

QModelIndex ArchiveObjectSelectionModel::indexForObject(quint32 arrayId, quint32 objectId) const
{
    return arrayId == m_arrayId ? modelIndexForObject(model(), objectId) : QModelIndex();
}

void ArchiveObjectSelectionModel::selectIndex(const QModelIndex& index, SelectionManager::Flags flags)
{
    const quint32 id = objectIdOf(index);
    if (id != ArchiveObjectModel::NoObject)
        m_manager.selectOne(m_arrayId, id, flags);
    else if (flags.testFlag(SelectionManager::ClearFirst))
        m_manager.clear(m_arrayId);
}

bool ArchiveObjectSelectionModel::collectIndex(const QModelIndex& index)
{
    const quint32 id = objectIdOf(index);
    if (id >= m_pending.size())
        return false;
    m_pending.set(id);
    return true;
}

void ArchiveObjectSelectionModel::applyPending(const SelectionManager::Flags& flags)
{
    m_manager.select(m_arrayId, m_pending, flags);
}

void ArchiveObjectSelectionModel::clearManagerSelection() { m_manager.clear(m_arrayId); }
