#include "programming/presets/PatternPictures.h"

#include <mutex>

static void registerPatternPictures()
{
    Q_INIT_RESOURCE(pattern_preset_icons);
}

namespace PatternPictures {

void ensureLoaded()
{
    static std::once_flag once;
    std::call_once(once, registerPatternPictures);
}

QPixmap fixedIcon(const QString& path, int width, int height)
{
    ensureLoaded();
    if (width <= 0 || height <= 0)
        return {};
    const QImage image(path);
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace PatternPictures
