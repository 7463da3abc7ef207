#pragma once
// The pictures of the pattern presets compiled in with the presets: the flicker template (under
// ":/images/") and the fixed icons of the text and live video presets (under ":/icons/").

#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace PatternPictures {

// Registers the compiled-in pictures; safe to call from any thread, more than once.
void ensureLoaded();

// A fixed icon scaled to width x height; null when the picture is missing.
QPixmap fixedIcon(const QString& path, int width, int height);

} // namespace PatternPictures
