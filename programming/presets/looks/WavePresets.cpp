#include "programming/presets/looks/WavePresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/looks/BurstPresets.h"

#include "model/ModelNames.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

constexpr quint8 RampTable = 15;

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

// The wave fills the cycle: its length is a percentage of it.
template <class R>
std::optional<LookEmitting::PulseState> prepareWave(const TimelineFragment& fragment, const R& p, const char* preset)
{
    const LookEmitting::PulseSource source{p.topColour, p.baseColour, p.loop, p.shape, p.phase, p.reverse != 0,
                                           p.invertPulse != 0};
    std::optional<LookEmitting::PulseState> pulse = LookEmitting::preparePulse(fragment, source, ShapeFamily::Wave, preset);
    if (pulse)
        pulse->pulseTicks = qint32(qint64(p.pulseWidth) * pulse->cycle / 100);
    return pulse;
}

} // namespace

// ---- Wave

bool ColourOnColourPreset::prepare(const LookPresetContext& context)
{
    const ColourOnColourParameters* p = context.fragment.getTimelineEl().parameters.record<ColourOnColourParameters>();
    if (!p)
        return false;
    const auto pulse = prepareWave(context.fragment, *p, "Wave");
    if (!pulse)
        return false;
    State s;
    s.pulse = *pulse;
    s.inPhase = p->offsetStyle == 0;
    s.repetitions = p->buddy == 0 ? double(p->repeat) : 1.0;
    m_state = s;
    return true;
}

void ColourOnColourPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const qint32 cycle = s.pulse.cycle;
    qint64 m = 0;
    if (!s.inPhase) {
        // With no repetitions the wave is endless: every element at its start.
        const double length = double(element.count) / s.repetitions;
        const double r = std::fmod(double(element.index), length);
        const double place = cycle * r / length;
        m = place == place ? qint64(std::round(place)) : 0;
    }
    if (s.pulse.table.table != RampTable)
        m += cycle - s.pulse.pulseTicks / 2; // the effect centred on the element's phase
    quint32 offset = quint32(m + s.pulse.phaseOffset) % quint32(cycle);
    if (!s.inPhase && !s.pulse.backwards)
        offset = quint32(cycle) - offset;
    LookEmitting::addPulse(s.pulse, qint32(offset), element, accumulator);
}

QPixmap ColourOnColourPreset::icon(const ColourOnColourParameters& p, int width, int height)
{
    return QPixmap::fromImage(LookEmitting::colourPairImage(p.baseColour, p.topColour, lookIconContour(), 1, width, height));
}

// ---- 2D Wave

bool ColourOnColour2DPreset::prepare(const LookPresetContext& context)
{
    const ColourOnColour2DParameters* p =
        context.fragment.getTimelineEl().parameters.record<ColourOnColour2DParameters>();
    if (!p)
        return false;
    const auto pulse = prepareWave(context.fragment, *p, "2D Wave");
    if (!pulse)
        return false;
    State s;
    s.pulse = *pulse;
    s.contour.prepare(p->contour, quint32(std::max(context.width, 0)), quint32(std::max(context.height, 0)));
    m_state = std::move(s);
    return true;
}

void ColourOnColour2DPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const qint32 cycle = s.pulse.cycle;
    const double g = s.contour.lookup(quint32(element.column), quint32(element.row), 0.0f);
    const quint32 v = (quint32(LookEmitting::truncated(g * cycle)) + quint32(s.pulse.phaseOffset)) % quint32(cycle);
    const quint32 offset = s.pulse.backwards ? v : quint32(cycle) - v;
    LookEmitting::addPulse(s.pulse, qint32(offset), element, accumulator);
}

QImage ColourOnColour2DPreset::preview(const ColourOnColour2DParameters& p, int width, int height)
{
    return LookEmitting::colourPairImage(p.baseColour, p.topColour, p.contour, p.shape, width, height);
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
