#include "util/interface/InterfaceStreamer.h"

#include "archive/ArchiveAccess.h"
#include "os/DurableSave.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "interface/InterfacePageSwitcher.h"
#include "interface/InterfaceTheme.h"
#include "model/Gradient.h"
#include "nimbet_core/Assert.h"
#include "util/ThemeUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

namespace {

using Interface::ButtonFunction;
using Interface::ThemedItemType;

constexpr quint32 None = 0xFFFFFFFFu;
// Font files and theme images larger than these are not read into memory.
constexpr qint64 MaxFontFileBytes = qint64(128) << 20;
constexpr qint64 MaxImageFileBytes = qint64(64) << 20;
// QString and QByteArray counts of this value mean a null value.
constexpr quint32 NullCount = 0xFFFFFFFFu;
// A QColor at stream version 6 that is not valid.
constexpr quint32 InvalidColour = 0x49000000u;
// Usage bits of the project's resources.
constexpr quint32 FontResourceUse = 8;

// Stream version 6 (Qt 3.3) numbers of the value types a theme holds.
enum Qt3Type : quint32 {
    Qt3Invalid = 0,
    Qt3String = 3,
    Qt3StringList = 4,
    Qt3Rect = 8,
    Qt3Size = 9,
    Qt3Color = 10,
    Qt3Point = 14,
    Qt3Int = 16,
    Qt3UInt = 17,
    Qt3Bool = 18,
    Qt3Double = 19,
    Qt3ByteArray = 29,
    Qt3LongLong = 33,
    Qt3ULongLong = 34,
};

// The version from which each field or record form exists.
namespace Since {
constexpr int Md5 = 1;
constexpr int PortraitSplash = 2;
constexpr int PlainOrientation = 3;
constexpr int SwitcherReserved = 4;
constexpr int UnlockCode = 5;
constexpr int UnlockFunction = 6;
constexpr int Scaling = 7;
constexpr int GradientRotation = 8;
constexpr int TextLayout = 9;
constexpr int KeypadMaxWidth = 10;
constexpr int ColourPickerLayout = 11;
constexpr int ShowPageNames = 12;
constexpr int ControlImages = 13;
constexpr int GradientFlag = 14;
constexpr int StartupSkin = 15;
constexpr int SkinImages = 16;
constexpr int DateTime = 17;
constexpr int HideCharacters = 18;
constexpr int SkippedFields = 19;
constexpr int NoPageUserNumber = 21;
constexpr int PlainWordWrap = 30;
constexpr int Alignments = 41;
constexpr int KeypadAlignments = 42;
constexpr int FontBlock = 50;
constexpr int FontFileName = 51;
constexpr int FontSlots = 60;
constexpr int Resolution = 80;
constexpr int LookupTags = 100;
} // namespace Since
constexpr int LastSkippedFields = 49;
constexpr int LastOldStopColour = 40;

[[noreturn]] void fail(const char* message)
{
    throw std::runtime_error(message);
}

QString colourText(quint32 rgb)
{
    return QColor::fromRgb(QRgb(rgb | 0xFF000000u)).name();
}

quint32 colourValue(const QString& text)
{
    const QColor colour = QColor::fromString(text);
    return colour.isValid() ? quint32(colour.rgb()) | 0xFF000000u : InvalidColour;
}

QByteArray readWholeFile(const QString& path, qint64 limit)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > limit)
        return QByteArray();
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit)
        return QByteArray();
    if (data.isNull())
        data = QByteArray(""); // an empty file is still a file
    return data;
}

QByteArray md5Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// The file of a theme image: its resource through the project's resources, else its path.
QString imageFilePath(const ThemeImageSourceLookup& lookup)
{
    if (lookup.resourceId.isNull())
        return lookup.path;
    const auto resources = projectResourceManager();
    return resources ? resources->resourcePath(lookup.resourceId) : QString();
}

template <class T>
Archive::ConstObjectPtr<T> lookUp(quint32 arrayId, quint32 id)
{
    if (id == None)
        return Archive::ConstObjectPtr<T>();
    return Archive::ConstObjectPtr<T>(Archive::getObjectInContext(arrayId, id));
}

// The lowest free user numbers (from 1) of the objects of one array in the calling edit.
class UserNumbers {
public:
    template <class T>
    static UserNumbers of(quint32 arrayId)
    {
        UserNumbers numbers;
        Archive::ObjectIterator<T> it(Archive::getArrayInContext(arrayId));
        while (it.next())
            numbers.m_used.insert(it.current()->getUserNumber());
        return numbers;
    }
    qint32 next()
    {
        while (m_used.count(m_next))
            ++m_next;
        m_used.insert(m_next);
        return m_next;
    }

private:
    std::set<qint32> m_used;
    qint32 m_next = 1;
};

quint32 nextInterfaceFontNumber()
{
    quint32 highest = 0;
    Archive::ObjectIterator<InterfaceFont> it(Archive::getArrayInContext(InterfaceFontArrayId));
    while (it.next())
        highest = std::max(highest, it.current()->getNumber());
    return highest + 1;
}

} // namespace

QString sanitisedFontFileName(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    text = text.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : std::as_const(text)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"|?*").contains(c))
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.')))
        clean.remove(0, 1);
    if (clean.size() > 200)
        clean = clean.left(200);
    return clean.isEmpty() ? QStringLiteral("font.ttf") : clean;
}

// ---- InterfaceStreamFile ------------------------------------------------------------------------

InterfaceStreamFile::InterfaceStreamFile() = default;

InterfaceStreamFile::~InterfaceStreamFile()
{
    m_stream.reset();
    if (auto* save = qobject_cast<QSaveFile*>(m_file.get()); save && save->isOpen())
        save->cancelWriting();
    m_file.reset();
}

void InterfaceStreamFile::open(int mode, const QString& path)
{
    NIMBET_TRAP(m_file && m_file->isOpen());
    m_mode = mode;
    if (mode == Mode_WRITE) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            fail("Unable to open file");
        m_file = std::move(file);
        m_stream = std::make_unique<QDataStream>(m_file.get());
        m_stream->setVersion(QDataStream::Qt_3_3);
        writeHeader();
    } else if (mode == Mode_READ) {
        auto file = std::make_unique<QFile>(path);
        if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly))
            fail("Unable to open file");
        m_file = std::move(file);
        m_stream = std::make_unique<QDataStream>(m_file.get());
        m_stream->setVersion(QDataStream::Qt_3_3);
        readHeader();
    } else {
        fail("Invalid streaming mode");
    }
}

void InterfaceStreamFile::commit()
{
    auto* save = qobject_cast<QSaveFile*>(m_file.get());
    if (!save || m_stream->status() != QDataStream::Ok)
        fail("Unable to write file");
    m_stream.reset();
    if (!DurableSave::commit(*save))
        fail("Unable to write file");
}

void InterfaceStreamFile::writeHeader()
{
    NIMBET_ASSERT(m_mode == Mode_WRITE);
    m_version = CurrentVersion;
    *m_stream << qint64(Magic) << qint32(m_version);
}

void InterfaceStreamFile::readHeader()
{
    NIMBET_ASSERT(m_mode == Mode_READ);
    qint64 magic = 0;
    *m_stream >> magic;
    if (m_stream->status() != QDataStream::Ok || magic != Magic)
        fail("Unrecognised file header");
    qint32 version = 0;
    *m_stream >> version;
    if (m_stream->status() != QDataStream::Ok)
        fail("Unexpected end of file");
    if (quint32(version) > quint32(CurrentVersion))
        fail("File format is a future version");
    m_version = version;
}

qint64 InterfaceStreamFile::remaining() const
{
    return m_file ? std::max<qint64>(0, m_file->size() - m_file->pos()) : 0;
}

