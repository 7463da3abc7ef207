// The steps of the load fix-up pass that upgrade touch interfaces (themes, theme images, interface
// fonts), the fonts of dynamic text and the compiled code of custom presets.

#include "appengine/fixups/FixupAccess.h"
#include "appengine/fixups/LoadFixups.h"

#include "archive/project/BrevixProjectResourceManager.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfacePage.h"
#include "interface/InterfaceTheme.h"
#include "model/Composition.h"
#include "model/LegacyStreamedData.h"
#include "programming/Trigger.h"
#include "programming/BitmapFonts.h"
#include "programming/CustomPreset.h"
#include "programming/FontData.h"
#include "script/LuaSandbox.h"
#include "util/ThemeUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace LoadFixupSteps {

namespace {

constexpr quint32 DynamicTextFontArray = 11;
constexpr QSize LargestOldSplash(480, 272);
// Theme images are small; a file claiming more pixels than this is not decoded.
constexpr int ImageAllocationLimitMb = 64;

// The image file a theme image names, only when it lies inside the working folder (links
// resolved): project data may not make the pass read or write anywhere else.
QString imageFileInside(const ThemeImageSourceLookup& image, const LoadFixupContext& c)
{
    QString path = image.path;
    if (!image.resourceId.isNull())
        if (const auto resources = projectResourceManager(c.databaseId))
            path = resources->resourcePath(image.resourceId);
    if (path.isEmpty() || c.workingFolder.isEmpty())
        return QString();
    const QString folder = QFileInfo(c.workingFolder).canonicalFilePath();
    const QString file = QFileInfo(QDir(c.workingFolder).filePath(path)).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
        return QString();
    return file;
}

// A PNG theme image larger than the old panels gets scaled down to fit them. The scaled image
// becomes a resource of its own (another theme may share the original bytes); a plain file is
// replaced atomically. Anything that fails leaves the image as it was.
bool fitOldSplashImage(ThemeImageSourceLookup& image, const LoadFixupContext& c)
{
    const QString file = imageFileInside(image, c);
    if (file.isEmpty())
        return false;
    QImageReader reader(file);
    reader.setAllocationLimit(ImageAllocationLimitMb);
    if (reader.format() != "png")
        return false;
    const QSize size = reader.size();
    if (!size.isValid() || (size.width() <= LargestOldSplash.width() && size.height() <= LargestOldSplash.height()))
        return false;
    reader.setScaledSize(size.scaled(LargestOldSplash, Qt::KeepAspectRatio));
    const QImage scaled = reader.read();
    if (scaled.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "PNG"))
        return false;

    if (!image.resourceId.isNull()) {
        BrevixProjectResourceManager* resources = editProjectResourceManager(c.databaseId);
        if (!resources)
            return false;
        const ThemeImageSourceLookup stored = createImageSourceFromData(*resources, bytes, c.workingFolder, image.orientation);
        if (!stored.isValid())
            return false;
        image = stored;
        return true;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return false;
    image.md5 = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return true;
}

} // namespace

// ---- Step 30: touch interface pages and the page links of old actions

