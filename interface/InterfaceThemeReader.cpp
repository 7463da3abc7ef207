#include "interface/InterfaceThemeReader.h"

#include "interface/InterfaceTheme.h"
#include "interface/InterfaceThemeFile.h"
#include "interface/SkinProperties.h"
#include "model/Gradient.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QObject>
#include <QtCore/QStandardPaths>
#include <QtGui/QColor>

#include <cmath>

namespace {

using Interface::ThemedItemType;

int s_instanceCount = 0;

constexpr quint32 MaxImagesOfAKind = InterfaceTheme::MaxImages;

struct KindTexts {
    const char* notFound;
    const char* extractFailed;
    const char* tooMany;
};

// Translatable in the QObject context.
const KindTexts kindTexts[] = {
    {QT_TRANSLATE_NOOP("QObject", "Splash image '%1' not found in theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "Failed to extract splash image '%1' from theme bundle."), nullptr},
    {QT_TRANSLATE_NOOP("QObject", "Page background image '%1' not found in theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "Failed to extract page background image '%1' from theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "There are too many page background images in '%1' theme bundle.")},
    {QT_TRANSLATE_NOOP("QObject", "Icon '%1' not found in theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "Failed to extract icon '%1' from theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "There are too many icons in '%1' theme bundle.")},
    {QT_TRANSLATE_NOOP("QObject", "Control image '%1' not found in theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "Failed to extract control image '%1' from theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "There are too many control images in '%1' theme bundle.")},
    {QT_TRANSLATE_NOOP("QObject", "Skin image '%1' not found in theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "Failed to extract skin image '%1' from theme bundle."),
     QT_TRANSLATE_NOOP("QObject", "There are too many skin images in '%1' theme bundle.")},
};

QString tr(const char* text) { return QObject::tr(text); }

// "ItemType" of an element: the last one counts; None with found false when there is none.
ThemedItemType itemTypeAttribute(const QXmlStreamAttributes& attributes, bool& found, QString& text)
{
    found = false;
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("ItemType")) {
            found = true;
            text = attribute.value().toString();
        }
    }
    return found ? Interface::themedItemTypeFromName(text) : ThemedItemType::None;
}

} // namespace

InterfaceThemeReader::InterfaceThemeReader()
{
    const int number = ++s_instanceCount;
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    // QTemporaryDir makes only the last folder of its template.
    QDir().mkpath(base);
    m_temporaryFolder = std::make_unique<QTemporaryDir>(
        QStringLiteral("%1/interface_theme_reader_%2").arg(base).arg(number));
}

InterfaceThemeReader::~InterfaceThemeReader()
{
    closeDocument();
    --s_instanceCount;
}

int InterfaceThemeReader::instanceCount() { return s_instanceCount; }

QString InterfaceThemeReader::temporaryFolderPath() const
{
    return m_temporaryFolder->isValid() ? m_temporaryFolder->path() : QString();
}

FileArchive::Limits InterfaceThemeReader::limits()
{
    FileArchive::Limits limits;
    // Four kinds of 200 images, two splash images and the document, with room for extras.
    limits.maxEntries = 2048;
    limits.maxEntryBytes = qint64(32) << 20;
    limits.maxTotalBytes = qint64(512) << 20;
    return limits;
}

bool InterfaceThemeReader::isPlainEntryName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String(".."))
           && !name.contains(u'/') && !name.contains(u'\\') && !QDir::isAbsolutePath(name)
           && !name.contains(QChar(0));
}

// The file stays the XML reader's device until the next open: setting another device would
// also clear the error that the caller reads after a failed read.
void InterfaceThemeReader::closeDocument()
{
    if (m_document)
        m_document->close();
}

// Unpacks every plain entry in one pass over the archive: the document and the images it will
// name. A file an earlier read left under the same name is deleted first.
void InterfaceThemeReader::unpack()
{
    m_unpacked.clear();
    const QString folder = temporaryFolderPath();
    if (folder.isEmpty())
        return;
    QStringList names;
    std::set<QString> seen;
    for (const QString& name : m_entryNames) {
        if (isPlainEntryName(name) && seen.insert(name).second)
            names.append(name);
    }
    for (const QString& name : names) {
        const QString target = folder + u'/' + name;
        if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
            continue; // never made by a reader; left alone
        QFile::remove(target);
    }
    QFile file(m_archivePath);
    FileArchive archive;
    archive.setLimits(limits());
    if (!file.open(QIODevice::ReadOnly) || !archive.open(FileArchive::Read, &file, FileArchive::TarGzip))
        return;
    // The names are in the order of their first entries, so one forward pass finds each one's
    // first entry.
    for (const QString& name : names) {
        if (archive.extractFile(name, folder))
            m_unpacked.insert(name);
        else if (FileArchive::lastError() == FileArchive::LimitExceeded)
            return;
    }
}

