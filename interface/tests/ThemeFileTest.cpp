// Theme files end to end: the export writes a gzip-compressed tar that the system's tar lists in
// the file's entry order and that the reader reads back with the same images and skins; the
// reader's messages for bad documents; skins completed from the default skin; and hostile files
// (entry names that leave the reader's folder, decompression bombs).

#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeFile.h"
#include "interface/InterfaceThemeReader.h"
#include "interface/SkinProperties.h"
#include "model/Gradient.h"
#include "nimbet_core/io/FileArchive.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <utility>
#include <vector>

using namespace Interface;
using TestSupport::TempDir;

namespace {

QByteArray png(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool haveTar() { return !QStandardPaths::findExecutable(QStringLiteral("tar")).isEmpty(); }

QStringList tarList(const QString& archive)
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), {QStringLiteral("tzf"), archive});
    if (!tar.waitForFinished(30000) || tar.exitCode() != 0)
        return {QStringLiteral("<tar failed>")};
    return QString::fromUtf8(tar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

using Entries = std::vector<std::pair<QString, QByteArray>>;

// A theme file made by the system's tar from files in a folder, in the given order.
QString tarThemeFile(const TempDir& dir, const QString& name, const Entries& entries)
{
    const QString source = dir.mkdir(name + QStringLiteral("_files"));
    QStringList names;
    for (const auto& [entry, bytes] : entries) {
        dir.write(name + QStringLiteral("_files/") + entry, bytes);
        names.append(entry);
    }
    const QString path = dir.filePath(name);
    QProcess tar;
    tar.start(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), path, QStringLiteral("-C"), source} + names);
    EXPECT_TRUE(tar.waitForFinished(30000) && tar.exitCode() == 0) << tar.readAllStandardError().constData();
    return path;
}

// A theme file written entry by entry, so that it can hold names no folder can.
QString rawThemeFile(const TempDir& dir, const QString& name, const Entries& entries)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    FileArchive archive;
    EXPECT_TRUE(archive.open(FileArchive::Write, &file, FileArchive::TarGzip));
    for (const auto& [entry, bytes] : entries)
        EXPECT_TRUE(archive.addData(bytes, entry));
    EXPECT_TRUE(archive.close());
    return path;
}

QByteArray document(const QByteArray& content, const QByteArray& rootAttributes = "version=\"1\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t:Theme xmlns:t=\"" + INTERFACE_THEME_NAMESPACE.toUtf8()
           + "\" " + rootAttributes + ">\n<Name>Test</Name>\n" + content + "\n</t:Theme>\n";
}

// Readers put their folders under the application-data folder: the tests give it a private home
// that does not exist yet, so the reader must make it.
class ThemeFile : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        if (m_oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    TempDir m_home;
    TempDir m_dir;

private:
    QByteArray m_oldDataHome;
};

// A theme with every kind of content the file carries.
struct RichTheme {
    InterfaceTheme theme;
    std::map<QString, QByteArray> bytes; // by entry name

    explicit RichTheme(const TempDir& dir)
    {
        theme.setName(QStringLiteral("Night"));
        auto image = [&](const QString& entry, QRgb colour, int orientation) {
            bytes[entry] = png(4, 3, colour);
            return ThemeImageSourceLookup(dir.write(QStringLiteral("src/") + entry, bytes[entry]), orientation);
        };
        theme.setSplashImage(1, image(QStringLiteral("landscape_splash_image"), 0xff102030, 1));
        theme.setSplashImage(2, image(QStringLiteral("portrait_splash_image"), 0xff203040, 2));
        // Keys 0, 2 and 5: gaps are closed on reading.
        for (quint32 key : {0u, 1u, 2u, 3u, 4u, 5u})
            theme.addPageBackgroundImage(image(QStringLiteral("image_%1").arg(key), 0xff000000 + key, key % 2 ? 2 : 1));
        for (quint32 key : {1u, 3u, 4u})
            theme.removePageBackgroundImage(key);
        theme.addIcon(image(QStringLiteral("icon_0"), 0xff0000ff, 0));
        theme.addControlImage(image(QStringLiteral("control_image_0"), 0xff00ff00, 0));
        theme.addSkinImage(image(QStringLiteral("skin_image_0"), 0xffff0000, 0));
        theme.addSkinImage(image(QStringLiteral("skin_image_1"), 0xffff00ff, 0)); // used by no skin

        Gradient gradient;
        gradient.setStops({{0.0, RGBData(255, 0, 0)}, {0.25, RGBData(0, 0, 255, 128)}});
        theme.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("background"), QVariant::fromValue(gradient));
        theme.setDefaultItemProperty(ThemedItemType::Button, QStringLiteral("textStyle"),
                                     QVariant::fromValue(TextStyle::Raised));
        theme.setDefaultItemProperty(ThemedItemType::Label, QStringLiteral("fontSize"), QVariant(14));

