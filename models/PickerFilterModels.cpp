#include "models/PickerFilterModels.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/Composition.h"
#include "output/Controller.h"

namespace {

constexpr quint32 NoneId = 0xFFFFFFFFu;
constexpr quint32 AllId = 0xFFFFFFFEu;
constexpr quint32 CompositionArray = 36;
constexpr int ObjectIdRole = Qt::UserRole + 1;

quint32 rowId(const QAbstractItemModel* source, int row, const QModelIndex& parent)
{
    return source ? source->index(row, 0, parent).data(ObjectIdRole).toUInt() : 0;
}

template <class T>
Archive::ConstObjectPtr<T> lookUp(quint32 array, quint32 id)
{
    if (!Archive::databaseExists() || !Archive::findArray(array))
        return {};
    return Archive::ConstObjectPtr<T>(Archive::getObject(array, id));
}

} // namespace

CompositionSortFilterModel::CompositionSortFilterModel(QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
}

void CompositionSortFilterModel::setFilterFlag(quint32 flags, bool on)
{
    m_flags = on ? (m_flags | flags) : (m_flags & ~flags);
    invalidateFilter();
}

bool CompositionSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const quint32 id = rowId(sourceModel(), sourceRow, sourceParent);
    if (id == AllId)
        return (m_flags & ShowAll) != 0;
    if (id == NoneId)
        return (m_flags & ShowNone) != 0;
    if (controllerId != -1) {
        const auto compositions = UsageTracker::controllerCompositions(quint32(controllerId));
        if (compositions->count(id) == 0)
            return false;
    }
    if (controllerType == AnyType)
        return true;
    const auto composition = lookUp<Composition>(CompositionArray, id);
    if (!composition || composition->getControllerNumber() == NoneId)
        return false;
    const auto controller = lookUp<Controller>(Controller::ArrayId, composition->getControllerNumber());
    return controller && controller->getType() == controllerType;
}

ColourTagSortFilterModel::ColourTagSortFilterModel(QAbstractItemModel* source, QObject* parent)
    : ArchiveObjectSortFilterModel(parent)
{
    setSourceModel(source);
    sort(0, Qt::AscendingOrder);
}

void ColourTagSortFilterModel::setFilterFlag(quint32 flags, bool on)
{
    m_flags = on ? (m_flags | flags) : (m_flags & ~flags);
    invalidateFilter();
}

bool ColourTagSortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (rowId(sourceModel(), sourceRow, sourceParent) == NoneId)
        return (m_flags & ShowNone) != 0;
    return true;
}

bool ColourTagSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const quint32 l = left.data(ObjectIdRole).toUInt();
    const quint32 r = right.data(ObjectIdRole).toUInt();
    // One "None" row; compared with itself it is not less.
    if (l == NoneId)
        return r != NoneId;
    return r != NoneId && l < r;
}
