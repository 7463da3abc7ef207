// The interface file: its bytes at the current and at older versions, a whole interface with its
// theme, images and fonts carried into a project with new ids, and bad files refused with the
// project (objects and files) left exactly as it was.

#include "util/interface/InterfaceStreamer.h"

#include "archive/ArchiveAccess.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "interface/InterfaceTheme.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "testsupport/Golden.h"
#include "testsupport/TempDir.h"
#include "util/ThemeUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <functional>

using TestSupport::TempDir;
using TestSupport::hexBytes;

namespace {

constexpr quint32 None = 0xFFFFFFFFu;

QByteArray pngBytes(QColor colour, int size = 4)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray md5(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5); }

// Every file below a folder with its contents, to show that a failed import wrote nothing.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = QFileInfo(path).isDir() ? QByteArray("<dir>") : TestSupport::readAll(path);
    }
    return files;
}

// The bytes of a hand-made interface file, written field by field as the format describes.
class Bytes {
public:
    Bytes() : m_stream(&m_data, QIODevice::WriteOnly) { m_stream.setVersion(QDataStream::Qt_3_3); }
    Bytes& i8(int v) { m_stream << qint8(v); return *this; }
    Bytes& i16(int v) { m_stream << qint16(v); return *this; }
    Bytes& i32(qint64 v) { m_stream << qint32(v); return *this; }
    Bytes& f64(double v) { m_stream << v; return *this; }
    Bytes& str(const QString& v) { m_stream << v; return *this; }
    Bytes& bytes(const QByteArray& v) { m_stream << v; return *this; }
    Bytes& tag(const char* t) { m_stream.writeRawData(t, int(strlen(t))); return *this; }
    Bytes& raw(const QByteArray& v) { m_stream.writeRawData(v.constData(), int(v.size())); return *this; }
    Bytes& header(int version) { m_stream << qint64(InterfaceStreamFile::Magic) << qint32(version); return *this; }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    QDataStream m_stream;
};

class InterfaceFile : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        ensureProjectResourceManager();
        t.commit();
    }

    template <class T>
    Archive::ConstObjectPtr<T> object(quint32 arrayId, quint32 id)
    {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, id));
    }

    // Object counts of the interface arrays and the resource records.
    std::vector<quint32> projectState()
    {
        std::vector<quint32> counts;
        for (quint32 array : {22u, 24u, 25u, 26u, 27u, 39u})
            counts.push_back(Archive::objectCount(array));
        counts.push_back(quint32(projectResourceManager()->size()));
        return counts;
    }

    // Imports the file as the import command does: a new interface and the read in one edit.
    // The new interface's id; the error text in *error (and -1) when the read fails.
    quint32 import(const QString& path, const QString& workingFolder, std::string* error = nullptr)
    {
        Archive::EditTransaction t;
        Archive::ObjectPtr p(new InterfaceConfiguration);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(InterfaceConfigurationArrayId, id, p);
        try {
            InterfaceStreamer(workingFolder).read(path, *p.as<InterfaceConfiguration>());
        } catch (const std::runtime_error& e) {
            if (error)
                *error = e.what();
            else
                ADD_FAILURE() << "import failed: " << e.what();
            return None;
        }
        t.commit();
        return id;
    }

    std::string importError(const QByteArray& bytes)
    {
        const QString path = m_files.write(QStringLiteral("bad.dat"), bytes);
        const auto before = projectState();
        const auto filesBefore = filesBelow(m_project.path());
        std::string error;
        EXPECT_EQ(import(path, m_project.path(), &error), None);
        EXPECT_EQ(projectState(), before);
        EXPECT_EQ(filesBelow(m_project.path()), filesBefore);
        return error;
    }

    std::string exportError(const QString& path, quint32 configurationId)
    {
        try {
            InterfaceStreamer().write(path, *object<InterfaceConfiguration>(InterfaceConfigurationArrayId, configurationId));
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }

    QString write(quint32 configurationId, const QString& name = QStringLiteral("out.dat"))
    {
        const QString path = m_files.filePath(name);
        InterfaceStreamer().write(path, *object<InterfaceConfiguration>(InterfaceConfigurationArrayId, configurationId));
        return path;
    }

    // A resource of the project for the bytes (a file in the working folder's resources).
    QUuid resource(const QByteArray& bytes)
    {
        Archive::EditTransaction t;
        QDir(m_project.path()).mkpath(QStringLiteral("resources"));
        const QUuid id = editProjectResourceManager()->addData(m_project.filePath(QStringLiteral("resources")), bytes);
        EXPECT_FALSE(id.isNull());
        t.commit();
        return id;
    }

    TempDir m_project; // the working folder
    TempDir m_files;
};

QByteArray emptyInterfaceFile()
{
    return hexBytes("56 6C 6D 72 57 4E 46 08 00 00 00 64") + "Configuration_start" + "ConfigurationHeader_start"
           + hexBytes("00 00 00 0A 00 4C 00 6F 00 62 00 62 00 79   01   03 20 01 E0   00")
           + "ConfigurationHeader_end"
           + hexBytes("00   00 00   00 00   00 00   FF FF FF FF   00 00   FF FF FF FF   03   00 00 00 00")
           + "Configuration_end";
}

} // namespace