        theme.setSkinSet(std::make_unique<InterfaceSkinSet>(ThemedItemType::Button));
        theme.addSkin(ThemedItemType::Button, QStringLiteral("Normal"));
        theme.setDefaultSkinName(ThemedItemType::Button, QStringLiteral("Normal"));
        theme.addSkin(ThemedItemType::Button, QStringLiteral("Alarm"));
        InterfaceSkin* alarm = theme.getSkin(ThemedItemType::Button, QStringLiteral("Alarm"));
        alarm->setPropertyValue(QStringLiteral("borderWidth"), 4);
        alarm->setPropertyValue(QStringLiteral("opacity"), 0.5);
        alarm->setPropertyValue(QStringLiteral("backgroundImage"), 0);
        alarm->setDuration(120);
        alarm->setEasing(40);
        theme.addSkinImageUse(SkinPropertyKey(ThemedItemType::Button, QStringLiteral("backgroundImage")), 0);

        // Clock faces default to images of the program's own.
        theme.setSkinSet(std::make_unique<InterfaceSkinSet>(ThemedItemType::Clock));
        theme.addSkin(ThemedItemType::Clock, QStringLiteral("Plain"));
        theme.setDefaultSkinName(ThemedItemType::Clock, QStringLiteral("Plain"));

        theme.setSkinSet(std::make_unique<InterfaceSkinSet>(ThemedItemType::PageSwitcher));
        theme.getSkinSet(ThemedItemType::PageSwitcher)->findSkin(QStringLiteral("Tabs"), true);
    }
};

} // namespace

