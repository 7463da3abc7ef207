#include "util/ThemeUtils.h"

#include "archive/ArchiveAccess.h"
#include "interface/InterfaceTheme.h"
#include "interface/InterfaceTypes.h"
#include "model/LegacyStreamedData.h"
#include "nimbet_core/Assert.h"
#include "nimbet_core/ResourceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// No theme image comes near this; a larger file is not read into memory.
constexpr qint64 MaxImageFileBytes = qint64(64) << 20;

QString resourcesFolder(const QString& workingFolderPath)
{
    QDir working(workingFolderPath);
    working.mkpath(QStringLiteral("resources"));
    return QFileInfo(working.filePath(QStringLiteral("resources"))).absoluteFilePath();
}

ThemeImageSourceLookup storedLookup(ResourceManager& resources, const QString& folder, const QByteArray& data,
                                    int orientation)
{
    const QUuid id = resources.addData(folder, data);
    return ThemeImageSourceLookup(id, resources.resourcePath(id), orientation);
}

InterfaceTheme::ImageMap importMap(const InterfaceTheme::ImageMap& images, const QString& folder,
                                   ResourceManager& resources)
{
    InterfaceTheme::ImageMap imported;
    for (const auto& [key, image] : images)
        imported[key] = importImageSource(folder, resources, image);
    return imported;
}

} // namespace

QString splashImageFileName(int orientation)
{
    return orientation == 1 ? QStringLiteral("landscape_splash_image") : QStringLiteral("portrait_splash_image");
}

QString pageBackgroundImageFileName(quint32 key) { return QStringLiteral("image_") + QString::number(key); }
QString iconFileName(quint32 key) { return QStringLiteral("icon_") + QString::number(key); }
QString controlImageFileName(quint32 key) { return QStringLiteral("control_image_") + QString::number(key); }
QString skinImageFileName(quint32 key) { return QStringLiteral("skin_image_") + QString::number(key); }

ThemeImageSourceLookup createImageSourceFromData(ResourceManager& resources, const QByteArray& data,
                                                 const QString& workingFolderPath, int orientation)
{
    if (data.isEmpty())
        return ThemeImageSourceLookup();
    return storedLookup(resources, resourcesFolder(workingFolderPath), data, orientation);
}

ThemeImageSourceLookup importImageSource(const QString& resourcesFolderPath, ResourceManager& resources,
                                         const ThemeImageSourceLookup& lookup)
{
    if (!lookup.resourceId.isNull())
        return lookup;
    QFile file(lookup.path);
    if (lookup.path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > MaxImageFileBytes)
        return ThemeImageSourceLookup();
    const QByteArray data = file.read(MaxImageFileBytes + 1);
    if (data.size() > MaxImageFileBytes)
        return ThemeImageSourceLookup(); // grew while it was read
    return storedLookup(resources, resourcesFolderPath, data, lookup.orientation);
}

void importThemeImages(InterfaceTheme& theme, const QString& workingFolderPath, ResourceManager& resources)
{
    NIMBET_CHECK(!workingFolderPath.isEmpty());
    const QString folder = resourcesFolder(workingFolderPath);
    theme.setSplashImage(1, importImageSource(folder, resources, theme.getSplashImage(1)));
    theme.setSplashImage(2, importImageSource(folder, resources, theme.getSplashImage(2)));
    theme.setPageBackgroundImages(importMap(theme.pageBackgroundImages(), folder, resources));
    theme.setIcons(importMap(theme.icons(), folder, resources));
    theme.setControlImages(importMap(theme.controlImages(), folder, resources));
    theme.setSkinImages(importMap(theme.skinImages(), folder, resources));
}

namespace {

ThemeImageSourceLookup legacyLookup(ResourceManager& resources, const SharedImageData& image,
                                    const QString& workingFolderPath, int orientation)
{
    if (!image)
        return ThemeImageSourceLookup();
    return createImageSourceFromData(resources, image->data, workingFolderPath, orientation);
}

InterfaceTheme::ImageMap legacyMap(ResourceManager& resources, const std::map<quint32, SharedImageData>& images,
                                   const QString& workingFolderPath)
{
    InterfaceTheme::ImageMap converted;
    for (const auto& [key, image] : images) {
        const int orientation = image ? Interface::toImageOrientation(image->orientation) : 0;
        const ThemeImageSourceLookup lookup = legacyLookup(resources, image, workingFolderPath, orientation);
        if (lookup.isValid())
            converted[key] = lookup;
    }
    return converted;
}

} // namespace

int fixLegacyThemeImages(LegacyStreamedData& legacy, ResourceManager& resources,
                         const QString& workingFolderPath, int databaseId)
{
    int changed = 0;
    for (const auto& [number, images] : legacy.themeImages) {
        if (!Archive::getObjectInContext(InterfaceThemeArrayId, number, databaseId))
            continue;
        Archive::ObjectPtr object = Archive::editObject(InterfaceThemeArrayId, number, databaseId);
        auto* theme = dynamic_cast<InterfaceTheme*>(object.get());
        if (!theme)
            continue;
        theme->setSplashImage(1, legacyLookup(resources, images.landscapeSplash, workingFolderPath, 1));
        theme->setSplashImage(2, legacyLookup(resources, images.portraitSplash, workingFolderPath, 2));
        theme->setPageBackgroundImages(legacyMap(resources, images.pageBackgroundImages, workingFolderPath));
        theme->setIcons(legacyMap(resources, images.icons, workingFolderPath));
        theme->setControlImages(legacyMap(resources, images.controlImages, workingFolderPath));
        theme->setSkinImages(legacyMap(resources, images.skinImages, workingFolderPath));
        ++changed;
    }
    legacy.themeImages.clear();
    return changed;
}
