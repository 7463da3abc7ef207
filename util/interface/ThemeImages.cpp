#include "util/interface/ThemeImages.h"

#include "archive/project/BrevixProjectResourceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

// Whether the existing file lies inside the existing folder once both are resolved.
bool isInside(const QString& file, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalFile.isEmpty()
           && canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

QString projectResourcesFolder()
{
    const auto resources = projectResourceManager();
    return resources && !resources->projectFolder().isEmpty() ? resources->projectFolder() + QStringLiteral("/resources")
                                                              : QString();
}

QPixmap load(const QString& path)
{
    QPixmap pixmap;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        pixmap.load(path);
    return pixmap;
}

} // namespace

QPixmap themeImagePixmap(quint32 imageId, const InterfaceTheme::ImageMap& images, const QString& themeFolder)
{
    const auto it = images.find(imageId);
    if (it == images.end())
        return {};
    const ThemeImageSourceLookup& lookup = it->second;
    if (!lookup.resourceId.isNull()) {
        // The project's resource manager knows where its resources are.
        const auto resources = projectResourceManager();
        return resources ? load(resources->resourcePath(lookup.resourceId)) : QPixmap();
    }
    const QString& path = lookup.path;
    // A relative path names a file of the unpacked theme.
    const QString file = QDir::isAbsolutePath(path) || themeFolder.isEmpty() ? path : QDir(themeFolder).filePath(path);
    if (!isInside(file, themeFolder) && !isInside(file, projectResourcesFolder()))
        return {};
    return load(file);
}

QPixmap themeBackgroundPixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder)
{
    return themeImagePixmap(imageId, theme.pageBackgroundImages(), themeFolder);
}

QPixmap themeIconPixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder)
{
    const QPixmap pixmap = themeImagePixmap(imageId, theme.icons(), themeFolder);
    return pixmap.isNull() ? pixmap : pixmap.scaled(45, 45, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QPixmap themeControlImagePixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder)
{
    return themeImagePixmap(imageId, theme.controlImages(), themeFolder);
}

QPixmap themeSkinImagePixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder)
{
    return themeImagePixmap(imageId, theme.skinImages(), themeFolder);
}
