#include "nimbet_core/ApplicationResourcePaths.h"

#include "nimbet_core/BuildValues.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

ResourceLocations ResourceLocations::current()
{
    ResourceLocations locations;
    locations.installFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orchelin");
    locations.developmentRoot = QString::fromUtf8(BuildValues::sourceRoot());
    return locations;
}

void registerFirmwareSearchPath() { registerFirmwareSearchPath(ResourceLocations::current()); }

void registerFirmwareSearchPath(const ResourceLocations& locations)
{
    QDir::setSearchPaths(QStringLiteral("firmware"), {locations.installFolder + QStringLiteral("/firmware")});
}

QString resourceFilePath(const QString& name) { return resourceFilePath(ResourceLocations::current(), name); }

QString resourceFilePath(const ResourceLocations& locations, const QString& name)
{
    const QString installed = locations.installFolder + u'/' + name;
    if (QFileInfo::exists(installed))
        return installed;
    const QString development = locations.developmentRoot + u'/' + name;
    if (!locations.developmentRoot.isEmpty() && QFileInfo::exists(development))
        return development;
    return QString();
}

QString resourcesFolder() { return resourcesFolder(ResourceLocations::current()); }

QString resourcesFolder(const ResourceLocations& locations)
{
    if (QFileInfo(locations.installFolder).isDir())
        return locations.installFolder;
    const QString development = locations.developmentRoot + QStringLiteral("/resources");
    if (!locations.developmentRoot.isEmpty() && QFileInfo(development).isDir())
        return development;
    return QString();
}

QString canonicalResourcePath(const QString& name) { return canonicalResourcePath(ResourceLocations::current(), name); }

QString canonicalResourcePath(const ResourceLocations& locations, const QString& name)
{
    const QString path = resourceFilePath(locations, name);
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

QString themesFolder() { return themesFolder(ResourceLocations::current()); }

QString themesFolder(const ResourceLocations& locations) { return locations.installFolder + QStringLiteral("/themes"); }
