#include "util/PresetTexts.h"

#include "programming/ContourParameters.h"

#include <QtCore/QCoreApplication>

#include <iterator>

namespace {

template <std::size_t N>
QString pick(const char* const (&texts)[N], const char* disambiguation, unsigned int value)
{
    return value < N ? QCoreApplication::translate("QObject", texts[value], disambiguation) : QString();
}

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

QString contourTypeName(unsigned int kind)
{
    static const char* const texts[] = {"Linear",
                                        "Radial",
                                        "Conical",
                                        "Square",
                                        "Noise",
                                        "Perlin Noise",
                                        "Bilinear"};
    return pick(texts, "Contour type", kind);
}

QString contourRepeatName(unsigned int style)
{
    static const char* const texts[] = {"None",
                                        "Sawtooth",
                                        "Triangle"};
    return pick(texts, "Contour repeat", style);
}

QString textChangeBehaviourName(unsigned int value)
{
    static const char* const texts[] = {"Immediately",
                                        "On Loop",
                                        "On Release"};
    return pick(texts, "Text Change Behaviour", value);
}

QString contourDescription(const ContourParameters& c)
{
    QString text = contourTypeName(c.kind);
    switch (c.kind) {
    case ContourParameters::Linear:
    case ContourParameters::Conical:
    case ContourParameters::Bilinear:
        text += tr(", Angle %1, Repeat Style %2").arg(c.angle).arg(contourRepeatName(c.repeatStyle));
        break;
    case ContourParameters::Radial:
    case ContourParameters::Square:
        text += tr(", Repeat Style %1").arg(contourRepeatName(c.repeatStyle));
        break;
    case ContourParameters::Noise:
        return text + tr(", Seed %1").arg(c.seed);
    case ContourParameters::PerlinNoise:
        return text + tr(", X Scale %1, Y Scale %2, Depth %3, Seed %4").arg(c.xScale).arg(c.yScale).arg(c.depth).arg(c.seed);
    default:
        return QString();
    }
    if (c.repeatStyle != 0)
        text += tr(", Repeat Count %1").arg(QString::number(c.repeatCount / 65536.0, 'g', 15));
    return text;
}
