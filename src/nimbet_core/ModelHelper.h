#pragma once
// Row sets for item models: a model records the top-level rows that a change touched as a bit set
// (bit i = row i) and notifies its views once per maximal run of consecutive rows, not once per
// row. Beside that, two walkers over any QAbstractItemModel.

#include <QtCore/QAbstractItemModel>
#include <QtCore/QModelIndex>

#include <boost/dynamic_bitset.hpp>

#include <functional>

using RowSet = boost::dynamic_bitset<unsigned long>;

namespace Nimbet {

// Calls fn(first, last) once per run of set rows, lowest run first, with the bounds shifted down
// by the rows reported before in this call: the callback removes each run at once, so every pair
// names rows as they stand when it is called. Runs {2..3, 7..9} give (2, 3) and then (5, 7).
void removeModelRows(const RowSet& rows, const std::function<void(unsigned first, unsigned last)>& fn);

// Calls fn(topLeft, bottomRight) once per run of set rows (top level, unshifted), lowest first.
// A first column of -1 means column 0, a last column of -1 the model's last column (asked once,
// and only when some row is set).
void forModelIndexes(const QAbstractItemModel* model, const RowSet& rows, int firstColumn, int lastColumn,
                     const std::function<void(const QModelIndex& topLeft, const QModelIndex& bottomRight)>& fn);

} // namespace Nimbet

// Every index of the model, depth first from the root (which is not reported): each cell of each
// row, a child's subtree before the next cell. Top-level indexes have depth 1.
void forEachModelIndex(const QAbstractItemModel* model, const std::function<void(const QModelIndex&, int depth)>& fn);
// Every direct child (all rows, all columns, rows outer) of one parent, without descending.
void forEachChildIndex(const QModelIndex& parent, const QAbstractItemModel* model,
                       const std::function<void(const QModelIndex&)>& fn);

// A mixin for models (derive from the Qt model class first, from this second) that emits one
// dataChanged per run of changed rows.
class ModelHelper {
public:
    virtual ~ModelHelper() = default;

protected:
    // Implemented by emitting the model's own dataChanged(topLeft, bottomRight) with no roles.
    virtual void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) = 0;
    // One emitDataChanged per run of set rows, columns as in Nimbet::forModelIndexes.
    void emitBatchedDataChanged(const QAbstractItemModel* model, const RowSet& rows, int firstColumn = -1,
                                int lastColumn = -1);
};
