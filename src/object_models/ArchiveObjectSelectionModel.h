#pragma once
// The selection model bridge for a list whose rows name objects of one array through role 257
// (an ArchiveObjectModel, or a proxy over one): rows map to objects by that role, objects to rows
// through modelIndexForObject, and the manager is edited with selectOne and select on the array.
// Rows whose role 257 is 0xFFFFFFFF (special rows) or beyond the pending set take no part in the
// view's selection. Lists with their own selection rules override selectIndex and applyPending.

#include "selection/SelectionModelBridge.h"

class ArchiveObjectSelectionModel : public SelectionModelBridge {
    Q_OBJECT
public:
    // The pending set holds `capacity` ids (the array's capacity in the manager).
    ArchiveObjectSelectionModel(QAbstractItemModel* model, SelectionManager& manager, quint32 arrayId,
                                std::size_t capacity, QObject* parent = nullptr);

    quint32 arrayId() const { return m_arrayId; }
    SelectionManager& manager() const { return m_manager; }
    const IdBitset& pending() const { return m_pending; }

protected:
    bool handlesArray(quint32 arrayId) const override { return arrayId == m_arrayId; }
    QModelIndex indexForObject(quint32 arrayId, quint32 objectId) const override;
    void selectIndex(const QModelIndex& index, SelectionManager::Flags flags) override;
    void clearPending() override { m_pending.reset(); }
    bool collectIndex(const QModelIndex& index) override;
    void applyPending(const SelectionManager::Flags& flags) override;
    void clearManagerSelection() override;

    // The row's object id, 0xFFFFFFFF for an invalid index or a row without an object.
    static quint32 objectIdOf(const QModelIndex& index);

private:
    SelectionManager& m_manager;
    quint32 m_arrayId;
    IdBitset m_pending;
};
