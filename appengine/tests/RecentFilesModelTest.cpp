#include "appengine/RecentFiles.h"
#include "appengine/RecentFilesModel.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtGui/QIcon>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Entries as the persistent list reads them back from the settings: not normalised again.
class StoredRecentFiles : public RecentFiles {
public:
    using RecentFiles::RecentFiles;
    void appendAsStored(const QString& path)
    {
        m_files.append(path);
        emit changed();
    }
};

QStringList paths(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.index(row, 0).data(RecentFilesModel::PathRole).toString();
    return result;
}

} // namespace

TEST(RecentFilesModel, RowsShowFileNamesAndCarryPaths)
{
    TestSupport::TempDir dir;
    RecentFiles files(5);
    RecentFilesModel model(&files);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Empty: the browse row.
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex browse = model.index(0, 0);
    EXPECT_EQ(browse.data().toString(), QStringLiteral("Browse for an existing file..."));
    EXPECT_EQ(browse.data(Qt::DecorationRole).metaType(), QMetaType::fromType<QIcon>());
    EXPECT_EQ(browse.data(RecentFilesModel::PathRole).toString(), QString());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const QString first = dir.write(QStringLiteral("one/first.orc"), "x");
    const QString second = dir.write(QStringLiteral("two/second.orc"), "x");
    files.add(first);
    files.add(second); // a change made elsewhere resets the model
    EXPECT_EQ(resets.count(), 2);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("first.orc"));
    EXPECT_EQ(model.index(1, 0).data(RecentFilesModel::PathRole).toString(), files.at(1));
    EXPECT_FALSE(model.index(1, 0).data(Qt::DecorationRole).isValid());

    // The number kept on row 0.
    EXPECT_FALSE(model.index(0, 0).data(RecentFilesModel::RowZeroNumberRole).isValid());
    EXPECT_FALSE(model.setData(model.index(1, 0), 4u, RecentFilesModel::RowZeroNumberRole));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(0, 0), 4u, RecentFilesModel::RowZeroNumberRole));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.index(0, 0).data(RecentFilesModel::RowZeroNumberRole).toUInt(), 4u);
    EXPECT_FALSE(model.index(1, 0).data(RecentFilesModel::RowZeroNumberRole).isValid());
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));

    // Without the browse row an empty list has no rows.
    files.clear();
    EXPECT_EQ(model.rowCount(), 1);
    model.setShowBrowseRow(false);
    EXPECT_EQ(model.rowCount(), 0);
    model.setShowBrowseRow(true);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(RecentFilesModel, RemoveRowsTakesExactlyItsEntriesWithoutAReset)
{
    TestSupport::TempDir dir;
    StoredRecentFiles files(5);
    for (const char* name : {"a.orc", "b.orc", "c.orc", "d.orc"})
        files.add(dir.write(QString::fromLatin1(name), "x"));
    const QStringList listed = files.files(); // d, c, b, a
    RecentFilesModel model(&files);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

    // Out of range, empty or under a parent: refused.
    EXPECT_FALSE(model.removeRows(4, 1));
    EXPECT_FALSE(model.removeRows(3, 2));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.removeRows(0, 0));
    EXPECT_FALSE(model.removeRows(0, 1, model.index(0, 0)));
    EXPECT_EQ(files.count(), 4);

    EXPECT_TRUE(model.removeRows(1, 2));
    EXPECT_EQ(files.files(), (QStringList{listed[0], listed[3]}));
    EXPECT_EQ(paths(model), files.files());
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    // An entry read back from the settings in a form that no longer normalises to itself (its
    // folder has become a link) is still the one removed.
    const QString real = dir.mkdir(QStringLiteral("real"));
    dir.write(QStringLiteral("real/e.orc"), "x");
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("linked"))));
    const QString stored = dir.filePath(QStringLiteral("linked/e.orc"));
    ASSERT_NE(RecentFiles::normalised(stored), stored);
    files.appendAsStored(stored);
    ASSERT_EQ(model.rowCount(), 3);
    resets.clear();
    EXPECT_TRUE(model.removeRows(2, 1));
    EXPECT_EQ(files.files(), (QStringList{listed[0], listed[3]}));
    EXPECT_EQ(paths(model), files.files());

    // The last files go: the browse row comes back as an insert, still without a reset.
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(RecentFilesModel::PathRole).toString(), QString());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_FALSE(model.removeRows(0, 1)); // the browse row is not a file
}
