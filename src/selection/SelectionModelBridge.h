#pragma once
// The item selection model of one list view that keeps the view's selection and a selection
// manager's selection of one array in step, both ways: a selection the user makes in the view
// becomes one edit of the manager, and every change the manager publishes becomes a selection
// change in the view. While the bridge passes a change in either direction it ignores the echo
// coming back from the other side.
//
// The bridge does not listen to the manager itself: the widget owning the view connects to the
// manager's selectionChanged and calls onSelectionChanged(deselected, selected) when either set
// names the bridged array. Each bridged list subclasses the bridge and maps rows to object ids.

#include "selection/IdChangeSet.h"
#include "selection/SelectionManager.h"

#include <QtCore/QItemSelectionModel>

#include <map>

class SelectionModelBridge : public QItemSelectionModel {
    Q_OBJECT
public:
    using RowBits = boost::dynamic_bitset<unsigned long>;

    explicit SelectionModelBridge(QAbstractItemModel* model, QObject* parent = nullptr);
    ~SelectionModelBridge() override;

    // Manager to view: the deselection is applied before the selection.
    void onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected);
    // Appends one column-0 range per run of rows under the parent.
    void buildItemSelection(const QModelIndex& parent, const RowBits& rows, QItemSelection& out) const;

    bool isUpdating() const { return m_updating; }

    // Collects the manager's objects by parent and applies them to the view in one selection.
    class SelectionVisitor : public IdChangeSet::Visitor {
    public:
        explicit SelectionVisitor(SelectionModelBridge& bridge) : m_bridge(bridge) {}
        bool wantsArray(quint32 arrayId) override;
        void visit(quint32 arrayId, quint32 objectId) override;
        void apply(QItemSelectionModel::SelectionFlags command);

    private:
        struct IndexLess {
            bool operator()(const QModelIndex& a, const QModelIndex& b) const { return a < b; }
        };
        std::map<QModelIndex, RowBits, IndexLess> m_rows;
        SelectionModelBridge& m_bridge;
    };

public slots:
    void clear() override;
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

protected:
    // Whether the bridge mirrors the array.
    virtual bool handlesArray(quint32 arrayId) const = 0;
    // The object's index in this selection model's model; invalid when it has no row.
    virtual QModelIndex indexForObject(quint32 arrayId, quint32 objectId) const = 0;
    // Applies one row to the manager.
    virtual void selectIndex(const QModelIndex& index, SelectionManager::Flags flags) = 0;
    // Empties the pending id set.
    virtual void clearPending() = 0;
    // Adds the row's object to the pending set; false for an invalid index or a row without an
    // object (such rows take no part in the view's selection).
    virtual bool collectIndex(const QModelIndex& index) = 0;
    // Applies the whole pending set to the manager in one call.
    virtual void applyPending(const SelectionManager::Flags& flags) = 0;
    // Clears the manager's selection of the bridged array.
    virtual void clearManagerSelection() = 0;

private:
    bool m_updating = false;
};