TEST_F(ThemeFile, AnExportListsInEntryOrderAndReadsBackTheSameImagesAndSkins)
{
    RichTheme rich(m_dir);
    const QString path = m_dir.filePath(QStringLiteral("Night.wnt"));
    QStringList skipped;
    ASSERT_TRUE(writeThemeFile(path, rich.theme, nullptr, &skipped));
    EXPECT_TRUE(skipped.isEmpty());

    if (haveTar()) {
        EXPECT_EQ(tarList(path), (QStringList{"landscape_splash_image", "portrait_splash_image", "image_0", "image_2",
                                              "image_5", "icon_0", "control_image_0", "skin_image_0", "Night.xml"}));
    }

    InterfaceThemeReader reader;
    InterfaceTheme back;
    ASSERT_TRUE(reader.read(path, back)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.version(), 1);
    EXPECT_EQ(back.name(), QStringLiteral("Night"));
    EXPECT_EQ(back.getSplashImage(1).md5, md5(rich.bytes["landscape_splash_image"]));
    EXPECT_EQ(back.getSplashImage(1).orientation, 1);
    EXPECT_EQ(back.getSplashImage(2).md5, md5(rich.bytes["portrait_splash_image"]));
    EXPECT_EQ(back.getSplashImage(2).orientation, 2);

    // Page background images 0, 2 and 5 come back as 0, 1 and 2 with their orientations.
    ASSERT_EQ(back.pageBackgroundImages().size(), 3u);
    const std::pair<const char*, int> backgrounds[] = {{"image_0", 1}, {"image_2", 1}, {"image_5", 2}};
    for (quint32 key = 0; key < 3; ++key) {
        const ThemeImageSourceLookup& image = back.pageBackgroundImages().at(key);
        EXPECT_EQ(image.md5, md5(rich.bytes[backgrounds[key].first])) << key;
        EXPECT_EQ(image.orientation, backgrounds[key].second) << key;
        EXPECT_TRUE(image.path.startsWith(reader.temporaryFolderPath())) << key;
    }
    EXPECT_EQ(back.icons().at(0).md5, md5(rich.bytes["icon_0"]));
    EXPECT_EQ(back.controlImages().at(0).md5, md5(rich.bytes["control_image_0"]));
    // Only the skin image a skin uses travels.
    ASSERT_EQ(back.skinImages().size(), 1u);
    EXPECT_EQ(back.skinImages().at(0).md5, md5(rich.bytes["skin_image_0"]));
    EXPECT_EQ(back.skinImageUses().at(SkinPropertyKey(ThemedItemType::Button, QStringLiteral("backgroundImage"))),
              std::set<quint32>{0});

    const Gradient gradient = back.getDefaultItemProperty(ThemedItemType::Button, QStringLiteral("background")).value<Gradient>();
    // Stop alpha is not written: the stop reads back opaque.
    EXPECT_EQ(gradient.getStops(), (Gradient::Stops{{0.0, RGBData(255, 0, 0)}, {0.25, RGBData(0, 0, 255)}}));
    EXPECT_EQ(back.getDefaultItemProperty(ThemedItemType::Button, QStringLiteral("textStyle")).value<TextStyle>(),
              TextStyle::Raised);
    EXPECT_EQ(back.getDefaultItemProperty(ThemedItemType::Label, QStringLiteral("fontSize")), QVariant(QStringLiteral("14")));

    EXPECT_EQ(back.defaultSkinNames(), rich.theme.defaultSkinNames());
    ASSERT_EQ(back.skinSets().size(), 3u);
    for (const auto& [type, set] : rich.theme.skinSets()) {
        const InterfaceSkinSet* readSet = back.getSkinSet(type);
        ASSERT_NE(readSet, nullptr);
        ASSERT_EQ(readSet->skins().size(), set->skins().size());
        for (const auto& [name, skin] : set->skins()) {
            SCOPED_TRACE(name.toStdString());
            const InterfaceSkin* readSkin = readSet->findSkin(name);
            ASSERT_NE(readSkin, nullptr);
            EXPECT_EQ(readSkin->transition(), skin->transition());
            ASSERT_EQ(readSkin->properties().size(), skin->properties().size());
            // Values come back as the document's texts; compare them as text.
            for (const auto& [key, property] : skin->properties())
                EXPECT_EQ(readSkin->propertyValue(key).toString(), property->value().toString()) << key.toStdString();
        }
    }
    // The built-in clock face was left out of the document and completed from the catalogue.
    EXPECT_EQ(back.getSkin(ThemedItemType::Clock, QStringLiteral("Plain"))->propertyValue(QStringLiteral("faceImage")),
              QVariant(QStringLiteral("qrc:/default_clock_face.svg")));
}

TEST_F(ThemeFile, ExportsReadBackWithoutSplashImagesMissingFilesOrASafeName)
{
    RichTheme rich(m_dir);
    rich.theme.setName(QStringLiteral("../Dusk/..\\Dawn"));
    rich.theme.setSplashImage(2, ThemeImageSourceLookup());
    QFile::remove(rich.theme.icons().at(0).path);
    const QString path = m_dir.filePath(QStringLiteral("odd.wnt"));
    QStringList skipped;
    ASSERT_TRUE(writeThemeFile(path, rich.theme, nullptr, &skipped));
    EXPECT_EQ(skipped, QStringList{QStringLiteral("icon_0")});

    InterfaceThemeReader reader;
    InterfaceTheme back;
    ASSERT_TRUE(reader.read(path, back)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.entryNames().last(), QStringLiteral("_Dusk_._Dawn.xml"));
    EXPECT_EQ(back.name(), rich.theme.name());
    EXPECT_TRUE(back.getSplashImage(1).isValid());
    EXPECT_FALSE(back.getSplashImage(2).isValid());
    EXPECT_TRUE(back.icons().empty());

    EXPECT_EQ(themeFileBaseName(QStringLiteral("...")), QStringLiteral("Theme"));
    EXPECT_EQ(themeFileBaseName(QStringLiteral(" .hidden\tname ")), QStringLiteral("hidden_name"));
    EXPECT_EQ(themeFileBaseName(QStringLiteral("Night")), QStringLiteral("Night"));
}