void InterfaceStreamFile::check()
{
    if (m_stream->status() != QDataStream::Ok)
        fail("Unexpected end of file");
}

void InterfaceStreamFile::writeTag(const char* tag)
{
    m_stream->writeRawData(tag, int(std::strlen(tag)));
}

void InterfaceStreamFile::expectTag(const char* tag)
{
    const int length = int(std::strlen(tag));
    QByteArray read(length, '\0');
    if (m_stream->readRawData(read.data(), length) != length || std::memcmp(read.constData(), tag, size_t(length)) != 0)
        throw std::runtime_error(std::string("Failed to find expected tag ") + tag);
}

template <typename T>
T InterfaceStreamFile::readChecked()
{
    T v = 0;
    *m_stream >> v;
    check();
    return v;
}

qint8 InterfaceStreamFile::readI8() { return readChecked<qint8>(); }
qint16 InterfaceStreamFile::readI16() { return readChecked<qint16>(); }
qint32 InterfaceStreamFile::readI32() { return readChecked<qint32>(); }
qint64 InterfaceStreamFile::readI64() { return readChecked<qint64>(); }
double InterfaceStreamFile::readF64() { return readChecked<double>(); }

bool InterfaceStreamFile::readCountedData(QByteArray& data, bool wholeUtf16)
{
    const quint32 count = quint32(readI32());
    if (count == NullCount)
        return false;
    if (qint64(count) > remaining() || count > quint32(std::numeric_limits<int>::max()))
        fail("Found a size larger than the file");
    if (wholeUtf16 && count % 2 != 0)
        fail("Found a damaged text");
    data = QByteArray(qsizetype(count), Qt::Uninitialized);
    if (m_stream->readRawData(data.data(), int(count)) != int(count))
        fail("Unexpected end of file");
    return true;
}

QByteArray InterfaceStreamFile::readBytes()
{
    QByteArray data;
    if (!readCountedData(data, false))
        return QByteArray();
    if (data.isNull())
        data = QByteArray("");
    return data;
}

