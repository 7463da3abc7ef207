#include "models/InterfacePickerModels.h"

#include "models/GenericObjectModel.h"

#include "util/names/ObjectDisplayNames.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "interface/InterfacePageSwitcher.h"
#include "interface/InterfaceSkin.h"
#include "interface/InterfaceTheme.h"
#include "model/Layout.h"
#include "output/Controller.h"

#include "nimbet_core/ModelHelper.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

constexpr quint32 NoneId = 0xFFFFFFFFu;

bool hasArray(quint32 array) { return Archive::databaseExists() && Archive::findArray(array); }

QString switcherName(quint32 id) { return pageSwitcherDisplayName(id); }
QString layoutName(quint32 id) { return layoutDisplayName(id); }

} // namespace

// ---- Skins

InterfaceSkinModel* InterfaceSkinModel::instance()
{
    static InterfaceSkinModel* model = new InterfaceSkinModel();
    return model;
}

int InterfaceSkinModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

int InterfaceSkinModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant InterfaceSkinModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || index.column() != 0)
        return {};
    const Entry& entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.themeId == NoneId ? QCoreApplication::translate("QAbstractListModel", "Default") : entry.skinName;
    case SkinNameRole:
        return entry.skinName;
    case ThemeIdRole:
        return QVariant::fromValue(uint(entry.themeId));
    case ItemTypeRole:
        return QVariant::fromValue(uint(entry.itemType));
    default:
        return {};
    }
}

QVariant InterfaceSkinModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("QAbstractListModel", "Name");
    return {};
}

void InterfaceSkinModel::appendSkins(std::vector<Entry>& out, quint32 themeId, const InterfaceTheme& theme)
{
    // Skin sets by item type, skins by name: the maps' own orders.
    for (const auto& [type, set] : theme.skinSets()) {
        if (!set)
            continue;
        for (const auto& [name, skin] : set->skins())
            out.push_back({name, skin ? qint32(skin->itemType()) : qint32(type), themeId});
    }
}

void InterfaceSkinModel::activateProject()
{
    beginResetModel();
    // The rows of an earlier activation go first: activating twice must not list skins twice.
    m_entries.clear();
    m_entries.push_back({QString(), 0, NoneId});
    if (hasArray(ThemeArray)) {
        for (Archive::ObjectIterator<InterfaceTheme> it(Archive::getArray(ThemeArray)); it.next();)
            appendSkins(m_entries, it.currentId(), *it.current());
    }
    endResetModel();
}

void InterfaceSkinModel::deactivateProject()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void InterfaceSkinModel::onInterfaceThemeArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    ArchiveObjectModel::RowBits removed(m_entries.size());
    std::vector<Entry> added;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<InterfaceTheme> previous(change.oldSlot);
        const Archive::ConstObjectPtr<InterfaceTheme> current(change.newSlot);
        if ((change.oldSlot.hasObject() && !previous) || (change.newSlot.hasObject() && !current))
            continue;
        if (!previous && current) {
            // A theme id that already has rows (a repeated creation) adds none.
            const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                            [&](const Entry& e) { return e.themeId == change.objectId; });
            if (!listed)
                appendSkins(added, change.objectId, *current);
        } else if (previous && !current) {
            for (std::size_t row = 0; row < m_entries.size(); ++row)
                if (m_entries[row].themeId == change.objectId)
                    removed.set(row);
        }
    }
    if (removed.any()) {
        Nimbet::removeModelRows(removed, [this](unsigned first, unsigned last) {
            beginRemoveRows(QModelIndex(), int(first), int(last));
            m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
            endRemoveRows();
        });
    }
    if (!added.empty()) {
        const int first = int(m_entries.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        m_entries.insert(m_entries.end(), added.begin(), added.end());
        endInsertRows();
    }
}

void InterfaceSkinFilterModel::setThemeId(int themeId)
{
    if (themeId == m_themeId)
        return;
    m_themeId = themeId;
    invalidateFilter();
}

void InterfaceSkinFilterModel::setItemType(int itemType)
{
    if (itemType == m_itemType)
        return;
    m_itemType = itemType;
    invalidateFilter();
}

bool InterfaceSkinFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_themeId == -1 || m_itemType == 0 || !sourceModel())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const quint32 theme = index.data(InterfaceSkinModel::ThemeIdRole).toUInt();
    if (theme != NoneId && theme != quint32(m_themeId))
        return false;
    const int type = index.data(InterfaceSkinModel::ItemTypeRole).toInt();
    return type == m_itemType || type == 0;
}

