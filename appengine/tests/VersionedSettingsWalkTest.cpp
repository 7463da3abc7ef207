// Settings per program version: the walk to older versions (newest first, cut by
// "InheritsOlderVersions"), take-over on first read, lists, the clear at start; and the recent
// files kept in them.

#include "appengine/RecentFiles.h"
#include "nimbet_core/VersionedSettings.h"

#include "testsupport/TempDir.h"

#include <QtCore/QSettings>

#include <gtest/gtest.h>

using TestSupport::TempDir;

namespace {

std::unique_ptr<QSettings> store(const QString& file) { return std::make_unique<QSettings>(file, QSettings::IniFormat); }

} // namespace

TEST(VersionedSettingsWalk, OlderVersionsNewestFirstCutByTheirFlag)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("2.15.0/Only/Oldest"), 1);
        raw.setValue(QStringLiteral("2.16.4/Window/Size"), QStringLiteral("800x600"));
        raw.setValue(QStringLiteral("2.16.5.RC1/Other"), 2);
        raw.setValue(QStringLiteral("2.17.0/Window/Size"), QStringLiteral("newer"));
        raw.setValue(QStringLiteral("notes/Window/Size"), QStringLiteral("not a version"));
    }
    {
        VersionedSettings settings(store(file), QStringLiteral("2.16.5"));
        EXPECT_EQ(settings.olderVersions(), (QStringList{"2.16.5.RC1", "2.16.4", "2.15.0"}));
        // Taken over from 2.16.4 and written into 2.16.5, never from the newer 2.17.0.
        EXPECT_EQ(settings.value(QStringLiteral("Window/Size")).toString(), QStringLiteral("800x600"));
        EXPECT_EQ(settings.value(QStringLiteral("Window/Size"), QVariant(), false).toString(), QStringLiteral("800x600"));
        EXPECT_EQ(settings.value(QStringLiteral("Only/Oldest")).toInt(), 1);
        settings.sync();
    }
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("2.16.4/InheritsOlderVersions"), false);
        raw.remove(QStringLiteral("2.16.5/Only"));
    }
    VersionedSettings cut(store(file), QStringLiteral("2.16.5"));
    EXPECT_FALSE(cut.value(QStringLiteral("Only/Oldest")).isValid());
    // Removing from every version keeps the walk from bringing the key back.
    cut.remove(QStringLiteral("Window/Size"), true);
    EXPECT_EQ(cut.value(QStringLiteral("Window/Size"), QStringLiteral("default")).toString(), QStringLiteral("default"));
}

TEST(VersionedSettingsWalk, ListsTakeOlderItemsUpToTheMaximum)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("2.16.4/Recent"), QVariantList{"a", "b", "c", "d"});
        raw.setValue(QStringLiteral("2.16.0/Recent"), QVariantList{"x", "y"});
    }
    VersionedSettings settings(store(file), QStringLiteral("2.16.5"));
    EXPECT_EQ(settings.valueList(QStringLiteral("Recent"), 3), (QVariantList{"a", "b", "c"}));
    EXPECT_EQ(settings.valueList(QStringLiteral("Recent"), 6), (QVariantList{"a", "b", "c", "d", "x", "y"}));
    settings.pushToList(QStringLiteral("Recent"), QStringLiteral("n"), 2);
    settings.pushToList(QStringLiteral("Recent"), QStringLiteral("m"), 2);
    settings.pushToList(QStringLiteral("Recent"), QStringLiteral("o"), 2);
    settings.pushToList(QStringLiteral("Recent"), QStringLiteral("m"), 2);
    EXPECT_EQ(settings.valueList(QStringLiteral("Recent"), 2, false), (QVariantList{"m", "o"}));
}

TEST(VersionedSettingsWalk, ClearOnStartupLeavesOnlyTheTwoFlags)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    {
        VersionedSettings settings(store(file), QStringLiteral("2.16.5"));
        settings.setValue(QStringLiteral("Preference/A"), 1);
        settings.clearOnNextStartup();
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("2.16.4/Preference/A"), 2);
        raw.setValue(QStringLiteral("Unversioned/B"), 3);
    }
    VersionedSettings settings(store(file), QStringLiteral("2.16.5"));
    settings.sync();
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys(), (QStringList{"2.16.5/ClearSettingsOnStartup", "2.16.5/InheritsOlderVersions"}));
    EXPECT_FALSE(settings.value(QStringLiteral("Preference/A")).isValid());
}

TEST(VersionedSettingsWalk, ChildKeysTakeOverOlderVersions)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("2.16.5/Themes/Theme0"), QStringLiteral("own"));
        raw.setValue(QStringLiteral("2.16.4/Themes/Theme0"), QStringLiteral("shadowed"));
        raw.setValue(QStringLiteral("2.16.4/Themes/Theme1"), QStringLiteral("older"));
    }
    VersionedSettings settings(store(file), QStringLiteral("2.16.5"));
    EXPECT_EQ(settings.childKeys(QStringLiteral("Themes"), false), (QStringList{"Themes/Theme0"}));
    EXPECT_EQ(settings.childKeys(QStringLiteral("Themes"), true), (QStringList{"Themes/Theme0", "Themes/Theme1"}));
    EXPECT_EQ(settings.value(QStringLiteral("Themes/Theme0")).toString(), QStringLiteral("own"));
    EXPECT_EQ(settings.value(QStringLiteral("Themes/Theme1"), QVariant(), false).toString(), QStringLiteral("older"));
}

TEST(RecentFilesList, NormalisesMovesAndDropsTheOldest)
{
    TempDir dir;
    RecentFiles files(5);
    int changed = 0;
    QObject::connect(&files, &RecentFiles::changed, [&] { ++changed; });
    files.add(QStringLiteral("/a/../b/x.vq2"));
    EXPECT_EQ(files.files(), (QStringList{"/b/x.vq2"}));
    const QString real = dir.write(QStringLiteral("shows/Show.vq2"), "x");
    files.add(dir.filePath(QStringLiteral("shows/../shows/./Show.vq2")));
    EXPECT_EQ(files.at(0), real);
    for (int i = 0; i < 4; ++i)
        files.add(QStringLiteral("/p/%1.vq2").arg(i));
    EXPECT_EQ(files.count(), 5);
    EXPECT_FALSE(files.files().contains(QStringLiteral("/b/x.vq2")));
    files.add(real);
    EXPECT_EQ(files.at(0), real);
    EXPECT_EQ(files.count(), 5);
    EXPECT_TRUE(files.remove(QStringLiteral("/p/0.vq2")));
    EXPECT_FALSE(files.remove(QStringLiteral("/p/0.vq2")));
    EXPECT_EQ(changed, 8);
}

TEST(RecentFilesList, PersistentListDropsMissingFilesAndClearsTheRest)
{
    TempDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    VersionedSettings* settings = VersionedSettings::instance();
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        const QString path = dir.write(QStringLiteral("p%1.vq2").arg(i), "x");
        paths << path;
        settings->setValue(QStringLiteral("Test/Recent%1").arg(i), path);
    }
    QFile::remove(paths[1]);
    PersistentRecentFiles files(QStringLiteral("Test/Recent"), 5);
    files.load();
    EXPECT_EQ(files.files(), (QStringList{paths[0], paths[2], paths[3], paths[4]}));
    files.add(paths[3]);
    EXPECT_EQ(settings->value(QStringLiteral("Test/Recent1")).toString(), paths[3]);
    EXPECT_FALSE(settings->value(QStringLiteral("Test/Recent5")).isValid());
    files.clear();
    EXPECT_FALSE(settings->value(QStringLiteral("Test/Recent1")).isValid());
}
