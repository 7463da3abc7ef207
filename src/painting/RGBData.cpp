#include "painting/RGBData.h"

#include <QtGui/QColor>

QColor RGBData::toColor() const
{
    if (!has(HasRed | HasGreen | HasBlue | HasAlpha))
        return QColor();
    return QColor::fromRgba64(quint16(red * 257), quint16(green * 257), quint16(blue * 257), quint16(alpha * 257));
}

void RGBData::registerMetaTypes()
{
    qRegisterMetaType<RGBData>("RGBData");
    qRegisterMetaType<std::vector<RGBData>>("std::vector<RGBData>");
}

namespace {
// Registered when the library loads, so that queued connections work before any widget asks.
const int registered = (RGBData::registerMetaTypes(), 0);
} // namespace