bool InterfaceThemeReader::open(const QString& path)
{
    closeDocument();
    clear();
    m_document.reset();
    m_archivePath = path;
    m_entryNames.clear();
    m_unpacked.clear();
    m_version = 0;
    if (!FileArchive::listEntries(path, m_entryNames, limits()))
        return false;

    QString documentEntry;
    for (const QString& name : m_entryNames) {
        if (QFileInfo(name).suffix() == QLatin1String("xml")) {
            documentEntry = name;
            break;
        }
    }
    if (documentEntry.isEmpty() || !isPlainEntryName(documentEntry))
        return false;
    unpack();
    if (!m_unpacked.count(documentEntry))
        return false;
    auto document = std::make_unique<QFile>(QFileInfo(temporaryFolderPath() + u'/' + documentEntry).absoluteFilePath());
    if (!document->open(QIODevice::ReadOnly))
        return false;
    m_document = std::move(document);
    // A new device starts the XML reader afresh, its error included.
    clear();
    setDevice(m_document.get());
    return true;
}

bool InterfaceThemeReader::readSummary(const QString& path, ThemeSummary& summary)
{
    if (!open(path))
        return false;
    summary.path = path;
    return readDocument(nullptr, &summary);
}

bool InterfaceThemeReader::read(const QString& path, InterfaceTheme& theme)
{
    if (!open(path))
        return false;
    return readDocument(&theme, nullptr);
}

bool InterfaceThemeReader::readDocument(InterfaceTheme* theme, ThemeSummary* summary)
{
    while (!atEnd()) {
        readNext();
        if (isStartElement() && namespaceUri() == INTERFACE_THEME_NAMESPACE && name() == INTERFACE_THEME_TAG) {
            readThemeAttributes();
            if (hasError())
                break;
            if (theme)
                readThemeContent(*theme);
            else
                readSummaryContent(*summary);
        }
    }
    closeDocument();
    if (hasError()) {
        _gDebugPrint("Theme file %s: %s\n", qPrintable(m_archivePath), qPrintable(errorString()));
        return false;
    }
    return true;
}

// Moves to the next child start tag of the current element; false at the element's end tag (or
// after an error).
bool InterfaceThemeReader::nextChild()
{
    while (!atEnd()) {
        readNext();
        if (isStartElement())
            return true;
        if (isEndElement())
            return false;
    }
    return false;
}

QString InterfaceThemeReader::entryFile(const QString& entry, ImageKind kind)
{
    const KindTexts& texts = kindTexts[int(kind)];
    if (!m_entryNames.contains(entry)) {
        raiseError(tr(texts.notFound).arg(entry));
        return QString();
    }
    const QString path = temporaryFolderPath() + u'/' + entry;
    if (!isPlainEntryName(entry) || !m_unpacked.count(entry) || !QFileInfo(path).isFile()) {
        raiseError(tr(texts.extractFailed).arg(entry));
        return QString();
    }
    return QFileInfo(path).absoluteFilePath();
}

void InterfaceThemeReader::readThemeAttributes()
{
    for (const QXmlStreamAttribute& attribute : attributes()) {
        if (attribute.name() != QLatin1String("version"))
            continue;
        bool ok = false;
        const int version = attribute.value().toInt(&ok, 10);
        if (!ok) {
            raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Invalid value given for theme version attribute.")));
            return;
        }
        m_version = version;
    }
}

int InterfaceThemeReader::readOrientation() const
{
    return attributes().value(QLatin1String("Orientation")) == QLatin1String("Portrait") ? 2 : 1;
}

void InterfaceThemeReader::readSummaryContent(ThemeSummary& summary)
{
    while (nextChild()) {
        if (name() == QLatin1String("Name")) {
            summary.name = readElementText();
        } else if (name() == QLatin1String("SplashImage")) {
            const int orientation = readOrientation();
            const QString entry = readElementText();
            if (hasError())
                return;
            const QString file = entryFile(entry, ImageKind::Splash);
            if (file.isEmpty())
                return;
            QImage picture;
            if (!picture.load(file)) {
                raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Failed to load splash image '%1' from theme bundle."))
                               .arg(entry));
                return;
            }
            (orientation == 1 ? summary.landscapeSplash : summary.portraitSplash) = picture;
        } else {
            skipCurrentElement();
        }
    }
}

