#include "interface/InterfaceThemeFile.h"

#include "interface/InterfaceTheme.h"
#include "os/DurableSave.h"
#include "model/Gradient.h"
#include "nimbet_core/io/FileArchive.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QXmlStreamWriter>

#include <optional>

namespace {

using Interface::ThemedItemType;

// Theme images are small pictures for touch panels; a larger file is not an image of a theme.
constexpr qint64 MaxImageFileBytes = qint64(32) << 20;

QString imageName(const char* prefix, quint32 key) { return QLatin1String(prefix) + QString::number(key); }

QString orientationText(int orientation)
{
    if (orientation == 2)
        return QStringLiteral("Portrait");
    if (orientation == 1)
        return QStringLiteral("Landscape");
    return QString();
}

bool hasImage(const ThemeImageSourceLookup& image) { return !image.path.isEmpty() || !image.resourceId.isNull(); }

// The skin image key an image skin property holds, if its value is one.
std::optional<quint32> skinImageKey(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const quint32 key = value.toString().toUInt(&ok, 10);
    return ok ? std::optional<quint32>(key) : std::nullopt;
}

void writeDefaultItemProperty(QXmlStreamWriter& writer, const QString& name, const QVariant& value)
{
    writer.writeStartElement(QStringLiteral("DefaultItemProperty"));
    writer.writeAttribute(QStringLiteral("Name"), name);
    if (value.metaType().id() >= QMetaType::User) {
        if (value.canConvert<Gradient>())
            writeGradient(writer, value.value<Gradient>());
        else if (value.canConvert<Interface::TextStyle>())
            writeTextStyle(writer, value.value<Interface::TextStyle>());
    } else {
        writer.writeAttribute(QStringLiteral("Value"), value.toString());
    }
    writer.writeEndElement();
}

void writeSkin(QXmlStreamWriter& writer, const InterfaceTheme& theme, const InterfaceSkin& skin,
               const QString& defaultName)
{
    writer.writeStartElement(QStringLiteral("Skin"));
    writer.writeAttribute(QStringLiteral("Name"), skin.name());
    writer.writeAttribute(QStringLiteral("Default"),
                          skin.name() == defaultName ? QStringLiteral("true") : QStringLiteral("false"));
    writer.writeStartElement(QStringLiteral("Transition"));
    writer.writeTextElement(QStringLiteral("Duration"), QString::number(skin.duration()));
    const QString easing = easingTypeNames().name(skin.easing());
    if (!easing.isEmpty())
        writer.writeTextElement(QStringLiteral("Easing"), easing);
    writer.writeEndElement();
    for (const auto& [key, property] : skin.properties()) {
        const QVariant& value = property->value();
        QString text;
        if (property->kind() == SkinPropertyKind::Image && !value.isNull()) {
            const std::optional<quint32> imageKey = skinImageKey(value);
            if (!imageKey) {
                // An image of the program's own (a built-in path) has no entry in a theme file;
                // left out, the reader gives the skin the default skin's or the catalogue's value.
                continue;
            }
            // A key without an image would name an entry the archive lacks: written as no image.
            if (theme.skinImages().count(*imageKey))
                text = imageName("skin_image_", *imageKey);
        } else if (!value.isNull()) {
            text = value.toString();
        }
        writer.writeStartElement(QStringLiteral("SkinProperty"));
        writer.writeAttribute(QStringLiteral("Name"), key);
        writer.writeAttribute(QStringLiteral("Value"), text);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

} // namespace

int EasingTypeNames::number(const QString& name) const
{
    const auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

QString EasingTypeNames::name(int number) const
{
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? QString() : it->second;
}

const EasingTypeNames& easingTypeNames()
{
    static const EasingTypeNames names = [] {
        static const char* const table[] = {
            "Linear",     "InQuad",     "OutQuad",      "InOutQuad",   "OutInQuad",   "InCubic",
            "OutCubic",   "InOutCubic", "OutInCubic",   "InQuart",     "OutQuart",    "InOutQuart",
            "OutInQuart", "InQuint",    "OutQuint",     "InOutQuint",  "OutInQuint",  "InSine",
            "OutSine",    "InOutSine",  "OutInSine",    "InExpo",      "OutExpo",     "InOutExpo",
            "OutInExpo",  "InCirc",     "OutCirc",      "InOutCirc",   "OutInCirc",   "InElastic",
            "OutElastic", "InOutElastic", "OutInElastic", "InBack",    "OutBack",     "InOutBack",
            "OutInBack",  "InBounce",   "OutBounce",    "InOutBounce", "OutInBounce",
        };
        EasingTypeNames built;
        int number = 0;
        for (const char* name : table) {
            built.byNumber[number] = QLatin1String(name);
            built.byName[QLatin1String(name)] = number;
            ++number;
        }
        return built;
    }();
    return names;
}

Interface::TextStyle textStyleFromName(const QString& name)
{
    for (int style = 0; style < 4; ++style) {
        if (Interface::textStyleName(Interface::TextStyle(style)) == name)
            return Interface::TextStyle(style);
    }
    return Interface::TextStyle(4);
}

void createThemeXmlWriter(QXmlStreamWriter& writer)
{
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
}

void writeThemeXml(QXmlStreamWriter& writer, QIODevice* device, const InterfaceTheme& theme)
{
    writer.setDevice(device);
    writer.writeStartDocument();
    writer.writeStartElement(INTERFACE_THEME_NAMESPACE, INTERFACE_THEME_TAG);
    writer.writeAttribute(QStringLiteral("version"), QString::number(InterfaceThemeDocumentVersion));
    writeThemeContent(writer, theme);
    writer.writeEndElement();
    writer.writeEndDocument();
}

void writeThemeContent(QXmlStreamWriter& writer, const InterfaceTheme& theme)
{
    writer.writeTextElement(QStringLiteral("Name"), theme.name());

    // Only the splash images the theme has: the reader refuses a document naming an entry that
    // the archive lacks.
    for (int orientation : {1, 2}) {
        if (!hasImage(theme.getSplashImage(orientation)))
            continue;
        writer.writeStartElement(QStringLiteral("SplashImage"));
        writer.writeAttribute(QStringLiteral("Orientation"), orientationText(orientation));
        writer.writeCharacters(orientation == 1 ? QStringLiteral("landscape_splash_image")
                                                : QStringLiteral("portrait_splash_image"));
        writer.writeEndElement();
    }

    writer.writeStartElement(QStringLiteral("PageBackgroundImages"));
    for (const auto& [key, image] : theme.pageBackgroundImages()) {
        writer.writeStartElement(QStringLiteral("PageBackgroundImage"));
        const QString orientation = orientationText(image.orientation);
        if (!orientation.isEmpty())
            writer.writeAttribute(QStringLiteral("Orientation"), orientation);
        writer.writeCharacters(imageName("image_", key));
        writer.writeEndElement();
    }
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("Icons"));
    for (const auto& entry : theme.icons())
        writer.writeTextElement(QStringLiteral("Icon"), imageName("icon_", entry.first));
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("ControlImages"));
    for (const auto& entry : theme.controlImages())
        writer.writeTextElement(QStringLiteral("ControlImage"), imageName("control_image_", entry.first));
    writer.writeEndElement();

    for (const auto& [type, properties] : theme.defaultItemProperties()) {
        writer.writeStartElement(QStringLiteral("DefaultItemProperties"));
        writer.writeAttribute(QStringLiteral("ItemType"), Interface::themedItemTypeName(type));
        for (const auto& [name, value] : properties)
            writeDefaultItemProperty(writer, name, value);
        writer.writeEndElement();
    }

    for (const auto& [type, set] : theme.skinSets()) {
        writer.writeStartElement(QStringLiteral("SkinSet"));
        writer.writeAttribute(QStringLiteral("ItemType"), Interface::themedItemTypeName(type));
        const auto defaultName = theme.defaultSkinNames().find(type);
        const QString defaultSkin = defaultName == theme.defaultSkinNames().end() ? QString() : defaultName->second;
        if (set) {
            for (const auto& entry : set->skins())
                writeSkin(writer, theme, *entry.second, defaultSkin);
        }
        writer.writeEndElement();
    }
}

void writeGradient(QXmlStreamWriter& writer, const Gradient& gradient)
{
    writer.writeStartElement(QStringLiteral("Gradient"));
    for (const QGradientStop& stop : toGradientStops(gradient.getStops())) {
        writer.writeStartElement(QStringLiteral("GradientStop"));
        writer.writeAttribute(QStringLiteral("Position"), QString::number(stop.first, 'g', 6));
        writer.writeAttribute(QStringLiteral("Colour"), stop.second.name(QColor::HexRgb));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void writeTextStyle(QXmlStreamWriter& writer, Interface::TextStyle style)
{
    writer.writeTextElement(QStringLiteral("TextStyle"), Interface::textStyleName(style));
}

QString themeFileBaseName(const QString& themeName)
{
    QString name;
    name.reserve(themeName.size());
    for (const QChar c : themeName) {
        const bool unsafe = c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control
                            || c.category() == QChar::Other_Format;
        name += unsafe ? QChar(u'_') : c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    name.replace(dots, QStringLiteral("."));
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    // Leaves room for the suffixes within the usual file name limit of 255 bytes.
    while (name.toUtf8().size() > 200)
        name.chop(1);
    if (name.isEmpty() || name == QLatin1String("."))
        name = QStringLiteral("Theme");
    return name;
}

QString themeDocumentEntryName(const QString& themeName) { return themeFileBaseName(themeName) + QStringLiteral(".xml"); }

namespace {

std::optional<QByteArray> readImage(const ThemeImageSourceLookup& image)
{
    QFile file(image.path);
    if (image.path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxImageFileBytes)
        return std::nullopt;
    QByteArray data = file.read(MaxImageFileBytes + 1);
    if (data.isEmpty() || data.size() > MaxImageFileBytes)
        return std::nullopt;
    return data;
}

struct PendingEntry {
    QString name;
    QByteArray data;
};

// The images of one map that can be read, as entries; the map is reduced to them.
InterfaceTheme::ImageMap collect(const InterfaceTheme::ImageMap& images, const char* prefix,
                                 std::vector<PendingEntry>& entries, QStringList& skipped,
                                 const std::set<quint32>* only = nullptr)
{
    InterfaceTheme::ImageMap kept;
    for (const auto& [key, image] : images) {
        if (only && !only->count(key))
            continue;
        const QString name = imageName(prefix, key);
        if (std::optional<QByteArray> data = readImage(image)) {
            entries.push_back({name, std::move(*data)});
            kept[key] = image;
        } else {
            skipped.append(name);
        }
    }
    return kept;
}

} // namespace

bool writeThemeFile(const QString& filePath, const InterfaceTheme& theme, QString* errorText, QStringList* skipped)
{
    QStringList left;
    std::vector<PendingEntry> entries;
    InterfaceTheme written(theme);

    for (int orientation : {1, 2}) {
        const ThemeImageSourceLookup& splash = theme.getSplashImage(orientation);
        if (!hasImage(splash))
            continue;
        const QString name = orientation == 1 ? QStringLiteral("landscape_splash_image")
                                              : QStringLiteral("portrait_splash_image");
        if (std::optional<QByteArray> data = readImage(splash)) {
            entries.push_back({name, std::move(*data)});
        } else {
            left.append(name);
            written.setSplashImage(orientation, ThemeImageSourceLookup());
        }
    }
    written.setPageBackgroundImages(collect(theme.pageBackgroundImages(), "image_", entries, left));
    written.setIcons(collect(theme.icons(), "icon_", entries, left));
    written.setControlImages(collect(theme.controlImages(), "control_image_", entries, left));

    // Only the skin images that some image skin property of the theme's skins refers to.
    std::set<quint32> used;
    for (const auto& setEntry : theme.skinSets()) {
        if (!setEntry.second)
            continue;
        for (const auto& skinEntry : setEntry.second->skins()) {
            for (const auto& [key, property] : skinEntry.second->properties()) {
                if (property->kind() != SkinPropertyKind::Image)
                    continue;
                if (const std::optional<quint32> imageKey = skinImageKey(property->value()))
                    used.insert(*imageKey);
            }
        }
    }
    written.setSkinImages(collect(theme.skinImages(), "skin_image_", entries, left, &used));

    QBuffer document;
    document.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer;
    createThemeXmlWriter(writer);
    writeThemeXml(writer, &document, written);
    entries.push_back({themeDocumentEntryName(theme.name()), document.data()});

    const auto fail = [&](const QString& why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QObject::tr("Cannot write the theme file '%1': %2").arg(filePath, file.errorString()));
    FileArchive archive;
    if (!archive.open(FileArchive::Write, &file, FileArchive::TarGzip)) {
        file.cancelWriting();
        return fail(QObject::tr("Cannot write the theme file '%1': %2").arg(filePath, archive.errorString()));
    }
    for (const PendingEntry& entry : entries) {
        if (!archive.addData(entry.data, entry.name)) {
            const QString why = archive.errorString();
            archive.close();
            file.cancelWriting();
            return fail(QObject::tr("Cannot write the theme file '%1': %2").arg(filePath, why));
        }
    }
    if (!archive.close() || !DurableSave::commit(file))
        return fail(QObject::tr("Cannot write the theme file '%1': %2").arg(filePath, file.errorString()));
    if (skipped)
        *skipped = left;
    return true;
}
