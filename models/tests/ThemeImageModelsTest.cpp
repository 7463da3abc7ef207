// The theme image models: a theme file made by the system's tar read into the page wizard's
// models (with a damaged image), a project theme whose images are read only from the theme's
// folder or the project's resources, the add, remove and find operations, the orientation and
// "None" proxy, the skin images with the keys that use them, and the theme library filter.

#include "models/ThemeImageModels.h"
#include "models/tests/ModelsTestSupport.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeFile.h"
#include "testsupport/TempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringListModel>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace ModelsTest;
using TestSupport::TempDir;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QIcon iconAt(const QAbstractItemModel& model, int row)
{
    return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
}

std::vector<uint> imageIds(const QAbstractItemModel& model)
{
    std::vector<uint> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.push_back(model.index(r, 0).data(Qt::UserRole).toUInt());
    return out;
}

class ThemeImages : public Project {
protected:
    void SetUp() override
    {
        Project::SetUp();
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        resources = files.mkdir(QStringLiteral("work/resources"));
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        editProjectResourceManager()->activateProject(files.filePath(QStringLiteral("work")), 0);
        t.commit();
    }
    void TearDown() override
    {
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        Project::TearDown();
    }
    // A theme file made by the system's tar from the entries, in order.
    QString tarTheme(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries)
    {
        const QString source = files.mkdir(name + QStringLiteral("_files"));
        QStringList names;
        for (const auto& [entry, bytes] : entries) {
            files.write(name + QStringLiteral("_files/") + entry, bytes);
            names << entry;
        }
        const QString path = files.filePath(name);
        QProcess tar;
        tar.start(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), path, QStringLiteral("-C"), source} + names);
        EXPECT_TRUE(tar.waitForFinished(30000) && tar.exitCode() == 0);
        return path;
    }
    static QByteArray document(const QByteArray& content)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t:Theme xmlns:t=\"" + INTERFACE_THEME_NAMESPACE.toUtf8()
               + "\" version=\"1\">\n<Name>Test</Name>\n" + content + "\n</t:Theme>\n";
    }

    TempDir home;
    TempDir files;
    QString resources;

private:
    QByteArray m_oldDataHome;
};

} // namespace

