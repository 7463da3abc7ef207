#include "object_models/ArchiveObjectSortFilterModel.h"

#include "nimbet_core/NaturalCompare.h"
#include "object_models/ArchiveObjectModel.h"

bool ArchiveObjectSortFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant leftId = left.model() ? left.data(ArchiveObjectModel::ObjectIdRole) : QVariant();
    const QVariant rightId = right.model() ? right.data(ArchiveObjectModel::ObjectIdRole) : QVariant();
    bool leftOk = false, rightOk = false;
    const uint l = leftId.toUInt(&leftOk);
    const uint r = rightId.toUInt(&rightOk);
    if (leftOk && rightOk) {
        if (l == ArchiveObjectModel::NoObject)
            return true;
        if (r == ArchiveObjectModel::NoObject)
            return false;
    }
    return naturalCompareWithMode(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString(),
                                  NaturalCaseSensitive)
           < 0;
}
