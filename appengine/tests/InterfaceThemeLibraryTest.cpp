// The theme library over real theme files and a real settings file: built-in folders with
// subfolders (and a link that loops back), the remembered-theme slots that survive restarts, and
// the dropping of remembered files that have gone.

#include "appengine/InterfaceThemeLibrary.h"
#include "nimbet_core/VersionedSettings.h"
#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>

using TestSupport::TempDir;

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xff336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ThemeLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        m_landscape = m_dir.write(QStringLiteral("pictures/l.png"), png(16, 9));
        m_portrait = m_dir.write(QStringLiteral("pictures/p.png"), png(9, 16));
    }
    void TearDown() override
    {
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    // A theme file with both splash pictures.
    QString themeFile(const QString& relative, const QString& name)
    {
        InterfaceTheme theme;
        theme.setName(name);
        theme.setSplashImage(1, ThemeImageSourceLookup(m_landscape, 1));
        theme.setSplashImage(2, ThemeImageSourceLookup(m_portrait, 2));
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(writeThemeFile(path, theme));
        return path;
    }

    std::unique_ptr<VersionedSettings> settings(const QString& version = QStringLiteral("2.1.0"))
    {
        return std::make_unique<VersionedSettings>(
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat), version);
    }

    static QStringList names(const InterfaceThemeLibrary& library)
    {
        QStringList result;
        for (int row = 0; row < library.model()->rowCount(); ++row)
            result.append(library.model()->index(row, 0).data().toString());
        result.sort();
        return result;
    }

    TempDir m_dir;
    QString m_landscape;
    QString m_portrait;

private:
    QByteArray m_oldDataHome;
};

} // namespace

TEST_F(ThemeLibrary, BuiltInFoldersAreListedWithSubfoldersAndLinksThatLoopBack)
{
    const QString builtIn = m_dir.mkdir(QStringLiteral("themes"));
    themeFile(QStringLiteral("themes/Night.wnt"), QStringLiteral("Night"));
    themeFile(QStringLiteral("themes/sub/Day.WNT"), QStringLiteral("Day"));
    m_dir.write(QStringLiteral("themes/notes.txt"), "not a theme");
    m_dir.write(QStringLiteral("themes/broken.wnt"), "not an archive");
    // A skin set that fails the full read: listed when added by hand, never from a folder.
    const QString partial = m_dir.filePath(QStringLiteral("themes/partial.wnt"));
    {
        InterfaceTheme theme;
        theme.setName(QStringLiteral("Partial"));
        theme.setSkinSet(std::make_unique<InterfaceSkinSet>(Interface::ThemedItemType::Button));
        InterfaceSkin* skin = theme.getSkinSet(Interface::ThemedItemType::Button)->findSkin(QStringLiteral("S"), true);
        skin->addProperty(std::make_unique<IntSkinProperty>(QStringLiteral("borderWidth"), QStringLiteral("w"),
                                                            QVariant(QStringLiteral("wide")), QString(), 0, 9, QString()));
        ASSERT_TRUE(writeThemeFile(partial, theme));
    }
    ASSERT_TRUE(QFile::link(builtIn, builtIn + QStringLiteral("/sub/loop")));

    auto store = settings();
    InterfaceThemeLibrary library(builtIn, *store);
    EXPECT_EQ(library.nameFilters(), QStringList{QStringLiteral("*.wnt")});
    EXPECT_EQ(names(library), (QStringList{"Day", "Night"}));
    const QModelIndex night = library.findTheme(builtIn + QStringLiteral("/Night.wnt"));
    ASSERT_TRUE(night.isValid());
    EXPECT_TRUE(night.data(InterfaceThemeLibrary::BuiltInThemeRole).toBool());
    EXPECT_EQ(library.themePath(night), builtIn + QStringLiteral("/Night.wnt"));
    EXPECT_EQ(library.themePath(night.row()), builtIn + QStringLiteral("/Night.wnt"));

    // The icon holds the landscape picture as Normal and the portrait one as Disabled.
    const QIcon icon = night.data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.availableSizes(QIcon::Normal).value(0), QSize(16, 9));
    EXPECT_EQ(icon.availableSizes(QIcon::Disabled).value(0), QSize(9, 16));

    EXPECT_TRUE(library.addThemeFile(partial, false));
    EXPECT_EQ(names(library), (QStringList{"Day", "Night", "Partial"}));
    EXPECT_FALSE(library.addThemeFile(builtIn, false));
    EXPECT_FALSE(library.addThemeFile(builtIn + QStringLiteral("/missing.wnt"), false));
    EXPECT_FALSE(library.addFolder(builtIn + QStringLiteral("/Night.wnt"), true, false));
}