TEST_F(InterfaceFile, AnInterfaceWithoutPagesHasTheHeaderBytesAndReadsBack)
{
    InterfaceConfiguration c;
    c.setUserName(QStringLiteral("Lobby"));
    c.setResolution(480, 800);
    c.setOrientation(Interface::Orientation::Landscape);
    const quint32 id = add(InterfaceConfigurationArrayId, c);

    EXPECT_BYTES_EQ(TestSupport::readAll(write(id)), emptyInterfaceFile());

    // A font whose file has gone is written with null fields, and reading it creates no font.
    {
        Archive::EditTransaction t;
        auto* font = new InterfaceFont;
        font->setFamily(QStringLiteral("Gone"));
        font->setResourceId(QUuid::createUuidV5(QUuid(), QStringLiteral("gone")));
        Archive::ObjectPtr p(font);
        Archive::ObjectId fontId = Archive::INVALID_OBJECT;
        Archive::addObject(InterfaceFontArrayId, fontId, p);
        Archive::editObject(InterfaceConfigurationArrayId, id).as<InterfaceConfiguration>()->setFontId(
            Interface::FontSlot::Bold, fontId);
        t.commit();
    }
    QByteArray withFont = emptyInterfaceFile();
    withFont.replace(withFont.indexOf("ConfigurationHeader_end") - 1, 1,
                     hexBytes("01   01   FF FF FF FF   FF FF FF FF   FF FF FF FF"));
    EXPECT_BYTES_EQ(TestSupport::readAll(write(id)), withFont);
    const std::vector<quint32> before = projectState();

    const quint32 imported = import(write(id), m_project.path());
    EXPECT_EQ(projectState()[5], before[5]);
    ASSERT_NE(imported, None);
    const auto read = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, imported);
    EXPECT_EQ(read->getUserName(), QStringLiteral("Lobby"));
    EXPECT_EQ(read->getResolution(), QSize(800, 480));
    EXPECT_EQ(read->getScreenSize(), QSize(800, 480));
    EXPECT_TRUE(read->getPageIds().empty());
    EXPECT_EQ(read->getDefaultPageId(), None);
    EXPECT_EQ(read->getThemeId(), None);
}

