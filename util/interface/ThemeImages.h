#pragma once
// The images of a touch-interface theme as pixmaps for the editors' pickers. An image is read
// from its project resource, or, for an image named by a plain path, only when that path lies
// inside the folder the theme was unpacked into or inside the project's resources folder (after
// links are resolved): a path that leads anywhere else gives a null pixmap, as does a file that
// is missing or not an image.

#include "interface/InterfaceTheme.h"

#include <QtGui/QPixmap>

// The image of the map's entry for the id; null when the map has none. themeFolder is the folder
// a theme file was unpacked into (empty for a theme of the project).
QPixmap themeImagePixmap(quint32 imageId, const InterfaceTheme::ImageMap& images, const QString& themeFolder = {});

QPixmap themeBackgroundPixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder = {});
// Scaled to 45 x 45, ignoring the aspect ratio.
QPixmap themeIconPixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder = {});
QPixmap themeControlImagePixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder = {});
QPixmap themeSkinImagePixmap(const InterfaceTheme& theme, quint32 imageId, const QString& themeFolder = {});
