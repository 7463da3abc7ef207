#include "models/ControllerModel.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/fixtures/PatchCache.h"
#include "output/Controller.h"

#include <QtCore/QCoreApplication>

namespace {

// The type style that leaves the model name out.
constexpr quint8 NoTypeSuffix = 6;

const Controller* controllerOf(const Archive::ConstObjectPtr<>& object)
{
    return dynamic_cast<const Controller*>(object.get());
}

} // namespace

const std::vector<ControllerModel::SpecialRow>& ControllerModel::specialRows()
{
    static const std::vector<SpecialRow> rows = {
        {-1, 0, QT_TRANSLATE_NOOP("ControllerModel", "None")},
        {-2, 1, QT_TRANSLATE_NOOP("ControllerModel", "All Controllers")},
        {-3, 2, QT_TRANSLATE_NOOP("ControllerModel", "Device Owner")},
        {-4, 3, QT_TRANSLATE_NOOP("ControllerModel", "Network Primary")},
        {-5, 4, QT_TRANSLATE_NOOP("ControllerModel", "Interface Owner")},
        {-7, 5, QT_TRANSLATE_NOOP("ControllerModel", "Network Primary")},
        {-6, 6, QT_TRANSLATE_NOOP("ControllerModel", "Local")},
    };
    return rows;
}

int ControllerModel::specialRank(quint32 id)
{
    for (const SpecialRow& row : specialRows())
        if (quint32(row.id) == id)
            return row.flagBit;
    return -1;
}

ControllerModel* ControllerModel::instance()
{
    static ControllerModel* model = new ControllerModel();
    return model;
}

QString ControllerModel::displayText(quint32 id) { return controllerDisplayName(id, true, NoTypeSuffix); }

QVariant ControllerModel::data(const QModelIndex& index, int role) const
{
    if (!isRowIndex(index))
        return {};
    const Row& row = rowAt(index.row());
    switch (role) {
    case TypeRole:
    case UserNumberRole:
    case CapacityRole: {
        const Controller* controller = specialRank(row.id) >= 0 ? nullptr : controllerOf(row.object);
        if (!controller)
            return QVariant::fromValue(uint(0));
        if (role == TypeRole)
            return QVariant::fromValue(uint(controller->getType()));
        if (role == UserNumberRole)
            return QVariant::fromValue(uint(controller->getUserNumber()));
        return QVariant::fromValue(uint(controller->getPatchCapacity()));
    }
    case ChannelCountRole: {
        if (specialRank(row.id) >= 0)
            return QVariant::fromValue(uint(0));
        const qint32 count = UsageTracker::controllerChannelCount(qint32(row.id));
        return QVariant::fromValue(uint(std::max(count, 0)));
    }
    default:
        return ArchiveObjectModel::data(index, role);
    }
}

void ControllerModel::activateProject()
{
    beginResetModel();
    clearRows();
    for (const SpecialRow& special : specialRows())
        appendRow({quint32(special.id), QCoreApplication::translate("ControllerModel", special.text), {}});
    if (Archive::databaseExists() && Archive::findArray(ArrayId)) {
        for (Archive::ObjectIterator<Controller> it(Archive::getArray(ArrayId)); it.next();)
            appendRow({it.currentId(), displayText(it.currentId()), it.current()});
    }
    endResetModel();
    // One connection however often the project is activated.
    QObject::disconnect(m_patchConnection);
    m_patchConnection = connect(&PatchCache::instance(), &PatchCache::patchChanged, this, &ControllerModel::patchChanged);
}

void ControllerModel::deactivateProject()
{
    QObject::disconnect(m_patchConnection);
    m_patchConnection = {};
    beginResetModel();
    clearRows();
    endResetModel();
}

void ControllerModel::patchChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
}