TEST_F(InterfaceFile, HeaderChecks)
{
    const QByteArray good = emptyInterfaceFile();
    struct Case {
        const char* what;
        QByteArray bytes;
        std::string error;
    };
    const Case cases[] = {
        {"magic", hexBytes("56 6C 6D 72 57 4E 46 09") + good.mid(8), "Unrecognised file header"},
        {"short magic", hexBytes("56 6C 6D"), "Unrecognised file header"},
        {"version 101", good.left(8) + hexBytes("00 00 00 65") + good.mid(12), "File format is a future version"},
        {"version -1", good.left(8) + hexBytes("FF FF FF FF") + good.mid(12), "File format is a future version"},
        {"truncated tag", good.left(20), "Failed to find expected tag Configuration_start"},
        {"truncated number", good.chopped(20), "Unexpected end of file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importError(c.bytes), c.error) << c.what;

    std::string error;
    EXPECT_EQ(import(m_files.filePath(QStringLiteral("missing.dat")), m_project.path(), &error), None);
    EXPECT_EQ(error, "Unable to open file");
}

namespace {

// One page (old id 7) with a button (old id 3) going to the page, at a version, with the parts
// the tests change.
struct OldFile {
    int version = 100;
    int orientation = 1;
    bool withFont = false;
    bool withTheme = false;
    QByteArray iconBytes;
    int controlType = 1;
    qint32 controlPage = 7;
    qint32 targetPage = 7;
    qint32 pageSwitcher = -1;
    qint32 defaultPage = 7;
    qint16 pageCount = 1;
    qint16 firstPageId = 7;
    std::function<void(Bytes&)> skinProperties; // inside a skin set of one skin, when set
    std::vector<int> extraFontSlots;            // further fonts (v60 on); slot 3 has no file

    QByteArray bytes() const
    {
        const int v = version;
        Bytes b;
        b.header(v);
        if (v >= 19 && v <= 49)
            b.bytes("skipped");
        b.tag("Configuration_start").tag("ConfigurationHeader_start").str(QStringLiteral("Old")).i8(orientation);
        if (v >= 80)
            b.i16(800).i16(480);
        if (v >= 19 && v <= 49) {
            b.str(QStringLiteral("skipped"));
        } else if (v >= 50) {
            if (v >= 60)
                b.i8(withFont ? 1 + int(extraFontSlots.size()) : 0);
            if (withFont || v < 60) {
                if (v >= 60)
                    b.i8(0);
                b.str(QStringLiteral("Face"));
                if (v >= 51)
                    b.str(QStringLiteral("face.ttf"));
                b.bytes(withFont ? QByteArray("font bytes") : QByteArray());
            }
            for (size_t i = 0; withFont && v >= 60 && i < extraFontSlots.size(); ++i) {
                const QString name = QStringLiteral("Other%1").arg(i);
                b.i8(extraFontSlots[i]).str(name).str(name + QStringLiteral(".ttf"));
                b.bytes(extraFontSlots[i] == 3 ? QByteArray() : name.toUtf8());
            }
        }
        b.tag("ConfigurationHeader_end");
        b.i8(withTheme ? 1 : 0);
        if (withTheme) {
            b.tag("Theme_start").i32(0);
            if (v >= 2)
                b.i32(0);
            const char* start = v >= 100 ? "ThemeImageSourceLookup_start" : "ImageData_start";
            const char* end = v >= 100 ? "ThemeImageSourceLookup_end" : "ImageData_end";
            b.i16(0);                          // page backgrounds
            b.i16(1).i16(4).tag(start).bytes(iconBytes); // icons: key 4
            if (v >= 1)
                b.bytes(md5(iconBytes));
            if (v >= 2)
                b.i32(2);
            b.tag(end);
            if (v >= 13)
                b.i16(0);
            if (v >= 16)
                b.i16(0).i16(0);
            if (skinProperties) {
                b.i32(1).tag("SkinSet_start").i32(1).i32(1);
                b.tag("Skin_start").str(QStringLiteral("Up")).i32(1);
                skinProperties(b);
                b.tag("SkinTransition_start").i32(300).i32(3).tag("SkinTransition_end").tag("Skin_end");
                b.tag("SkinSet_end");
            } else {
                b.i32(0);
            }
            b.i32(0).i32(0).tag("Theme_end");
        }
        b.i16(pageCount);
        for (int i = 0; i < std::min<int>(pageCount, 2); ++i) {
            b.i16(firstPageId + i).tag("Page_start").str(QStringLiteral("Home\nPage"));
            if (v <= 20)
                b.i32(12);
            b.i32(4).str(QStringLiteral("#102030")).str(QString()).i32(0);
            if (v >= 8)
                b.i32(-1);
            b.i32(-1);
            if (v >= 7)
                b.i8(2);
            b.i32(pageSwitcher).str(QStringLiteral("grid"));
            b.tag("NavButtons_start").i8(1).i8(3).i32(2).i8(1).i8(2).tag("NavButtons_end").tag("Page_end");
        }
        b.i16(1).i16(3).i8(controlType);
        const auto controlBase = [&] {
            b.tag("Control_start").i32(controlPage).i32(10).i32(20).i32(109).i32(69);
            b.str(QStringLiteral("key")).str(QStringLiteral("Go"));
            if (v >= 15)
                b.str(QStringLiteral("Up"));
            b.tag("Control_end");
        };
        if (controlType == 1) {
            b.tag("Button_start");
            controlBase();
            if (v >= 13)
                b.i32(-1);
            b.i8(0).i32(500).i32(200).i8(3).i32(targetPage).i8(1).i32(250).i8(255);
            if (v >= 9) {
                b.i32(18).i8(3);
                if (v >= 41)
                    b.i32(1).i32(32);
            } else {
                b.i32(0).i8(0);
            }
            b.tag("Button_end");
        } else if (controlType == 2) {
            b.tag("Slider_start");
            controlBase();
            b.i8(1).i8(0).str(QStringLiteral("%")).i32(0).i32(100).i32(77).i8(255).i8(255);
            b.i32(11).i32(12).i8(1).f64(0.25).i32(6);
            if (v >= 41)
                b.i32(1).i32(32).i32(2).i32(64);
            b.tag("Slider_end");
        } else {
            b.tag("Whatever_start");
        }
        b.i16(0).i32(defaultPage).i16(1).i8(0).i32(0).i8(0);
        if (v >= 5)
            b.str(QStringLiteral("1234"));
        if (v >= 6)
            b.i8(8).i32(30000);
        b.tag("Configuration_end");
        return b.data();
    }
};

} // namespace

TEST_F(InterfaceFile, OlderVersionsReadAsTheirFormSays)
{
    struct Case {
        int version;
        int orientation;                      // the byte in the file
        Interface::Orientation expected;
        QString unlockCode;
        Interface::ButtonFunction unlockFunction;
        bool wordWrap;                        // the byte 3 in the file
        quint32 gradientRotation;
    };
    const auto keep = Interface::ButtonFunction::GoToPage; // a new interface's unlock function
    const Case cases[] = {
        {0, 5, Interface::Orientation::Portrait, QString(), keep, false, 0xFFFFFFFFu},
        {2, 1, Interface::Orientation::Landscape, QString(), keep, false, 0xFFFFFFFFu},
        {4, 2, Interface::Orientation::Portrait, QString(), keep, false, 0xFFFFFFFFu},
        {5, 2, Interface::Orientation::Portrait, QStringLiteral("1234"), keep, false, 0xFFFFFFFFu},
        {6, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, false, 0xFFFFFFFFu},
        {9, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, false, 0xFFFFFFFFu},
        {21, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, false, 0xFFFFFFFFu},
        {30, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, true, 0xFFFFFFFFu},
        {50, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, true, 0xFFFFFFFFu},
        {100, 1, Interface::Orientation::Landscape, QStringLiteral("1234"), Interface::ButtonFunction::Lock, true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        OldFile file;
        file.version = c.version;
        file.orientation = c.orientation;
        const quint32 id = import(m_files.write(QStringLiteral("old.dat"), file.bytes()), m_project.path());
        ASSERT_NE(id, None);
        const auto conf = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, id);
        EXPECT_EQ(conf->getOrientation(), c.expected);
        EXPECT_EQ(conf->getUnlockCode(), c.unlockCode);
        EXPECT_EQ(conf->getUnlockFunction(), c.unlockFunction);
        EXPECT_EQ(conf->getResolution(), c.version >= 80 ? QSize(800, 480) : QSize(480, 272));
        ASSERT_EQ(conf->getPageIds().size(), 1u);
        const auto page = object<InterfacePage>(InterfacePageArrayId, conf->getPageIds()[0]);
        EXPECT_EQ(page->getUserName(), QStringLiteral("Home Page"));
        EXPECT_EQ(page->getIconKey(), 4u);
        EXPECT_EQ(page->getBackgroundColour(), QStringLiteral("#102030"));
        EXPECT_EQ(page->getGradientRotation(), c.gradientRotation);
        EXPECT_EQ(page->getBackgroundImageScaling(),
                  c.version >= 7 ? Interface::Scaling::ZoomToFit : Interface::Scaling::ZoomCropped);
        EXPECT_EQ(page->getLayoutName(), QStringLiteral("grid"));
        EXPECT_EQ(page->getNavigationButtons().functions.size(), 2u);
        EXPECT_EQ(conf->getDefaultPageId(), page->objectId);
        ASSERT_EQ(page->getControlIds().size(), 1u);
        const auto button = object<InterfaceButton>(InterfaceControlArrayId, page->getControlIds()[0]);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->getTargetPageId(), page->objectId);
        EXPECT_EQ(button->getPageTransition(), Interface::PageTransition::PanLeft);
        EXPECT_EQ(button->getTransitionDuration(), 250u);
        EXPECT_EQ(button->getWordWrap(), c.wordWrap);
        EXPECT_EQ(button->getFontSize(), c.version >= 9 ? 18u : 16u);
        EXPECT_EQ(button->getStartupSkin(), c.version >= 15 ? QStringLiteral("Up") : QString());
        EXPECT_EQ(button->getCaptionTextVerticalAlignment(),
                  c.version >= 41 ? Qt::Alignment(Qt::AlignTop) : DefaultVerticalAlignment);
    }
}

TEST_F(InterfaceFile, FontsOfOlderVersionsAndFontFileNames)
{
    // Version 50: one font in slot 0, its file named after the font.
    OldFile v50;
    v50.version = 50;
    v50.withFont = true;
    const quint32 id = import(m_files.write(QStringLiteral("v50.dat"), v50.bytes()), m_project.path());
    ASSERT_NE(id, None);
    const auto conf = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, id);
    ASSERT_EQ(conf->getFonts().size(), 1u);
    const auto font = object<InterfaceFont>(InterfaceFontArrayId, conf->getFontId(Interface::FontSlot::Normal));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFamily(), QStringLiteral("Face"));
    EXPECT_EQ(font->getPath(), QDir(m_project.path()).filePath(QStringLiteral("interfacefonts/Face.ttf")));
    EXPECT_EQ(TestSupport::readAll(font->getPath()), "font bytes");
    EXPECT_FALSE(font->getResourceId().isNull());
    EXPECT_TRUE(projectResourceManager()->isUsed(font->getResourceId(), 8));

    // Version 60 with the file name "face.ttf": a different file of that name stays as it was.
    const QString existing = m_project.write(QStringLiteral("interfacefonts/face.ttf"), "someone else's font");
    OldFile v60;
    v60.version = 60;
    v60.withFont = true;
    const quint32 second = import(m_files.write(QStringLiteral("v60.dat"), v60.bytes()), m_project.path());
    ASSERT_NE(second, None);
    EXPECT_EQ(TestSupport::readAll(existing), "someone else's font");
    const auto other = object<InterfaceFont>(
        InterfaceFontArrayId,
        object<InterfaceConfiguration>(InterfaceConfigurationArrayId, second)->getFontId(Interface::FontSlot::Normal));
    ASSERT_TRUE(other);
    EXPECT_EQ(QFileInfo(other->getPath()).fileName(), QStringLiteral("face_2.ttf"));
    EXPECT_EQ(TestSupport::readAll(other->getPath()), "font bytes");
    EXPECT_NE(other->getNumber(), font->getNumber());

    // Two fonts of one slot: the interface keeps the first, both are fonts of the project; a
    // font without its file creates nothing.
    const std::vector<quint32> before = projectState();
    OldFile sharedSlot;
    sharedSlot.version = 100;
    sharedSlot.withFont = true;
    sharedSlot.extraFontSlots = {0, 1, 3};
    const quint32 third = import(m_files.write(QStringLiteral("slots.dat"), sharedSlot.bytes()), m_project.path());
    ASSERT_NE(third, None);
    EXPECT_EQ(projectState()[5], before[5] + 3);
    const auto fonts = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, third)->getFonts();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(object<InterfaceFont>(InterfaceFontArrayId, fonts.at(0))->getFamily(), QStringLiteral("Face"));
    EXPECT_EQ(object<InterfaceFont>(InterfaceFontArrayId, fonts.at(1))->getFamily(), QStringLiteral("Other1"));

    // Names that would leave the fonts folder, or are nothing at all.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\fonts\\a.ttf"), QStringLiteral("a.ttf")},
        {QStringLiteral(".."), QStringLiteral("font.ttf")},
        {QStringLiteral(""), QStringLiteral("font.ttf")},
        {QStringLiteral(".hidden.ttf"), QStringLiteral("hidden.ttf")},
        {QStringLiteral("a\nb?.ttf"), QStringLiteral("ab.ttf")},
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(sanitisedFontFileName(name), expected) << name.toStdString();
}

