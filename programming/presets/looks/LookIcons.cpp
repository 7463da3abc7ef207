#include "programming/presets/looks/LookIcons.h"

#include <map>

static void initialiseLookPresetIcons()
{
    Q_INIT_RESOURCE(look_preset_icons);
}

namespace LookIcons {

QString path(Picture picture)
{
    switch (picture) {
    case DirectColour:
        return QStringLiteral(":/icons/preset_direct_colour.png");
    }
    return {};
}

QPixmap picture(Picture picture, QSize size)
{
    static const bool initialised = (initialiseLookPresetIcons(), true);
    Q_UNUSED(initialised);
    struct Cached {
        QPixmap pixmap;
        QSize size;
    };
    static std::map<Picture, Cached> cache;
    Cached& cached = cache[picture];
    if (cached.pixmap.isNull() || cached.size != size) {
        QPixmap source(path(picture));
        cached.pixmap = source.isNull() || size.isEmpty()
                            ? source
                            : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        cached.size = size;
    }
    return cached.pixmap;
}

} // namespace LookIcons
