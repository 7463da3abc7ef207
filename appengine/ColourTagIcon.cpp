#include "appengine/ColourTagIcon.h"

#include "model/ColourTag.h"

#include <QtGui/QColor>
#include <QtGui/QPixmap>

QIcon colourTagIcon(const ColourTag& tag)
{
    QPixmap swatch(16, 16);
    swatch.fill(QColor::fromRgb(QRgb(tag.getColour() & 0xFFFFFFu)));
    QIcon icon;
    icon.addPixmap(swatch);
    return icon;
}
