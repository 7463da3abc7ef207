// Row sets turned into model notifications: one per run of rows, removal runs shifted by the rows
// removed before, column defaults, and the two walkers over item models.

#include "nimbet_core/ModelHelper.h"

#include <QtCore/QAbstractTableModel>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

RowSet rowsOf(std::initializer_list<std::size_t> rows, std::size_t size = 16)
{
    RowSet set(size);
    for (std::size_t r : rows)
        set.set(r);
    return set;
}

// A flat table that counts how often its column count is asked. With `claimChildren` it says
// every index has children (rows and columns as at the top) unless its flags forbid them.
class Table : public QAbstractTableModel, public ModelHelper {
public:
    Table(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() && !claimChildren ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& = {}) const override
    {
        ++columnCountCalls;
        return m_columns;
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    bool hasChildren(const QModelIndex& parent) const override
    {
        return claimChildren || !parent.isValid();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | (neverHasChildren ? Qt::ItemNeverHasChildren : Qt::NoItemFlags);
    }
    void emitDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) override
    {
        emitted.push_back({{topLeft.row(), topLeft.column()}, {bottomRight.row(), bottomRight.column()}});
    }
    using ModelHelper::emitBatchedDataChanged;

    mutable int columnCountCalls = 0;
    bool claimChildren = false;
    bool neverHasChildren = false;
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> emitted;

private:
    int m_rows;
    int m_columns;
};

using Pairs = std::vector<std::pair<unsigned, unsigned>>;

Pairs removals(const RowSet& rows)
{
    Pairs out;
    Nimbet::removeModelRows(rows, [&](unsigned first, unsigned last) { out.emplace_back(first, last); });
    return out;
}

} // namespace

TEST(ModelRowSets, RemovalRunsAreShiftedByTheRowsRemovedBefore)
{
    EXPECT_EQ(removals(rowsOf({2, 3, 7, 8, 9})), (Pairs{{2, 3}, {5, 7}}));
    EXPECT_EQ(removals(rowsOf({0, 1, 2, 5})), (Pairs{{0, 2}, {2, 2}}));
    EXPECT_EQ(removals(rowsOf({6})), (Pairs{{6, 6}}));
    EXPECT_TRUE(removals(RowSet()).empty());
    EXPECT_TRUE(removals(RowSet(64)).empty());
}

TEST(ModelRowSets, BatchedDataChangedOnePerRunWithColumnDefaults)
{
    Table table(12, 3);
    table.emitBatchedDataChanged(&table, RowSet(40));
    EXPECT_TRUE(table.emitted.empty());
    EXPECT_EQ(table.columnCountCalls, 0); // nothing set: not even asked

    table.emitBatchedDataChanged(&table, rowsOf({0, 1, 2, 5}));
    ASSERT_EQ(table.emitted.size(), 2u);
    EXPECT_EQ(table.emitted[0], std::make_pair(std::make_pair(0, 0), std::make_pair(2, 2)));
    EXPECT_EQ(table.emitted[1], std::make_pair(std::make_pair(5, 0), std::make_pair(5, 2)));
    table.emitted.clear();

    table.emitBatchedDataChanged(&table, rowsOf({4}), 1, 1);
    EXPECT_EQ(table.emitted, (decltype(table.emitted){{{4, 1}, {4, 1}}}));

    std::vector<std::pair<int, int>> pairs;
    Nimbet::forModelIndexes(&table, rowsOf({3, 4, 9}), -1, -1, [&](const QModelIndex& a, const QModelIndex& b) {
        pairs.emplace_back(a.row(), b.row());
        EXPECT_EQ(b.column(), 2);
    });
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{3, 4}, {9, 9}}));
}

TEST(ModelWalkers, EveryCellRowByRowAndNeverHasChildrenStopsTheDescent)
{
    Table table(4, 2);
    std::vector<std::pair<int, int>> cells;
    forEachModelIndex(&table, [&](const QModelIndex& index, int depth) {
        EXPECT_EQ(depth, 1);
        cells.emplace_back(index.row(), index.column());
    });
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[1], std::make_pair(0, 1));
    EXPECT_EQ(cells[2], std::make_pair(1, 0));

    // A model that claims children everywhere: flagged items are reported, not descended into.
    table.claimChildren = true;
    table.neverHasChildren = true;
    int count = 0;
    forEachModelIndex(&table, [&](const QModelIndex&, int depth) {
        EXPECT_EQ(depth, 1);
        ++count;
    });
    EXPECT_EQ(count, 8);

    int children = 0;
    forEachChildIndex(QModelIndex(), &table, [&](const QModelIndex&) { ++children; });
    EXPECT_EQ(children, 8);
    forEachChildIndex(table.index(0, 0), &table, [&](const QModelIndex&) { ++children; });
    EXPECT_EQ(children, 8);
    forEachModelIndex(nullptr, [&](const QModelIndex&, int) { ++children; });
    EXPECT_EQ(children, 8);
}