void InterfaceThemeReader::readThemeContent(InterfaceTheme& theme)
{
    while (nextChild()) {
        const auto element = name();
        if (element == QLatin1String("Name")) {
            theme.setName(readElementText());
        } else if (element == QLatin1String("SplashImage")) {
            const int orientation = readOrientation() == 1 ? 1 : 2;
            const QString entry = readElementText();
            if (hasError())
                return;
            const QString file = entryFile(entry, ImageKind::Splash);
            if (file.isEmpty())
                return;
            theme.setSplashImage(orientation, ThemeImageSourceLookup(file, orientation));
        } else if (element == QLatin1String("PageBackgroundImages")) {
            readImageList(theme, ImageKind::PageBackground);
        } else if (element == QLatin1String("Icons")) {
            readImageList(theme, ImageKind::Icon);
        } else if (element == QLatin1String("ControlImages")) {
            readImageList(theme, ImageKind::Control);
        } else if (element == QLatin1String("DefaultItemProperties")) {
            readDefaultItemProperties(theme);
        } else if (element == QLatin1String("SkinSet")) {
            readSkinSet(theme);
        } else {
            skipCurrentElement();
        }
    }
}

void InterfaceThemeReader::readImageList(InterfaceTheme& theme, ImageKind kind)
{
    const QLatin1String child = kind == ImageKind::PageBackground ? QLatin1String("PageBackgroundImage")
                                : kind == ImageKind::Icon         ? QLatin1String("Icon")
                                                                  : QLatin1String("ControlImage");
    while (nextChild()) {
        if (name() != child) {
            skipCurrentElement();
            continue;
        }
        const int orientation = kind == ImageKind::PageBackground ? readOrientation() : 0;
        const QString entry = readElementText();
        if (hasError())
            return;
        const QString file = entryFile(entry, kind);
        if (file.isEmpty())
            return;
        const InterfaceTheme::ImageMap& images = kind == ImageKind::PageBackground ? theme.pageBackgroundImages()
                                                 : kind == ImageKind::Icon        ? theme.icons()
                                                                                  : theme.controlImages();
        if (images.size() >= MaxImagesOfAKind) {
            raiseError(tr(kindTexts[int(kind)].tooMany).arg(entry));
            return;
        }
        const ThemeImageSourceLookup image(file, orientation);
        if (kind == ImageKind::PageBackground)
            theme.addPageBackgroundImage(image);
        else if (kind == ImageKind::Icon)
            theme.addIcon(image);
        else
            theme.addControlImage(image);
    }
}

void InterfaceThemeReader::readDefaultItemProperties(InterfaceTheme& theme)
{
    bool found = false;
    QString text;
    const ThemedItemType type = itemTypeAttribute(attributes(), found, text);
    if (!found) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "ItemType attribute not found in DefaultItemProperties element")));
        return;
    }
    if (type == ThemedItemType::None) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "ItemType attribute '%1' not valid in DefaultItemProperties element"))
                       .arg(text));
        return;
    }
    while (nextChild()) {
        if (name() != QLatin1String("DefaultItemProperty")) {
            skipCurrentElement();
            continue;
        }
        QString propertyName;
        QVariant value;
        if (!readDefaultItemProperty(propertyName, value))
            return;
        theme.setDefaultItemProperty(type, propertyName, value);
    }
}

bool InterfaceThemeReader::readDefaultItemProperty(QString& propertyName, QVariant& value)
{
    bool hasName = false;
    bool hasValue = false;
    for (const QXmlStreamAttribute& attribute : attributes()) {
        if (attribute.name() == QLatin1String("Name")) {
            hasName = true;
            propertyName = attribute.value().toString();
        } else if (attribute.name() == QLatin1String("Value")) {
            hasValue = true;
            value = QVariant(attribute.value().toString());
        }
    }
    if (!hasName) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Name attribute not found in DefaultItemProperty element")));
        return false;
    }
    if (m_version == 0 && !hasValue) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Value attribute not found in DefaultItemProperty element")));
        return false;
    }
    while (nextChild()) {
        if (hasValue || m_version < 1) {
            skipCurrentElement();
        } else if (name() == QLatin1String("Gradient")) {
            value = readGradient();
        } else if (name() == QLatin1String("TextStyle")) {
            value = readTextStyle();
        } else {
            skipCurrentElement();
        }
    }
    return !hasError();
}