void ControllerModel::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    if (!signal.changes)
        return;
    for (const Archive::ArrayObjectChange& change : *signal.changes) {
        const Archive::ConstObjectPtr<> previous = change.oldObject();
        const Archive::ConstObjectPtr<> current = change.newObject();
        // Objects of another class are not controllers: they get no row and change none.
        if ((previous && !controllerOf(previous)) || (current && !controllerOf(current)))
            continue;
        const int row = rowForObject(change.objectId);
        if (!previous && current) {
            if (row >= 0)
                continue;
            const int at = rowCount();
            beginInsertRows(QModelIndex(), at, at);
            appendRow({change.objectId, displayText(change.objectId), current});
            endInsertRows();
        } else if (previous && !current) {
            if (row < 0)
                continue;
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.erase(m_rows.begin() + row);
            endRemoveRows();
        } else if (previous && current) {
            if (row < 0)
                continue;
            m_rows.modify(m_rows.begin() + row, [&](Row& r) {
                r.name = displayText(change.objectId);
                r.object = current;
            });
            emit dataChanged(index(row, 0), index(row, 0), {});
        }
    }
}

// ---- ControllerSortFilterModel

ControllerSortFilterModel::ControllerSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
    m_included.set();
}

void ControllerSortFilterModel::setFilterFlag(quint32 flags, bool on)
{
    if (on)
        m_flags |= flags;
    else
        m_flags &= ~flags;
    invalidateFilter();
}

void ControllerSortFilterModel::setShowControllers(bool show)
{
    if (show == m_showControllers)
        return;
    m_showControllers = show;
    invalidateFilter();
}

void ControllerSortFilterModel::setControllerTypes(const QList<int>& types)
{
    Bits set(TypeCount);
    for (int type : types)
        if (type >= 0 && type < TypeCount)
            set.set(std::size_t(type));
    if (set == m_types)
        return;
    m_types = set;
    invalidateFilter();
}

void ControllerSortFilterModel::setControllerSet(Bits& set, Bits& other, const Bits& controllers)
{
    if (controllers == set && other.none())
        return;
    set = controllers;
    set.resize(ControllerCount);
    other.reset();
    other.resize(ControllerCount);
    if (m_showControllers)
        invalidateFilter();
}

void ControllerSortFilterModel::setIncludedControllers(const Bits& controllers)
{
    setControllerSet(m_included, m_excluded, controllers);
}

void ControllerSortFilterModel::setExcludedControllers(const Bits& controllers)
{
    setControllerSet(m_excluded, m_included, controllers);
}

void ControllerSortFilterModel::resetFilters()
{
    m_types = Bits(TypeCount);
    m_included = Bits(ControllerCount);
    m_excluded = Bits(ControllerCount);
    m_showControllers = true;
    m_flags = 0;
    invalidateFilter();
}

bool ControllerSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    const quint32 id = index.data(ArchiveObjectModel::ObjectIdRole).toUInt();
    const int rank = ControllerModel::specialRank(id);
    if (rank >= 0)
        return (m_flags >> rank & 1u) != 0;
    if (!m_showControllers)
        return false;
    // Ids past the 40 controllers (a damaged project) are in neither set.
    const bool inRange = id < quint32(ControllerCount);
    if (m_included.any() && !(inRange && m_included.test(id)))
        return false;
    if (m_excluded.any() && inRange && m_excluded.test(id))
        return false;
    const uint type = index.data(ControllerModel::TypeRole).toUInt();
    if (type < 1 || type > 10)
        return false;
    if (m_types.any() && !m_types.test(type))
        return false;
    return true;
}

bool ControllerSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    bool leftOk = false;
    bool rightOk = false;
    const quint32 leftId = left.data(ArchiveObjectModel::ObjectIdRole).toUInt(&leftOk);
    const quint32 rightId = right.data(ArchiveObjectModel::ObjectIdRole).toUInt(&rightOk);
    if (leftOk && rightOk) {
        const int leftRank = ControllerModel::specialRank(leftId);
        const int rightRank = ControllerModel::specialRank(rightId);
        if (rightRank >= 0)
            return leftRank >= 0 && leftRank < rightRank;
        if (leftRank >= 0)
            return true;
    }
    return left.data(ControllerModel::UserNumberRole).toUInt() < right.data(ControllerModel::UserNumberRole).toUInt();
}
