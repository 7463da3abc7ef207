#include "appengine/InterfaceFontLibrary.h"

#include "archive/ArchiveAccess.h"
#include "interface/InterfacePage.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TempDir.h"

#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

// Real font files of Debian's font packages (scripts/packages.txt): a single-family TrueType file
// and a TrueType collection holding two families.
namespace {

const QString DejaVuFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString SansBold = DejaVuFolder + QStringLiteral("DejaVuSans-Bold.ttf");
const QString Serif = DejaVuFolder + QStringLiteral("DejaVuSerif.ttf");
const QString Collection = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");

// The library's own font folder for these tests: one real font and things that are no fonts.
const TestSupport::TempDir& builtInFolder()
{
    static const TestSupport::TempDir* dir = [] {
        auto* d = new TestSupport::TempDir;
        QFile::copy(DejaVuFolder + QStringLiteral("DejaVuSansMono.ttf"), d->filePath(QStringLiteral("mono.ttf")));
        d->write(QStringLiteral("README.txt"), "fonts that come with the program\n");
        d->mkdir(QStringLiteral("more"));
        return d;
    }();
    return *dir;
}

InterfaceFontLibrary& library()
{
    InterfaceFontLibrary::create(builtInFolder().path());
    return InterfaceFontLibrary::instance();
}

// Draws the family's text and tells whether anything was drawn in it.
bool renders(const QString& family)
{
    QFont font(family, 24);
    if (QFontInfo(font).family() != family)
        return false;
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Stage 1"));
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return true;
    return false;
}

class InterfaceFonts : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(SansBold)) << "fonts-dejavu-core is missing";
        ASSERT_TRUE(QFile::exists(Collection)) << "fonts-wqy-microhei is missing";
        ModelTest::ProjectDatabase::SetUp();
        library().unregisterProjectFonts();
    }
    void TearDown() override
    {
        library().unregisterProjectFonts();
        ModelTest::ProjectDatabase::TearDown();
    }

    quint32 addFont(const QString& family, const QString& path)
    {
        InterfaceFont font;
        font.setFamily(family);
        font.setPath(path);
        return add(InterfaceFontArrayId, font);
    }

    static InterfaceFontLibrary::Choosers choosing(const QString& file, const QString& family, int* pickerCalls,
                                                   QStringList* offered = nullptr)
    {
        InterfaceFontLibrary::Choosers c;
        c.file = [file](QWidget*) { return file; };
        c.family = [=](QWidget*, const QString& path, const QStringList& families, QString* chosen) {
            ++*pickerCalls;
            EXPECT_EQ(path, file);
            if (offered)
                *offered = families;
            if (family.isEmpty())
                return false; // cancelled
            *chosen = family;
            return true;
        };
        return c;
    }
};

} // namespace

TEST(InterfaceFontLibraryInstance, UsingTheLibraryBeforeItExistsEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(InterfaceFontLibrary::instance(),
                 "Assert: 'instance' is FALSE at line [0-9]+ in file appengine/interface_font_library");
}

TEST_F(InterfaceFonts, TheFirstLibraryStaysAndKeepsItsFolderFontsOutOfTheProjectSet)
{
    InterfaceFontLibrary& first = library();
    TestSupport::TempDir other;
    QFile::copy(Serif, other.filePath(QStringLiteral("serif.ttf")));
    InterfaceFontLibrary::create(other.path());
    EXPECT_EQ(&InterfaceFontLibrary::instance(), &first);
    EXPECT_TRUE(first.registeredFontIds().empty());
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")));
}

