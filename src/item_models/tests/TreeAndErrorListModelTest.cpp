#include "item_models/ErrorListModel.h"
#include "item_models/TreeModel.h"

#include <QtGui/QBrush>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Builds its tree the way subclasses do: items made with their parents inside begin/end calls.
class TestTree : public TreeModel {
public:
    TreeModelItem* add(TreeModelItem* parent, const QString& name)
    {
        const QModelIndex parentIndex =
            parent == rootItem() ? QModelIndex() : createIndex(parent->row(), 0, parent);
        beginInsertRows(parentIndex, parent->childCount(), parent->childCount());
        auto* item = new TreeModelItem(parent);
        item->setData(0, name, Qt::DisplayRole);
        endInsertRows();
        return item;
    }
};

QStringList texts(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data().toString();
    return result;
}

} // namespace

TEST(TreeModel, IndexesParentsAndValues)
{
    TestTree model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());

    TreeModelItem* first = model.add(model.rootItem(), QStringLiteral("first"));
    TreeModelItem* second = model.add(model.rootItem(), QStringLiteral("second"));
    model.add(second, QStringLiteral("child 0"));
    TreeModelItem* child = model.add(second, QStringLiteral("child 1"));
    TreeModelItem* grandchild = model.add(child, QStringLiteral("grandchild"));
    Q_UNUSED(first);
    Q_UNUSED(grandchild);

    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    const QModelIndex secondIndex = model.index(1, 0);
    EXPECT_FALSE(secondIndex.parent().isValid());
    const QModelIndex childIndex = model.index(1, 0, secondIndex);
    const QModelIndex grandchildIndex = model.index(0, 0, childIndex);
    EXPECT_EQ(grandchildIndex.data().toString(), QStringLiteral("grandchild"));
    const QModelIndex parentOfGrandchild = grandchildIndex.parent();
    EXPECT_EQ(parentOfGrandchild.column(), 0);
    EXPECT_EQ(parentOfGrandchild.row(), 1);
    EXPECT_EQ(parentOfGrandchild, childIndex);
    EXPECT_EQ(model.columnCount(grandchildIndex), 0); // a leaf has no columns

    // Values are kept per column and role.
    child->setData(1, QStringLiteral("column 1"), Qt::DisplayRole);
    EXPECT_EQ(child->data(0, Qt::DisplayRole).toString(), QStringLiteral("child 1"));
    EXPECT_EQ(child->data(1, Qt::DisplayRole).toString(), QStringLiteral("column 1"));
    EXPECT_FALSE(child->data(0, Qt::ToolTipRole).isValid());

    // Plain items are enabled, not selectable.
    EXPECT_EQ(model.flags(childIndex), Qt::ItemFlags(Qt::ItemIsEnabled));
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
}

TEST(TreeModel, ChildrenAreFoundAddedAndTakenSafely)
{
    TreeModelItem root;
    auto* a = new TreeModelItem(&root);
    auto* b = new TreeModelItem(&root);
    auto* c = new TreeModelItem(&root);
    a->setData(0, 1, Qt::UserRole);
    b->setData(0, 2, Qt::UserRole);
    c->setData(0, 2, Qt::UserRole);
    EXPECT_EQ(root.findChild(0, Qt::UserRole, 2), b); // the earlier of two matches
    EXPECT_EQ(root.findChild(0, Qt::UserRole, 3), nullptr);
    EXPECT_EQ(c->row(), 2);

    // An item that has a parent is not taken by another.
    TreeModelItem other;
    other.appendChild(b);
    other.insertChild(c, 0);
    EXPECT_EQ(other.childCount(), 0);
    EXPECT_EQ(root.childCount(), 3);
    EXPECT_EQ(b->parent(), &root);

    // Taken out, the child belongs to the caller and may go to another parent.
    EXPECT_EQ(root.takeChild(b), b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(root.childCount(), 2);
    EXPECT_EQ(root.takeChild(b), nullptr);
    other.insertChild(b, 5); // clamped to the end
    EXPECT_EQ(other.child(0), b);
    EXPECT_EQ(b->row(), 0);

    // Deleting a child that still has a parent takes it out of the parent's list first.
    delete a;
    ASSERT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.child(0), c);
    EXPECT_EQ(c->row(), 0);
}

TEST(ErrorListModel, CategoriesAndBatchedInserts)
{
    ErrorListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    EXPECT_TRUE(model.addCategory({1, QStringLiteral("Package"), QColor(200, 0, 0)}));
    EXPECT_FALSE(model.addCategory({1, QStringLiteral("Other"), QColor(0, 0, 200)}));
    EXPECT_TRUE(model.addCategory({2, QStringLiteral("Folder"), QColor(0, 120, 0)}));
    EXPECT_TRUE(model.addCategory({3, QStringLiteral("Plain"), std::nullopt}));
    EXPECT_FALSE(model.addMessage(QStringLiteral("lost"), 9));
    EXPECT_FALSE(model.addMessages({QStringLiteral("lost")}, 9));
    EXPECT_TRUE(model.addMessages({}, 9));
    EXPECT_EQ(inserts.count(), 0);

    EXPECT_TRUE(model.addMessages({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1));
    ASSERT_EQ(inserts.count(), 1);
    EXPECT_EQ(inserts.last().at(1).toInt(), 0);
    EXPECT_EQ(inserts.last().at(2).toInt(), 2);
    EXPECT_TRUE(model.addMessage(QStringLiteral("d"), 2));
    EXPECT_EQ(inserts.last().at(1).toInt(), 3);
    EXPECT_EQ(inserts.last().at(2).toInt(), 3);
    EXPECT_TRUE(model.addMessage(QStringLiteral("e"), 3));

    // The first category kept its colour; every background is white.
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_EQ(model.index(3, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 120, 0));
    EXPECT_FALSE(model.index(4, 0).data(Qt::ForegroundRole).value<QBrush>().color().isValid());
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
    EXPECT_FALSE(model.index(0, 0).data(Qt::ToolTipRole).isValid());

    // A category's messages go from the middle; the others keep their order.
    EXPECT_TRUE(model.addMessage(QStringLiteral("f"), 1));
    model.removeCategory(2);
    EXPECT_EQ(texts(model), (QStringList{"a", "b", "c", "e", "f"}));
    EXPECT_FALSE(model.addMessage(QStringLiteral("g"), 2));

    model.clearMessages();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.addMessage(QStringLiteral("h"), 1)); // categories stay
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.addMessage(QStringLiteral("i"), 1));
    EXPECT_EQ(resets.count(), 3);
}