TEST_F(ThemeFile, TheWriterFailsCleanlyAndLeavesTheTargetAlone)
{
    RichTheme rich(m_dir);
    const QString path = m_dir.write(QStringLiteral("keep.wnt"), "previous");
    // A folder where the temporary file would go cannot take it.
    QString error;
    EXPECT_FALSE(writeThemeFile(m_dir.filePath(QStringLiteral("missing/folder/x.wnt")), rich.theme, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), "previous");
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.wnt*"}, QDir::Files | QDir::Hidden) == QStringList{"keep.wnt"});
}

TEST_F(ThemeFile, SummariesGiveTheNameAndTheSplashPictures)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const QString path = tarThemeFile(
        m_dir, QStringLiteral("summary.wnt"),
        {{"landscape_splash_image", png(8, 4, 0xff112233)},
         {"portrait_splash_image", png(4, 8, 0xff445566)},
         {"x.xml", document("<SplashImage Orientation=\"Landscape\">landscape_splash_image</SplashImage>"
                            "<SplashImage Orientation=\"Portrait\">portrait_splash_image</SplashImage>")}});
    InterfaceThemeReader reader;
    ThemeSummary summary;
    ASSERT_TRUE(reader.readSummary(path, summary)) << reader.errorString().toStdString();
    EXPECT_EQ(summary.name, QStringLiteral("Test"));
    EXPECT_EQ(summary.path, path);
    EXPECT_EQ(summary.landscapeSplash.size(), QSize(8, 4));
    EXPECT_EQ(summary.portraitSplash.size(), QSize(4, 8));
    EXPECT_EQ(summary.landscapeSplash.pixel(0, 0), 0xff112233u);

    // A splash entry that is no picture reads in full but not as a summary.
    const QString broken = tarThemeFile(
        m_dir, QStringLiteral("broken.wnt"),
        {{"landscape_splash_image", "not a picture"},
         {"x.xml", document("<SplashImage>landscape_splash_image</SplashImage>")}});
    ThemeSummary none;
    EXPECT_FALSE(reader.readSummary(broken, none));
    EXPECT_EQ(reader.errorString(), QStringLiteral("Failed to load splash image 'landscape_splash_image' from theme bundle."));
    InterfaceTheme theme;
    EXPECT_TRUE(reader.read(broken, theme));
}

