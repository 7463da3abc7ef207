#pragma once
// Theme images in the project: the fixed names under which theme images travel in theme files and
// interface files, and the routines that turn a theme's images into resources of the project, so
// that they are stored in the working folder's "resources" folder and travel with the project file.
// Equal image bytes share one resource.

#include "interface/InterfaceTheme.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class InterfaceTheme;
class ResourceManager;
struct LegacyStreamedData;

// The usage bit of theme images in the resource manager.
inline constexpr quint32 ThemeImageResourceUse = 256;

// "landscape_splash_image" for orientation 1, "portrait_splash_image" for every other value.
QString splashImageFileName(int orientation);
// "image_" + key, "icon_" + key, "control_image_" + key, "skin_image_" + key (decimal, no padding).
QString pageBackgroundImageFileName(quint32 key);
QString iconFileName(quint32 key);
QString controlImageFileName(quint32 key);
QString skinImageFileName(quint32 key);

// The bytes stored as a project resource in the working folder's "resources" folder (made when
// missing). Empty bytes, or a resource that cannot be written, give a lookup that is not valid.
ThemeImageSourceLookup createImageSourceFromData(ResourceManager& resources, const QByteArray& data,
                                                 const QString& workingFolderPath, int orientation);

// The lookup as a project resource: unchanged when it already is one; otherwise the file's bytes
// become a resource. A file that cannot be read (or is larger than any theme image may be) gives
// an empty lookup: the image is dropped.
ThemeImageSourceLookup importImageSource(const QString& resourcesFolderPath, ResourceManager& resources,
                                         const ThemeImageSourceLookup& lookup);

// Moves every image of the theme into the project's resources, keeping every key. An empty
// working folder path is reported as a programming error; the import goes on.
void importThemeImages(InterfaceTheme& theme, const QString& workingFolderPath, ResourceManager& resources);

// The load fix-up for themes stored with their image bytes: every theme that the load's legacy
// collector holds images for (array 27 of the database) gets its splash images and image maps as
// project resources, each image keeping its key and (normalised) orientation. Runs inside an open
// edit of the database; returns the number of themes changed.
int fixLegacyThemeImages(LegacyStreamedData& legacy, ResourceManager& resources,
                         const QString& workingFolderPath, int databaseId = 0);
