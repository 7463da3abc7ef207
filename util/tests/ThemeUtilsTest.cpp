// Theme images moved into a project's resources: the fixed entry names, one resource per distinct
// content, dropped images, and the load fix-up of themes that kept their images' bytes.

#include "util/ThemeUtils.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "interface/InterfaceTheme.h"
#include "model/ArchiveTypes.h"
#include "model/LegacyStreamedData.h"
#include "nimbet_core/ResourceManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using TestSupport::TempDir;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

} // namespace

TEST(ThemeUtils, EntryNames)
{
    EXPECT_EQ(splashImageFileName(1), QStringLiteral("landscape_splash_image"));
    EXPECT_EQ(splashImageFileName(0), QStringLiteral("portrait_splash_image"));
    EXPECT_EQ(splashImageFileName(2), QStringLiteral("portrait_splash_image"));
    EXPECT_EQ(iconFileName(7), QStringLiteral("icon_7"));
    EXPECT_EQ(controlImageFileName(0), QStringLiteral("control_image_0"));
    EXPECT_EQ(pageBackgroundImageFileName(12), QStringLiteral("image_12"));
    EXPECT_EQ(skinImageFileName(199), QStringLiteral("skin_image_199"));
}

TEST(ThemeUtils, ImportingAThemeMakesOneResourcePerDistinctContentAndKeepsKeys)
{
    TempDir unpacked;
    TempDir project;
    ASSERT_FALSE(QFileInfo::exists(project.filePath("resources")));
    ResourceManager resources;

    InterfaceTheme theme;
    theme.setSplashImage(1, ThemeImageSourceLookup(unpacked.write("landscape", "L"), 1));
    // Icons 0 and 2 have equal bytes; icon 3's file has gone.
    theme.addIcon(ThemeImageSourceLookup(unpacked.write("icon_0", "same"), 0));
    theme.addIcon(ThemeImageSourceLookup(unpacked.write("icon_1", "other"), 0));
    theme.addIcon(ThemeImageSourceLookup(unpacked.write("icon_2", "same"), 0));
    theme.addIcon(ThemeImageSourceLookup(unpacked.write("icon_3", "gone"), 0));
    QFile::remove(unpacked.filePath("icon_3"));
    theme.addPageBackgroundImage(ThemeImageSourceLookup(unpacked.write("image_0", "same"), 2));
    theme.addSkinImage(ThemeImageSourceLookup(unpacked.write("skin_image_0", "skin"), 0));

    importThemeImages(theme, project.path(), resources);

    const QString folder = QFileInfo(project.filePath("resources")).absoluteFilePath();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const auto& icons = theme.icons();
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_FALSE(icons.at(0).resourceId.isNull());
    EXPECT_EQ(icons.at(0).resourceId, icons.at(2).resourceId);
    EXPECT_EQ(icons.at(0).path, icons.at(2).path);
    EXPECT_NE(icons.at(0).resourceId, icons.at(1).resourceId);
    EXPECT_EQ(icons.at(3), ThemeImageSourceLookup());
    // The page background with the same bytes shares the icon's resource but keeps its orientation.
    EXPECT_EQ(theme.pageBackgroundImages().at(0).resourceId, icons.at(0).resourceId);
    EXPECT_EQ(theme.pageBackgroundImages().at(0).orientation, 2);
    EXPECT_TRUE(theme.getSplashImage(1).isValid());
    EXPECT_EQ(theme.getSplashImage(1).orientation, 1);
    EXPECT_EQ(theme.getSplashImage(2), ThemeImageSourceLookup());

    for (const auto& [key, image] : icons) {
        if (key == 3)
            continue;
        EXPECT_EQ(QFileInfo(image.path).path(), folder);
        EXPECT_EQ(QFileInfo(image.path).fileName(), resources.storedFileName(*resources.record(image.resourceId)));
        EXPECT_EQ(image.md5, md5(readFile(image.path)));
    }
    EXPECT_EQ(readFile(icons.at(1).path), "other");
    // Four distinct contents: L, same, other, skin.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);

    // A second import changes nothing: every image already is a resource.
    const InterfaceTheme before(theme);
    importThemeImages(theme, project.path(), resources);
    EXPECT_EQ(theme.icons(), before.icons());
    EXPECT_EQ(theme.getSplashImage(1), before.getSplashImage(1));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
}