TEST_F(ThemeFile, TheReaderNamesWhatIsWrongWithABadDocument)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const QByteArray picture = png(2, 2, 0xff808080);
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray rootAttributes;
        const char* message;
    };
    const QByteArray v1 = "version=\"1\"";
    const Case cases[] = {
        {"version", "", "version=\"one\"", "Invalid value given for theme version attribute."},
        {"splash", "<SplashImage>landscape_splash_image</SplashImage>", v1,
         "Splash image 'landscape_splash_image' not found in theme bundle."},
        {"background", "<PageBackgroundImages><PageBackgroundImage>image_9</PageBackgroundImage></PageBackgroundImages>",
         v1, "Page background image 'image_9' not found in theme bundle."},
        {"control", "<ControlImages><ControlImage>control_image_3</ControlImage></ControlImages>", v1,
         "Control image 'control_image_3' not found in theme bundle."},
        {"lower case type", "<SkinSet ItemType=\"button\"/>", v1, "ItemType attribute 'button' not valid in SkinSet element"},
        {"no type", "<SkinSet/>", v1, "ItemType attribute not found in SkinSet element"},
        {"defaults type", "<DefaultItemProperties ItemType=\"Lamp\"/>", v1,
         "ItemType attribute 'Lamp' not valid in DefaultItemProperties element"},
        {"defaults no type", "<DefaultItemProperties/>", v1, "ItemType attribute not found in DefaultItemProperties element"},
        {"old value", "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Name=\"g\"><Gradient/></DefaultItemProperty></DefaultItemProperties>",
         "", "Value attribute not found in DefaultItemProperty element"},
        {"property name", "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Value=\"1\"/></DefaultItemProperties>",
         v1, "Name attribute not found in DefaultItemProperty element"},
        {"stop colour",
         "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Name=\"g\"><Gradient><GradientStop Position=\"0\" Colour=\"nocolour\"/></Gradient></DefaultItemProperty></DefaultItemProperties>",
         v1, "Invalid value given for Colour attribute of GradientStop element: nocolour"},
        {"stop position",
         "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Name=\"g\"><Gradient><GradientStop Position=\"nan\" Colour=\"red\"/></Gradient></DefaultItemProperty></DefaultItemProperties>",
         v1, "Invalid value given for Position attribute of GradientStop element: nan"},
        {"stop without colour",
         "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Name=\"g\"><Gradient><GradientStop Position=\"0.5\"/></Gradient></DefaultItemProperty></DefaultItemProperties>",
         v1, "Colour attribute not found in GradientStop element"},
        {"text style",
         "<DefaultItemProperties ItemType=\"Label\"><DefaultItemProperty Name=\"s\"><TextStyle>Bold</TextStyle></DefaultItemProperty></DefaultItemProperties>",
         v1, "Invalid text found in TextStyle element: Bold"},
        {"skin name", "<SkinSet ItemType=\"Button\"><Skin Default=\"true\"/></SkinSet>", v1,
         "Name attribute not found in Skin element"},
        {"switcher property",
         "<SkinSet ItemType=\"Page Switcher\"><Skin Name=\"A\"><SkinProperty Name=\"radius\" Value=\"1\"/></Skin></SkinSet>", v1,
         "Failed to get skin properties for item type"},
        {"unknown key", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><SkinProperty Name=\"bogus\" Value=\"1\"/></Skin></SkinSet>",
         v1, "Skin property 'bogus' not recognised for item type 1"},
        {"no value", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><SkinProperty Name=\"radius\"/></Skin></SkinSet>", v1,
         "Value attribute not found in SkinProperty element"},
        {"integer", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><SkinProperty Name=\"borderWidth\" Value=\"wide\"/></Skin></SkinSet>",
         v1, "Failed to convert value of borderWidth property to integer"},
        {"double", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><SkinProperty Name=\"opacity\" Value=\"half\"/></Skin></SkinSet>",
         v1, "Failed to convert value of opacity property to double"},
        {"skin image",
         "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><SkinProperty Name=\"backgroundImage\" Value=\"skin_image_4\"/></Skin></SkinSet>",
         v1, "Skin image 'skin_image_4' not found in theme bundle."},
        {"duration", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><Transition><Duration>soon</Duration></Transition></Skin></SkinSet>",
         v1, "Failed to convert value of Duration property to integer"},
        {"easing", "<SkinSet ItemType=\"Button\"><Skin Name=\"A\"><Transition><Easing>Wobble</Easing></Transition></Skin></SkinSet>",
         v1, "Unrecognised Transition Easing value supplied."},
    };
    InterfaceThemeReader reader; // one reader for every file, as the library uses it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tarThemeFile(m_dir, QString::fromLatin1(c.name).replace(u' ', u'_') + ".wnt",
                                          {{"picture", picture}, {"doc.xml", document(c.content, c.rootAttributes)}});
        InterfaceTheme theme;
        EXPECT_FALSE(reader.read(path, theme));
        EXPECT_EQ(reader.errorString(), QString::fromLatin1(c.message));
    }
}

