#include "nimbet_core/ModelHelper.h"

#include "nimbet_core/BitsetUtils.h"

namespace Nimbet {

void removeModelRows(const RowSet& rows, const std::function<void(unsigned first, unsigned last)>& fn)
{
    std::size_t removed = 0;
    forEachBitRange(rows, [&](std::size_t first, std::size_t last) {
        fn(unsigned(first - removed), unsigned(last - removed));
        removed += last - first + 1;
    });
}

void forModelIndexes(const QAbstractItemModel* model, const RowSet& rows, int firstColumn, int lastColumn,
                     const std::function<void(const QModelIndex& topLeft, const QModelIndex& bottomRight)>& fn)
{
    if (!model || rows.none())
        return;
    if (firstColumn < 0)
        firstColumn = 0;
    if (lastColumn < 0)
        lastColumn = model->columnCount(QModelIndex()) - 1;
    forEachBitRange(rows, [&](std::size_t first, std::size_t last) {
        fn(model->index(int(first), firstColumn, QModelIndex()), model->index(int(last), lastColumn, QModelIndex()));
    });
}

} // namespace Nimbet

namespace {

void walk(const QAbstractItemModel* model, const QModelIndex& index, int depth,
          const std::function<void(const QModelIndex&, int)>& fn)
{
    if (index.isValid()) {
        if (index.model() != model)
            return;
        fn(index, depth);
        if (model->flags(index).testFlag(Qt::ItemNeverHasChildren))
            return;
    }
    if (!model->hasChildren(index))
        return;
    const int rows = model->rowCount(index);
    const int columns = model->columnCount(index);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            walk(model, model->index(row, column, index), depth + 1, fn);
}

} // namespace

void forEachModelIndex(const QAbstractItemModel* model, const std::function<void(const QModelIndex&, int depth)>& fn)
{
    if (model)
        walk(model, QModelIndex(), 0, fn);
}

void forEachChildIndex(const QModelIndex& parent, const QAbstractItemModel* model,
                       const std::function<void(const QModelIndex&)>& fn)
{
    if (!model || (parent.isValid() && parent.model() != model))
        return;
    if (parent.isValid() && model->flags(parent).testFlag(Qt::ItemNeverHasChildren))
        return;
    if (!model->hasChildren(parent))
        return;
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            fn(model->index(row, column, parent));
}

void ModelHelper::emitBatchedDataChanged(const QAbstractItemModel* model, const RowSet& rows, int firstColumn,
                                         int lastColumn)
{
    Nimbet::forModelIndexes(model, rows, firstColumn, lastColumn,
                            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                emitDataChanged(topLeft, bottomRight);
                            });
}