TEST_F(ThemeLibrary, LookupsAndRemoval)
{
    const QString night = themeFile(QStringLiteral("mine/Night.wnt"), QStringLiteral("Night"));
    auto store = settings();
    InterfaceThemeLibrary library(QString(), *store);
    ASSERT_TRUE(library.addThemeFile(night, false));
    EXPECT_FALSE(library.findTheme(night.toUpper()).isValid());
    EXPECT_EQ(library.themePath(QModelIndex()), QString());
    EXPECT_EQ(library.themePath(5), QString());
    const QModelIndex index = library.findTheme(night);
    ASSERT_TRUE(index.isValid());
    EXPECT_FALSE(index.data(InterfaceThemeLibrary::BuiltInThemeRole).toBool());
    library.rememberThemeFile(night);
    library.removeTheme(index);
    EXPECT_EQ(library.model()->rowCount(), 0);
    // Removing a row leaves the settings alone.
    EXPECT_EQ(store->value(QStringLiteral("Interface/Themes/Theme0")).toString(), night);

    library.setFileExtension(QStringLiteral(".theme"));
    EXPECT_EQ(library.nameFilters(), QStringList{QStringLiteral("*.theme")});
    library.setFileExtension(QStringLiteral("*.abc"));
    EXPECT_EQ(library.nameFilters(), QStringList{QStringLiteral("*.abc")});
}

TEST_F(ThemeLibrary, RememberedThemesSurviveRestartsAndGoneFilesAreDropped)
{
    const QString builtIn = m_dir.mkdir(QStringLiteral("themes"));
    const QString shipped = themeFile(QStringLiteral("themes/Shipped.wnt"), QStringLiteral("Shipped"));
    const QString a = themeFile(QStringLiteral("mine/A.wnt"), QStringLiteral("A"));
    const QString b = themeFile(QStringLiteral("mine/B.wnt"), QStringLiteral("B"));
    const QString c = themeFile(QStringLiteral("mine/C.wnt"), QStringLiteral("C"));
    {
        auto store = settings();
        InterfaceThemeLibrary library(builtIn, *store);
        for (const QString& path : {a, b, shipped}) {
            ASSERT_TRUE(library.addThemeFile(path, false));
            library.rememberThemeFile(path);
        }
        EXPECT_EQ(store->value(QStringLiteral("Interface/Themes/Theme2")).toString(), shipped);
        store->sync();
    }
    QFile::remove(a);
    {
        // The next start: A has gone, so its key is dropped and becomes free.
        auto store = settings();
        InterfaceThemeLibrary library(builtIn, *store);
        // The shipped theme is listed twice: as built in and as added.
        EXPECT_EQ(names(library), (QStringList{"B", "Shipped", "Shipped"}));
        EXPECT_FALSE(library.findTheme(a).isValid());
        EXPECT_FALSE(store->value(QStringLiteral("Interface/Themes/Theme0")).isValid());
        library.rememberThemeFile(c);
        EXPECT_EQ(store->value(QStringLiteral("Interface/Themes/Theme0")).toString(), c);
        // Slots 0 and 2 taken: the next goes to 1.
        library.forgetThemeFile(b);
        EXPECT_FALSE(store->value(QStringLiteral("Interface/Themes/Theme1")).isValid());
        library.rememberThemeFile(a);
        EXPECT_EQ(store->value(QStringLiteral("Interface/Themes/Theme1")).toString(), a);
        store->sync();
    }
    {
        // A newer program version takes the remembered themes over from the older one.
        auto store = settings(QStringLiteral("2.2.0"));
        InterfaceThemeLibrary library(QString(), *store);
        EXPECT_EQ(names(library), (QStringList{"C", "Shipped"}));
        // A's file has gone again: dropped from every version.
        EXPECT_FALSE(store->value(QStringLiteral("Interface/Themes/Theme1")).isValid());
        EXPECT_EQ(store->value(QStringLiteral("Interface/Themes/Theme0")).toString(), c);
    }
    QSettings raw(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_FALSE(raw.contains(QStringLiteral("2.1.0/Interface/Themes/Theme1")));
    EXPECT_EQ(raw.value(QStringLiteral("2.2.0/Interface/Themes/Theme0")).toString(), c);
}

TEST(VersionedSettingsTest, VersionsInheritAndRemoveTogether)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("s.ini"));
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue(QStringLiteral("1.0.0/K"), QStringLiteral("oldest"));
        raw.setValue(QStringLiteral("1.9.0/K"), QStringLiteral("older"));
        raw.setValue(QStringLiteral("3.0.0/K"), QStringLiteral("newer"));
        raw.setValue(QStringLiteral("notes/K"), QStringLiteral("not a version"));
    }
    VersionedSettings settings(std::make_unique<QSettings>(file, QSettings::IniFormat), QStringLiteral("2.0.0"));
    EXPECT_EQ(settings.olderVersions(), (QStringList{"1.9.0", "1.0.0"}));
    EXPECT_EQ(settings.value(QStringLiteral("K")).toString(), QStringLiteral("older"));
    // The inheriting read took the value over into the running version.
    EXPECT_EQ(settings.value(QStringLiteral("K"), QVariant(), false).toString(), QStringLiteral("older"));
    settings.setValue(QStringLiteral("K"), QStringLiteral("own"));
    EXPECT_EQ(settings.value(QStringLiteral("K")).toString(), QStringLiteral("own"));
    settings.remove(QStringLiteral("K"), true);
    EXPECT_FALSE(settings.value(QStringLiteral("K")).isValid());
    settings.sync();
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("3.0.0/K")).toString(), QStringLiteral("newer"));
    EXPECT_EQ(raw.value(QStringLiteral("notes/K")).toString(), QStringLiteral("not a version"));
}
