// The selection model bridge between a real QListView over an archive list model and a selection
// manager: a view selection becomes one manager edit without an echo back into the view, manager
// changes reach the view deselection first, rows without an object never become selected, toggle
// and NoUpdate, and a selection across two parents applies nothing.

#include "object_models/tests/ObjectModelTestSupport.h"

#include "object_models/ArchiveObjectSelectionModel.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QListView>

#include <string>

using namespace ObjectModelTest;

namespace {

// The list bridge with its calls into the manager counted.
class Bridge : public ArchiveObjectSelectionModel {
public:
    Bridge(QAbstractItemModel* model, SelectionManager& manager)
        : ArchiveObjectSelectionModel(model, manager, ArrayId, 200)
    {
    }
    int selectIndexCalls = 0;
    int applyCalls = 0;
    int clearCalls = 0;

protected:
    void selectIndex(const QModelIndex& index, SelectionManager::Flags flags) override
    {
        ++selectIndexCalls;
        ArchiveObjectSelectionModel::selectIndex(index, flags);
    }
    void applyPending(const SelectionManager::Flags& flags) override
    {
        ++applyCalls;
        ArchiveObjectSelectionModel::applyPending(flags);
    }
    void clearManagerSelection() override
    {
        ++clearCalls;
        ArchiveObjectSelectionModel::clearManagerSelection();
    }
};

class BridgeTest : public Database {
protected:
    void SetUp() override
    {
        Database::SetUp();
        add({"special?", "a", "b", "c", "d"}, {150, 1, 2, 3, 4});
        model.fill(true); // row 0: the special row without an object
        bridge = std::make_unique<Bridge>(&model, manager);
        view.setModel(&model);
        view.setSelectionModel(bridge.get());
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(200, 300);
        view.show();
        // The owning widget's part: pass the manager's changes of the bridged array on.
        QObject::connect(&manager, &SelectionManager::selectionChanged, [this](const IdChangeSet& d, const IdChangeSet& s) {
            ++managerChanges;
            if (d.contains(ArrayId) || s.contains(ArrayId))
                bridge->onSelectionChanged(d, s);
        });
        QObject::connect(bridge.get(), &QItemSelectionModel::selectionChanged,
                         [this](const QItemSelection& selected, const QItemSelection& deselected) {
                             viewChanges.push_back({rowsOf(deselected), rowsOf(selected)});
                         });
    }
    void TearDown() override
    {
        view.setModel(nullptr);
        bridge.reset();
        Database::TearDown();
    }
    static std::vector<int> rowsOf(const QItemSelection& s)
    {
        std::vector<int> rows;
        for (const QModelIndex& i : s.indexes())
            if (i.column() == 0)
                rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<int> viewRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& i : bridge->selectedIndexes())
            if (i.column() == 0)
                rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::vector<std::size_t> managerIds() const
    {
        std::vector<std::size_t> ids;
        const IdBitset& b = manager.selection(ArrayId);
        for (auto i = b.find_first(); i != IdBitset::npos; i = b.find_next(i))
            ids.push_back(i);
        return ids;
    }
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(model.index(row, 0)).center());
    }

    SelectionManager manager{{{ArrayId, 200}}};
    QListView view;
    std::unique_ptr<Bridge> bridge;
    int managerChanges = 0;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> viewChanges;
};

} // namespace