TEST_F(ThemeFile, VersionsAndTheLimitOfTwoHundredImages)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const QByteArray gradientProperty =
        "<DefaultItemProperties ItemType=\"Button\"><DefaultItemProperty Name=\"g\"><Gradient>"
        "<GradientStop Position=\"0.5\" Colour=\"#ff0000\"/></Gradient></DefaultItemProperty></DefaultItemProperties>";
    InterfaceThemeReader reader;
    {
        // Version 7 reads; from version 1 a Gradient child gives the value.
        InterfaceTheme theme;
        ASSERT_TRUE(reader.read(tarThemeFile(m_dir, "v7.wnt", {{"a.xml", document(gradientProperty, "version=\"7\"")}}), theme))
            << reader.errorString().toStdString();
        EXPECT_EQ(reader.version(), 7);
        EXPECT_EQ(theme.getDefaultItemProperty(ThemedItemType::Button, "g").value<Gradient>().getStops(),
                  (Gradient::Stops{{0.5, RGBData(255, 0, 0)}}));
    }
    {
        // With a Value attribute too, the child is ignored.
        QByteArray both = gradientProperty;
        both.replace("Name=\"g\">", "Name=\"g\" Value=\"plain\">");
        InterfaceTheme theme;
        ASSERT_TRUE(reader.read(tarThemeFile(m_dir, "both.wnt", {{"a.xml", document(both)}}), theme));
        EXPECT_EQ(theme.getDefaultItemProperty(ThemedItemType::Button, "g"), QVariant(QStringLiteral("plain")));
    }

    Entries entries;
    QByteArray icons = "<Icons>";
    for (int i = 0; i <= 200; ++i) {
        entries.push_back({QStringLiteral("icon_%1").arg(i), png(1, 1, 0xff000000 + quint32(i))});
        icons += "<Icon>icon_" + QByteArray::number(i) + "</Icon>";
    }
    icons += "</Icons>";
    entries.push_back({"many.xml", document(icons)});
    InterfaceTheme theme;
    EXPECT_FALSE(reader.read(tarThemeFile(m_dir, "many.wnt", entries), theme));
    EXPECT_EQ(reader.errorString(), QStringLiteral("There are too many icons in 'icon_200' theme bundle."));
    EXPECT_EQ(theme.icons().size(), 200u);
}

TEST_F(ThemeFile, ASkinListingSomePropertiesReadsBackCompleteFromTheDefaultSkin)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const SkinProperties* table = SkinProperties::forItemType(ThemedItemType::Button);
    ASSERT_NE(table, nullptr);
    const QByteArray withDefault =
        "<SkinSet ItemType=\"Button\">"
        "<Skin Name=\"Base\" Default=\"true\"><SkinProperty Name=\"radius\" Value=\"9\"/>"
        "<SkinProperty Name=\"textColour\" Value=\"yellow\"/></Skin>"
        "<Skin Name=\"Alarm\" Default=\"True\"><SkinProperty Name=\"borderWidth\" Value=\"3\"/></Skin>"
        "<Skin Name=\"Alarm\" Default=\"false\"><SkinProperty Name=\"borderWidth\" Value=\"6\"/></Skin>"
        "</SkinSet>";
    InterfaceThemeReader reader;
    InterfaceTheme theme;
    ASSERT_TRUE(reader.read(tarThemeFile(m_dir, "partial.wnt", {{"p.xml", document(withDefault)}}), theme))
        << reader.errorString().toStdString();
    // "True" with a capital letter does not mark a default; the second Alarm replaces the first.
    EXPECT_EQ(theme.defaultSkinNames().at(ThemedItemType::Button), QStringLiteral("Base"));
    const InterfaceSkin* alarm = theme.getSkin(ThemedItemType::Button, QStringLiteral("Alarm"));
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(int(alarm->properties().size()), table->count());
    EXPECT_EQ(alarm->propertyValue(QStringLiteral("borderWidth")), QVariant(6));
    EXPECT_EQ(alarm->propertyValue(QStringLiteral("radius")), QVariant(9));
    EXPECT_EQ(alarm->propertyValue(QStringLiteral("textColour")), QVariant(QStringLiteral("yellow")));
    EXPECT_EQ(alarm->propertyValue(QStringLiteral("borderColour")), table->find("borderColour")->value());
    EXPECT_EQ(alarm->property(QStringLiteral("borderColour"))->displayName(), QStringLiteral("Border colour"));

    // Without a default skin the catalogue gives the missing values.
    QByteArray noDefault = withDefault;
    noDefault.replace("Default=\"true\"", "Default=\"false\"");
    InterfaceTheme plain;
    ASSERT_TRUE(reader.read(tarThemeFile(m_dir, "plain.wnt", {{"p.xml", document(noDefault)}}), plain));
    const InterfaceSkin* bare = plain.getSkin(ThemedItemType::Button, QStringLiteral("Alarm"));
    EXPECT_EQ(int(bare->properties().size()), table->count());
    EXPECT_EQ(bare->propertyValue(QStringLiteral("radius")), table->find("radius")->value());
    EXPECT_TRUE(plain.defaultSkinNames().empty());

    // An image property with an empty value is no image and adds no skin image.
    InterfaceTheme empty;
    ASSERT_TRUE(reader.read(tarThemeFile(m_dir, "empty.wnt",
                                         {{"p.xml", document("<SkinSet ItemType=\"Button\"><Skin Name=\"A\">"
                                                             "<SkinProperty Name=\"backgroundImage\" Value=\"\"/>"
                                                             "</Skin></SkinSet>")}}),
                            empty));
    EXPECT_TRUE(empty.getSkin(ThemedItemType::Button, "A")->propertyValue("backgroundImage").isNull());
    EXPECT_TRUE(empty.skinImages().empty());
}

