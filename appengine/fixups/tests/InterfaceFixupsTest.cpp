#include "appengine/fixups/tests/FixupTestSupport.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceTheme.h"
#include "programming/CustomPreset.h"
#include "programming/FontData.h"
#include "programming/Trigger.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

using namespace FixupTest;

namespace {

constexpr quint32 DynamicTextFontArray = 11;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class InterfaceFixupsTest : public ProjectFixture {
protected:
    QString writeImage(const QString& path, QSize size, const char* format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    quint32 addTheme(const ThemeImageSourceLookup& landscape, const ThemeImageSourceLookup& portrait)
    {
        auto* theme = new InterfaceTheme();
        theme->setSplashImage(1, landscape);
        theme->setSplashImage(2, portrait);
        return add(InterfaceThemeArrayId, theme);
    }
    Archive::ConstObjectPtr<InterfaceTheme> theme(quint32 id) const { return get<InterfaceTheme>(InterfaceThemeArrayId, id); }
};

TEST_F(InterfaceFixupsTest, LargePngSplashImagesOfOldProjectsAreScaledToFitInsideTheWorkingFolderOnly)
{
    const QString large = writeImage(m_dir.filePath("large.png"), {960, 600});
    const QString exact = writeImage(m_dir.filePath("exact.png"), {480, 272});
    const QString wide = writeImage(m_dir.filePath("wide.png"), {1000, 100});
    const QString jpeg = writeImage(m_dir.filePath("large.jpg"), {960, 544}, "JPG");
    TestSupport::TempDir elsewhere;
    const QString outside = writeImage(elsewhere.filePath("outside.png"), {960, 544});
    const QString link = m_dir.filePath("link.png");
    ASSERT_TRUE(QFile::link(outside, link));
    const QByteArray exactBytes = fileBytes(exact), jpegBytes = fileBytes(jpeg), outsideBytes = fileBytes(outside);

    const quint32 a = addTheme({large, 1}, {exact, 2});
    const quint32 b = addTheme({wide, 1}, {jpeg, 2});
    const quint32 d = addTheme({outside, 1}, {link, 2});
    const quint32 relative = addTheme({QStringLiteral("../") + QDir(m_dir.path()).dirName() + "/large.png", 1}, {});

    open(266);

    EXPECT_EQ(QImageReader(large).size(), QSize(435, 272));
    EXPECT_EQ(theme(a)->getSplashImage(1).md5, QCryptographicHash::hash(fileBytes(large), QCryptographicHash::Md5));
    EXPECT_EQ(fileBytes(exact), exactBytes);
    EXPECT_EQ(QImageReader(wide).size(), QSize(480, 48));
    EXPECT_EQ(fileBytes(jpeg), jpegBytes);
    EXPECT_EQ(fileBytes(outside), outsideBytes);
    EXPECT_EQ(theme(d)->getSplashImage(1).path, outside);
    EXPECT_EQ(theme(relative)->getSplashImage(1).orientation, 1);

    // From 267 images keep their size.
    const QString later = writeImage(m_dir.filePath("later.png"), {960, 600});
    addTheme({later, 1}, {});
    open(267);
    EXPECT_EQ(QImageReader(later).size(), QSize(960, 600));
    (void)b;
}

TEST_F(InterfaceFixupsTest, ThemeImageBytesOfOldStreamsBecomeResourcesAndAreScaledAsNewResources)
{
    const quint32 id = addTheme({}, {});
    auto legacy = std::make_shared<LegacyStreamedData>();
    auto image = SharedImageData::create();
    image->data = pngBytes({960, 544});
    legacy->themeImages[id].landscapeSplash = image;

    open(266, legacy);

    const ThemeImageSourceLookup splash = theme(id)->getSplashImage(1);
    ASSERT_FALSE(splash.resourceId.isNull());
    const auto resources = projectResourceManager(m_db);
    ASSERT_TRUE(resources);
    EXPECT_EQ(QImageReader(resources->resourcePath(splash.resourceId)).size(), QSize(480, 272));
    EXPECT_TRUE(legacy->themeImages.empty());
}

TEST_F(InterfaceFixupsTest, ThemeColourValuesBecomeColourNames)
{
    auto* stored = new InterfaceTheme();
    stored->setDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("textColour"), QColor(0x12, 0x34, 0x56));
    stored->setDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("caption"), QStringLiteral("OK"));
    const quint32 id = add(InterfaceThemeArrayId, stored);

    open(CurrentStreamVersion);

    const auto t = theme(id);
    EXPECT_EQ(t->getDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("textColour")), QVariant(QStringLiteral("#123456")));
    EXPECT_EQ(t->getDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("caption")), QVariant(QStringLiteral("OK")));
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

