#include "programming/presets/looks/BurstPresets.h"

#include "programming/presets/LookAccumulator.h"

#include "model/ModelNames.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

using LookEmitting::truncated;

// One pulse in ticks: k x cycle x width / (scale x speed + width), at least 1; Square (k = 2)
// plays a pulse twice as long. A zero-sized path takes the shortest pulse.
qint32 pulseTicksOf(bool doubled, qint32 cycle, double width, double scale, double speed)
{
    const double denominator = scale * speed + width;
    if (!(denominator > 0.0))
        return 1;
    return std::max(1, truncated((doubled ? 2.0 : 1.0) * cycle * width / denominator));
}

// cycle - ((lag + phaseOffset) mod cycle), the modulo unsigned.
qint32 pulseOffset(const LookEmitting::PulseState& pulse, qint32 lag)
{
    return pulse.cycle - qint32((quint32(lag) + quint32(pulse.phaseOffset)) % quint32(pulse.cycle));
}

template <class R>
LookEmitting::PulseSource sourceOf(const R& p)
{
    return {p.topColour, p.baseColour, p.loop, p.shape, p.phase, p.reverse != 0, false};
}

QString shapeName(quint16 shape)
{
    return effectShapeName(std::min<int>(shape, 7));
}

} // namespace

ContourParameters lookIconContour()
{
    ContourParameters contour;
    contour.kind = ContourParameters::Linear;
    contour.angle = 90;
    contour.curve = 0;
    contour.repeatCount = 65536;
    contour.repeatStyle = 1;
    return contour;
}

// ---- Burst

bool BurstPreset::prepare(const LookPresetContext& context)
{
    const BurstParameters* p = context.fragment.getTimelineEl().parameters.record<BurstParameters>();
    if (!p)
        return false;
    const auto pulse = LookEmitting::preparePulse(context.fragment, sourceOf(*p), ShapeFamily::Burst, "Burst");
    if (!pulse)
        return false;
    State s;
    s.pulse = *pulse;
    s.width = p->pulseWidth;
    s.speed = std::max(1.0, p->pulseSpeed / 100.0);
    if (p->pulseMode != 0) {
        // A width in elements: the row is the repeat, else the element's targets.
        if (p->repeat >= 2)
            s.scale = p->repeat;
        else if (context.targets && !context.targets->positions().empty())
            s.scale = context.targets->positions().rbegin()->first + 1;
        else if (context.targets)
            s.scale = quint32(context.targets->elements().size());
    } else {
        s.scale = 100;
    }
    s.pulse.pulseTicks = pulseTicksOf(s.pulse.table.doublePulse, s.pulse.cycle, s.width, s.scale, s.speed);
    m_state = s;
    return true;
}

void BurstPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const quint32 n = std::max<quint32>(element.count, 1);
    const quint32 place = s.pulse.backwards ? n - 1 - std::min(element.index, n - 1) : element.index;
    // lag = i x cycle / (((speed x scale + width) x N) / scale), the product unsigned 32-bit.
    const double denominator = (s.speed * s.scale + s.width) * n / s.scale;
    const qint32 lag =
        denominator > 0.0 ? truncated(double(quint32(place * quint32(s.pulse.cycle))) / denominator) : 0;
    LookEmitting::addPulse(s.pulse, pulseOffset(s.pulse, lag), element, accumulator);
}

QPixmap BurstPreset::icon(const BurstParameters& p, int width, int height)
{
    return QPixmap::fromImage(
        LookEmitting::colourPairImage(p.baseColour, p.topColour, lookIconContour(), p.shape, width, height));
}

QString BurstPreset::summary(const BurstParameters& p)
{
    return tr("Base Colour (%1), Top Colour (%2)")
               .arg(PresetSummary::colour(p.baseColour), PresetSummary::colour(p.topColour))
           + tr(", %1, Phase Shift %2, Shape %3, Pulse Width %4, Pulse Speed %5, Buddy %6, Repeat %7")
                 .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount), QString::number(p.phase),
                      shapeName(p.shape), PresetSummary::pulseWidth(p.pulseWidth, p.pulseMode == 0),
                      QString::number(p.pulseSpeed), QString::number(p.buddy), QString::number(p.repeat));
}

// ---- 2D Burst

namespace {

// The contour the 2D Burst plays along: a radial one reaches to the corners.
ContourParameters burstContour(const ContourParameters& parameters)
{
    ContourParameters contour = parameters;
    if (contour.kind == ContourParameters::Radial)
        contour.option = 1;
    return contour;
}

} // namespace

bool Burst2DPreset::prepare(const LookPresetContext& context)
{
    const Burst2DParameters* p = context.fragment.getTimelineEl().parameters.record<Burst2DParameters>();
    if (!p)
        return false;
    const auto pulse = LookEmitting::preparePulse(context.fragment, sourceOf(*p), ShapeFamily::Burst2D, "2D Burst");
    if (!pulse)
        return false;
    State s;
    s.pulse = *pulse;
    s.width = p->pulseWidth;
    s.speed = std::max(1.0, p->pulseSpeed / 100.0);
    s.contour.prepare(burstContour(p->contour), quint32(std::max(context.width, 0)),
                      quint32(std::max(context.height, 0)));
    s.scale = p->pulseMode != 0 ? s.contour.extent() : 100.0;
    s.pulse.pulseTicks = pulseTicksOf(s.pulse.table.doublePulse, s.pulse.cycle, s.width, s.scale, s.speed);
    m_state = std::move(s);
    return true;
}

void Burst2DPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    double g = s.contour.lookup(quint32(element.column), quint32(element.row), 0.0f);
    if (s.pulse.backwards)
        g = 1.0 - g;
    // lag = cycle x (g / ((speed x scale + width) / scale)).
    const double denominator = (s.speed * s.scale + s.width) / s.scale;
    const qint32 lag = denominator > 0.0 ? truncated(s.pulse.cycle * (g / denominator)) : 0;
    LookEmitting::addPulse(s.pulse, pulseOffset(s.pulse, lag), element, accumulator);
}

QImage Burst2DPreset::preview(const Burst2DParameters& p, int width, int height)
{
    return LookEmitting::colourPairImage(p.baseColour, p.topColour, burstContour(p.contour), p.shape, width, height);
}

QPixmap Burst2DPreset::icon(const Burst2DParameters& p, int width, int height)
{
    return QPixmap::fromImage(preview(p, width, height));
}

QString Burst2DPreset::summary(const Burst2DParameters& p)
{
    QString text = tr("Background Colour (%1), Top Colour (%2)")
                       .arg(PresetSummary::colour(p.baseColour), PresetSummary::colour(p.topColour))
                   + tr(", %1, Phase Shift %2, Type %3, Shape %4, Pulse Width %5, Pulse Speed %6")
                         .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount), QString::number(p.phase),
                              contourDescription(p.contour), shapeName(p.shape),
                              PresetSummary::pulseWidth(p.pulseWidth, p.pulseMode == 0), QString::number(p.pulseSpeed));
    if (p.reverse)
        text += PresetSummary::backwards();
    return text;
}