void touchInterfacePages(LoadFixupContext& c)
{
    // A page belongs to the first configuration that lists it; other configurations lose it.
    if (c.below(54) || (c.version >= 60 && c.version <= 62)) {
        std::set<quint32> owned;
        for (const quint32 id : idsOf(InterfaceConfigurationArrayId, c)) {
            const auto current = lookup<InterfaceConfiguration>(InterfaceConfigurationArrayId, id, c);
            if (!current)
                continue;
            std::vector<quint32> foreign;
            for (const quint32 page : current->getPageIds())
                if (!owned.insert(page).second)
                    foreign.push_back(page);
            if (foreign.empty())
                continue;
            Archive::ObjectPtr holder;
            if (auto* configuration = edit<InterfaceConfiguration>(InterfaceConfigurationArrayId, id, c, holder))
                for (const quint32 page : foreign)
                    configuration->removePage(page);
        }
    }
    if (c.below(14)) {
        for (auto configurations = iterate<InterfaceConfiguration>(InterfaceConfigurationArrayId, c); configurations.next();) {
            qint32 number = 1;
            for (const quint32 pageId : configurations.current()->getPageIds()) {
                const auto page = lookup<InterfacePage>(InterfacePageArrayId, pageId, c);
                if (!page)
                    continue;
                if (page->getUserNumber() != number) {
                    Archive::ObjectPtr holder;
                    if (InterfacePage* edited = edit<InterfacePage>(InterfacePageArrayId, pageId, c, holder))
                        edited->setUserNumber(number);
                }
                ++number;
            }
        }
    }
    if (!c.legacy)
        return;
    // Old actions named their page, or (from 59 to 83) their composition, by object; they now
    // name it by number.
    constexpr quint32 CompositionArray = 36;
    for (const auto& [actionId, pageId] : c.legacy->actionPageReferences) {
        const auto action = lookup<TriggerAction>(TriggerAction::ArrayId, actionId, c);
        const auto page = lookup<InterfacePage>(InterfacePageArrayId, pageId, c);
        if (!action || !page || action->actionData().parameters.device.page == quint16(page->getUserNumber()))
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* edited = edit<TriggerAction>(TriggerAction::ArrayId, actionId, c, holder)) {
            TriggerActionData data = edited->actionData();
            data.parameters.device.page = quint16(page->getUserNumber());
            edited->setActionData(data);
        }
    }
    if (c.version < 59 || c.version > 83)
        return;
    for (const auto& [actionId, compositionId] : c.legacy->actionContentTargetReferences) {
        const auto action = lookup<TriggerAction>(TriggerAction::ArrayId, actionId, c);
        const auto composition = lookup<Composition>(CompositionArray, compositionId, c);
        if (!action || !composition)
            continue;
        const quint16 number = quint16(composition->userId().getUserNumber());
        if (action->actionData().parameters.contentTarget.number == number)
            continue;
        Archive::ObjectPtr holder;
        if (TriggerAction* edited = edit<TriggerAction>(TriggerAction::ArrayId, actionId, c, holder)) {
            TriggerActionData data = edited->actionData();
            data.parameters.contentTarget.number = number;
            edited->setActionData(data);
        }
    }
}

// ---- Step 31: interface themes

void interfaceThemes(LoadFixupContext& c)
{
    // Themes that carried their images' bytes: the images become project resources.
    if (c.legacy && !c.legacy->themeImages.empty())
        if (BrevixProjectResourceManager* resources = editProjectResourceManager(c.databaseId))
            fixLegacyThemeImages(*c.legacy, *resources, c.workingFolder, c.databaseId);

    for (const quint32 id : idsOf(InterfaceThemeArrayId, c)) {
        const Archive::ConstObjectPtr<InterfaceTheme> current = lookup<InterfaceTheme>(InterfaceThemeArrayId, id, c);
        if (!current)
            continue;
        std::vector<std::pair<Interface::ThemedItemType, QString>> colours;
        for (const auto& [type, properties] : current->defaultItemProperties())
            for (const auto& [name, value] : properties)
                if (value.typeId() == QMetaType::QColor)
                    colours.emplace_back(type, name);

        ThemeImageSourceLookup landscape = current->getSplashImage(1), portrait = current->getSplashImage(2);
        bool imagesChanged = false;
        if (c.below(267)) {
            imagesChanged |= fitOldSplashImage(landscape, c);
            imagesChanged |= fitOldSplashImage(portrait, c);
        }
        if (colours.empty() && !imagesChanged)
            continue;
        Archive::ObjectPtr holder;
        InterfaceTheme* theme = edit<InterfaceTheme>(InterfaceThemeArrayId, id, c, holder);
        if (!theme)
            continue;
        for (const auto& [type, name] : colours) {
            const QColor colour = theme->getDefaultItemProperty(type, name).value<QColor>();
            theme->setDefaultItemProperty(type, name, QVariant(colour.name()));
        }
        if (imagesChanged) {
            theme->setSplashImage(1, landscape);
            theme->setSplashImage(2, portrait);
        }
    }
}

// ---- Step 32: default fonts of interface configurations