TEST_F(InterfaceFile, WithoutAWorkingFolderNothingIsWritten)
{
    TempDir current;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    OldFile file;
    file.withFont = true;
    file.withTheme = true;
    file.iconBytes = pngBytes(Qt::red);
    const auto before = projectState();
    std::string error;
    EXPECT_EQ(import(m_files.write(QStringLiteral("f.dat"), file.bytes()), QString(), &error), None);
    QDir::setCurrent(previous);
    EXPECT_EQ(error, "Cannot import fonts or theme images without a working folder");
    EXPECT_TRUE(filesBelow(current.path()).empty());
    EXPECT_EQ(projectState(), before);
}

TEST_F(InterfaceFile, OldThemeImagesAndSkinProperties)
{
    const QByteArray oldSvg = "<stop style=\"stop-color:#fff\"/>";
    const QByteArray newSvg = "<stop stop-color=\"#fff\"/>";
    for (int version : {40, 41}) {
        SCOPED_TRACE(version);
        OldFile file;
        file.version = version;
        file.withTheme = true;
        file.iconBytes = oldSvg;
        file.skinProperties = [](Bytes& b) {
            b.i32(2);
            b.i32(1).tag("IntSkinProperty_start").tag("SkinProperty_start").str(QStringLiteral("radius"));
            b.str(QStringLiteral("Radius")).i32(16).i32(7).tag("SkinProperty_end");
            b.str(QStringLiteral("px")).i32(0).i32(50).str(QString()).tag("IntSkinProperty_end");
            b.i32(5).tag("ColourSkinProperty_start").tag("SkinProperty_start").str(QStringLiteral("colour"));
            b.str(QStringLiteral("Colour")).i32(10).i32(qint32(0xFF80FF00u)).tag("SkinProperty_end");
            b.tag("ColourSkinProperty_end");
        };
        const quint32 id = import(m_files.write(QStringLiteral("theme.dat"), file.bytes()), m_project.path());
        ASSERT_NE(id, None);
        const auto conf = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, id);
        const auto theme = object<InterfaceTheme>(InterfaceThemeArrayId, conf->getThemeId());
        ASSERT_TRUE(theme);
        EXPECT_TRUE(theme->name().isEmpty());
        ASSERT_EQ(theme->icons().count(4), 1u);
        const ThemeImageSourceLookup& icon = theme->icons().at(4);
        EXPECT_FALSE(icon.resourceId.isNull());
        EXPECT_EQ(icon.orientation, 2);
        const QByteArray expected = version == 40 ? newSvg : oldSvg;
        EXPECT_EQ(TestSupport::readAll(icon.path), expected);
        EXPECT_EQ(icon.md5, md5(expected));
        EXPECT_TRUE(projectResourceManager()->isUsed(icon.resourceId, ThemeImageResourceUse));
        const InterfaceSkin* skin = theme->getSkin(Interface::ThemedItemType::Button, QStringLiteral("Up"));
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->propertyValue(QStringLiteral("radius")), QVariant(7));
        const auto* radius = dynamic_cast<const IntSkinProperty*>(skin->property(QStringLiteral("radius")));
        ASSERT_TRUE(radius);
        EXPECT_EQ(radius->maximum(), 50);
        EXPECT_EQ(skin->propertyValue(QStringLiteral("colour")), QVariant(QStringLiteral("#80ff00")));
    }
}