QVariant InterfaceThemeReader::readGradient()
{
    QGradientStops stops;
    while (nextChild()) {
        if (name() != QLatin1String("GradientStop")) {
            skipCurrentElement();
            continue;
        }
        bool hasPosition = false;
        bool hasColour = false;
        double position = 0.0;
        QColor colour;
        for (const QXmlStreamAttribute& attribute : attributes()) {
            const QString text = attribute.value().toString();
            if (attribute.name() == QLatin1String("Position")) {
                bool ok = false;
                position = text.toDouble(&ok);
                // Not a number would break the order of the stops.
                if (!ok || !std::isfinite(position)) {
                    raiseError(tr(QT_TRANSLATE_NOOP("QObject",
                                                    "Invalid value given for Position attribute of GradientStop element: %1"))
                                   .arg(text));
                    return QVariant();
                }
                hasPosition = true;
            } else if (attribute.name() == QLatin1String("Colour")) {
                colour = QColor::fromString(text);
                if (!colour.isValid()) {
                    raiseError(tr(QT_TRANSLATE_NOOP("QObject",
                                                    "Invalid value given for Colour attribute of GradientStop element: %1"))
                                   .arg(text));
                    return QVariant();
                }
                hasColour = true;
            }
        }
        if (!hasPosition) {
            raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Position attribute not found in GradientStop element")));
            return QVariant();
        }
        if (!hasColour) {
            raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Colour attribute not found in GradientStop element")));
            return QVariant();
        }
        stops.append({position, colour});
        skipCurrentElement();
    }
    Gradient gradient;
    gradient.setStops(fromGradientStops(stops));
    return QVariant::fromValue(gradient);
}

QVariant InterfaceThemeReader::readTextStyle()
{
    const QString text = readElementText();
    if (hasError())
        return QVariant();
    const Interface::TextStyle style = textStyleFromName(text);
    if (int(style) == 4) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Invalid text found in TextStyle element: %1")).arg(text));
        return QVariant();
    }
    return QVariant::fromValue(style);
}

void InterfaceThemeReader::readSkinSet(InterfaceTheme& theme)
{
    bool found = false;
    QString text;
    const ThemedItemType type = itemTypeAttribute(attributes(), found, text);
    if (!found) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "ItemType attribute not found in SkinSet element")));
        return;
    }
    if (type == ThemedItemType::None) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "ItemType attribute '%1' not valid in SkinSet element")).arg(text));
        return;
    }
    auto set = std::make_unique<InterfaceSkinSet>(type);
    while (nextChild()) {
        if (name() != QLatin1String("Skin")) {
            skipCurrentElement();
            continue;
        }
        auto skin = std::make_unique<InterfaceSkin>(type, QString());
        readSkin(theme, *skin);
        if (hasError()) {
            const auto it = theme.defaultSkinNames().find(type);
            if (it != theme.defaultSkinNames().end() && it->second == skin->name())
                theme.removeDefaultSkinName(type);
            break;
        }
        set->addSkin(std::move(skin));
    }

    // Every skin gets the catalogue keys it lacks, from the set's default skin where it has them.
    if (const SkinProperties* table = SkinProperties::forItemType(type)) {
        const auto defaultName = theme.defaultSkinNames().find(type);
        const InterfaceSkin* defaultSkin =
            defaultName == theme.defaultSkinNames().end() ? nullptr : set->findSkin(defaultName->second);
        for (const auto& skinEntry : set->skins()) {
            InterfaceSkin& skin = *skinEntry.second;
            for (const auto& [key, entry] : table->entries()) {
                if (skin.hasProperty(key))
                    continue;
                std::unique_ptr<SkinProperty> property = createSkinProperty(entry->kind());
                const SkinProperty* source = defaultSkin ? defaultSkin->property(key) : nullptr;
                property->assign(source ? *source : *entry);
                skin.addProperty(std::move(property));
            }
        }
    }
    if (!hasError())
        theme.setSkinSet(std::move(set));
}