TEST_F(InterfaceFixupsTest, InterfaceFontSlotsLoseTheDefaultFontAndMissingFonts)
{
    const auto addFont = [&](const char* family) {
        auto* font = new InterfaceFont();
        font->setFamily(QString::fromLatin1(family));
        return add(InterfaceFontArrayId, font);
    };
    struct Case {
        quint16 version;
        bool defaultGone, missingCleared;
    };
    for (const Case& c : std::vector<Case>{{120, true, true}, {121, false, true}, {128, false, false}}) {
        const quint32 defaultFont = addFont("Default"), other = addFont("Sans");
        auto* configuration = new InterfaceConfiguration();
        configuration->setFontId(Interface::FontSlot(0), defaultFont);
        configuration->setFontId(Interface::FontSlot(1), 999);
        configuration->setFontId(Interface::FontSlot(2), other);
        const quint32 id = add(InterfaceConfigurationArrayId, configuration);

        open(c.version);

        const auto stored = get<InterfaceConfiguration>(InterfaceConfigurationArrayId, id);
        EXPECT_EQ(stored->getFontId(Interface::FontSlot(0)), c.defaultGone ? 0xFFFFFFFFu : defaultFont) << c.version;
        EXPECT_EQ(bool(get<InterfaceFont>(InterfaceFontArrayId, defaultFont)), !c.defaultGone) << c.version;
        EXPECT_EQ(stored->getFontId(Interface::FontSlot(1)), c.missingCleared ? 0xFFFFFFFFu : 999u) << c.version;
        EXPECT_EQ(stored->getFontId(Interface::FontSlot(2)), other) << c.version;
    }
}

TEST_F(InterfaceFixupsTest, MissingFontFamiliesAreAskedForOnceBelow145ThroughTheChooser)
{
    const auto addFont = [&](const char* family) {
        auto* font = new FontData();
        font->family = QString::fromLatin1(family);
        return add(DynamicTextFontArray, font);
    };
    const quint32 a = addFont("Gone"), b = addFont("Gone"), c2 = addFont("Here"), d = addFont("Lost");
    std::vector<QString> asked;
    libraries.fontFamilyInstalled = [](const QString& family) { return family == "Here" || family == "Chosen"; };
    libraries.chooseFontFamily = [&](const QString& family, bool& applyToAll) {
        asked.push_back(family);
        applyToAll = family == "Gone";
        return family == "Gone" ? QStringLiteral("Chosen") : QString();
    };

    open(144);

    EXPECT_EQ(asked, (std::vector<QString>{"Gone", "Lost"}));
    EXPECT_EQ(get<FontData>(DynamicTextFontArray, a)->family, "Chosen");
    EXPECT_EQ(get<FontData>(DynamicTextFontArray, b)->family, "Chosen");
    EXPECT_EQ(get<FontData>(DynamicTextFontArray, c2)->family, "Here");
    EXPECT_EQ(get<FontData>(DynamicTextFontArray, d)->family, "Lost");

    asked.clear();
    open(145);
    EXPECT_TRUE(asked.empty());
}

TEST_F(InterfaceFixupsTest, CustomPresetsAreCompiledFromTheirSourceInTheSandbox)
{
    const auto addPreset = [&](const QByteArray& source, const QByteArray& compiled) {
        auto* preset = new CustomPreset();
        preset->source = QString::fromUtf8(source);
        preset->compiled = compiled;
        return add(CustomPreset::ArrayId, preset);
    };
    const quint32 good = addPreset("local x = 1\nreturn x", "stale");
    const quint32 broken = addPreset("this is not lua (", "kept");
    // A source holding a binary chunk is refused: only text is loaded.
    const quint32 binary = addPreset(QByteArray("\x1bLua\x53\x00", 6), "kept too");

    open(CurrentStreamVersion);

    const QByteArray code = get<CustomPreset>(CustomPreset::ArrayId, good)->compiled;
    EXPECT_TRUE(code.startsWith("\x1bLua"));
    EXPECT_EQ(get<CustomPreset>(CustomPreset::ArrayId, broken)->compiled, "kept");
    EXPECT_EQ(get<CustomPreset>(CustomPreset::ArrayId, binary)->compiled, "kept too");
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

} // namespace

namespace {

TEST_F(InterfaceFixupsTest, OldPagesStayWithTheirFirstConfigurationAreNumberedAndNamedByActions)
{
    const auto addPage = [&](qint32 number) {
        auto* page = new InterfacePage();
        page->setUserNumber(number);
        return add(InterfacePageArrayId, page);
    };
    const quint32 p1 = addPage(7), p2 = addPage(9), p3 = addPage(11);
    auto* first = new InterfaceConfiguration();
    first->insertPage(p2, -1);
    first->insertPage(p1, -1);
    const quint32 a = add(InterfaceConfigurationArrayId, first);
    auto* second = new InterfaceConfiguration();
    second->insertPage(p1, -1);
    second->insertPage(p3, -1);
    const quint32 b = add(InterfaceConfigurationArrayId, second);
    TriggerActionData data;
    data.setType(TriggerActionData::SetTouchPage);
    auto* action = new TriggerAction();
    action->setActionData(data);
    const quint32 actionId = add(TriggerAction::ArrayId, action);
    auto legacy = std::make_shared<LegacyStreamedData>();
    legacy->actionPageReferences[actionId] = p3;

    open(13, legacy);

    EXPECT_EQ(get<InterfaceConfiguration>(InterfaceConfigurationArrayId, a)->getPageIds(), (std::vector<quint32>{p2, p1}));
    EXPECT_EQ(get<InterfaceConfiguration>(InterfaceConfigurationArrayId, b)->getPageIds(), (std::vector<quint32>{p3}));
    EXPECT_EQ(get<InterfacePage>(InterfacePageArrayId, p2)->getUserNumber(), 1);
    EXPECT_EQ(get<InterfacePage>(InterfacePageArrayId, p1)->getUserNumber(), 2);
    EXPECT_EQ(get<InterfacePage>(InterfacePageArrayId, p3)->getUserNumber(), 1);
    EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, actionId)->actionData().parameters.device.page, 1);
}

} // namespace