TEST_F(InterfaceFile, BadFilesChangeNothingAndSayWhy)
{
    // Each file reads well up to its fault, after the font file and the theme images were written.
    const auto with = [](const std::function<void(OldFile&)>& change) {
        OldFile f;
        f.withFont = true;
        f.withTheme = true;
        f.iconBytes = pngBytes(Qt::blue);
        change(f);
        return f.bytes();
    };
    const auto property = [](std::function<void(Bytes&)> value) {
        return [value](Bytes& b) {
            b.i32(1).i32(4).tag("StringSkinProperty_start").tag("SkinProperty_start").str(QStringLiteral("k"));
            b.str(QStringLiteral("K"));
            value(b);
            b.tag("SkinProperty_end").tag("StringSkinProperty_end");
        };
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        std::string error;
    };
    const Case cases[] = {
        {"control type", with([](OldFile& f) { f.controlType = 9; }), "Found unknown control type"},
        {"control page", with([](OldFile& f) { f.controlPage = 99; }), "Cannot find correct page id"},
        {"target page", with([](OldFile& f) { f.targetPage = 99; }), "Cannot find correct page id"},
        {"default page", with([](OldFile& f) { f.defaultPage = 8; }), "Cannot find correct page id"},
        {"page switcher", with([](OldFile& f) { f.pageSwitcher = 5; }), "Cannot find correct page switcher id"},
        {"negative page count", with([](OldFile& f) { f.pageCount = -1; }), "Found a negative count"},
        {"page count", with([](OldFile& f) { f.pageCount = 30000; }), "Found a count larger than the file"},
        {"property kind", with([](OldFile& f) { f.skinProperties = [](Bytes& b) { b.i32(1).i32(9); }; }),
         "Found unknown skin property kind"},
        {"property count", with([](OldFile& f) { f.skinProperties = [](Bytes& b) { b.i32(0x7FFFFFFF); }; }),
         "Found a count larger than the file"},
        {"gigabyte bytes", with([&](OldFile& f) { f.skinProperties = property([](Bytes& b) { b.i32(29).i32(0x7FFFFFF0); }); }),
         "Found a size larger than the file"},
        {"gigabyte text", with([&](OldFile& f) { f.skinProperties = property([](Bytes& b) { b.i32(3).i32(-16); }); }),
         "Found a size larger than the file"},
        {"value type", with([&](OldFile& f) { f.skinProperties = property([](Bytes& b) { b.i32(5).i32(0); }); }),
         "Found an unsupported value type"},
        {"truncated", with([](OldFile&) {}).chopped(20), "Unexpected end of file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importError(c.bytes), c.error) << c.what;
    // Ids from 32768 up are i16 in their records and i32 where they are referred to.
    OldFile high;
    high.firstPageId = -2;
    high.controlPage = high.targetPage = high.defaultPage = 65534;
    EXPECT_NE(import(m_files.write(QStringLiteral("high.dat"), high.bytes()), m_project.path()), None);
    // The base file itself reads.
    EXPECT_NE(import(m_files.write(QStringLiteral("good.dat"), with([](OldFile&) {})), m_project.path()), None);
}

namespace {

template <class T>
T* added(quint32 arrayId, T* object, quint32& id)
{
    Archive::ObjectPtr p(object);
    id = Archive::INVALID_OBJECT;
    Archive::addObject(arrayId, id, p);
    return p.as<T>();
}

} // namespace

TEST_F(InterfaceFile, ARoundTripGivesNewIdsTheSameOrderAndRemappedReferences)
{
    const QByteArray splash = pngBytes(Qt::green, 8);
    const QByteArray icon = pngBytes(Qt::red);
    const QByteArray background = pngBytes(Qt::blue);
    const QUuid splashId = resource(splash);
    const QUuid iconId = resource(icon);
    const QUuid backgroundId = resource(background);
    const QString fontPath = m_project.write(QStringLiteral("picked/Brand Bold.ttf"), "brand font bytes");

    quint32 confId, themeId, fontId, p1, p2, s1, button, slider, picker, keypad, label, clock;
    {
        Archive::EditTransaction t;
        QUuid fontResource = editProjectResourceManager()->addFile(fontPath);
        auto* font = added(InterfaceFontArrayId, new InterfaceFont, fontId);
        font->setFamily(QStringLiteral("Brand"));
        font->setResourceId(fontResource);
        font->setPath(fontPath);

        auto* theme = added(InterfaceThemeArrayId, new InterfaceTheme, themeId);
        theme->setName(QStringLiteral("Night"));
        theme->setSplashImage(1, ThemeImageSourceLookup(splashId, projectResourceManager()->resourcePath(splashId), 1));
        theme->addIcon(ThemeImageSourceLookup(iconId, editProjectResourceManager()->resourcePath(iconId), 0));
        theme->addPageBackgroundImage(ThemeImageSourceLookup());
        theme->addPageBackgroundImage(
            ThemeImageSourceLookup(backgroundId, editProjectResourceManager()->resourcePath(backgroundId), 2));
        auto set = std::make_unique<InterfaceSkinSet>(Interface::ThemedItemType::Button);
        auto skin = std::make_unique<InterfaceSkin>(Interface::ThemedItemType::Button, QStringLiteral("Up"));
        skin->addProperty(std::make_unique<IntSkinProperty>(QStringLiteral("radius"), QStringLiteral("Radius"), 6,
                                                            QStringLiteral("px"), 0, 40, QStringLiteral("none")));
        skin->addProperty(std::make_unique<DoubleSkinProperty>(QStringLiteral("opacity"), QStringLiteral("Opacity"),
                                                               0.5, QString(), true, 0.0, 1.0, 0.1));
        skin->addProperty(std::make_unique<BoolSkinProperty>(QStringLiteral("bold"), QStringLiteral("Bold"), true));
        skin->addProperty(
            std::make_unique<ColourSkinProperty>(QStringLiteral("face"), QStringLiteral("Face"), QColor(Qt::yellow)));
        skin->setDuration(120);
        set->addSkin(std::move(skin));
        theme->setSkinSet(std::move(set));
        theme->setDefaultSkinName(Interface::ThemedItemType::Button, QStringLiteral("Up"));
        Gradient gradient;
        gradient.setStops({{0.0, RGBData(1, 2, 3)}, {1.0, RGBData(200, 100, 50)}});
        theme->setDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("gradient"),
                                      QVariant::fromValue(gradient));
        theme->setDefaultItemProperty(Interface::ThemedItemType::Keypad, QStringLiteral("style"),
                                      QVariant::fromValue(Interface::TextStyle::Raised));
        theme->setDefaultItemProperty(Interface::ThemedItemType::Label, QStringLiteral("size"), 14);

        auto* conf = added(InterfaceConfigurationArrayId, new InterfaceConfiguration, confId);
        conf->setUserName(QStringLiteral("Foyer"));
        conf->setResolution(1024, 768);
        conf->setOrientation(Interface::Orientation::Portrait);
        conf->setThemeId(themeId);
        conf->setFontId(Interface::FontSlot::Normal, fontId);
        conf->setUnlockCode(QStringLiteral("2468"));
        conf->setLockTimeout(60000);

        auto* page1 = added(InterfacePageArrayId, new InterfacePage, p1);
        auto* page2 = added(InterfacePageArrayId, new InterfacePage, p2);
        page1->setUserName(QStringLiteral("First"));
        page1->setIconKey(0);
        page2->setUserName(QStringLiteral("Second"));
        page2->setBackgroundImageKey(1);
        page2->setBackgroundGradient(gradient);
        for (auto* page : {page1, page2})
            page->setConfigurationId(confId);
        conf->insertPage(p2, -1);
        conf->insertPage(p1, 0);
        conf->insertPage(4000, -1); // names no page: not written
        conf->setDefaultPageId(p2);

        auto* switcher = added(InterfacePageSwitcherArrayId, new InterfacePageSwitcher, s1);
        switcher->setPageIds({p1, p2});
        switcher->setConfigurationId(confId);
        switcher->setButtonTextColour(QStringLiteral("#80ff0000"));
        switcher->setButtonHighlight(QStringLiteral("no colour"));
        switcher->setShowTime(true);
        conf->addPageSwitcher(s1);
        page2->setPageSwitcherId(s1);

        const auto place = [&](InterfaceControl* control, quint32 arrayPage, InterfacePage* page, quint32& id) {
            control->setPageId(arrayPage);
            control->setGeometry(QRect(int(page->getControlIds().size()) * 10, 5, 40, 30));
            control->setControlKey(QStringLiteral("key%1").arg(page->getControlIds().size()));
            added(InterfaceControlArrayId, control, id);
            page->addControl(id);
        };
        auto* b = new InterfaceButton;
        b->setButtonFunction(Interface::ButtonFunction::GoToPage);
        b->setTargetPageId(p2);
        b->setTransitionDuration(400);
        b->setImageKey(0);
        b->setCaption(QStringLiteral("Next"));
        place(b, p1, page1, button);
        auto* s = new InterfaceSlider;
        s->setUnit(InterfaceSlider::EightBit);
        s->setStartupValue(12);
        s->setLegacyValue(99);
        place(s, p1, page1, slider);
        auto* c = new InterfaceColourPicker;
        c->setStartupColour(QStringLiteral("#123456"));
        c->setLegacyColour(QStringLiteral("#abcdef"));
        place(c, p1, page1, picker);
        auto* k = new InterfaceKeypad;
        k->setMaxDigits(6);
        k->setButtonTextStyle(Interface::TextStyle::Sunken);
        place(k, p2, page2, keypad);
        auto* l = new InterfaceLabel;
        l->setCaption(QStringLiteral("Welcome"));
        l->setCaptionTextHorizontalAlignment(Qt::AlignLeft);
        place(l, p2, page2, label);
        auto* ck = new InterfaceClock;
        ck->setDigital(1);
        place(ck, p2, page2, clock);
        t.commit();
    }

    const QString path = write(confId);
    // The theme's name does not travel.
    EXPECT_FALSE(TestSupport::readAll(path).contains(QStringLiteral("Night").toUtf8()));

    const std::vector<quint32> before = projectState();
    const quint32 id = import(path, m_project.path());
    ASSERT_NE(id, None);
    const std::vector<quint32> after = projectState();
    EXPECT_EQ(after[0], before[0] + 1);
    EXPECT_EQ(after[1], before[1] + 2);
    EXPECT_EQ(after[2], before[2] + 1);
    EXPECT_EQ(after[3], before[3] + 6);
    EXPECT_EQ(after[4], before[4] + 1);
    EXPECT_EQ(after[5], before[5] + 1);

    const auto conf = object<InterfaceConfiguration>(InterfaceConfigurationArrayId, id);
    EXPECT_EQ(conf->getUserName(), QStringLiteral("Foyer"));
    EXPECT_EQ(conf->getOrientation(), Interface::Orientation::Portrait);
    EXPECT_EQ(conf->getScreenSize(), QSize(768, 1024));
    EXPECT_EQ(conf->getUnlockCode(), QStringLiteral("2468"));
    EXPECT_EQ(conf->getLockTimeout(), 60000);

    // Pages: new ids in the same order, every reference pointing at the new objects.
    ASSERT_EQ(conf->getPageIds().size(), 2u);
    const quint32 n1 = conf->getPageIds()[0];
    const quint32 n2 = conf->getPageIds()[1];
    for (quint32 n : {n1, n2})
        for (quint32 old : {p1, p2})
            EXPECT_NE(n, old);
    EXPECT_EQ(conf->getDefaultPageId(), n2);
    const auto page1 = object<InterfacePage>(InterfacePageArrayId, n1);
    const auto page2 = object<InterfacePage>(InterfacePageArrayId, n2);
    EXPECT_EQ(page1->getUserName(), QStringLiteral("First"));
    EXPECT_EQ(page2->getUserName(), QStringLiteral("Second"));
    EXPECT_EQ(page1->getConfigurationId(), id);
    EXPECT_NE(page1->getUserNumber(), page2->getUserNumber());
    EXPECT_EQ(page2->getBackgroundImageKey(), 1u);
    EXPECT_EQ(page2->getGradientRotation(), 0u);
    EXPECT_EQ(page2->getBackgroundGradient().getStops().size(), 2u);
    ASSERT_EQ(conf->getPageSwitcherIds().size(), 1u);
    const quint32 ns = *conf->getPageSwitcherIds().begin();
    EXPECT_NE(ns, s1);
    EXPECT_EQ(page1->getPageSwitcherId(), None);
    EXPECT_EQ(page2->getPageSwitcherId(), ns);
    const auto switcher = object<InterfacePageSwitcher>(InterfacePageSwitcherArrayId, ns);
    EXPECT_EQ(switcher->getPageIds(), (std::vector<quint32>{n1, n2}));
    EXPECT_EQ(switcher->getButtonTextColour(), QStringLiteral("#ff0000"));
    EXPECT_EQ(switcher->getButtonHighlight(), QStringLiteral("#000000"));
    EXPECT_TRUE(switcher->isShowingTime());

    // Controls: the same order on each page, of the same types, on the new pages.
    const std::vector<Interface::ControlType> types1 = {Interface::ControlType::Button, Interface::ControlType::Slider,
                                                         Interface::ControlType::ColourPicker};
    const std::vector<Interface::ControlType> types2 = {Interface::ControlType::Keypad, Interface::ControlType::Label,
                                                         Interface::ControlType::Clock};
    for (const auto& [page, types] : {std::pair(page1, types1), std::pair(page2, types2)}) {
        ASSERT_EQ(page->getControlIds().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const auto control = object<InterfaceControl>(InterfaceControlArrayId, page->getControlIds()[i]);
            ASSERT_TRUE(control);
            EXPECT_EQ(control->controlType(), types[i]);
            EXPECT_EQ(control->getPageId(), page->objectId);
            EXPECT_EQ(control->getGeometry(), QRect(int(i) * 10, 5, 40, 30));
            EXPECT_EQ(control->getControlKey(), QStringLiteral("key%1").arg(i));
            for (quint32 old : {button, slider, picker, keypad, label, clock})
                EXPECT_NE(control->objectId, old);
        }
    }
    const auto b = object<InterfaceButton>(InterfaceControlArrayId, page1->getControlIds()[0]);
    EXPECT_EQ(b->getTargetPageId(), n2);
    EXPECT_EQ(b->getTransitionDuration(), 400u);
    EXPECT_EQ(b->getCaption(), QStringLiteral("Next"));
    const auto s = object<InterfaceSlider>(InterfaceControlArrayId, page1->getControlIds()[1]);
    EXPECT_EQ(s->getUnit(), InterfaceSlider::EightBit);
    EXPECT_EQ(s->getMaximum(), 255);
    EXPECT_EQ(s->getLegacyValue(), 99);
    EXPECT_EQ(s->getStartupValue(), InterfaceSlider().getStartupValue());
    const auto c = object<InterfaceColourPicker>(InterfaceControlArrayId, page1->getControlIds()[2]);
    EXPECT_EQ(c->getLegacyColour(), QStringLiteral("#abcdef"));
    EXPECT_EQ(c->getStartupColour(), InterfaceColourPicker().getStartupColour());
    const auto k = object<InterfaceKeypad>(InterfaceControlArrayId, page2->getControlIds()[0]);
    EXPECT_EQ(k->getMaxDigits(), 6);
    EXPECT_EQ(k->getButtonTextStyle(), Interface::TextStyle::Sunken);
    const auto l = object<InterfaceLabel>(InterfaceControlArrayId, page2->getControlIds()[1]);
    EXPECT_EQ(l->getCaption(), QStringLiteral("Welcome"));
    EXPECT_EQ(l->getCaptionTextHorizontalAlignment(), Qt::Alignment(Qt::AlignLeft));
    EXPECT_TRUE(object<InterfaceClock>(InterfaceControlArrayId, page2->getControlIds()[2])->isDigital());

    // The theme: a new, nameless theme whose images are resources of the project.
    EXPECT_NE(conf->getThemeId(), themeId);
    const auto theme = object<InterfaceTheme>(InterfaceThemeArrayId, conf->getThemeId());
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->name().isEmpty());
    EXPECT_TRUE(theme->getSplashImage(1).isValid());
    EXPECT_FALSE(theme->getSplashImage(1).resourceId.isNull());
    EXPECT_EQ(QImage(theme->getSplashImage(1).path).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_FALSE(theme->getSplashImage(2).isValid());
    EXPECT_EQ(theme->icons().at(0).resourceId, iconId); // equal bytes share the resource
    EXPECT_EQ(theme->pageBackgroundImages().at(1).resourceId, backgroundId);
    EXPECT_EQ(theme->pageBackgroundImages().at(1).orientation, 2);
    EXPECT_FALSE(theme->pageBackgroundImages().at(0).isValid());
    const InterfaceSkin* skin = theme->getDefaultSkin(Interface::ThemedItemType::Button);
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->name(), QStringLiteral("Up"));
    EXPECT_EQ(skin->duration(), 120);
    EXPECT_EQ(skin->propertyValue(QStringLiteral("radius")), QVariant(6));
    EXPECT_EQ(skin->propertyValue(QStringLiteral("opacity")), QVariant(0.5));
    EXPECT_EQ(skin->propertyValue(QStringLiteral("bold")), QVariant(true));
    EXPECT_EQ(skin->propertyValue(QStringLiteral("face")), QVariant(QStringLiteral("#ffff00")));
    EXPECT_EQ(static_cast<const IntSkinProperty*>(skin->property(QStringLiteral("radius")))->specialValueText(),
              QStringLiteral("none"));
    EXPECT_EQ(theme->getDefaultItemProperty(Interface::ThemedItemType::Button, QStringLiteral("gradient")).value<Gradient>(),
              page2->getBackgroundGradient());
    EXPECT_EQ(theme->getDefaultItemProperty(Interface::ThemedItemType::Keypad, QStringLiteral("style")).toInt(),
              int(Interface::TextStyle::Raised));
    EXPECT_EQ(theme->getDefaultItemProperty(Interface::ThemedItemType::Label, QStringLiteral("size")), QVariant(14));

    // The font: its file under its own name in the fonts folder, a resource used by fonts.
    const auto font = object<InterfaceFont>(InterfaceFontArrayId, conf->getFontId(Interface::FontSlot::Normal));
    ASSERT_TRUE(font);
    EXPECT_NE(font->objectId, fontId);
    EXPECT_EQ(font->getFamily(), QStringLiteral("Brand"));
    EXPECT_EQ(font->getPath(), QDir(m_project.path()).filePath(QStringLiteral("interfacefonts/Brand Bold.ttf")));
    EXPECT_EQ(TestSupport::readAll(font->getPath()), "brand font bytes");
    EXPECT_TRUE(projectResourceManager()->isUsed(font->getResourceId(), 8));
}

