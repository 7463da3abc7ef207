#include "nimbet_core/ApplicationResourcePaths.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

using TestSupport::TempDir;

TEST(ApplicationResourcePaths, InstalledFilesWinOverTheDevelopmentTree)
{
    TempDir dir;
    ResourceLocations locations{dir.filePath("install/share/orchelin"), dir.filePath("source")};
    dir.write("install/share/orchelin/readme.html", "installed");
    dir.write("source/readme.html", "development");
    dir.write("source/help/Default.htm", "help");
    EXPECT_EQ(resourceFilePath(locations, "readme.html"), dir.filePath("install/share/orchelin/readme.html"));
    EXPECT_EQ(resourceFilePath(locations, "help/Default.htm"), dir.filePath("source/help/Default.htm"));
    EXPECT_EQ(resourceFilePath(locations, "new_features/new_features.html"), QString());
    EXPECT_EQ(resourcesFolder(locations), dir.filePath("install/share/orchelin"));
    EXPECT_EQ(themesFolder(locations), dir.filePath("install/share/orchelin/themes"));

    ResourceLocations development{dir.filePath("nowhere"), dir.filePath("source")};
    EXPECT_EQ(resourcesFolder(development), QString());
    dir.mkdir("source/resources");
    EXPECT_EQ(resourcesFolder(development), dir.filePath("source/resources"));
    EXPECT_EQ(resourcesFolder(ResourceLocations{dir.filePath("nowhere"), QString()}), QString());
}

TEST(ApplicationResourcePaths, CanonicalPathsResolveLinks)
{
    TempDir dir;
    ResourceLocations locations{dir.filePath("install"), dir.filePath("source")};
    dir.mkdir("real/io_modules");
    dir.mkdir("install");
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("install/system_library")));
    EXPECT_EQ(canonicalResourcePath(locations, "system_library/io_modules"),
              QFileInfo(dir.filePath("real/io_modules")).canonicalFilePath());
    EXPECT_EQ(canonicalResourcePath(locations, "absent"), QString());
}

TEST(ApplicationResourcePaths, FirmwareSearchPath)
{
    TempDir dir;
    ResourceLocations locations{dir.filePath("install"), QString()};
    dir.write("install/firmware/kvd.bin", "image");
    registerFirmwareSearchPath(locations);
    QFile firmware("firmware:kvd.bin");
    ASSERT_TRUE(firmware.open(QIODevice::ReadOnly));
    EXPECT_EQ(firmware.readAll(), "image");
    registerFirmwareSearchPath();
    EXPECT_EQ(QDir::searchPaths("firmware").size(), 1);
}

} // namespace
