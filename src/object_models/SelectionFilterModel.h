#pragma once
// A proxy that shows only the rows whose object (role 257) is selected in one array of a
// selection manager; with showAllWhenNoneSelected, every row while nothing of the array is
// selected. The owner re-filters when the array's selection changes, by calling invalidate or by
// passing the manager's change to onSelectionChanged.

#include "selection/IdChangeSet.h"

#include <QtCore/QPointer>
#include <QtCore/QSortFilterProxyModel>

class SelectionManager;

class SelectionFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    SelectionFilterModel(quint32 arrayId, SelectionManager* manager, QObject* parent = nullptr);

    quint32 arrayId() const { return m_arrayId; }
    bool showAllWhenNoneSelected() const { return m_showAllWhenNoneSelected; }
    // Re-filters only when the value changes.
    void setShowAllWhenNoneSelected(bool showAll);

public slots:
    // Re-filters when either set names the proxy's array.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    quint32 m_arrayId;
    bool m_showAllWhenNoneSelected = false;
    QPointer<SelectionManager> m_manager;
};