TEST_F(InterfaceFile, ExportErrorsLeaveThePreviousFile)
{
    InterfaceConfiguration c;
    c.setUserName(QStringLiteral("Lobby"));
    c.setResolution(800, 480);
    const quint32 id = add(InterfaceConfigurationArrayId, c);
    EXPECT_EQ(exportError(m_files.filePath(QStringLiteral("no/such/folder/out.dat")), id), "Unable to open file");
    EXPECT_FALSE(QFileInfo::exists(m_files.filePath(QStringLiteral("no"))));

    const QString path = write(id);
    const QByteArray previous = TestSupport::readAll(path);
    {
        // More fonts than the one-byte count holds.
        Archive::EditTransaction t;
        auto* conf = Archive::editObject(InterfaceConfigurationArrayId, id).as<InterfaceConfiguration>();
        for (int slot = 0; slot < 128; ++slot)
            conf->setFontId(Interface::FontSlot(slot), quint32(slot));
        t.commit();
    }
    EXPECT_EQ(exportError(path, id), "Too many fonts for an interface file");
    EXPECT_BYTES_EQ(TestSupport::readAll(path), previous);

    // More pages than the 16-bit count holds (one page, named again and again).
    const quint32 page = add(InterfacePageArrayId, InterfacePage());
    {
        Archive::EditTransaction t;
        auto* conf = Archive::editObject(InterfaceConfigurationArrayId, id).as<InterfaceConfiguration>();
        conf->setFontId(Interface::FontSlot(127), None);
        for (int i = 0; i < 32768; ++i)
            conf->insertPage(page, -1);
        t.commit();
    }
    EXPECT_EQ(exportError(path, id), "Too many pages for an interface file");
    EXPECT_BYTES_EQ(TestSupport::readAll(path), previous);
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.dat")});
}
