#include "programming/presets/looks/WavePresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/LookEmitting.h"

#include "model/ModelNames.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <cmath>

namespace {

constexpr quint8 RampTable = 15;

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

void writeWave(Lkel lkel, const std::array<ChannelPair, PresetChannel::Count>& channels, quint8 effectTable,
               bool invert, bool invertPulse, qint32 cycle, qint32 offset, qint32 pulseTicks, const LookEmit& element,
               LookAccumulator& accumulator)
{
    lkel.setType(channels[PresetChannel::Intensity].difference == -1 ? LKEL_TRANSPARENCY : LKEL_VALUE);
    lkel.setFxTable(effectTable);
    if (invert)
        LookEmitting::raiseFlags(lkel, LookEmitting::InvertFlag);
    lkel.setValues(cycle, offset, pulseTicks);
    if (invertPulse)
        LookEmitting::raiseFlags(lkel, LookEmitting::InvertPulseFlag);
    LookEmitting::addColourPair(lkel, channels, element, accumulator);
}

} // namespace

// ---- Wave

bool ColourOnColourPreset::prepare(const LookPresetContext& context)
{
    const ColourOnColourParameters* p = context.fragment.getTimelineEl().parameters.record<ColourOnColourParameters>();
    if (!p || (p->topColour.alpha == 0 && p->baseColour.alpha == 0))
        return false;
    const std::optional<ShapeTable> table = shapeTableForBuild(ShapeFamily::Wave, p->shape, "Wave");
    if (!table)
        return false;
    State s;
    s.mode = LookEmitting::elementMode(context.fragment);
    s.inPhase = p->offsetStyle == 0;
    s.repetitions = p->buddy == 0 ? double(p->repeat) : 1.0;
    s.cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount), LookEmitting::durationMs(context.fragment));
    s.pulseTicks = qint32(qint64(p->pulseWidth) * s.cycle / 100);
    s.phaseOffset = LookEmitting::phaseOffset(s.cycle, p->phase);
    s.effectTable = table->table;
    s.invert = table->invert;
    s.reverse = p->reverse != 0;
    s.invertPulse = p->invertPulse != 0;
    s.channels = colourPairChannels(p->topColour, p->baseColour);
    m_state = s;
    return true;
}

void ColourOnColourPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    qint64 m = 0;
    if (!s.inPhase) {
        // With no repetitions the wave is endless: every element at its start.
        const double length = double(element.count) / s.repetitions;
        const double r = std::fmod(double(element.index), length);
        const double place = s.cycle * r / length;
        m = place == place ? qint64(std::round(place)) : 0;
    }
    if (s.effectTable != RampTable)
        m += s.cycle - s.pulseTicks / 2; // the effect centred on the element's phase
    quint32 offset = quint32(m + s.phaseOffset) % quint32(s.cycle);
    if (!s.inPhase && !s.reverse)
        offset = quint32(s.cycle) - offset;
    writeWave(LookEmitting::startLkel(element, s.mode), s.channels, s.effectTable, s.invert, s.invertPulse, s.cycle,
              qint32(offset), s.pulseTicks, element, accumulator);
}

QPixmap ColourOnColourPreset::icon(const ColourOnColourParameters& p, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintColourPairPreview(p.baseColour, p.topColour, lookIconContour(), 1, painter, width, height);
    }
    return QPixmap::fromImage(image);
}

// ---- 2D Wave

bool ColourOnColour2DPreset::prepare(const LookPresetContext& context)
{
    const ColourOnColour2DParameters* p =
        context.fragment.getTimelineEl().parameters.record<ColourOnColour2DParameters>();
    if (!p || (p->topColour.alpha == 0 && p->baseColour.alpha == 0))
        return false;
    const std::optional<ShapeTable> table = shapeTableForBuild(ShapeFamily::Wave, p->shape, "2D Wave");
    if (!table)
        return false;
    State s;
    s.mode = LookEmitting::elementMode(context.fragment);
    s.cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount), LookEmitting::durationMs(context.fragment));
    s.pulseTicks = qint32(qint64(p->pulseWidth) * s.cycle / 100);
    s.phaseOffset = LookEmitting::phaseOffset(s.cycle, p->phase);
    s.effectTable = table->table;
    s.invert = table->invert;
    s.backwards = p->reverse != 0;
    s.invertPulse = p->invertPulse != 0;
    s.channels = colourPairChannels(p->topColour, p->baseColour);
    s.contour.prepare(p->contour, quint32(std::max(context.width, 0)), quint32(std::max(context.height, 0)));
    m_state = std::move(s);
    return true;
}

void ColourOnColour2DPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const double g = s.contour.lookup(quint32(element.column), quint32(element.row), 0.0f);
    const quint32 v = quint32(qint32(std::trunc(g * s.cycle)) + s.phaseOffset) % quint32(s.cycle);
    const quint32 offset = s.backwards ? v : quint32(s.cycle) - v;
    writeWave(LookEmitting::startLkel(element, s.mode), s.channels, s.effectTable, s.invert, s.invertPulse, s.cycle,
              qint32(offset), s.pulseTicks, element, accumulator);
}

QImage ColourOnColour2DPreset::preview(const ColourOnColour2DParameters& p, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintColourPairPreview(p.baseColour, p.topColour, p.contour, p.shape, painter, width, height);
    return image;
}

QPixmap ColourOnColour2DPreset::icon(const ColourOnColour2DParameters& p, int width, int height)
{
    return QPixmap::fromImage(preview(p, width, height));
}

QString ColourOnColour2DPreset::summary(const ColourOnColour2DParameters& p)
{
    QString text = tr("Background Colour (%1), Top Colour (%2)")
                       .arg(PresetSummary::colour(p.baseColour), PresetSummary::colour(p.topColour))
                   + tr(", %1, Phase Shift %2, Type %3")
                         .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount), QString::number(p.phase),
                              contourDescription(p.contour))
                   + tr(", Shape %4, Pulse Width %5%")
                         .arg(effectShapeName(std::min<int>(p.shape, 7)), QString::number(p.pulseWidth));
    if (p.reverse)
        text += PresetSummary::backwards();
    if (p.invertPulse)
        text += PresetSummary::invertPulse();
    return text;
}