TEST_F(ThemeFile, AFailedSkinDropsItsSetAndItsDefaultName)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const QByteArray content =
        "<SkinSet ItemType=\"Slider\"><Skin Name=\"Good\" Default=\"true\"/></SkinSet>"
        "<SkinSet ItemType=\"Button\"><Skin Name=\"Bad\" Default=\"true\">"
        "<SkinProperty Name=\"radius\" Value=\"x\"/></Skin></SkinSet>";
    InterfaceThemeReader reader;
    InterfaceTheme theme;
    EXPECT_FALSE(reader.read(tarThemeFile(m_dir, "bad.wnt", {{"b.xml", document(content)}}), theme));
    EXPECT_NE(theme.getSkinSet(ThemedItemType::Slider), nullptr);
    EXPECT_EQ(theme.getSkinSet(ThemedItemType::Button), nullptr);
    EXPECT_EQ(theme.defaultSkinNames().count(ThemedItemType::Button), 0u);
    EXPECT_EQ(theme.defaultSkinNames().at(ThemedItemType::Slider), QStringLiteral("Good"));
}

TEST_F(ThemeFile, EntriesThatWouldLeaveTheReadersFolderAreRefused)
{
    const QString outside = m_dir.write(QStringLiteral("outside/evil"), "keep me");
    const QByteArray picture = png(2, 2, 0xff808080);
    struct Case {
        const char* label;
        Entries entries;
        const char* message; // empty: the file does not open
    };
    const Case cases[] = {
        {"climbing icon", {{"../evil", picture}, {"t.xml", document("<Icons><Icon>../evil</Icon></Icons>")}},
         "Failed to extract icon '../evil' from theme bundle."},
        {"absolute icon", {{outside, picture}, {"t.xml", document("<Icons><Icon>" + outside.toUtf8() + "</Icon></Icons>")}},
         nullptr},
        {"folder icon", {{"sub/icon", picture}, {"t.xml", document("<Icons><Icon>sub/icon</Icon></Icons>")}},
         "Failed to extract icon 'sub/icon' from theme bundle."},
        {"backslash icon", {{"a\\b", picture}, {"t.xml", document("<Icons><Icon>a\\b</Icon></Icons>")}},
         "Failed to extract icon 'a\\b' from theme bundle."},
        {"climbing document", {{"../t.xml", document("")}}, ""},
        {"folder document", {{"sub/t.xml", document("")}}, ""},
        {"no document", {{"icon_0", picture}}, ""},
    };
    InterfaceThemeReader reader;
    const QString folder = reader.temporaryFolderPath();
    ASSERT_FALSE(folder.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = rawThemeFile(m_dir, QStringLiteral("hostile.wnt"), c.entries);
        InterfaceTheme theme;
        EXPECT_FALSE(reader.read(path, theme));
        if (c.message && *c.message) {
            EXPECT_EQ(reader.errorString(), QString::fromLatin1(c.message));
        }
        if (!c.message) { // an absolute name is not in the archive as given: libarchive keeps it
            EXPECT_NE(reader.errorString(), QString());
        }
        EXPECT_EQ(readFile(outside), "keep me");
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).path() + "/evil"));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder).path() + "/t.xml"));
        EXPECT_TRUE(QDir(folder).entryList({"sub"}, QDir::Dirs).isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(folder));
}