TEST_F(InterfaceFonts, ProjectFontsOfKnownFamiliesAreNotAddedAgain)
{
    TestSupport::TempDir dir;
    const QString copy = dir.filePath(QStringLiteral("bold.ttf"));
    ASSERT_TRUE(QFile::copy(SansBold, copy));
    const QString text = dir.write(QStringLiteral("notes.ttf"), "not a font at all");

    // Known already (the built-in folder's font, a system font): skipped, so never removed.
    addFont(QStringLiteral("DejaVu Sans Mono"), copy);
    addFont(QStringLiteral("DejaVu Serif"), Serif);
    // Unknown family: registered from its file.
    addFont(QStringLiteral("Show Control Bold"), copy);
    // Unknown families whose files cannot be used: skipped without a word.
    addFont(QStringLiteral("Missing"), dir.filePath(QStringLiteral("gone.ttf")));
    addFont(QStringLiteral("Text"), text);
    addFont(QStringLiteral("Folder"), dir.path());
    addFont(QStringLiteral("Device"), QStringLiteral("/dev/zero"));
    addFont(QStringLiteral("Empty"), QString());

    InterfaceFontLibrary& fonts = library();
    fonts.registerProjectFonts();
    ASSERT_EQ(fonts.registeredFontIds().size(), 1u);
    const int id = *fonts.registeredFontIds().begin();
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("DejaVu Sans")});

    fonts.unregisterProjectFonts();
    EXPECT_TRUE(fonts.registeredFontIds().empty());
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")));
}

TEST_F(InterfaceFonts, ProjectFontsRegisterWithoutAProject)
{
    Archive::deleteDatabase(m_db);
    Archive::setCurrentDatabase(-1);
    library().registerProjectFonts();
    EXPECT_TRUE(library().registeredFontIds().empty());
}

TEST_F(InterfaceFonts, AFileWithSeveralFamiliesAsksWhichOne)
{
    InterfaceFontLibrary& fonts = library();
    int pickerCalls = 0;
    QStringList offered;
    QString path, family;
    const QString mono = QStringLiteral("WenQuanYi Micro Hei Mono");
    EXPECT_TRUE(fonts.chooseFontFile(path, family, choosing(Collection, mono, &pickerCalls, &offered)));
    EXPECT_EQ(pickerCalls, 1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("WenQuanYi Micro Hei"), mono}));
    EXPECT_EQ(path, Collection);
    EXPECT_EQ(family, mono);
    EXPECT_EQ(fonts.registeredFontIds().size(), 1u);
    EXPECT_TRUE(renders(mono));

    // Cancelling the picker leaves the family empty; the font is registered all the same.
    QString path2, family2;
    EXPECT_FALSE(fonts.chooseFontFile(path2, family2, choosing(Collection, QString(), &pickerCalls)));
    EXPECT_EQ(pickerCalls, 2);
    EXPECT_EQ(path2, Collection);
    EXPECT_TRUE(family2.isEmpty());
    EXPECT_EQ(fonts.registeredFontIds().size(), 2u);

    // Closing the project removes the picked files' fonts too.
    const std::set<int> picked = fonts.registeredFontIds();
    fonts.unregisterProjectFonts();
    for (int id : picked)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
}

TEST_F(InterfaceFonts, ASingleFamilyFileIsTakenAsItIs)
{
    TestSupport::TempDir dir;
    const QString copy = dir.filePath(QStringLiteral("Serif Copy.ttf"));
    ASSERT_TRUE(QFile::copy(Serif, copy));
    int pickerCalls = 0;
    QString path, family;
    EXPECT_TRUE(library().chooseFontFile(path, family, choosing(copy, QStringLiteral("unused"), &pickerCalls)));
    EXPECT_EQ(pickerCalls, 0);
    EXPECT_EQ(path, copy);
    EXPECT_EQ(family, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(renders(family));
}

TEST_F(InterfaceFonts, NothingChosenChangesNothing)
{
    TestSupport::TempDir dir;
    const QString text = dir.write(QStringLiteral("fake.ttf"), QByteArray(4096, 'x'));
    const struct {
        QString chosen;
        QString heldPath, heldFamily;
    } cases[] = {
        {QString(), QString(), QString()},                                     // dialog cancelled
        {text, QString(), QString()},                                          // no font
        {dir.filePath(QStringLiteral("gone.ttf")), QString(), QString()},      // vanished
        {text, QStringLiteral("/old.ttf"), QStringLiteral("Old")},             // no false success
    };
    for (const auto& c : cases) {
        int pickerCalls = 0;
        QString path = c.heldPath, family = c.heldFamily;
        EXPECT_FALSE(library().chooseFontFile(path, family, choosing(c.chosen, QStringLiteral("x"), &pickerCalls)))
            << c.chosen.toStdString();
        EXPECT_EQ(path, c.heldPath);
        EXPECT_EQ(family, c.heldFamily);
        EXPECT_EQ(pickerCalls, 0);
    }
    EXPECT_TRUE(library().registeredFontIds().empty());
}