void InterfaceThemeReader::readSkin(InterfaceTheme& theme, InterfaceSkin& skin)
{
    bool hasName = false;
    bool isDefault = false;
    for (const QXmlStreamAttribute& attribute : attributes()) {
        if (attribute.name() == QLatin1String("Name")) {
            hasName = true;
            skin.setName(attribute.value().toString());
        } else if (attribute.name() == QLatin1String("Default")) {
            isDefault = attribute.value() == QLatin1String("true");
        }
    }
    if (!hasName) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Name attribute not found in Skin element")));
        return;
    }
    if (isDefault)
        theme.setDefaultSkinName(skin.itemType(), skin.name());
    while (nextChild()) {
        if (name() == QLatin1String("SkinProperty")) {
            std::unique_ptr<SkinProperty> property = readSkinProperty(theme, int(skin.itemType()));
            if (hasError() || !property)
                return;
            const QString key = property->key();
            skin.removeProperty(key);
            skin.addProperty(std::move(property));
        } else if (name() == QLatin1String("Transition")) {
            readTransition(skin);
        } else {
            skipCurrentElement();
        }
    }
}

std::unique_ptr<SkinProperty> InterfaceThemeReader::readSkinProperty(InterfaceTheme& theme, int itemType)
{
    const auto type = ThemedItemType(itemType);
    std::unique_ptr<SkinProperty> property;
    bool hasValue = false;
    QString valueText;
    for (const QXmlStreamAttribute& attribute : attributes()) {
        if (attribute.name() == QLatin1String("Name")) {
            const QString key = attribute.value().toString();
            const SkinProperties* table = SkinProperties::forItemType(type);
            if (!table) {
                raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Failed to get skin properties for item type")));
                return nullptr;
            }
            const SkinProperty* entry = table->find(key);
            if (!entry) {
                raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Skin property '%1' not recognised for item type %2"))
                               .arg(key)
                               .arg(itemType));
                return nullptr;
            }
            property = createSkinProperty(entry->kind());
            property->assign(*entry);
        } else if (attribute.name() == QLatin1String("Value")) {
            hasValue = true;
            valueText = attribute.value().toString();
        }
    }
    if (!property) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Name attribute not found in SkinProperty element")));
        return nullptr;
    }
    if (!hasValue) {
        raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Value attribute not found in SkinProperty element")));
        return nullptr;
    }
    switch (property->kind()) {
    case SkinPropertyKind::Int: {
        bool ok = false;
        const int value = valueText.toInt(&ok, 10);
        if (!ok) {
            raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Failed to convert value of %1 property to integer"))
                           .arg(property->key()));
            return nullptr;
        }
        property->setValue(value);
        break;
    }
    case SkinPropertyKind::Double: {
        bool ok = false;
        const double value = valueText.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Failed to convert value of %1 property to double"))
                           .arg(property->key()));
            return nullptr;
        }
        property->setValue(value);
        break;
    }
    case SkinPropertyKind::Image: {
        if (valueText.isEmpty()) {
            property->setValue(QVariant());
            break;
        }
        const QString file = entryFile(valueText, ImageKind::Skin);
        if (file.isEmpty())
            return nullptr;
        if (theme.skinImages().size() >= MaxImagesOfAKind) {
            raiseError(tr(kindTexts[int(ImageKind::Skin)].tooMany).arg(valueText));
            return nullptr;
        }
        const int key = theme.addSkinImage(ThemeImageSourceLookup(file, 0));
        theme.addSkinImageUse(SkinPropertyKey(type, property->key()), quint32(key));
        property->setValue(key);
        break;
    }
    default: property->setValue(valueText); break;
    }
    skipCurrentElement();
    return property;
}

void InterfaceThemeReader::readTransition(InterfaceSkin& skin)
{
    while (nextChild()) {
        if (name() == QLatin1String("Duration")) {
            const QString text = readElementText();
            if (hasError())
                return;
            bool ok = false;
            const int duration = text.toInt(&ok, 10);
            if (!ok) {
                raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Failed to convert value of Duration property to integer")));
                return;
            }
            skin.setDuration(duration);
        } else if (name() == QLatin1String("Easing")) {
            const QString text = readElementText();
            if (hasError())
                return;
            const int easing = easingTypeNames().number(text);
            if (easing < 0) {
                raiseError(tr(QT_TRANSLATE_NOOP("QObject", "Unrecognised Transition Easing value supplied.")));
                return;
            }
            skin.setEasing(easing);
        } else {
            skipCurrentElement();
        }
    }
}
