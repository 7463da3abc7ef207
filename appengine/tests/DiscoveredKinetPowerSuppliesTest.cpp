// The table of KiNET power supplies found on the network: a project close clears the project
// marks with one dataChanged per run of changed rows.

#include "appengine/DiscoveredKinetPowerSupplies.h"

#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(DiscoveredKinetSupplies, CloseClearsTheMarksOneNotificationPerRun)
{
    DiscoveredKinetPowerSupplies table(nullptr);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (quint32 i = 0; i < 6; ++i)
        table.addSupply({0x0A000001u + i, 100 + i, 0, false});
    for (int row : {0, 1, 2, 4})
        table.setUsedByProject(row, true);
    std::vector<std::pair<int, int>> changes;
    QObject::connect(&table, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { changes.emplace_back(a.row(), b.row()); });
    table.deactivateProject();
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}, {4, 4}}));
    for (const auto& s : table.supplies())
        EXPECT_FALSE(s.usedByProject);
    changes.clear();
    table.deactivateProject();
    EXPECT_TRUE(changes.empty());
}
