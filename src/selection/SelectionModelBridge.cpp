#include "selection/SelectionModelBridge.h"

#include "nimbet_core/BitsetUtils.h"

namespace {

// Sets `updating` for the length of one flow.
class UpdatingScope {
public:
    explicit UpdatingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~UpdatingScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

SelectionModelBridge::SelectionModelBridge(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

SelectionModelBridge::~SelectionModelBridge() = default;

void SelectionModelBridge::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_updating) {
        QItemSelectionModel::select(index, command);
        return;
    }
    UpdatingScope scope(m_updating);
    SelectionManager::Flags flags;
    if (command.testFlag(QItemSelectionModel::Select))
        flags = SelectionManager::Select;
    else if (command.testFlag(QItemSelectionModel::Toggle))
        flags = isSelected(index) ? SelectionManager::Deselect : SelectionManager::Select;
    else
        flags = SelectionManager::Deselect;
    if (command.testFlag(QItemSelectionModel::Clear))
        flags |= SelectionManager::ClearFirst;
    selectIndex(index, flags);
    // Still updating: Qt passes a single index on to the selection overload, which must not
    // apply the row to the manager a second time (a toggle would undo itself).
    QItemSelectionModel::select(index, command);
}

void SelectionModelBridge::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (command == QItemSelectionModel::NoUpdate || m_updating) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    QItemSelection accepted;
    {
        UpdatingScope scope(m_updating);
        SelectionManager::Flags flags =
            command.testFlag(QItemSelectionModel::Select) ? SelectionManager::Select : SelectionManager::Deselect;
        if (command.testFlag(QItemSelectionModel::Clear))
            flags |= SelectionManager::ClearFirst;

        RowBits rows(model() ? std::size_t(std::max(model()->rowCount(QModelIndex()), 0)) : 0u);
        clearPending();
        QModelIndex parent;
        for (const QModelIndex& index : selection.indexes()) {
            if (parent.isValid() && index.parent() != parent) {
                // A selection across parents is not mirrored: neither the rows nor the objects
                // collected so far are applied.
                rows.reset();
                clearPending();
                break;
            }
            parent = index.parent();
            if (collectIndex(index))
                bitsetSet(rows, std::size_t(index.row()), true);
        }
        buildItemSelection(parent, rows, accepted);
        applyPending(flags);
    }
    QItemSelectionModel::select(accepted, command);
}

void SelectionModelBridge::clear()
{
    if (!m_updating) {
        UpdatingScope scope(m_updating);
        clearManagerSelection();
    }
    QItemSelectionModel::clear();
}

void SelectionModelBridge::onSelectionChanged(const IdChangeSet& deselected, const IdChangeSet& selected)
{
    if (m_updating)
        return;
    UpdatingScope scope(m_updating);
    SelectionVisitor removed(*this);
    deselected.visit(removed);
    removed.apply(QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    SelectionVisitor added(*this);
    selected.visit(added);
    added.apply(QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void SelectionModelBridge::buildItemSelection(const QModelIndex& parent, const RowBits& rows, QItemSelection& out) const
{
    const QAbstractItemModel* m = model();
    if (!m)
        return;
    forEachBitRange(rows, [&](std::size_t first, std::size_t last) {
        out.select(m->index(int(first), 0, parent), m->index(int(last), 0, parent));
    });
}

bool SelectionModelBridge::SelectionVisitor::wantsArray(quint32 arrayId) { return m_bridge.handlesArray(arrayId); }

void SelectionModelBridge::SelectionVisitor::visit(quint32 arrayId, quint32 objectId)
{
    const QModelIndex index = m_bridge.indexForObject(arrayId, objectId);
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    bitsetSet(m_rows[index.parent()], std::size_t(index.row()), true);
}

void SelectionModelBridge::SelectionVisitor::apply(QItemSelectionModel::SelectionFlags command)
{
    QItemSelection selection;
    for (const auto& [parent, rows] : m_rows)
        m_bridge.buildItemSelection(parent, rows, selection);
    m_bridge.select(selection, command);
}