QString InterfaceStreamFile::readString()
{
    QByteArray data;
    if (!readCountedData(data, true))
        return QString();
    QString text(data.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(quint16(quint8(data[2 * i]) << 8 | quint8(data[2 * i + 1])));
    return text;
}

QString InterfaceStreamFile::readColour()
{
    return colourText(quint32(readI32()));
}

QRect InterfaceStreamFile::readRect()
{
    const qint32 left = readI32();
    const qint32 top = readI32();
    const qint32 right = readI32();
    const qint32 bottom = readI32();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QVariant InterfaceStreamFile::readVariant()
{
    const quint32 type = quint32(readI32());
    switch (type) {
    case Qt3Invalid:
        readString(); // an invalid value carries an empty text
        return QVariant();
    case Qt3String:
        return readString();
    case Qt3StringList: {
        const quint32 count = readCount32(4);
        QStringList list;
        for (quint32 i = 0; i < count; ++i)
            list.append(readString());
        return list;
    }
    case Qt3Rect:
        return readRect();
    case Qt3Size: {
        const qint32 w = readI32();
        return QSize(w, readI32());
    }
    case Qt3Color:
        return readColour();
    case Qt3Point: {
        const qint32 x = readI32();
        return QPoint(x, readI32());
    }
    case Qt3Int:
        return readI32();
    case Qt3UInt:
        return quint32(readI32());
    case Qt3Bool:
        return readFlag();
    case Qt3Double:
        return readF64();
    case Qt3ByteArray:
        return readBytes();
    case Qt3LongLong:
        return readI64();
    case Qt3ULongLong:
        return quint64(readI64());
    default:
        fail("Found an unsupported value type");
    }
}

QByteArray InterfaceStreamFile::readPng()
{
    if (readI32() == 0)
        return QByteArray();
    // The PNG has no length of its own here: walk its chunks up to IEND, each length checked
    // against the rest of the file.
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    QByteArray png(8, Qt::Uninitialized);
    if (m_stream->readRawData(png.data(), 8) != 8 || std::memcmp(png.constData(), signature, 8) != 0)
        fail("Found an unreadable image");
    for (;;) {
        char head[8];
        if (m_stream->readRawData(head, 8) != 8)
            fail("Unexpected end of file");
        const quint32 length = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16
                               | quint32(quint8(head[2])) << 8 | quint8(head[3]);
        if (length > 0x7FFFFFFFu || qint64(length) + 4 > remaining())
            fail("Found a size larger than the file");
        const qsizetype at = png.size();
        png.append(head, 8);
        png.resize(at + 8 + qsizetype(length) + 4);
        if (m_stream->readRawData(png.data() + at + 8, int(length) + 4) != int(length) + 4)
            fail("Unexpected end of file");
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            return png;
    }
}

quint32 InterfaceStreamFile::checkedCount(qint64 count, qint64 minRecordBytes) const
{
    if (count < 0)
        fail("Found a negative count");
    if (count * minRecordBytes > remaining())
        fail("Found a count larger than the file");
    return quint32(count);
}

quint32 InterfaceStreamFile::readCount16(qint64 minRecordBytes)
{
    return checkedCount(readI16(), minRecordBytes);
}

quint32 InterfaceStreamFile::readCount32(qint64 minRecordBytes)
{
    return checkedCount(readI32(), minRecordBytes);
}

void InterfaceStreamFile::writeI8(qint32 value) { *m_stream << qint8(value); }
void InterfaceStreamFile::writeI16(qint32 value) { *m_stream << qint16(value); }
void InterfaceStreamFile::writeI32(qint32 value) { *m_stream << value; }
void InterfaceStreamFile::writeF64(double value) { *m_stream << value; }
void InterfaceStreamFile::writeString(const QString& value) { *m_stream << value; }
void InterfaceStreamFile::writeBytes(const QByteArray& value) { *m_stream << value; }
void InterfaceStreamFile::writeColour(const QString& colourText) { *m_stream << colourValue(colourText); }

void InterfaceStreamFile::writeRect(const QRect& rect)
{
    *m_stream << qint32(rect.left()) << qint32(rect.top()) << qint32(rect.right()) << qint32(rect.bottom());
}

void InterfaceStreamFile::writeVariant(const QVariant& value)
{
    QDataStream& s = *m_stream;
    const int id = value.metaType().id();
    switch (id) {
    case QMetaType::QString:
        s << quint32(Qt3String) << value.toString();
        return;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        s << quint32(Qt3StringList) << quint32(list.size());
        for (const QString& text : list)
            s << text;
        return;
    }
    case QMetaType::QRect:
        s << quint32(Qt3Rect);
        writeRect(value.toRect());
        return;
    case QMetaType::QSize:
        s << quint32(Qt3Size) << qint32(value.toSize().width()) << qint32(value.toSize().height());
        return;
    case QMetaType::QColor:
        // Colours travel as colour text.
        s << quint32(Qt3String) << value.value<QColor>().name();
        return;
    case QMetaType::QPoint:
        s << quint32(Qt3Point) << qint32(value.toPoint().x()) << qint32(value.toPoint().y());
        return;
    case QMetaType::Int:
        s << quint32(Qt3Int) << qint32(value.toInt());
        return;
    case QMetaType::UInt:
        s << quint32(Qt3UInt) << quint32(value.toUInt());
        return;
    case QMetaType::Bool:
        s << quint32(Qt3Bool) << qint8(value.toBool() ? 1 : 0);
        return;
    case QMetaType::Double:
        s << quint32(Qt3Double) << value.toDouble();
        return;
    case QMetaType::QByteArray:
        s << quint32(Qt3ByteArray) << value.toByteArray();
        return;
    case QMetaType::LongLong:
        s << quint32(Qt3LongLong) << qint64(value.toLongLong());
        return;
    case QMetaType::ULongLong:
        s << quint32(Qt3ULongLong) << quint64(value.toULongLong());
        return;
    default:
        break;
    }
    if (value.metaType().flags() & QMetaType::IsEnumeration) {
        // An enumeration (a text style) keeps its number.
        s << quint32(Qt3Int) << qint32(value.toInt());
        return;
    }
    // What stream version 6 cannot hold is written as an invalid value, as Qt writes it.
    s << quint32(Qt3Invalid) << QString();
}

void InterfaceStreamFile::writeImageFile(const QString& path)
{
    QImage image;
    const QByteArray data = readWholeFile(path, MaxImageFileBytes);
    if (!data.isEmpty())
        image.loadFromData(data);
    if (image.isNull())
        *m_stream << qint32(0);
    else
        *m_stream << image;
}

// ---- Writing ------------------------------------------------------------------------------------

namespace {

class Writer {
public:
    explicit Writer(InterfaceStreamFile& file) : f(file) {}

    void gradient(const Gradient& g)
    {
        f.writeString(g.getName());
        f.writeI32(qint32(g.getStops().size()));
        for (const GradientStop& stop : g.getStops()) {
            f.writeF64(stop.position);
            const RGBData& c = stop.colour;
            f.stream() << (c.componentWord == RGBData::NoColour
                               ? InvalidColour
                               : 0xFF000000u | quint32(c.red) << 16 | quint32(c.green) << 8 | c.blue);
        }
    }

    void header(const InterfaceConfiguration& c)
    {
        f.writeTag("ConfigurationHeader_start");
        f.writeString(c.getUserName());
        f.writeI8(qint32(c.getOrientation()));
        f.writeI16(c.getResolution().width());
        f.writeI16(c.getResolution().height());
        const auto& fonts = c.getFonts();
        if (fonts.size() > 127)
            fail("Too many fonts for an interface file");
        f.writeI8(qint32(fonts.size()));
        const auto resources = projectResourceManager();
        for (const auto& [slot, fontId] : fonts) {
            f.writeI8(slot);
            QString name;
            QString fileName;
            QByteArray contents;
            if (const auto font = lookUp<InterfaceFont>(InterfaceFontArrayId, fontId)) {
                const QString path = resources && !font->getResourceId().isNull()
                                         ? resources->resourcePath(font->getResourceId())
                                         : QString();
                if (!path.isEmpty())
                    fileName = QFileInfo(path).fileName();
                contents = readWholeFile(path, MaxFontFileBytes);
                if (!contents.isNull())
                    name = font->getFamily();
            }
            f.writeString(name);
            f.writeString(fileName);
            f.writeBytes(contents);
        }
        f.writeTag("ConfigurationHeader_end");
    }

    void imageMap(const InterfaceTheme::ImageMap& images)
    {
        f.writeI16(qint32(images.size()));
        for (const auto& [key, lookup] : images) {
            f.writeI16(qint32(key));
            f.writeTag("ThemeImageSourceLookup_start");
            f.writeBytes(readWholeFile(imageFilePath(lookup), MaxImageFileBytes));
            f.writeBytes(lookup.md5);
            f.writeI32(lookup.orientation);
            f.writeTag("ThemeImageSourceLookup_end");
        }
    }

    void skinPropertyKey(const SkinPropertyKey& key)
    {
        f.writeTag("SkinPropertyKey_start");
        f.writeI32(qint32(key.itemType));
        f.writeString(key.key);
        f.writeTag("SkinPropertyKey_end");
    }

    void skinProperty(const SkinProperty& p)
    {
        static const char* const tags[][2] = {
            {"IntSkinProperty_start", "IntSkinProperty_end"},
            {"DoubleSkinProperty_start", "DoubleSkinProperty_end"},
            {"BoolSkinProperty_start", "BoolSkinProperty_end"},
            {"StringSkinProperty_start", "StringSkinProperty_end"},
            {"ColourSkinProperty_start", "ColourSkinProperty_end"},
            {"ImageSkinProperty_start", "ImageSkinProperty_end"},
        };
        const int kind = p.kind();
        f.writeI32(kind);
        f.writeTag(tags[kind - 1][0]);
        f.writeTag("SkinProperty_start");
        f.writeString(p.key());
        f.writeString(p.displayName());
        f.writeVariant(p.value());
        f.writeTag("SkinProperty_end");
        if (const auto* i = dynamic_cast<const IntSkinProperty*>(&p)) {
            f.writeString(i->unit());
            f.writeI32(i->minimum());
            f.writeI32(i->maximum());
            f.writeString(i->specialValueText());
        } else if (const auto* d = dynamic_cast<const DoubleSkinProperty*>(&p)) {
            f.writeString(d->unit());
            f.writeF64(d->minimum());
            f.writeF64(d->maximum());
            f.writeF64(d->singleStep());
        }
        f.writeTag(tags[kind - 1][1]);
    }

    void skin(const InterfaceSkin& skin)
    {
        f.writeTag("Skin_start");
        f.writeString(skin.name());
        f.writeI32(qint32(skin.itemType()));
        int count = 0;
        for (const auto& [key, property] : skin.properties())
            count += property && property->kind() >= 1 && property->kind() <= 6 ? 1 : 0;
        f.writeI32(count);
        for (const auto& [key, property] : skin.properties())
            if (property && property->kind() >= 1 && property->kind() <= 6)
                skinProperty(*property);
        f.writeTag("SkinTransition_start");
        f.writeI32(skin.duration());
        f.writeI32(skin.easing());
        f.writeTag("SkinTransition_end");
        f.writeTag("Skin_end");
    }

    void theme(const InterfaceTheme& theme)
    {
        f.writeTag("Theme_start");
        f.writeImageFile(imageFilePath(theme.getSplashImage(1)));
        f.writeImageFile(imageFilePath(theme.getSplashImage(2)));
        imageMap(theme.pageBackgroundImages());
        imageMap(theme.icons());
        imageMap(theme.controlImages());
        imageMap(theme.skinImages());
        f.writeI16(qint32(theme.skinImageUses().size()));
        for (const auto& [key, imageKeys] : theme.skinImageUses()) {
            skinPropertyKey(key);
            f.writeI16(qint32(imageKeys.size()));
            for (quint32 imageKey : imageKeys)
                f.writeI16(qint32(imageKey));
        }
        int sets = 0;
        for (const auto& [type, set] : theme.skinSets())
            sets += set ? 1 : 0;
        f.writeI32(sets);
        for (const auto& [type, set] : theme.skinSets()) {
            if (!set)
                continue;
            f.writeTag("SkinSet_start");
            f.writeI32(qint32(type));
            f.writeI32(qint32(set->skins().size()));
            for (const auto& [name, s] : set->skins())
                skin(*s);
            f.writeTag("SkinSet_end");
        }
        f.writeI32(qint32(theme.defaultSkinNames().size()));
        for (const auto& [type, name] : theme.defaultSkinNames()) {
            f.writeI32(qint32(type));
            f.writeString(name);
        }
        f.writeI32(qint32(theme.defaultItemProperties().size()));
        for (const auto& [type, properties] : theme.defaultItemProperties()) {
            f.writeI32(qint32(type));
            f.writeI32(qint32(properties.size()));
            for (const auto& [name, value] : properties) {
                f.writeString(name);
                if (value.metaType() == QMetaType::fromType<Gradient>()) {
                    f.writeI8(1);
                    gradient(value.value<Gradient>());
                } else {
                    f.writeI8(0);
                    f.writeVariant(value);
                }
            }
        }
        f.writeTag("Theme_end");
    }

    void navigationButtons(const NavigationButtons& buttons)
    {
        f.writeTag("NavButtons_start");
        f.writeI8(qint32(buttons.position));
        f.writeI8(qint32(buttons.alignment));
        f.writeI32(qint32(buttons.functions.size()));
        for (ButtonFunction function : buttons.functions)
            f.writeI8(qint32(function));
        f.writeTag("NavButtons_end");
    }

    void page(const InterfacePage& p)
    {
        f.writeTag("Page_start");
        f.writeString(p.getUserName());
        f.writeI32(qint32(p.getIconKey()));
        f.writeString(p.getBackgroundColour());
        gradient(p.getBackgroundGradient());
        f.writeI32(qint32(p.getGradientRotation()));
        f.writeI32(qint32(p.getBackgroundImageKey()));
        f.writeI8(qint32(p.getBackgroundImageScaling()));
        f.writeI32(qint32(p.getPageSwitcherId()));
        f.writeString(p.getLayoutName());
        navigationButtons(p.getNavigationButtons());
        f.writeTag("Page_end");
    }

    void controlBase(const InterfaceControl& c)
    {
        f.writeTag("Control_start");
        f.writeI32(qint32(c.getPageId()));
        f.writeRect(c.getGeometry());
        f.writeString(c.getControlKey());
        f.writeString(c.getCaption());
        f.writeString(c.getStartupSkin());
        f.writeTag("Control_end");
    }

    void alignments(Qt::Alignment h, Qt::Alignment v)
    {
        f.writeI32(qint32(h.toInt()));
        f.writeI32(qint32(v.toInt()));
    }

    void control(const InterfaceControl& c)
    {
        switch (c.controlType()) {
        case Interface::ControlType::Button: {
            const auto& b = static_cast<const InterfaceButton&>(c);
            f.writeTag("Button_start");
            controlBase(b);
            f.writeI32(qint32(b.getImageKey()));
            f.writeI8(b.getActuation() == InterfaceButton::Maintained ? 1 : 0);
            f.writeI32(qint32(b.getHeldTimeout()));
            f.writeI32(qint32(b.getRepeatInterval()));
            const ButtonFunction function = b.getButtonFunction();
            f.writeI8(qint32(function));
            if (function == ButtonFunction::GoToPage)
                f.writeI32(qint32(b.getTargetPageId()));
            if (InterfaceButton::hasTransition(function)) {
                f.writeI8(qint32(b.getPageTransition()));
                f.writeI32(qint32(b.getTransitionDuration()));
            } else if (function == ButtonFunction::SetBrightness) {
                f.writeI8(b.getLevel());
            }
            f.writeI8(b.getIrSlot(InterfaceControl::ButtonPress));
            f.writeI32(qint32(b.getFontSize()));
            f.writeI8(b.getWordWrap() ? 1 : 0);
            alignments(b.getCaptionTextHorizontalAlignment(), b.getCaptionTextVerticalAlignment());
            f.writeTag("Button_end");
            break;
        }
        case Interface::ControlType::Slider: {
            const auto& s = static_cast<const InterfaceSlider&>(c);
            f.writeTag("Slider_start");
            controlBase(s);
            f.writeI8(s.isShowingValue() ? 1 : 0);
            f.writeI8(s.getUnit());
            f.writeString(s.getValueSuffix());
            f.writeI32(s.getMinimum());
            f.writeI32(s.getMaximum());
            f.writeI32(s.getLegacyValue());
            f.writeI8(s.getIrSlot(InterfaceControl::SliderIncrement));
            f.writeI8(s.getIrSlot(InterfaceControl::SliderDecrement));
            f.writeI32(qint32(s.getCaptionFontSize()));
            f.writeI32(qint32(s.getValueFontSize()));
            f.writeI8(s.getWordWrap() ? 1 : 0);
            f.writeF64(s.getHandleSize());
            f.writeI32(qint32(s.getSpacing()));
            alignments(s.getCaptionTextHorizontalAlignment(), s.getCaptionTextVerticalAlignment());
            alignments(s.getValueTextHorizontalAlignment(), s.getValueTextVerticalAlignment());
            f.writeTag("Slider_end");
            break;
        }
        case Interface::ControlType::ColourPicker: {
            const auto& p = static_cast<const InterfaceColourPicker&>(c);
            f.writeTag("ColourPicker_start");
            controlBase(p);
            f.writeColour(p.getLegacyColour());
            f.writeI32(qint32(p.getCaptionFontSize()));
            f.writeI8(p.getWordWrap() ? 1 : 0);
            f.writeI32(qint32(p.getSpacing()));
            alignments(p.getCaptionTextHorizontalAlignment(), p.getCaptionTextVerticalAlignment());
            f.writeTag("ColourPicker_end");
            break;
        }
        case Interface::ControlType::Keypad: {
            const auto& k = static_cast<const InterfaceKeypad&>(c);
            f.writeTag("Keypad_start");
            controlBase(k);
            f.writeI32(k.getMaxDigits());
            f.writeI8(k.isHidingCharacters() ? 1 : 0);
            f.writeI8(qint32(k.getDisplayTextStyle()));
            f.writeI8(qint32(k.getButtonTextStyle()));
            alignments(k.getCaptionTextHorizontalAlignment(), k.getCaptionTextVerticalAlignment());
            f.writeTag("Keypad_end");
            break;
        }
        case Interface::ControlType::Label: {
            const auto& l = static_cast<const InterfaceLabel&>(c);
            f.writeTag("Label_start");
            controlBase(l);
            f.writeI32(qint32(l.getFontSize()));
            f.writeI8(l.getWordWrap() ? 1 : 0);
            alignments(l.getCaptionTextHorizontalAlignment(), l.getCaptionTextVerticalAlignment());
            f.writeTag("Label_end");
            break;
        }
        case Interface::ControlType::Clock: {
            const auto& k = static_cast<const InterfaceClock&>(c);
            f.writeTag("Clock_start");
            controlBase(k);
            f.writeI32(qint32(k.getDigital()));
            f.writeI32(qint32(k.getCaptionFontSize()));
            f.writeI32(qint32(k.getSpacing()));
            alignments(k.getCaptionTextHorizontalAlignment(), k.getCaptionTextVerticalAlignment());
            f.writeTag("Clock_end");
            break;
        }
        }
    }

    void pageSwitcher(const InterfacePageSwitcher& s)
    {
        f.writeTag("PageSwitcher_start");
        f.writeI8(qint32(s.getPosition()));
        f.writeI8(qint32(s.getAlignment()));
        f.writeI32(qint32(s.getPageIds().size()));
        for (quint32 id : s.getPageIds())
            f.writeI32(qint32(id));
        f.writeI32(0);
        gradient(s.getGradient());
        f.writeF64(s.getOpacity());
        f.writeI32(qint32(s.getButtonFontSize()));
        f.writeString(s.getButtonFontFamily());
        f.writeColour(s.getButtonTextColour());
        f.writeColour(s.getButtonHighlight());
        f.writeF64(s.getButtonHighlightOpacity());
        f.writeI8(s.isShowingPageNames() ? 1 : 0);
        f.writeI8(s.isShowingTime() ? 1 : 0);
        f.writeI8(s.isShowingDate() ? 1 : 0);
        f.writeString(s.getTimeFormat());
        f.writeString(s.getDateFormat());
        f.writeI8(s.isDateTimeAtEnd() ? 1 : 0);
        f.writeI32(qint32(s.getDateTimeFontSize()));
        f.writeTag("PageSwitcher_end");
    }

    void configuration(const InterfaceConfiguration& c)
    {
        // Only what exists is counted, so that every count matches the records that follow.
        std::vector<Archive::ConstObjectPtr<InterfacePage>> pages;
        std::vector<Archive::ConstObjectPtr<InterfaceControl>> controls;
        for (quint32 id : c.getPageIds()) {
            const auto page = lookUp<InterfacePage>(InterfacePageArrayId, id);
            if (!page)
                continue;
            pages.push_back(page);
            for (quint32 controlId : page->getControlIds())
                if (const auto control = lookUp<InterfaceControl>(InterfaceControlArrayId, controlId))
                    controls.push_back(control);
        }
        std::vector<Archive::ConstObjectPtr<InterfacePageSwitcher>> switchers;
        for (quint32 id : c.getPageSwitcherIds())
            if (const auto s = lookUp<InterfacePageSwitcher>(InterfacePageSwitcherArrayId, id))
                switchers.push_back(s);
        // The counts are 16-bit numbers.
        if (pages.size() > 32767)
            fail("Too many pages for an interface file");
        if (controls.size() > 32767)
            fail("Too many controls for an interface file");
        if (switchers.size() > 32767)
            fail("Too many page switchers for an interface file");

        f.writeTag("Configuration_start");
        header(c);
        const auto theme = lookUp<InterfaceTheme>(InterfaceThemeArrayId, c.getThemeId());
        f.writeI8(theme ? 1 : 0);
        if (theme)
            this->theme(*theme);
        f.writeI16(qint32(pages.size()));
        for (const auto& p : pages) {
            f.writeI16(qint32(p->objectId));
            page(*p);
        }
        f.writeI16(qint32(controls.size()));
        for (const auto& control : controls) {
            f.writeI16(qint32(control->objectId));
            f.writeI8(qint32(control->controlType()));
            this->control(*control);
        }
        f.writeI16(qint32(switchers.size()));
        for (const auto& s : switchers) {
            f.writeI16(qint32(s->objectId));
            pageSwitcher(*s);
        }
        f.writeI32(qint32(c.getDefaultPageId()));
        f.writeI16(0);
        f.writeString(c.getUnlockCode());
        f.writeI8(qint32(c.getUnlockFunction()));
        f.writeI32(c.getLockTimeout());
        f.writeTag("Configuration_end");
    }

private:
    InterfaceStreamFile& f;
};

} // namespace

InterfaceStreamer::InterfaceStreamer() = default;

InterfaceStreamer::InterfaceStreamer(const QString& workingFolderPath)
    : m_workingFolderPath(workingFolderPath)
{
}

InterfaceStreamer::~InterfaceStreamer() = default;

void InterfaceStreamer::write(const QString& path, const InterfaceConfiguration& configuration) const
{
    InterfaceStreamFile file;
    file.open(InterfaceStreamFile::Mode_WRITE, path);
    Writer(file).configuration(configuration);
    file.commit();
}

namespace {

quint32 mappedId(const std::map<quint32, quint32>& ids, quint32 oldId, const char* missing)
{
    const auto it = ids.find(oldId);
    if (it == ids.end())
        fail(missing);
    return it->second;
}

} // namespace

quint32 InterfaceStreamer::mapPageId(quint32 oldId) const
{
    return mappedId(m_pageIds, oldId, "Cannot find correct page id");
}

quint32 InterfaceStreamer::mapPageSwitcherId(quint32 oldId) const
{
    return mappedId(m_pageSwitcherIds, oldId, "Cannot find correct page switcher id");
}

quint32 InterfaceStreamer::mapControlId(quint32 oldId) const
{
    return mappedId(m_controlIds, oldId, "Cannot find correct control id");
}

// ---- Reading ------------------------------------------------------------------------------------

struct InterfaceStreamer::Reader {
    InterfaceStreamer& s;
    InterfaceStreamFile& f;
    InterfaceConfiguration& c;
    const int v;
    std::map<quint32, Archive::ObjectPtr> pages; // by new id

    Reader(InterfaceStreamer& streamer, InterfaceStreamFile& file, InterfaceConfiguration& configuration)
        : s(streamer)
        , f(file)
        , c(configuration)
        , v(file.version())
    {
    }

    struct FontEntry {
        quint8 slot = 0;
        QString name;
        QString fileName;
        QByteArray contents;
    };

    static quint32 widen(qint16 id) { return quint16(id); }

    bool wordWrap(bool current)
    {
        const quint8 b = f.readU8();
        if (v >= Since::PlainWordWrap)
            return b != 0;
        if (b == 0 || b == 2)
            return false;
        return b == 1 ? true : current;
    }

    Gradient gradient()
    {
        const QString name = f.readString();
        const quint32 count = f.readCount32(12);
        Gradient::Stops stops;
        for (quint32 i = 0; i < count; ++i) {
            const double position = f.readF64();
            const quint32 rgb = quint32(f.readI32());
            stops.insert({position, RGBData(quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb))});
        }
        Gradient g;
        if (!name.isNull())
            g.setName(name);
        if (count != 0)
            g.setStops(stops);
        return g;
    }

    QString requireWorkingFolder()
    {
        // Without a working folder, fonts and images would land in the current folder or at the
        // file-system root.
        const QString& workingFolderPath = s.m_workingFolderPath;
        if (!NIMBET_CHECK_NOT(workingFolderPath.isEmpty()))
            fail("Cannot import fonts or theme images without a working folder");
        return workingFolderPath;
    }

    QString makeFolder(const QString& path)
    {
        if (!QFileInfo(path).isDir()) {
            if (!QDir().mkpath(path))
                return QString();
            s.m_createdFolders.append(path);
        }
        return path;
    }

    std::vector<FontEntry> fontBlock()
    {
        std::vector<FontEntry> entries;
        quint32 count = 1;
        if (v >= Since::FontSlots) {
            const qint8 n = f.readI8();
            if (n < 0)
                fail("Found a negative count");
            count = quint32(n);
        }
        for (quint32 i = 0; i < count; ++i) {
            FontEntry e;
            if (v >= Since::FontSlots)
                e.slot = f.readU8();
            e.name = f.readString();
            e.fileName = v >= Since::FontFileName ? f.readString() : e.name + QStringLiteral(".ttf");
            e.contents = f.readBytes();
            entries.push_back(std::move(e));
        }
        return entries;
    }

    // Writes the font file into the fonts folder under its sanitised name; a different file of
    // that name stays, and the font gets a free name beside it. Empty when it cannot be written.
    QString storeFontFile(const QString& folder, const QString& wantedName, const QByteArray& contents)
    {
        const QString name = sanitisedFontFileName(wantedName);
        const QFileInfo info(name);
        const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
        const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                                   ? QString()
                                   : QStringLiteral(".") + info.suffix();
        for (int n = 1; n < 10000; ++n) {
            const QString candidate = n == 1 ? name : QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
            const QString path = QDir(folder).filePath(candidate);
            const QFileInfo existing(path);
            if (existing.exists() || existing.isSymLink()) {
                if (existing.isFile() && !existing.isSymLink() && readWholeFile(path, MaxFontFileBytes) == contents)
                    return path; // the same font is already there
                continue;
            }
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
                return QString();
            s.m_writtenFiles.append(path);
            return path;
        }
        return QString();
    }

    void fonts(const std::vector<FontEntry>& entries)
    {
        for (const auto& [slot, fontId] : std::map<quint8, quint32>(c.getFonts()))
            c.setFontId(Interface::FontSlot(slot), None);
        for (const FontEntry& e : entries) {
            if (e.contents.isNull())
                continue;
            auto* font = new InterfaceFont;
            Archive::ObjectPtr p(font);
            font->setFamily(e.name);
            font->setSlot(Interface::FontSlot(e.slot));
            font->setNumber(nextInterfaceFontNumber());
            const QString folder = makeFolder(QDir(requireWorkingFolder()).filePath(QStringLiteral("interfacefonts")));
            const QString path = folder.isEmpty() ? QString() : storeFontFile(folder, e.fileName, e.contents);
            if (!path.isEmpty()) {
                ResourceManager& resources = editResources();
                const QUuid id = resources.addFile(path);
                if (!id.isNull())
                    resources.updateUse(id, FontResourceUse, true);
                font->setResourceId(id);
                font->setPath(path);
            }
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(InterfaceFontArrayId, id, p);
            c.setFontId(Interface::FontSlot(e.slot), id);
        }
    }

    static ResourceManager& editResources()
    {
        BrevixProjectResourceManager* resources = editProjectResourceManager();
        if (!resources) {
            ensureProjectResourceManager();
            resources = editProjectResourceManager();
        }
        if (!resources)
            fail("The project has no resource store");
        return *resources;
    }

    void header()
    {
        f.expectTag("ConfigurationHeader_start");
        c.setUserName(f.readString());
        const quint8 orientation = f.readU8();
        if (v < Since::PlainOrientation)
            c.setOrientation(orientation == 1 ? Interface::Orientation::Landscape : Interface::Orientation::Portrait);
        else
            c.setOrientation(Interface::Orientation(orientation));
        if (v >= Since::Resolution) {
            const quint16 width = quint16(f.readI16());
            const quint16 height = quint16(f.readI16());
            c.setResolution(width, height);
        }
        std::vector<FontEntry> entries;
        if (v >= Since::SkippedFields && v <= LastSkippedFields)
            f.readString();
        else if (v >= Since::FontBlock)
            entries = fontBlock();
        f.expectTag("ConfigurationHeader_end");
        if (v >= Since::FontBlock)
            fonts(entries);
    }

    // One image record; the bytes as stored (old SVG stop syntax converted) and the digest.
    ThemeImageSourceLookup imageRecord(const QString& folder, const QString& fileName)
    {
        const bool lookupTags = v >= Since::LookupTags;
        f.expectTag(lookupTags ? "ThemeImageSourceLookup_start" : "ImageData_start");
        QByteArray data = f.readBytes();
        QByteArray md5 = v >= Since::Md5 ? f.readBytes() : QByteArray();
        const int orientation = v >= Since::PortraitSplash ? f.readI32() : 1;
        f.expectTag(lookupTags ? "ThemeImageSourceLookup_end" : "ImageData_end");
        if (v <= LastOldStopColour && data.contains("style=\"stop-color:")) {
            data.replace("style=\"stop-color:", "stop-color=\"");
            md5 = md5Of(data);
        }
        if (md5.isEmpty())
            md5 = md5Of(data);
        if (data.isEmpty())
            return ThemeImageSourceLookup();
        const QString path = QDir(folder).filePath(fileName);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
        ThemeImageSourceLookup lookup;
        lookup.path = path;
        lookup.md5 = md5;
        lookup.orientation = orientation;
        return lookup;
    }

    InterfaceTheme::ImageMap imageMap(const QString& folder, QString (*fileName)(quint32))
    {
        InterfaceTheme::ImageMap images;
        const quint32 count = f.readCount16(2 + 10);
        for (quint32 i = 0; i < count; ++i) {
            const quint32 key = quint16(f.readI16());
            images[key] = imageRecord(folder, fileName(key));
        }
        return images;
    }

    ThemeImageSourceLookup splash(const QString& folder, int orientation)
    {
        const QByteArray png = f.readPng();
        QImage image;
        if (png.isEmpty() || !image.loadFromData(png, "PNG"))
            return ThemeImageSourceLookup();
        const QString path = QDir(folder).filePath(splashImageFileName(orientation));
        if (!image.save(path, "PNG"))
            return ThemeImageSourceLookup();
        return ThemeImageSourceLookup(path, orientation);
    }

    SkinPropertyKey skinPropertyKey()
    {
        f.expectTag("SkinPropertyKey_start");
        SkinPropertyKey key;
        key.itemType = ThemedItemType(f.readI32());
        key.key = f.readString();
        f.expectTag("SkinPropertyKey_end");
        return key;
    }

    std::unique_ptr<SkinProperty> skinProperty(int kind)
    {
        static const char* const tags[][2] = {
            {"IntSkinProperty_start", "IntSkinProperty_end"},
            {"DoubleSkinProperty_start", "DoubleSkinProperty_end"},
            {"BoolSkinProperty_start", "BoolSkinProperty_end"},
            {"StringSkinProperty_start", "StringSkinProperty_end"},
            {"ColourSkinProperty_start", "ColourSkinProperty_end"},
            {"ImageSkinProperty_start", "ImageSkinProperty_end"},
        };
        f.expectTag(tags[kind - 1][0]);
        f.expectTag("SkinProperty_start");
        const QString key = f.readString();
        const QString displayName = f.readString();
        const QVariant value = f.readVariant();
        f.expectTag("SkinProperty_end");
        std::unique_ptr<SkinProperty> property;
        if (kind == SkinPropertyKind::Int) {
            const QString unit = f.readString();
            const qint32 minimum = f.readI32();
            const qint32 maximum = f.readI32();
            const QString special = f.readString();
            property = std::make_unique<IntSkinProperty>(key, displayName, value, unit, minimum, maximum, special);
        } else if (kind == SkinPropertyKind::Double) {
            const QString unit = f.readString();
            const double minimum = f.readF64();
            const double maximum = f.readF64();
            const double step = f.readF64();
            property = std::make_unique<DoubleSkinProperty>(key, displayName, value, unit, true, minimum, maximum, step);
        } else {
            property = createSkinProperty(kind);
            property->setKey(key);
            property->setDisplayName(displayName);
            property->setValue(value);
        }
        f.expectTag(tags[kind - 1][1]);
        return property;
    }

    std::unique_ptr<InterfaceSkin> skin()
    {
        f.expectTag("Skin_start");
        auto skin = std::make_unique<InterfaceSkin>();
        skin->setName(f.readString());
        skin->setItemType(ThemedItemType(f.readI32()));
        const quint32 count = f.readCount32(4 + 20);
        for (quint32 i = 0; i < count; ++i) {
            const qint32 kind = f.readI32();
            // The record has no length to skip it by: the rest could only be misread.
            if (kind < 1 || kind > 6)
                fail("Found unknown skin property kind");
            std::unique_ptr<SkinProperty> property = skinProperty(kind);
            skin->removeProperty(property->key());
            skin->addProperty(std::move(property));
        }
        f.expectTag("SkinTransition_start");
        skin->setDuration(f.readI32());
        skin->setEasing(f.readI32());
        f.expectTag("SkinTransition_end");
        f.expectTag("Skin_end");
        return skin;
    }

    std::unique_ptr<InterfaceTheme> theme(const QString& folder)
    {
        auto theme = std::make_unique<InterfaceTheme>();
        f.expectTag("Theme_start");
        theme->setSplashImage(1, splash(folder, 1));
        theme->setSplashImage(2, v >= Since::PortraitSplash ? splash(folder, 2) : ThemeImageSourceLookup());
        theme->setPageBackgroundImages(imageMap(folder, pageBackgroundImageFileName));
        theme->setIcons(imageMap(folder, iconFileName));
        if (v >= Since::ControlImages)
            theme->setControlImages(imageMap(folder, controlImageFileName));
        if (v >= Since::SkinImages) {
            theme->setSkinImages(imageMap(folder, skinImageFileName));
            const quint32 uses = f.readCount16(2 * 22);
            for (quint32 i = 0; i < uses; ++i) {
                const SkinPropertyKey key = skinPropertyKey();
                const quint32 n = f.readCount16(2);
                for (quint32 k = 0; k < n; ++k)
                    theme->addSkinImageUse(key, quint16(f.readI16()));
            }
        }
        const quint32 sets = f.readCount32(8 + 11);
        for (quint32 i = 0; i < sets; ++i) {
            f.expectTag("SkinSet_start");
            auto set = std::make_unique<InterfaceSkinSet>(ThemedItemType(f.readI32()));
            const quint32 skins = f.readCount32(10 + 8);
            for (quint32 k = 0; k < skins; ++k)
                set->addSkin(skin());
            f.expectTag("SkinSet_end");
            theme->setSkinSet(std::move(set));
        }
        const quint32 names = f.readCount32(8);
        for (quint32 i = 0; i < names; ++i) {
            const ThemedItemType type = ThemedItemType(f.readI32());
            theme->setDefaultSkinName(type, f.readString());
        }
        const quint32 types = f.readCount32(8);
        for (quint32 i = 0; i < types; ++i) {
            const ThemedItemType type = ThemedItemType(f.readI32());
            const quint32 n = f.readCount32(4 + 4);
            for (quint32 k = 0; k < n; ++k) {
                const QString name = f.readString();
                QVariant value;
                if (v >= Since::GradientFlag && f.readFlag())
                    value = QVariant::fromValue(gradient());
                else
                    value = f.readVariant();
                theme->setDefaultItemProperty(type, name, value);
            }
        }
        f.expectTag("Theme_end");
        return theme;
    }

    void addTheme()
    {
        const QString workingFolder = requireWorkingFolder();
        QTemporaryDir folder;
        if (!folder.isValid())
            fail("Unable to create a temporary folder");
        std::unique_ptr<InterfaceTheme> read = theme(folder.path());
        c.setThemeId(None);
        Archive::ObjectPtr p(read.release());
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(InterfaceThemeArrayId, id, p);
        c.setThemeId(id);

        // Every image becomes a resource of the project; remember which files that wrote.
        const QString resourcesFolder = QDir(workingFolder).filePath(QStringLiteral("resources"));
        const bool hadFolder = QFileInfo(resourcesFolder).isDir();
        const QStringList before = QDir(resourcesFolder).entryList(QDir::Files | QDir::Hidden);
        ResourceManager& resources = editResources();
        auto* theme = p.as<InterfaceTheme>();
        importThemeImages(*theme, workingFolder, resources);
        if (!hadFolder && QFileInfo(resourcesFolder).isDir())
            s.m_createdFolders.append(resourcesFolder);
        const QSet<QString> existing(before.begin(), before.end());
        for (const QString& name : QDir(resourcesFolder).entryList(QDir::Files | QDir::Hidden))
            if (!existing.contains(name))
                s.m_writtenFiles.append(QDir(resourcesFolder).filePath(name));

        for (int orientation : {1, 2})
            resources.updateUse(theme->getSplashImage(orientation).resourceId, ThemeImageResourceUse, true);
        for (const InterfaceTheme::ImageMap* map :
             {&theme->pageBackgroundImages(), &theme->icons(), &theme->controlImages(), &theme->skinImages()})
            for (const auto& [key, lookup] : *map)
                resources.updateUse(lookup.resourceId, ThemeImageResourceUse, true);
    }

    void page(InterfacePage& p)
    {
        f.expectTag("Page_start");
        p.setUserName(f.readString());
        if (v < Since::NoPageUserNumber)
            f.readI32();
        p.setIconKey(quint32(f.readI32()));
        const QString colour = f.readString();
        const Gradient g = gradient();
        const quint32 rotation = v >= Since::GradientRotation ? quint32(f.readI32()) : (g.isNull() ? None : 0);
        p.setBackground(colour, g, rotation);
        p.setBackgroundImageKey(quint32(f.readI32()));
        if (v >= Since::Scaling)
            p.setBackgroundImageScaling(Interface::Scaling(f.readU8()));
        p.setPageSwitcherId(quint32(f.readI32()));
        p.setLayoutName(f.readString());
        f.expectTag("NavButtons_start");
        NavigationButtons buttons;
        buttons.position = Interface::Position(f.readU8());
        buttons.alignment = Interface::Alignment(f.readU8());
        const quint32 n = f.readCount32(1);
        for (quint32 i = 0; i < n; ++i)
            buttons.functions.push_back(ButtonFunction(f.readU8()));
        f.expectTag("NavButtons_end");
        p.setNavigationButtons(buttons);
        f.expectTag("Page_end");
    }

    void controlBase(InterfaceControl& control)
    {
        f.expectTag("Control_start");
        control.setPageId(s.mapPageId(quint32(f.readI32())));
        control.setGeometry(f.readRect());
        control.setControlKey(f.readString());
        control.setCaption(f.readString());
        if (v >= Since::StartupSkin)
            control.setStartupSkin(f.readString());
        f.expectTag("Control_end");
    }

    template <class C>
    void alignments(C& control)
    {
        control.setCaptionTextHorizontalAlignment(Qt::Alignment(f.readI32()));
        control.setCaptionTextVerticalAlignment(Qt::Alignment(f.readI32()));
    }

    void button(InterfaceButton& b)
    {
        f.expectTag("Button_start");
        controlBase(b);
        if (v >= Since::ControlImages)
            b.setImageKey(quint32(f.readI32()));
        b.setActuation(f.readU8() != 0 ? InterfaceButton::Maintained : InterfaceButton::Momentary);
        b.setHeldTimeout(quint32(f.readI32()));
        b.setRepeatInterval(quint32(f.readI32()));
        const ButtonFunction function = ButtonFunction(f.readU8());
        b.setButtonFunction(function);
        if (function == ButtonFunction::GoToPage) {
            const quint32 target = quint32(f.readI32());
            b.setTargetPageId(target == None ? None : s.mapPageId(target));
        }
        if (InterfaceButton::hasTransition(function)) {
            b.setPageTransition(Interface::PageTransition(f.readU8()));
            b.setTransitionDuration(quint32(f.readI32()));
        } else if (function == ButtonFunction::SetBrightness) {
            b.setLevel(std::min<quint8>(f.readU8(), 100));
        }
        b.setIrSlot(InterfaceControl::ButtonPress, f.readU8());
        if (v >= Since::TextLayout) {
            b.setFontSize(quint32(f.readI32()));
            b.setWordWrap(wordWrap(b.getWordWrap()));
            if (v >= Since::Alignments)
                alignments(b);
        } else {
            f.readI32();
            f.readI8();
        }
        f.expectTag("Button_end");
    }

    void slider(InterfaceSlider& sl)
    {
        f.expectTag("Slider_start");
        controlBase(sl);
        sl.setShowValue(f.readFlag());
        const quint8 unit = f.readU8();
        sl.setUnit(unit);
        sl.setValueSuffix(f.readString());
        sl.setMinimum(f.readI32());
        sl.setMaximum(f.readI32());
        sl.setLegacyValue(f.readI32());
        sl.setIrSlot(InterfaceControl::SliderIncrement, f.readU8());
        sl.setIrSlot(InterfaceControl::SliderDecrement, f.readU8());
        if (v >= Since::TextLayout) {
            sl.setCaptionFontSize(quint32(f.readI32()));
            sl.setValueFontSize(quint32(f.readI32()));
            sl.setWordWrap(wordWrap(sl.getWordWrap()));
            sl.setHandleSize(f.readF64());
            sl.setSpacing(quint32(f.readI32()));
        } else {
            f.readI32();
            f.readI32();
            f.readI8();
            f.readF64();
            f.readI32();
        }
        if (v >= Since::Alignments) {
            alignments(sl);
            sl.setValueTextHorizontalAlignment(Qt::Alignment(f.readI32()));
            sl.setValueTextVerticalAlignment(Qt::Alignment(f.readI32()));
        }
        f.expectTag("Slider_end");
        if (unit == InterfaceSlider::NoUnit) {
            if (sl.getMinimum() == 0 && sl.getMaximum() == 100 && sl.getValueSuffix() == QStringLiteral("%"))
                sl.setUnit(InterfaceSlider::Percent);
            else if (sl.getMinimum() == 0 && sl.getMaximum() == 255 && sl.getValueSuffix().isEmpty())
                sl.setUnit(InterfaceSlider::EightBit);
        }
    }

    void colourPicker(InterfaceColourPicker& p)
    {
        f.expectTag("ColourPicker_start");
        controlBase(p);
        p.setLegacyColour(f.readColour());
        if (v >= Since::ColourPickerLayout) {
            p.setCaptionFontSize(quint32(f.readI32()));
            p.setWordWrap(f.readFlag());
            p.setSpacing(quint32(f.readI32()));
            if (v >= Since::Alignments)
                alignments(p);
        }
        f.expectTag("ColourPicker_end");
    }

    void keypad(InterfaceKeypad& k)
    {
        f.expectTag("Keypad_start");
        controlBase(k);
        if (v >= Since::KeypadMaxWidth) {
            k.setMaxDigits(f.readI32());
            if (v >= Since::HideCharacters)
                k.hideCharacters(f.readFlag());
        }
        if (v >= Since::TextLayout) {
            k.setDisplayTextStyle(Interface::TextStyle(f.readU8()));
            k.setButtonTextStyle(Interface::TextStyle(f.readU8()));
            if (v >= Since::KeypadAlignments)
                alignments(k);
        }
        f.expectTag("Keypad_end");
    }

    void label(InterfaceLabel& l)
    {
        f.expectTag("Label_start");
        controlBase(l);
        l.setFontSize(quint32(f.readI32()));
        l.setWordWrap(f.readFlag());
        if (v >= Since::Alignments)
            alignments(l);
        f.expectTag("Label_end");
    }

    void clock(InterfaceClock& k)
    {
        f.expectTag("Clock_start");
        controlBase(k);
        k.setDigital(quint32(f.readI32()));
        k.setCaptionFontSize(quint32(f.readI32()));
        k.setSpacing(quint32(f.readI32()));
        if (v >= Since::Alignments)
            alignments(k);
        f.expectTag("Clock_end");
    }

    void control(InterfaceControl& control)
    {
        switch (control.controlType()) {
        case Interface::ControlType::Button: return button(static_cast<InterfaceButton&>(control));
        case Interface::ControlType::Slider: return slider(static_cast<InterfaceSlider&>(control));
        case Interface::ControlType::ColourPicker: return colourPicker(static_cast<InterfaceColourPicker&>(control));
        case Interface::ControlType::Keypad: return keypad(static_cast<InterfaceKeypad&>(control));
        case Interface::ControlType::Label: return label(static_cast<InterfaceLabel&>(control));
        case Interface::ControlType::Clock: return clock(static_cast<InterfaceClock&>(control));
        }
    }

    void pageSwitcher(InterfacePageSwitcher& p)
    {
        f.expectTag("PageSwitcher_start");
        p.setPosition(Interface::Position(f.readU8()));
        p.setAlignment(Interface::Alignment(f.readU8()));
        const quint32 n = f.readCount32(4);
        std::vector<quint32> ids;
        for (quint32 i = 0; i < n; ++i)
            ids.push_back(s.mapPageId(quint32(f.readI32())));
        p.setPageIds(std::move(ids));
        if (v >= Since::SwitcherReserved)
            f.readI32();
        if (v >= Since::TextLayout) {
            p.setGradient(gradient());
            p.setOpacity(f.readF64());
            p.setButtonFontSize(quint32(f.readI32()));
            if (v >= Since::Alignments)
                p.setButtonFontFamily(f.readString());
            p.setButtonTextColour(f.readColour());
            p.setButtonHighlight(f.readColour());
            p.setButtonHighlightOpacity(f.readF64());
            if (v >= Since::ShowPageNames)
                p.setShowPageNames(f.readFlag());
            if (v >= Since::DateTime) {
                p.setShowTime(f.readFlag());
                p.setShowDate(f.readFlag());
                p.setTimeFormat(f.readString());
                p.setDateFormat(f.readString());
                p.setDateTimeAtEnd(f.readFlag());
                p.setDateTimeFontSize(quint32(f.readI32()));
            }
        }
        f.expectTag("PageSwitcher_end");
    }

    void configuration()
    {
        if (v >= Since::SkippedFields && v <= LastSkippedFields)
            f.readBytes();
        f.expectTag("Configuration_start");
        header();

        if (f.readFlag())
            addTheme();

        UserNumbers pageNumbers = UserNumbers::of<InterfacePage>(InterfacePageArrayId);
        const quint32 pageCount = f.readCount16(2 + 20);
        for (quint32 i = 0; i < pageCount; ++i) {
            const quint32 oldId = widen(f.readI16());
            auto* page = new InterfacePage;
            Archive::ObjectPtr p(page);
            page->setConfigurationId(c.objectId);
            page->setUserNumber(pageNumbers.next());
            this->page(*page);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(InterfacePageArrayId, id, p);
            c.insertPage(id, -1);
            s.m_pageIds[oldId] = id;
            pages[id] = p;
        }

        const quint32 controlCount = f.readCount16(3 + 24);
        for (quint32 i = 0; i < controlCount; ++i) {
            const quint32 oldId = widen(f.readI16());
            const InterfaceControlFactory* factory = getInterfaceControlFactory(f.readI8());
            if (!factory)
                fail("Found unknown control type");
            InterfaceControl* control = factory->create({});
            Archive::ObjectPtr p(control);
            this->control(*control);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(InterfaceControlArrayId, id, p);
            const auto page = pages.find(control->getPageId());
            if (page == pages.end())
                fail("Found a control on an unknown page");
            page->second.as<InterfacePage>()->addControl(id);
            s.m_controlIds[oldId] = id;
        }

        UserNumbers switcherNumbers = UserNumbers::of<InterfacePageSwitcher>(InterfacePageSwitcherArrayId);
        const quint32 switcherCount = f.readCount16(2 + 36);
        for (quint32 i = 0; i < switcherCount; ++i) {
            const quint32 oldId = widen(f.readI16());
            auto* switcher = new InterfacePageSwitcher;
            Archive::ObjectPtr p(switcher);
            switcher->setConfigurationId(c.objectId);
            switcher->setUserNumber(switcherNumbers.next());
            pageSwitcher(*switcher);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::addObject(InterfacePageSwitcherArrayId, id, p);
            c.addPageSwitcher(id);
            s.m_pageSwitcherIds[oldId] = id;
        }
        for (auto& [id, p] : pages) {
            auto* page = p.as<InterfacePage>();
            if (page->getPageSwitcherId() != None)
                page->setPageSwitcherId(s.mapPageSwitcherId(page->getPageSwitcherId()));
        }

        // An interface without pages has no default page; it keeps none.
        const quint32 defaultPage = quint32(f.readI32());
        c.setDefaultPageId(defaultPage == None ? None : s.mapPageId(defaultPage));
        const quint32 obsolete = f.readCount16(6);
        for (quint32 i = 0; i < obsolete; ++i) {
            f.readI8();
            f.readI32();
            f.readI8();
        }
        if (v >= Since::UnlockCode)
            c.setUnlockCode(f.readString());
        if (v >= Since::UnlockFunction) {
            c.setUnlockFunction(ButtonFunction(f.readU8()));
            c.setLockTimeout(f.readI32());
        }
        f.expectTag("Configuration_end");
    }
};

void InterfaceStreamer::read(const QString& path, InterfaceConfiguration& configuration)
{
    m_writtenFiles.clear();
    m_createdFolders.clear();
    try {
        InterfaceStreamFile file;
        file.open(InterfaceStreamFile::Mode_READ, path);
        Reader(*this, file, configuration).configuration();
    } catch (...) {
        // The caller's edit drops the objects; the files go here.
        removeWrittenFiles();
        throw;
    }
}

void InterfaceStreamer::removeWrittenFiles()
{
    for (const QString& path : std::as_const(m_writtenFiles))
        QFile::remove(path);
    m_writtenFiles.clear();
    for (auto it = m_createdFolders.crbegin(); it != m_createdFolders.crend(); ++it)
        QDir().rmdir(*it); // only when empty
    m_createdFolders.clear();
}