bool InterfaceSkinFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    bool leftOk = false;
    bool rightOk = false;
    const quint32 l = left.data(InterfaceSkinModel::ThemeIdRole).toUInt(&leftOk);
    const quint32 r = right.data(InterfaceSkinModel::ThemeIdRole).toUInt(&rightOk);
    if (leftOk && rightOk) {
        if (l == NoneId)
            return r != NoneId;
        if (r == NoneId)
            return false;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

// ---- Page switchers

InterfacePageSwitcherModel* InterfacePageSwitcherModel::instance()
{
    static InterfacePageSwitcherModel* model = new InterfacePageSwitcherModel();
    return model;
}

QVariant InterfacePageSwitcherModel::data(const QModelIndex& index, int role) const
{
    if (role == ConfigurationRole) {
        if (!isRowIndex(index))
            return {};
        const Row& row = rowAt(index.row());
        if (row.id == NoneId)
            return QVariant::fromValue(uint(NoneId));
        const auto* switcher = dynamic_cast<const InterfacePageSwitcher*>(row.object.get());
        return switcher ? QVariant::fromValue(uint(switcher->getConfigurationId())) : QVariant();
    }
    return ArchiveObjectModel::data(index, role);
}

void InterfacePageSwitcherModel::activateProject()
{
    beginResetModel();
    clearRows();
    appendRow({NoneId, QCoreApplication::translate("InterfacePageSwitcherModel", "None"), {}});
    if (hasArray(ArrayId)) {
        for (Archive::ObjectIterator<InterfacePageSwitcher> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), switcherName(it.currentId()), it.current()});
    }
    endResetModel();
}

void InterfacePageSwitcherModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void InterfacePageSwitcherModel::onInterfacePageSwitcherArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(ItemModels::entriesOfClass<InterfacePageSwitcher>(signal), switcherName);
}

void InterfacePageSwitcherFilterModel::setConfigurationId(int configurationId)
{
    if (configurationId == m_configurationId)
        return;
    m_configurationId = configurationId;
    invalidateFilter();
}

bool InterfacePageSwitcherFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_configurationId == -1 || !sourceModel())
        return false;
    const quint32 configuration =
        sourceModel()->index(sourceRow, 0, sourceParent).data(InterfacePageSwitcherModel::ConfigurationRole).toUInt();
    return configuration == quint32(m_configurationId) || configuration == NoneId;
}

// ---- Layouts

LayoutModel* LayoutModel::instance()
{
    static LayoutModel* model = new LayoutModel();
    return model;
}

void LayoutModel::activateProject()
{
    beginResetModel();
    clearRows();
    if (hasArray(ArrayId)) {
        for (Archive::ObjectIterator<Layout> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), layoutName(it.currentId()), {}});
    }
    endResetModel();
}

void LayoutModel::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

void LayoutModel::onLayoutArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(ItemModels::entriesOfClass<Layout>(signal), layoutName);
}

void LayoutModel::onControllerArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<Controller> previous(change.oldSlot);
        const Archive::ConstObjectPtr<Controller> current(change.newSlot);
        if (!previous || !current)
            continue;
        const quint8 type = current->getType();
        if (type != 4 && type != 5)
            continue;
        if (!previous->getUserName().isEmpty() || !current->getUserName().isEmpty())
            continue;
        if (previous->getUserNumber() == current->getUserNumber())
            continue;
        const qint32 layoutId = current->getDviLayoutId();
        if (layoutId < 0)
            continue;
        const int row = rowForObject(quint32(layoutId));
        if (row < 0)
            continue;
        m_rows.modify(m_rows.begin() + row, [&](Row& r) { r.name = layoutName(quint32(layoutId)); });
        emit dataChanged(index(row, 0), index(row, 0), {});
    }
}

void LayoutFilterModel::setShowControllerLayouts(bool show)
{
    if (show == m_showControllerLayouts)
        return;
    m_showControllerLayouts = show;
    invalidateFilter();
}

bool LayoutFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_showControllerLayouts || !sourceModel())
        return true;
    const int id = sourceModel()->index(sourceRow, 0, sourceParent).data(ArchiveObjectModel::ObjectIdRole).toInt();
    return !UsageTracker::isControllerLayout(id);
}