TEST_F(ThemeFile, ADecompressionBombIsStoppedByTheSizeCap)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    // 256 MiB of zeros that compress to a few hundred KiB, beside a valid document.
    const QString source = m_dir.mkdir(QStringLiteral("bomb"));
    {
        QFile zeros(source + "/image_0");
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(qint64(256) << 20));
    }
    m_dir.write(QStringLiteral("bomb/b.xml"),
                document("<PageBackgroundImages><PageBackgroundImage>image_0</PageBackgroundImage></PageBackgroundImages>"));
    const QString path = m_dir.filePath(QStringLiteral("bomb.wnt"));
    QProcess tar;
    tar.start(QStringLiteral("tar"), {"-czf", path, "-C", source, "image_0", "b.xml"});
    ASSERT_TRUE(tar.waitForFinished(60000) && tar.exitCode() == 0);
    QFile::remove(source + "/image_0");
    ASSERT_LT(QFileInfo(path).size(), qint64(4) << 20);

    InterfaceThemeReader reader;
    InterfaceTheme theme;
    EXPECT_FALSE(reader.read(path, theme));
    EXPECT_EQ(FileArchive::lastError(), FileArchive::LimitExceeded);
    EXPECT_TRUE(QDir(reader.temporaryFolderPath()).isEmpty());
}

TEST_F(ThemeFile, OneReaderReadsFilesInTurnAndEachReaderHasItsOwnFolder)
{
    if (!haveTar())
        GTEST_SKIP() << "no tar on this system";
    const QByteArray content = "<Icons><Icon>icon_0</Icon></Icons>";
    const QString first = tarThemeFile(m_dir, "first.wnt", {{"icon_0", png(1, 1, 0xff010101)}, {"a.xml", document(content)}});
    const QString second = tarThemeFile(m_dir, "second.wnt", {{"icon_0", png(1, 1, 0xff020202)}, {"b.xml", document(content)}});
    const int before = InterfaceThemeReader::instanceCount();
    InterfaceThemeReader reader;
    InterfaceThemeReader other;
    EXPECT_EQ(InterfaceThemeReader::instanceCount(), before + 2);
    EXPECT_NE(reader.temporaryFolderPath(), other.temporaryFolderPath());
    // The folders lie under the application-data folder, which the first reader made.
    EXPECT_TRUE(reader.temporaryFolderPath().startsWith(m_home.filePath(QStringLiteral("data"))));
    EXPECT_TRUE(QFileInfo(reader.temporaryFolderPath()).fileName().startsWith(
        QStringLiteral("interface_theme_reader_%1").arg(before + 1)));

    InterfaceTheme a;
    InterfaceTheme b;
    ASSERT_TRUE(reader.read(first, a));
    ASSERT_TRUE(reader.read(second, b));
    // The second file's icon_0 replaced the first's in the reader's folder.
    EXPECT_EQ(a.icons().at(0).path, b.icons().at(0).path);
    EXPECT_EQ(QImage(b.icons().at(0).path).pixel(0, 0), 0xff020202u);

    QString folder;
    {
        InterfaceThemeReader shortLived;
        folder = shortLived.temporaryFolderPath();
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(InterfaceThemeReader::instanceCount(), before + 2);
}

TEST(ThemeFileVocabulary, NamesOfEasingsTextStylesAndItemTypes)
{
    const EasingTypeNames& easing = easingTypeNames();
    EXPECT_EQ(easing.byNumber.size(), 41u);
    EXPECT_EQ(easing.number(QStringLiteral("Linear")), 0);
    EXPECT_EQ(easing.number(QStringLiteral("InOutQuad")), 3);
    EXPECT_EQ(easing.number(QStringLiteral("OutInBounce")), 40);
    EXPECT_EQ(easing.number(QStringLiteral("linear")), -1);
    EXPECT_EQ(easing.name(41), QString());
    EXPECT_EQ(textStyleFromName(QStringLiteral("Sunken")), TextStyle::Sunken);
    EXPECT_EQ(int(textStyleFromName(QStringLiteral("sunken"))), 4);
    EXPECT_EQ(themedItemTypeFromName(QStringLiteral("Colour Picker")), ThemedItemType::ColourPicker);
}
