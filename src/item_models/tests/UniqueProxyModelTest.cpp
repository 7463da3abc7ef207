#include "item_models/UniqueProxyModel.h"

#include <QtCore/QRandomGenerator>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QStandardItemModel> listOf(const QVariantList& values, int columns = 1)
{
    auto model = std::make_unique<QStandardItemModel>(int(values.size()), columns);
    for (int row = 0; row < values.size(); ++row) {
        if (values[row].isValid())
            model->setData(model->index(row, 0), values[row]);
    }
    return model;
}

QStringList shown(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data().toString();
    return result;
}

// The proxy rows as a plain linear search by QVariant equality gives them.
std::vector<int> linearProxyRows(const QVariantList& values)
{
    std::vector<QVariant> distinct;
    std::vector<int> rows;
    for (const QVariant& value : values) {
        int position = -1;
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            if (distinct[i] == value) {
                position = int(i);
                break;
            }
        }
        if (position < 0) {
            position = int(distinct.size());
            distinct.push_back(value);
        }
        rows.push_back(position);
    }
    return rows;
}

} // namespace

TEST(UniqueProxyModel, ShowsEachValueOnceInOrderOfFirstAppearance)
{
    auto source = listOf({"A", "B", "A", "C", "B"}, 2);
    UniqueProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    EXPECT_EQ(shown(proxy), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(proxy.columnCount(), 2);
    EXPECT_EQ(proxy.mapToSource(proxy.index(1, 0)).row(), 1);
    EXPECT_EQ(proxy.mapToSource(proxy.index(1, 1)).column(), 1);
    EXPECT_EQ(proxy.mapFromSource(source->index(4, 0)).row(), 1);
    EXPECT_EQ(proxy.mapFromSource(source->index(4, 1)).column(), 1);
    EXPECT_EQ(proxy.sourceRows(1), (std::vector<int>{1, 4}));
    EXPECT_FALSE(proxy.index(3, 0).isValid());
    EXPECT_FALSE(proxy.index(0, 2).isValid());
    EXPECT_FALSE(proxy.mapToSource(QModelIndex()).isValid());

    // A new row resets the proxy; only a new value adds a row.
    QSignalSpy resets(&proxy, &QAbstractItemModel::modelReset);
    source->appendRow(new QStandardItem(QStringLiteral("C")));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(proxy.rowCount(), 3);
    source->appendRow(new QStandardItem(QStringLiteral("D")));
    EXPECT_EQ(shown(proxy), (QStringList{"A", "B", "C", "D"}));
    source->setData(source->index(0, 0), QStringLiteral("B")); // A now first appears at row 2
    EXPECT_EQ(shown(proxy), (QStringList{"B", "A", "C", "D"}));

    // The same key role again changes nothing.
    const int count = resets.count();
    proxy.setKeyRole(Qt::DisplayRole);
    proxy.setKeyColumn(0);
    EXPECT_EQ(resets.count(), count);

    // A key column beyond the source's columns makes every value invalid: one row.
    proxy.setKeyColumn(5);
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.sourceRows(0).size(), std::size_t(source->rowCount()));
}

TEST(UniqueProxyModel, InvalidValuesShareARowAndADeletedSourceEmptiesTheProxy)
{
    auto source = listOf({QVariant(), "x", QVariant(), "x", QVariant()});
    UniqueProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    EXPECT_EQ(proxy.rowCount(), 2);
    EXPECT_EQ(proxy.sourceRows(0), (std::vector<int>{0, 2, 4}));

    source.reset();
    EXPECT_EQ(proxy.rowCount(), 0);
    EXPECT_EQ(proxy.columnCount(), 0);
    EXPECT_EQ(proxy.sourceModel(), nullptr);

    // A new source after that works as the first did; the old one's signals are gone.
    auto next = listOf({"p", "q", "p"});
    proxy.setSourceModel(next.get());
    EXPECT_EQ(proxy.rowCount(), 2);
    proxy.setSourceModel(nullptr);
    next->appendRow(new QStandardItem(QStringLiteral("r")));
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST(UniqueProxyModel, RowsEqualThoseOfALinearSearch)
{
    // Texts, numbers (of which some equal texts that read as the same number), byte arrays,
    // characters and invalid values, in random order.
    const QVariantList pool = {"1", 1, 1.0, "1.0", QByteArray("1"), QChar(u'1'), "a", QByteArray("a"),
                               QVariant(), 2, "2", 2u, qint64(2), "b", "B", QString(), true, "true", 0, "0"};
    QRandomGenerator random(77);
    for (int round = 0; round < 20; ++round) {
        QVariantList values;
        for (int i = 0; i < 60; ++i)
            values << pool[int(random.bounded(quint32(pool.size())))];
        auto source = std::make_unique<QStandardItemModel>(int(values.size()), 1);
        for (int row = 0; row < values.size(); ++row)
            source->setData(source->index(row, 0), values[row], Qt::UserRole);
        UniqueProxyModel proxy;
        proxy.setKeyRole(Qt::UserRole);
        proxy.setSourceModel(source.get());
        const std::vector<int> expected = linearProxyRows(values);
        int distinct = 0;
        for (int row = 0; row < values.size(); ++row) {
            EXPECT_EQ(proxy.mapFromSource(source->index(row, 0)).row(), expected[std::size_t(row)])
                << "round " << round << " row " << row;
            distinct = std::max(distinct, expected[std::size_t(row)] + 1);
        }
        EXPECT_EQ(proxy.rowCount(), distinct);
    }
}