TEST(ThemeUtils, ImagesFromBytes)
{
    TempDir project;
    ResourceManager resources;
    EXPECT_FALSE(createImageSourceFromData(resources, QByteArray(), project.path(), 1).isValid());
    const ThemeImageSourceLookup a = createImageSourceFromData(resources, "png bytes", project.path(), 2);
    const ThemeImageSourceLookup b = createImageSourceFromData(resources, "png bytes", project.path(), 1);
    ASSERT_TRUE(a.isValid());
    EXPECT_EQ(a.resourceId, b.resourceId);
    EXPECT_EQ(a.orientation, 2);
    EXPECT_EQ(b.orientation, 1);
    EXPECT_EQ(a.md5, md5("png bytes"));
    EXPECT_EQ(readFile(a.path), "png bytes");

    // A resources folder that cannot be written gives a lookup that is not valid.
    TempDir blocked;
    blocked.write("resources", "a file, not a folder");
    const ThemeImageSourceLookup none = createImageSourceFromData(resources, "new bytes", blocked.path(), 1);
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none.resourceId.isNull());
}

namespace {

class LegacyThemeImagesFixUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        Archive::DatabaseConfig c;
        c.applicationName = QStringLiteral("Orchelin tests");
        c.binaryFileExtension = QStringLiteral("molt");
        c.textFileExtension = QStringLiteral("moltt");
        c.headerFileName = QStringLiteral(".brevix_project");
        c.streamVersion = CurrentStreamVersion;
        m_db = Archive::createDatabase(c, Archive::projectArrayTable());
        Archive::setCurrentDatabase(m_db);
    }
    void TearDown() override
    {
        Archive::deleteDatabase(m_db);
        Archive::setCurrentDatabase(-1);
    }
    int m_db = -1;
};

SharedImageData imageData(const QByteArray& bytes, int orientation)
{
    auto image = SharedImageData::create();
    image->setData(bytes);
    image->orientation = orientation;
    return image;
}

} // namespace

TEST_F(LegacyThemeImagesFixUp, ThemesGetTheirImagesAsResourcesUnderTheSameKeys)
{
    {
        Archive::EditTransaction t;
        auto* theme = new InterfaceTheme;
        theme->setName(QStringLiteral("Old"));
        Archive::ObjectPtr p(theme);
        Archive::ObjectId id = 3;
        Archive::addObject(InterfaceThemeArrayId, id, p);
        t.commit();
    }
    LegacyStreamedData legacy;
    LegacyThemeImages& images = legacy.themeImages[3];
    images.landscapeSplash = imageData("splash", 0);
    images.pageBackgroundImages[4] = imageData("background", 0);
    images.pageBackgroundImages[7] = imageData("background", 1);
    images.icons[2] = imageData("icon", 0);
    images.skinImages[9] = imageData(QByteArray(), 0);
    legacy.themeImages[12] = LegacyThemeImages(); // a theme the project no longer holds

    TempDir project;
    ResourceManager resources;
    {
        Archive::EditTransaction t;
        EXPECT_EQ(fixLegacyThemeImages(legacy, resources, project.path()), 1);
        t.commit();
    }
    EXPECT_TRUE(legacy.themeImages.empty());
    const Archive::ConstObjectPtr<InterfaceTheme> theme(Archive::getObject(InterfaceThemeArrayId, 3));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->name(), QStringLiteral("Old"));
    EXPECT_EQ(theme->getSplashImage(1).orientation, 1);
    EXPECT_EQ(readFile(theme->getSplashImage(1).path), "splash");
    EXPECT_FALSE(theme->getSplashImage(2).isValid());
    ASSERT_EQ(theme->pageBackgroundImages().size(), 2u);
    EXPECT_EQ(theme->pageBackgroundImages().at(4).resourceId, theme->pageBackgroundImages().at(7).resourceId);
    EXPECT_EQ(theme->pageBackgroundImages().at(4).orientation, 2);
    EXPECT_EQ(theme->pageBackgroundImages().at(7).orientation, 1);
    EXPECT_EQ(readFile(theme->icons().at(2).path), "icon");
    EXPECT_TRUE(theme->skinImages().empty());
}
