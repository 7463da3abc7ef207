#include "programming/presets/looks/ColourPresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/looks/LookEmitting.h"

#include "model/fixtures/FixtureModel.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "script/GradientStops.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr quint8 RampTable = 15;

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

qint32 byteFraction(quint32 byte)
{
    return qint32(byte * 65536u / 255u);
}

qint32 subtractive(quint8 c)
{
    return byteFraction(255u - c);
}

QPixmap filled(int width, int height, const QBrush& brush)
{
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), brush);
    return pixmap;
}

QLinearGradient leftToRight()
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    return gradient;
}

} // namespace

// ---- Gradient

bool ColourGradientPreset::prepare(const LookPresetContext& context)
{
    const ColourFanParameters* p = context.fragment.getTimelineEl().parameters.record<ColourFanParameters>();
    if (!p)
        return false;
    m_mode = LookEmitting::elementMode(context.fragment);
    m_gradient = p->gradient;
    return true;
}

void ColourGradientPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const quint32 n = element.count;
    const quint16 position =
        n > 1 ? quint16(std::trunc(double(element.index) / double(n - 1) * 65535.0)) : quint16(0);
    quint32 intensity = 0;
    const RGBData colour = m_gradient.colourAt(position, true, &intensity);
    Lkel lkel = LookEmitting::startLkel(element, m_mode);
    lkel.setType(LKEL_VALUE);
    LookEmitting::addStaticLevels(lkel,
                                  {qint32(intensity), subtractive(colour.red), subtractive(colour.green),
                                   subtractive(colour.blue), byteFraction(Colour::temperature(colour))},
                                  element, accumulator);
}

QPixmap ColourGradientPreset::icon(const ColourFanParameters& p, int width, int height)
{
    QLinearGradient gradient = leftToRight();
    gradient.setStops(toGradientStops(p.gradient));
    return filled(width, height, gradient);
}

// ---- Colour and White

bool ColourPreset::prepare(const LookPresetContext& context)
{
    const ColourParameters* p = context.fragment.getTimelineEl().parameters.record<ColourParameters>();
    if (!p)
        return false;
    const std::optional<ShapeTable> table = shapeTableForBuild(ShapeFamily::Colour, p->effectShape, "Colour");
    if (!table)
        return false;
    State s;
    s.mode = LookEmitting::elementMode(context.fragment);
    s.cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount), LookEmitting::durationMs(context.fragment));
    s.effectTable = table->table;
    s.effect = p->effectShape;
    s.reverse = p->reverse != 0;
    s.offsetStyle = p->offsetStyle;
    if (s.effect == 0) {
        // Static: the hue at full brightness on the colour channels, the brightness apart.
        const auto values = colourChannelValues(p->colour);
        s.intensity = values[PresetChannel::Intensity];
        s.cyan = values[PresetChannel::Cyan];
        s.magenta = values[PresetChannel::Magenta];
        s.yellow = values[PresetChannel::Yellow];
    } else {
        // The effect moves the intensity; the colour stays as given.
        s.cyan = subtractive(p->colour.red);
        s.magenta = subtractive(p->colour.green);
        s.yellow = subtractive(p->colour.blue);
        s.intensity = byteFraction(p->effectBase);
        s.depth = byteFraction(p->effectSize);
    }
    s.temperature = byteFraction(Colour::temperature(p->colour));
    m_state = s;
    return true;
}

void ColourPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const FixtureModelElement& model = *element.modelElement;
    Lkel lkel = LookEmitting::startLkel(element, s.mode);
    const auto addLevel = [&](int channel, qint32 value) {
        lkel.setParameterIndex(quint8(channel));
        lkel.setTarget(model.defaultRangeValue(quint32(channel), quint32(std::max(value, 0))));
        accumulator.addLkel(lkel, element.duration);
    };
    if (LookEmitting::mixesColour(model)) {
        addLevel(PresetChannel::Cyan, s.cyan);
        addLevel(PresetChannel::Magenta, s.magenta);
        addLevel(PresetChannel::Yellow, s.yellow);
    }
    if (LookEmitting::takesColourTemperature(model))
        addLevel(PresetChannel::ColourTemperature, s.temperature);

    lkel.setParameterIndex(PresetChannel::Intensity);
    lkel.setTarget(model.defaultRangeValue(PresetChannel::Intensity, quint32(std::max(s.intensity, 0))));
    if (s.effect != 0) {
        const StyleOffset style = offsetForStyle(s.offsetStyle, s.cycle, element.index, element.count, 65536);
        const qint32 offset = s.reverse ? style.offset : s.cycle - style.offset;
        lkel.setFxTable(s.effectTable);
        lkel.setValues(s.cycle, offset, style.period);
        lkel.setFxMode(style.once ? 1 : 0);
        lkel.setFxSize(model.defaultRangeLevel(PresetChannel::Intensity, quint32(std::max(s.depth, 0))));
    }
    accumulator.addLkel(lkel, element.duration);
}

QPixmap ColourPreset::icon(const ColourParameters& p, int width, int height)
{
    return filled(width, height, previewColour(p.colour));
}

// ---- Crossfade

bool CrossfadePreset::prepare(const LookPresetContext& context)
{
    const CrossfadeParameters* p = context.fragment.getTimelineEl().parameters.record<CrossfadeParameters>();
    if (!p || (p->startColour.alpha == 0 && p->endColour.alpha == 0))
        return false;
    m_mode = LookEmitting::elementMode(context.fragment);
    m_channels = colourPairChannels(p->endColour, p->startColour);
    return true;
}

void CrossfadePreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    // One ramp over the whole element, played once; of type 0 also against a transparent colour.
    Lkel lkel = LookEmitting::startLkel(element, m_mode);
    lkel.setType(LKEL_VALUE);
    lkel.setFxTable(RampTable);
    lkel.setValues(element.duration / 10, 0, element.duration / 10);
    lkel.setFxMode(1);
    LookEmitting::addColourPair(lkel, m_channels, element, accumulator, true);
}

QPixmap CrossfadePreset::icon(const CrossfadeParameters& p, int width, int height)
{
    QLinearGradient gradient = leftToRight();
    gradient.setColorAt(0, previewColour(p.startColour));
    gradient.setColorAt(1, previewColour(p.endColour));
    return filled(width, height, gradient);
}

QString CrossfadePreset::summary(const CrossfadeParameters& p)
{
    return tr("Start Colour (%1), End Colour (%2)")
        .arg(PresetSummary::colour(p.startColour), PresetSummary::colour(p.endColour));
}
