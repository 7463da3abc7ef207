#include "programming/presets/PresetFamily.h"

#include "programming/ColourGradient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>

namespace {

constexpr const char* StaticType = "Static Preset Type";
constexpr const char* TwoDType = "2D Preset Type";
constexpr const char* DaliType = "Dali Preset Type";

using R = PresetRoute;

const std::vector<ElementTypeInfo> Types = {
    {1, "Gradient", StaticType, "ColourGradientPreset", R::Look, false},
    {2, "Random", StaticType, "RandomPreset", R::Look, false},
    {3, "Rainbow", StaticType, "RainbowPreset", R::Look, false},
    {4, "Strobe", StaticType, "StrobePreset", R::Look, false},
    {5, "Sparkle", StaticType, "SparklePreset", R::Look, false},
    {6, "Chase", StaticType, "ColourChasePreset", R::Look, false},
    {7, "Wave", StaticType, "ColourOnColourPreset", R::Look, false},
    {8, "White", StaticType, "ColourPreset", R::Look, false},
    {9, "Flicker", StaticType, "FlickerPreset", R::Look, false},
    {10, "Hue Fade", StaticType, "HueFadePreset", R::Look, false},
    {11, "Colour", StaticType, "ColourPreset", R::Look, false},
    {12, "Burst", nullptr, "BurstPreset", R::Look, true},
    {13, "Crossfade", nullptr, "CrossfadePreset", R::Look, true},
    {14, "Direct Colour", StaticType, "DirectColourPreset", R::Look, true},
    {15, "Recording", nullptr, "RecordingPreset", R::Fill, true},
    {100, "Scene", TwoDType, "", R::Look, false},
    {200, "Media", nullptr, "MediaPreset", R::Fill, true},
    {201, "2D Rainbow", nullptr, "Rainbow2DPreset", R::Look, true},
    {202, "2D Gradient", nullptr, "Gradient2DPreset", R::Look, true},
    {203, "Starfield", TwoDType, "ParticlePreset", R::Fill, false},
    {204, "2D Wave", nullptr, "ColourOnColour2DPreset", R::Look, true},
    {205, "Live Video", nullptr, "LiveVideoPreset", R::Look, true},
    {206, "Custom", TwoDType, "CustomPreset", R::Fill, false},
    {207, "Perlin Noise", nullptr, "GradientNoisePreset", R::Cpu, true},
    {208, "Text", nullptr, "TextPreset", R::Look, true},
    {209, "2D Chase", nullptr, "ColourChase2DPreset", R::Look, true},
    {210, "Particle", TwoDType, "ParticlePreset", R::Fill, false},
    {211, "Fireflies", TwoDType, "ParticlePreset", R::Fill, false},
    {212, "Nebula", TwoDType, "ParticlePreset", R::Fill, false},
    {213, "Bubbles", TwoDType, "ParticlePreset", R::Fill, false},
    {214, "Tiles", nullptr, "TilesPreset", R::Look, true},
    {215, "Cells", nullptr, "CellsPreset", R::Cpu, true},
    {216, "Bokeh", nullptr, "BokehPreset", R::Cpu, true},
    {217, "Ripple", nullptr, "RipplePreset", R::Cpu, true},
    {218, "2D Burst", nullptr, "Burst2DPreset", R::Look, true},
    {219, "Gradient Mesh", nullptr, "GradientMeshPreset", R::Cpu, true},
    {300, "Set Level", DaliType, "DaliLevelPreset", R::Dali, true},
    {301, "Recall Scene", DaliType, "DaliScenePreset", R::Dali, true},
    {302, "Set RGB Colour", DaliType, "DaliColourPreset", R::Dali, true},
    {303, "Set Colour Temperature", DaliType, "DaliColourTemperaturePreset", R::Dali, true},
};

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

const std::vector<ElementTypeInfo>& elementTypes()
{
    return Types;
}

const ElementTypeInfo* elementTypeInfo(qint32 type)
{
    const auto it = std::lower_bound(Types.begin(), Types.end(), type,
                                     [](const ElementTypeInfo& info, qint32 t) { return info.type < t; });
    return it != Types.end() && it->type == type ? &*it : nullptr;
}

QString elementTypeDisplayName(qint32 type)
{
    const ElementTypeInfo* info = elementTypeInfo(type);
    if (!info)
        return QString();
    return info->context ? QCoreApplication::translate(info->context, info->name) : tr(info->name);
}

PresetRoute presetRoute(qint32 type)
{
    const ElementTypeInfo* info = elementTypeInfo(type);
    return info ? info->route : PresetRoute::None;
}

quint64 packColour(const RGBData& colour)
{
    return quint64(colour.red) | quint64(colour.green) << 8 | quint64(colour.blue) << 16 | quint64(colour.alpha) << 24
           | quint64(colour.componentWord & 0xFF) << 32 | quint64(colour.componentWord >> 8) << 40;
}

RGBData unpackColour(quint64 packed)
{
    return RGBData(quint8(packed), quint8(packed >> 8), quint8(packed >> 16), quint8(packed >> 24),
                   quint16(quint16(packed >> 40 & 0xFF) << 8 | quint16(packed >> 32 & 0xFF)));
}

bool isCompleteColour(const RGBData& colour)
{
    return (Colour::mask(colour) & 0x0F) == 0x0F;
}

QColor previewColour(const RGBData& colour)
{
    if (!isCompleteColour(colour))
        return QColor();
    return QColor::fromRgba64(quint16(colour.red * 257), quint16(colour.green * 257), quint16(colour.blue * 257),
                              quint16(colour.alpha * 257));
}

qint32 rendererFrameCount(bool usePeriod, quint32 periodOrCount, qint32 durationMs)
{
    qint32 units = 0;
    if (usePeriod)
        units = qint32(periodOrCount / 10u);
    else
        units = (durationMs / 10) / qint32(std::max<quint32>(std::min<quint32>(periodOrCount, 0x7FFFFFFF), 1));
    return qint32(qint64(units) * 30 / 100);
}

namespace PresetSummary {

QString colour(const RGBData& c)
{
    if (c.alpha == 0)
        return tr("transparent");
    return QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
}

QString gradient(const ColourGradient& g)
{
    QString text;
    for (const auto& [position, point] : g.points())
        text += tr("(%1,%2,%3) at %4%, ")
                    .arg(point.colour.red)
                    .arg(point.colour.green)
                    .arg(point.colour.blue)
                    .arg(quint32(position) * 100 / 65535);
    return text;
}

QString timing(bool usePeriod, quint32 periodOrCount)
{
    if (usePeriod)
        return tr("Period %1s").arg(QString::number(periodOrCount / 1000.0, 'g', 15));
    return tr("Count %1").arg(periodOrCount);
}

QString pulseWidth(qint64 value, bool percent)
{
    return percent ? tr("%1%").arg(value) : tr("%1").arg(value);
}

QString repeat(quint32 value)
{
    return value == 1 ? tr("All") : QString::number(value);
}

QString backwards()
{
    return tr(", Backwards");
}
QString bounce()
{
    return tr(", Bounce");
}
QString reverseDirection()
{
    return tr(", Reverse Direction");
}
QString invertPulse()
{
    return tr(", Invert Pulse");
}

} // namespace PresetSummary

std::optional<ShapeTable> shapeTable(ShapeFamily family, quint32 shape)
{
    using T = std::optional<ShapeTable>;
    const T none;
    switch (family) {
    case ShapeFamily::Burst: {
        static const T table[] = {none, ShapeTable{14}, ShapeTable{14}, ShapeTable{1, true}, ShapeTable{13},
                                  none, ShapeTable{15, false, true}};
        return shape < std::size(table) ? table[shape] : none;
    }
    case ShapeFamily::Burst2D: {
        static const T table[] = {none, ShapeTable{14}, none, ShapeTable{1, true}, ShapeTable{13},
                                  none, ShapeTable{15, false, true}};
        return shape < std::size(table) ? table[shape] : none;
    }
    case ShapeFamily::Wave: {
        static const T table[] = {none, ShapeTable{14}, ShapeTable{14}, ShapeTable{1}, ShapeTable{13}, ShapeTable{15},
                                  ShapeTable{15, false, true}};
        return shape < std::size(table) ? table[shape] : none;
    }
    case ShapeFamily::Colour: {
        static const T table[] = {ShapeTable{0}, ShapeTable{4}, ShapeTable{5}, ShapeTable{1}, ShapeTable{2},
                                  ShapeTable{3}, none};
        return shape < std::size(table) ? table[shape] : none;
    }
    }
    return none;
}

std::optional<ShapeTable> shapeTableForBuild(ShapeFamily family, quint32 shape, const char* preset)
{
    std::optional<ShapeTable> table = shapeTable(family, shape);
    if (!table)
        qWarning("%s: effect shape %u has no effect table; the element is not built", preset, shape);
    return table;
}

PresetRandom presetRandom(quint16 seed)
{
    return PresetRandom(seed == 0 ? 1u : quint32(seed));
}

quint32 drawUnit16(PresetRandom& random)
{
    boost::random::uniform_int_distribution<quint32> unit(0, 65535);
    return unit(random);
}
