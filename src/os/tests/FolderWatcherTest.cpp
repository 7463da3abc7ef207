#include "os/FolderWatcher.h"

#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <functional>
#include <vector>

namespace {

using TestSupport::TempDir;
using PathSet = std::set<QString>;

struct Report {
    PathSet modified, added, removed;
};

// Records every report of a watcher.
struct Listener {
    explicit Listener(FolderWatcher& watcher)
    {
        QObject::connect(&watcher, &FolderWatcher::filesChanged,
                         [this](const PathSet& m, const PathSet& a, const PathSet& r) { reports.push_back({m, a, r}); });
    }
    std::vector<Report> reports;
};

// Runs the event loop until the condition holds. The bound only keeps a broken build from
// hanging; nothing here depends on how quickly the system delivers its notifications.
bool runUntil(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20000);
    while (!condition() && guard.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    return condition();
}

void append(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write(data);
}

TEST(FolderWatcher, BurstOfWritesGivesOneReport)
{
    TempDir dir;
    const QString file = dir.write("lib/fixture.txt", "0");
    FolderWatcher watcher(100, false);
    watcher.setFileSuffixes({"txt", "dat", "xml"});
    watcher.addFolder(dir.filePath("lib"));
    Listener listener(watcher);
    EXPECT_TRUE(watcher.files().contains(file));

    for (int i = 0; i < 5; ++i)
        append(file, "x");
    ASSERT_TRUE(runUntil([&] { return !listener.reports.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].modified, PathSet{file});
    EXPECT_TRUE(listener.reports[0].added.empty());
    EXPECT_TRUE(listener.reports[0].removed.empty());
}

TEST(FolderWatcher, ChangesUnderAScopeLockAreReportedOnceAtTheUnlock)
{
    TempDir dir;
    const QString existing = dir.write("lib/a.txt", "a");
    const QString ignored = dir.write("lib/own.txt", "o");
    const QString gone = dir.write("lib/sub/gone.dat", "g");
    FolderWatcher watcher;  // no delay: unlocked, every change is reported at once
    watcher.setFileSuffixes({"txt", "dat"});
    watcher.setIgnorePattern(".*/own.txt", true);
    watcher.addFolder(dir.filePath("lib"));
    Listener listener(watcher);

    watcher.lock();
    watcher.lock();
    append(existing, "more");
    append(ignored, "more");
    const QString fresh = dir.write("lib/new.txt", "n");
    const QString otherSuffix = dir.write("lib/new.xml.txt", "n");  // complete suffix "xml.txt"
    const QString filtered = dir.write("lib/new.png", "p");
    const QString freshInNewFolder = dir.write("lib/newfolder/deep.dat", "d");
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(runUntil([&] { return watcher.hasPendingChanges(); }));
    // Give the system every chance to deliver the rest while still locked.
    QCoreApplication::processEvents();
    watcher.unlock();
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_TRUE(watcher.isScopeLocked());

    // Drain whatever notifications are still queued; they stay pending under the lock.
    runUntil([&] { return watcher.files().contains(existing) && !watcher.files().contains(gone); });
    watcher.unlock();
    ASSERT_EQ(listener.reports.size(), 1u);
    const Report& r = listener.reports[0];
    EXPECT_TRUE(r.modified.count(existing));
    EXPECT_FALSE(r.modified.count(ignored));
    EXPECT_EQ(r.added, (PathSet{freshInNewFolder, fresh}));
    EXPECT_EQ(r.removed, PathSet{gone});
    EXPECT_TRUE(watcher.files().contains(fresh));
    EXPECT_TRUE(watcher.files().contains(freshInNewFolder));
    EXPECT_FALSE(watcher.files().contains(filtered));
    EXPECT_FALSE(watcher.files().contains(otherSuffix));
    EXPECT_FALSE(watcher.files().contains(gone));

    watcher.unlock();  // not locked: nothing
    EXPECT_EQ(listener.reports.size(), 1u);
}

TEST(FolderWatcher, RemovedFilesAndFolders)
{
    TempDir dir;
    const QString own = dir.write("lib/own.txt", "o");
    const QString a = dir.write("lib/sub/a.txt", "a");
    const QString b = dir.write("lib/sub/inner/b.txt", "b");
    FolderWatcher watcher;
    watcher.setIgnorePattern(".*/own.txt", true);
    watcher.addFolder(dir.filePath("lib"));
    Listener listener(watcher);
    PathSet removed;
    auto collectRemoved = [&] {
        removed.clear();
        for (const Report& r : listener.reports)
            removed.insert(r.removed.begin(), r.removed.end());
    };

    {
        ScopeLock lock(watcher);
        ASSERT_TRUE(QDir(dir.filePath("lib/sub")).removeRecursively());
        ASSERT_TRUE(QFile::remove(own));  // ignored for changes, but still reported when it goes
        ASSERT_TRUE(runUntil([&] { return watcher.hasPendingChanges(); }));
        QCoreApplication::processEvents();
    }
    runUntil([&] {
        collectRemoved();
        return removed == PathSet{a, b, own};
    });
    collectRemoved();
    EXPECT_EQ(removed, (PathSet{a, b, own}));
    for (const Report& r : listener.reports) {
        EXPECT_FALSE(r.modified.empty() && r.added.empty() && r.removed.empty());
        EXPECT_TRUE(r.added.empty());
    }
    EXPECT_FALSE(watcher.files().contains(a));
    EXPECT_FALSE(watcher.files().contains(b));
    EXPECT_FALSE(watcher.files().contains(own));
}

TEST(FolderWatcher, AddAndRemoveFolderRecordNothing)
{
    TempDir dir;
    const QString a = dir.write("one/a.txt", "a");
    const QString b = dir.write("one/two/b.txt", "b");
    dir.write("one/.hidden/c.txt", "c");
    dir.write("one/.dot.txt", "d");
    FolderWatcher watcher;
    Listener listener(watcher);
    watcher.addFolder(dir.filePath("one"));
    EXPECT_TRUE(watcher.files().contains(a));
    EXPECT_TRUE(watcher.files().contains(b));
    EXPECT_EQ(watcher.files().size(), 2);
    EXPECT_TRUE(watcher.directories().contains(dir.filePath("one/two")));
    EXPECT_FALSE(watcher.hasPendingChanges());

    watcher.removeFolder(dir.filePath("one"));
    EXPECT_TRUE(watcher.files().isEmpty());
    EXPECT_EQ(watcher.directories(), QStringList{dir.filePath("one")});
    EXPECT_FALSE(watcher.hasPendingChanges());
    EXPECT_TRUE(listener.reports.empty());
}

TEST(FolderWatcher, LinkedFoldersAreNotDescended)
{
    TempDir dir;
    dir.write("tree/a.txt", "a");
    ASSERT_TRUE(QFile::link(dir.filePath("tree"), dir.filePath("tree/loop")));
    FolderWatcher watcher;
    watcher.addFolder(dir.filePath("tree"));
    EXPECT_EQ(watcher.files(), QStringList{dir.filePath("tree/a.txt")});
    EXPECT_EQ(watcher.directories(), QStringList{dir.filePath("tree")});
}

TEST(FolderWatcher, IgnorePatternsMatchFromTheSecondCharacter)
{
    FolderWatcher watcher;
    watcher.setIgnorePattern(".*/state.xml", true);
    watcher.setIgnorePattern("^/abs", true);
    EXPECT_TRUE(watcher.isIgnored("/lib/x/state.xml"));
    EXPECT_FALSE(watcher.isIgnored("/lib/x/other.xml"));
    EXPECT_FALSE(watcher.isIgnored("/abs/file"));  // the anchor cannot match at offset 1
    watcher.setIgnorePattern(".*/state.xml", false);
    EXPECT_FALSE(watcher.isIgnored("/lib/x/state.xml"));
}

} // namespace

namespace {

TEST(FolderWatcher, PathSetsCanCrossThreads)
{
    FolderWatcher watcher;
    const QMetaType type = QMetaType::fromName("std::set<QString>");
    ASSERT_TRUE(type.isValid());
    const PathSet a{"/x", "/y"};
    const PathSet b{"/x", "/z"};
    EXPECT_TRUE(QVariant::fromValue(a) == QVariant::fromValue(PathSet{"/y", "/x"}));
    EXPECT_EQ(QVariant::compare(QVariant::fromValue(a), QVariant::fromValue(b)), QPartialOrdering::Less);
}

} // namespace