TEST_F(BridgeTest, AViewSelectionCallsTheManagerOnceWithoutAnEcho)
{
    click(2);
    EXPECT_EQ(managerIds(), std::vector<std::size_t>{2});
    EXPECT_EQ(managerChanges, 1);
    EXPECT_EQ(viewRows(), std::vector<int>{2});
    EXPECT_EQ(viewChanges.size(), 1u); // the manager's change did not come back

    click(4, Qt::ControlModifier);
    EXPECT_EQ(managerIds(), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(managerChanges, 2);
    EXPECT_EQ(viewRows(), (std::vector<int>{2, 4}));

    // The special row takes no part: a range over it selects only the rows with objects.
    bridge->select(QItemSelection(model.index(0, 0), model.index(1, 0)),
                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(managerIds(), std::vector<std::size_t>{1});
    EXPECT_EQ(viewRows(), std::vector<int>{1});
}

TEST_F(BridgeTest, ManagerChangesReachTheViewDeselectionFirst)
{
    manager.selectOne(ArrayId, 1, SelectionManager::Select);
    EXPECT_EQ(viewRows(), std::vector<int>{1});
    viewChanges.clear();

    manager.selectOne(ArrayId, 3, SelectionManager::Select | SelectionManager::ClearFirst);
    ASSERT_EQ(viewChanges.size(), 2u);
    EXPECT_EQ(viewChanges[0], std::make_pair(std::vector<int>{1}, std::vector<int>{}));
    EXPECT_EQ(viewChanges[1], std::make_pair(std::vector<int>{}, std::vector<int>{3}));
    EXPECT_EQ(bridge->selectIndexCalls + bridge->applyCalls, 0);

    // An object without a row, or another array, leaves the view alone.
    viewChanges.clear();
    manager.selectOne(ArrayId, 120, SelectionManager::Select);
    EXPECT_EQ(viewRows(), std::vector<int>{3});
    for (const auto& [deselected, selected] : viewChanges)
        EXPECT_TRUE(deselected.empty() && selected.empty());
}

TEST_F(BridgeTest, ToggleNoUpdateAndClear)
{
    bridge->select(model.index(2, 0), QItemSelectionModel::Toggle);
    EXPECT_EQ(managerIds(), std::vector<std::size_t>{2});
    bridge->select(model.index(2, 0), QItemSelectionModel::Toggle);
    EXPECT_TRUE(managerIds().empty());
    EXPECT_EQ(bridge->selectIndexCalls, 2);
    EXPECT_EQ(bridge->applyCalls, 0); // each toggle reached the manager once

    bridge->select(model.index(3, 0), QItemSelectionModel::NoUpdate);
    bridge->select(QItemSelection(model.index(3, 0), model.index(4, 0)), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(bridge->selectIndexCalls, 2);
    EXPECT_EQ(bridge->applyCalls, 0);

    click(1);
    bridge->clear();
    EXPECT_EQ(bridge->clearCalls, 1);
    EXPECT_TRUE(managerIds().empty());
    EXPECT_TRUE(viewRows().empty());
}

TEST(BridgeAcrossParents, ASelectionSpanningTwoParentsAppliesNothing)
{
    QStandardItemModel tree;
    for (int p = 0; p < 2; ++p) {
        auto* parent = new QStandardItem(QStringLiteral("parent %1").arg(p));
        for (int c = 0; c < 2; ++c) {
            auto* child = new QStandardItem(QStringLiteral("child"));
            child->setData(uint(10 * p + c), ArchiveObjectModel::ObjectIdRole);
            parent->appendRow(child);
        }
        tree.appendRow(parent);
    }
    SelectionManager manager({{ArrayId, 200}});
    Bridge bridge(&tree, manager);
    const QModelIndex a = tree.index(0, 0, tree.index(0, 0));
    const QModelIndex b = tree.index(1, 0, tree.index(1, 0));
    QItemSelection both(a, a);
    both.select(b, b);
    bridge.select(both, QItemSelectionModel::Select);
    EXPECT_EQ(bridge.applyCalls, 1);
    EXPECT_FALSE(manager.isSelected(ArrayId, SelectionManager::AnyObject));
    EXPECT_FALSE(bridge.hasSelection());

    // Children of one parent are mirrored.
    bridge.select(QItemSelection(a, tree.index(1, 0, tree.index(0, 0))), QItemSelectionModel::Select);
    EXPECT_TRUE(manager.isSelected(ArrayId, 0));
    EXPECT_TRUE(manager.isSelected(ArrayId, 1));
}
