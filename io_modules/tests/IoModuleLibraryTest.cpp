// The IO module library's folders and its activation stage of four steps.

#include "io_modules/IoModuleLibrary.h"
#include "nimbet_core/ProgressHandler.h"

#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using TestSupport::TempDir;

TEST(IoModuleLibrary, ActivationLoadsTheProjectFirstThenTheThreeLibraryFolders)
{
    TempDir dir;
    for (const char* f : {"system", "user", "project"})
        QDir().mkpath(dir.filePath(QLatin1String(f)));
    IoModuleLibrary library(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")),
                            dir.filePath(QStringLiteral("downloads/io_modules")));
    std::vector<IoModuleLibrary::FolderKind> loaded;
    QStringList reported;
    library.setFolderLoader([&loaded](const QString&, IoModuleLibrary::FolderKind kind) {
        loaded.push_back(kind);
        return kind == IoModuleLibrary::ProjectModules ? QStringList{QStringLiteral("bad package.json")} : QStringList{};
    });
    library.setParseErrorReporter([&](const QStringList& problems) {
        // Shown before the library folders are read.
        EXPECT_EQ(loaded.size(), 1u);
        reported = problems;
    });
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(dir.filePath(QStringLiteral("project")), progress);
    EXPECT_EQ(progress.depth(), 0);
    EXPECT_EQ(reported, QStringList{QStringLiteral("bad package.json")});
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("project/io_modules"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("downloads/io_modules"))).isDir());
    EXPECT_EQ(loaded, (std::vector<IoModuleLibrary::FolderKind>{IoModuleLibrary::ProjectModules, IoModuleLibrary::SystemModules,
                                                               IoModuleLibrary::UserModules,
                                                               IoModuleLibrary::DownloadedModules}));
    ASSERT_EQ(library.loadedFolders().size(), 4u);
    EXPECT_EQ(library.projectModuleFolder(), dir.filePath(QStringLiteral("project/io_modules")));
}

TEST(IoModuleLibrary, AMissingProjectFolderIsNotCreatedAndMissingFoldersLoadNothing)
{
    TempDir dir;
    IoModuleLibrary library(QString(), dir.filePath(QStringLiteral("absent-user")), QString());
    int calls = 0;
    library.setFolderLoader([&calls](const QString&, IoModuleLibrary::FolderKind) {
        ++calls;
        return QStringList{};
    });
    ProgressHandler progress(nullptr, nullptr, nullptr);
    library.activateProject(dir.filePath(QStringLiteral("gone")), progress);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(library.loadedFolders().size(), 4u);
}