void interfaceDefaultFonts(LoadFixupContext& c)
{
    if (!c.below(128))
        return;
    for (const quint32 id : idsOf(InterfaceConfigurationArrayId, c)) {
        const Archive::ConstObjectPtr<InterfaceConfiguration> current =
            lookup<InterfaceConfiguration>(InterfaceConfigurationArrayId, id, c);
        if (!current)
            continue;
        std::vector<quint8> clear;
        quint32 defaultFont = Archive::INVALID_OBJECT;
        for (const auto& [slot, fontId] : current->getFonts()) {
            const Archive::ConstObjectPtr<InterfaceFont> font = lookup<InterfaceFont>(InterfaceFontArrayId, fontId, c);
            if (!font) {
                clear.push_back(slot);
            } else if (c.below(121) && slot == 0 && font->getFamily() == QLatin1String("Default")) {
                clear.push_back(slot);
                defaultFont = fontId;
            }
        }
        if (clear.empty())
            continue;
        Archive::ObjectPtr holder;
        if (InterfaceConfiguration* configuration = edit<InterfaceConfiguration>(InterfaceConfigurationArrayId, id, c, holder))
            for (const quint8 slot : clear)
                configuration->setFontId(Interface::FontSlot(slot), Archive::INVALID_OBJECT);
        if (defaultFont != Archive::INVALID_OBJECT)
            if (const Archive::ConstObjectPtr<> font = Archive::getObjectInContext(InterfaceFontArrayId, defaultFont, c.databaseId))
                Archive::removeObject(InterfaceFontArrayId, font, c.databaseId);
    }
}

// ---- Step 43: fonts of dynamic text

void dynamicTextFonts(LoadFixupContext& c)
{
    const LoadFixupLibraries* libraries = c.libraries;
    const auto installed = [libraries](const QString& family) {
        return !libraries || !libraries->fontFamilyInstalled || libraries->fontFamilyInstalled(family);
    };
    // Rendering glyphs needs the font system of a GUI application; a headless open keeps the
    // stored glyphs.
    const bool canRender = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    std::map<QString, QString> answers; // family -> replacement, for "apply to all"

    for (const quint32 id : idsOf(DynamicTextFontArray, c)) {
        const Archive::ConstObjectPtr<FontData> current = lookup<FontData>(DynamicTextFontArray, id, c);
        if (!current)
            continue;
        QString family = current->family;
        if (!installed(family) && c.below(145)) {
            const auto known = answers.find(family);
            if (known != answers.end()) {
                family = known->second;
            } else if (libraries && libraries->chooseFontFamily) {
                bool applyToAll = false;
                const QString chosen = libraries->chooseFontFamily(family, applyToAll);
                if (applyToAll)
                    answers[family] = chosen.isEmpty() ? family : chosen;
                if (!chosen.isEmpty())
                    family = chosen;
            }
        }
        // A font whose table holds no glyph but the replacement one asks for its glyphs however
        // new the project is (it was stored before they were ever rendered).
        const bool noGlyphs = std::none_of(current->glyphs.glyphs.begin(), current->glyphs.glyphs.end(), [&](const auto& entry) {
            return entry.first != current->glyphs.replacementCode;
        });
        const bool rebuild = (c.below(152) || noGlyphs) && canRender && installed(family);
        if (family == current->family && !rebuild)
            continue;
        Archive::ObjectPtr holder;
        FontData* font = edit<FontData>(DynamicTextFontArray, id, c, holder);
        if (!font)
            continue;
        font->family = family;
        if (rebuild)
            createBitmapFont(font->glyphs, *font);
    }
}

// ---- Step 44: custom presets compiled from their source

void customPresets(LoadFixupContext& c)
{
    // Only the source is trusted to be text; compiled code always comes from the sandbox here,
    // never from the project.
    LuaSandbox sandbox;
    bool created = false;
    for (const quint32 id : idsOf(CustomPreset::ArrayId, c)) {
        const Archive::ConstObjectPtr<CustomPreset> current = lookup<CustomPreset>(CustomPreset::ArrayId, id, c);
        if (!current || current->source.isEmpty())
            continue;
        if (!created && !(created = sandbox.create()))
            return;
        QByteArray bytecode;
        QString message;
        const QByteArray chunk = "=custom preset " + QByteArray::number(id);
        if (sandbox.compile(current->source.toUtf8(), chunk, bytecode, message) != 0 || bytecode == current->compiled)
            continue; // a failed compile keeps what the preset holds
        Archive::ObjectPtr holder;
        if (CustomPreset* preset = edit<CustomPreset>(CustomPreset::ArrayId, id, c, holder))
            preset->compiled = bytecode;
    }
}

} // namespace LoadFixupSteps