TEST_F(ThemeImages, ThemeFileImagesWithADamagedOneAndTheProxy)
{
    if (QStandardPaths::findExecutable(QStringLiteral("tar")).isEmpty())
        GTEST_SKIP() << "no tar on this system";
    const QString path = tarTheme(
        QStringLiteral("wizard.wnt"),
        {{"wide", png(60, 36)},
         {"tall", png(68, 120)},
         {"broken", QByteArray("not a picture at all")},
         {"star", png(10, 10)},
         {"theme.xml", document("<PageBackgroundImages>"
                                "<PageBackgroundImage Orientation=\"Landscape\">wide</PageBackgroundImage>"
                                "<PageBackgroundImage Orientation=\"Portrait\">tall</PageBackgroundImage>"
                                "<PageBackgroundImage Orientation=\"Landscape\">broken</PageBackgroundImage>"
                                "</PageBackgroundImages><Icons><Icon>star</Icon></Icons>")}});

    // The wizard's models start without a theme: no rows at all, not even "None".
    InterfaceThemeImageModel backgrounds(InterfaceThemeImageModel::PageBackgrounds, InterfaceThemeImageModel::NoTheme);
    QAbstractItemModelTester tester(&backgrounds, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(backgrounds.rowCount(), 0);
    backgrounds.loadThemeFile(path);
    ASSERT_EQ(backgrounds.rowCount(), 4);
    EXPECT_EQ(backgrounds.index(0, 0).data().toString(), QStringLiteral("None"));
    EXPECT_EQ(backgrounds.index(0, 0).data(Qt::UserRole).toUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(backgrounds.index(1, 0).data(Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(backgrounds.index(2, 0).data(Qt::UserRole + 1).toInt(), 2);
    // Read while the file was unpacked: the icons stay after the reader's folder is gone.
    EXPECT_FALSE(iconAt(backgrounds, 1).isNull());
    EXPECT_TRUE(iconAt(backgrounds, 1).availableSizes().contains(QSize(30, 18)));
    EXPECT_TRUE(iconAt(backgrounds, 2).availableSizes().contains(QSize(136, 240)));
    EXPECT_TRUE(iconAt(backgrounds, 3).isNull()) << "a damaged image keeps its row with an empty icon";
    EXPECT_EQ(backgrounds.addImage(0, -1), nullptr) << "a theme file's model has no theme to add from";

    InterfaceThemeImageModel icons(InterfaceThemeImageModel::Icons, InterfaceThemeImageModel::NoTheme);
    icons.loadThemeFile(path);
    ASSERT_EQ(icons.rowCount(), 2);
    EXPECT_TRUE(iconAt(icons, 1).availableSizes().contains(QSize(18, 18)));
    EXPECT_TRUE(iconAt(icons, 1).availableSizes().contains(QSize(24, 24)));

    // The proxy hides "None" until asked; orientation 2 keeps portrait images and "None".
    InterfaceThemeImageProxyModel proxy;
    proxy.setSourceModel(&backgrounds);
    EXPECT_EQ(imageIds(proxy), (std::vector<uint>{0, 1, 2}));
    proxy.setShowNone(true);
    EXPECT_EQ(imageIds(proxy), (std::vector<uint>{0xFFFFFFFFu, 0, 1, 2}));
    proxy.setOrientation(2);
    EXPECT_EQ(imageIds(proxy), (std::vector<uint>{0xFFFFFFFFu, 1}));

    // A damaged theme file lists what it could: nothing breaks.
    InterfaceThemeImageModel damaged(InterfaceThemeImageModel::PageBackgrounds, InterfaceThemeImageModel::NoTheme);
    damaged.loadThemeFile(tarTheme(QStringLiteral("damaged.wnt"), {{"theme.xml", "<t:Theme version=\"1\"><Name>"}}));
    EXPECT_LE(damaged.rowCount(), 1);
    damaged.loadThemeFile(files.filePath(QStringLiteral("missing.wnt")));
    EXPECT_LE(damaged.rowCount(), 1);
}

TEST_F(ThemeImages, ProjectThemeImagesAreReadOnlyFromTheProjectsResources)
{
    const QString inside = files.write(QStringLiteral("work/resources/inside.png"), png(60, 36));
    const QString outside = files.write(QStringLiteral("elsewhere/outside.png"), png(60, 36));
    ASSERT_TRUE(QFile::link(outside, files.filePath(QStringLiteral("work/resources/link.png"))));
    InterfaceTheme theme;
    theme.addPageBackgroundImage(ThemeImageSourceLookup(inside, 1));                       // 0
    theme.addPageBackgroundImage(ThemeImageSourceLookup(outside, 1));                      // 1
    theme.addPageBackgroundImage(ThemeImageSourceLookup(resources + "/../../elsewhere/outside.png", 2)); // 2
    theme.addPageBackgroundImage(ThemeImageSourceLookup(files.filePath(QStringLiteral("work/resources/link.png")), 1)); // 3
    const quint32 themeId = put(InterfaceThemeArrayId, theme);

    InterfaceThemeImageModel model(InterfaceThemeImageModel::PageBackgrounds, themeId);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(iconAt(model, 1).isNull());
    EXPECT_TRUE(iconAt(model, 2).isNull()) << "an absolute path outside the resources";
    EXPECT_TRUE(iconAt(model, 3).isNull()) << "a path climbing out of the resources";
    EXPECT_TRUE(iconAt(model, 4).isNull()) << "a link leading out of the resources";

    // Add, find and remove, as the image commands call them.
    change<InterfaceTheme>(InterfaceThemeArrayId, themeId,
                           [&](InterfaceTheme& t) { t.addPageBackgroundImage(ThemeImageSourceLookup(inside, 2)); });
    ASSERT_NE(model.addImage(4, 0), nullptr);
    EXPECT_EQ(imageIds(model).front(), 4u) << "row 0 goes before None";
    ASSERT_NE(model.addImage(4, -1), nullptr);
    EXPECT_EQ(imageIds(model).back(), 4u);
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole + 1).toInt(), 2);
    EXPECT_EQ(model.findImage(2).row(), 4);
    model.removeImage(2);
    EXPECT_FALSE(model.findImage(2).isValid());
    model.removeImage(77);
    EXPECT_EQ(model.rowCount(), 6);

    // An unknown theme leaves the rows; a theme that is gone adds nothing.
    model.setThemeId(999);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.addImage(0, -1), nullptr);
    InterfaceThemeImageModel none(InterfaceThemeImageModel::Icons, 999);
    EXPECT_EQ(none.rowCount(), 0);
}

TEST_F(ThemeImages, SkinImagesWithTheKeysThatUseThem)
{
    const QString image = files.write(QStringLiteral("work/resources/skin.png"), png(20, 20));
    InterfaceTheme theme;
    const quint32 shared = quint32(theme.addSkinImage(ThemeImageSourceLookup(image, 0)));
    const quint32 single = quint32(theme.addSkinImage(ThemeImageSourceLookup(image, 0)));
    const SkinPropertyKey a(Interface::ThemedItemType::Button, QStringLiteral("backgroundImage"));
    const SkinPropertyKey b(Interface::ThemedItemType::Slider, QStringLiteral("handleImage"));
    theme.addSkinImageUse(a, shared);
    theme.addSkinImageUse(a, single);
    theme.addSkinImageUse(b, shared);

    EditThemeSkinImageModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.addSkinImage(shared, a), nullptr);
    model.setTheme(&theme);
    ASSERT_EQ(model.rowCount(), 2) << "one row per image, however many keys use it";
    const auto keysOf = [&](quint32 id) {
        return model.findImage(id).data(InterfaceThemeSkinImageModel::KeysRole).value<SkinPropertyKeySet>();
    };
    EXPECT_EQ(keysOf(shared), (SkinPropertyKeySet{a, b}));
    EXPECT_EQ(keysOf(single), SkinPropertyKeySet{a});
    EXPECT_FALSE(iconAt(model, 0).isNull());

    ThemeSkinImageFilterModel filter;
    filter.setSourceModel(&model);
    EXPECT_EQ(filter.rowCount(), 0) << "an empty key set shows nothing";
    filter.setKeys({b});
    EXPECT_EQ(imageIds(filter), std::vector<uint>{shared});
    filter.setKeys({a});
    EXPECT_EQ(filter.rowCount(), 2);

    model.removeImageUse(shared, a);
    EXPECT_EQ(keysOf(shared), SkinPropertyKeySet{b});
    EXPECT_EQ(filter.rowCount(), 1);
    model.removeImageUse(shared, a); // not there: nothing
    model.removeImageUse(shared, b);
    EXPECT_FALSE(model.findImage(shared).isValid());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(QVariant::fromValue(SkinPropertyKeySet{a}) == QVariant::fromValue(SkinPropertyKeySet{a}));
}

TEST(ThemeLibraryFilter, HidesExactlyTheNamedEntries)
{
    QStringListModel library({QStringLiteral("Dark"), QStringLiteral("dark"), QStringLiteral("Light")});
    InterfaceThemeLibraryFilterModel filter;
    filter.setSourceModel(&library);
    filter.setNameVisible(QStringLiteral("Dark"), false);
    EXPECT_EQ(texts(filter), (QStringList{"dark", "Light"}));
    filter.setNameVisible(QStringLiteral("Dark"), true);
    EXPECT_EQ(filter.rowCount(), 3);
}
