#include "programming/presets/looks/ChasePresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"
#include "programming/presets/looks/LookEmitting.h"

#include "programming/Look.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LookPresets", text);
}

// Every fixture element plays the same sequence from its own offset, once per channel it takes.
void writeSequenceReference(const LookEmit& element, qint32 mode, bool backwards, quint16 sequence,
                            const ChaseTiming& timing, quint32 offset, LookAccumulator& accumulator)
{
    Lkel lkel = LookEmitting::startLkel(element, mode);
    lkel.setType(LKEL_SEQUENCE_REF);
    lkel.setTarget(sequence);
    if (backwards)
        LookEmitting::raiseFlags(lkel, LookEmitting::InvertFlag);
    lkel.setValues(qint32(timing.cycle), qint32(offset), timing.fadeRatio);
    const FixtureModelElement& model = *element.modelElement;
    const auto add = [&](int channel) {
        lkel.setParameterIndex(quint8(channel));
        accumulator.addLkel(lkel, element.duration);
    };
    add(PresetChannel::Intensity);
    if (LookEmitting::mixesColour(model)) {
        add(PresetChannel::Cyan);
        add(PresetChannel::Magenta);
        add(PresetChannel::Yellow);
    }
    if (LookEmitting::takesColourTemperature(model))
        add(PresetChannel::ColourTemperature);
}

} // namespace

std::optional<ChaseTiming> ColourChasePreset::sequenceOf(const std::vector<RGBData>& steps, quint8 direction,
                                                         bool periodMode, quint32 periodOrCount, qint32 fadeMs,
                                                         qint32 durationMs, LookSequence& sequence)
{
    const quint32 n = quint32(steps.size());
    if (n == 0)
        return std::nullopt; // no rows to step through
    quint32 m = direction == 2 && n > 1 ? 2 * n - 2 : n;
    ChaseTiming timing;
    timing.cycle = quint32(cycleTicks(periodMode, qint32(periodOrCount), durationMs));
    quint32 stepTicks = timing.cycle / m;
    qint32 fadeTicks = fadeMs / 10;
    if (timing.cycle < m) {
        // Too short a cycle for the rows: one row, held.
        stepTicks = 1;
        m = 1;
        fadeTicks = 0;
    }
    timing.fadeRatio = qint32((qint64(fadeTicks) + stepTicks) * 4095 / qint64(stepTicks));
    timing.rows = m;
    for (quint32 k = 0; k < m; ++k) {
        const quint32 step = direction == 2 && k >= n ? 2 * n - 2 - k : k;
        const auto values = colourChannelValues(steps[step]);
        for (int channel = 0; channel < PresetChannel::Count; ++channel)
            sequence.addStep(quint32(channel), values[std::size_t(channel)]);
    }
    sequence.repeatFirstSteps();
    return timing;
}

// ---- Chase

bool ColourChasePreset::prepare(const LookPresetContext& context)
{
    const ColourChaseParameters* p = context.fragment.getTimelineEl().parameters.record<ColourChaseParameters>();
    if (!p)
        return false;
    LookSequence sequence;
    const std::optional<ChaseTiming> timing = sequenceOf(p->steps, p->direction, p->loop.byPeriod, p->loop.periodOrCount,
                                                         p->fade, LookEmitting::durationMs(context.fragment), sequence);
    if (!timing)
        return false;
    State s;
    s.mode = LookEmitting::elementMode(context.fragment);
    s.offsetStyle = p->offsetStyle;
    s.reverseDirection = p->reverse != 0;
    s.backwards = p->direction == 1;
    s.timing = *timing;
    s.sequence = quint16(context.accumulator.addSequence(sequence));
    m_state = s;
    return true;
}

void ColourChasePreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const qint32 cycle = qint32(s.timing.cycle);
    qint32 offset = offsetForStyle(s.offsetStyle, cycle, element.index, element.count, 65536).offset;
    if (!s.reverseDirection)
        offset = cycle - offset;
    writeSequenceReference(element, s.mode, s.backwards, s.sequence, s.timing, quint32(offset), accumulator);
}

QPixmap ColourChasePreset::icon(const ColourChaseParameters& p, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintColourSteps(p.steps, p.direction, painter, width, height);
    }
    return QPixmap::fromImage(image);
}

// ---- 2D Chase

bool ColourChase2DPreset::prepare(const LookPresetContext& context)
{
    const ColourChase2DParameters* p = context.fragment.getTimelineEl().parameters.record<ColourChase2DParameters>();
    if (!p)
        return false;
    LookSequence sequence;
    const std::optional<ChaseTiming> timing =
        ColourChasePreset::sequenceOf(p->steps, p->direction, p->loop.byPeriod, p->loop.periodOrCount, p->fade,
                                      LookEmitting::durationMs(context.fragment), sequence);
    if (!timing)
        return false;
    State s;
    s.mode = LookEmitting::elementMode(context.fragment);
    s.reverseDirection = p->reverse != 0;
    s.backwards = p->direction == 1;
    s.timing = *timing;
    s.phaseOffset = LookEmitting::phaseOffset(qint32(timing->cycle), p->phase);
    s.contour.prepare(p->contour, quint32(std::max(context.width, 0)), quint32(std::max(context.height, 0)));
    s.sequence = quint16(context.accumulator.addSequence(sequence));
    m_state = std::move(s);
    return true;
}

void ColourChase2DPreset::emitElement(const LookEmit& element, LookAccumulator& accumulator)
{
    const State& s = m_state;
    const qint32 cycle = qint32(s.timing.cycle);
    const double g = s.contour.lookup(quint32(element.column), quint32(element.row), 0.0f);
    quint32 offset = (quint32(LookEmitting::truncated(cycle * g)) + quint32(s.phaseOffset)) % quint32(cycle);
    if (!s.reverseDirection)
        offset = quint32(cycle) - offset;
    writeSequenceReference(element, s.mode, s.backwards, s.sequence, s.timing, offset, accumulator);
}

QImage ColourChase2DPreset::preview(const ColourChase2DParameters& p, int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const int n = int(p.steps.size());
    if (n == 0)
        return image;
    Contour contour;
    contour.prepare(p.contour, quint32(std::max(width, 0)), quint32(std::max(height, 0)));
    QPainter painter(&image);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const double g = contour.lookup(quint32(j), quint32(i), 0.0f);
            const double h = std::fmod(1.0 - g + p.phase / 360.0 + 1.0, 1.0);
            int step = 0;
            if (p.direction == 2)
                step = LookEmitting::truncated(h < 0.5 ? std::floor(n * 2 * h) : std::floor((n - 1) * 2 * (1 - h)));
            else if (p.direction == 1)
                step = LookEmitting::truncated(std::floor((n - 1) * (1 - h)));
            else
                step = LookEmitting::truncated(std::floor(n * h));
            step = std::clamp(step, 0, n - 1);
            painter.setPen(previewColour(p.steps[std::size_t(step)]));
            painter.drawPoint(j, i);
        }
    }
    return image;
}

QPixmap ColourChase2DPreset::icon(const ColourChase2DParameters& p, int width, int height)
{
    return QPixmap::fromImage(preview(p, width, height));
}

QString ColourChase2DPreset::summary(const ColourChase2DParameters& p)
{
    QString text;
    for (std::size_t i = 0; i < p.steps.size(); ++i)
        text += tr("Step %1 (%2,%3,%4), ")
                    .arg(QString::number(i + 1), QString::number(p.steps[i].red), QString::number(p.steps[i].green),
                         QString::number(p.steps[i].blue));
    text += tr("%1, Fade %2s, Phase Shift %3, %4")
                .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount),
                     QString::number(p.fade / 1000.0, 'g', 15), QString::number(p.phase), contourDescription(p.contour));
    if (p.direction == 2)
        text += PresetSummary::bounce();
    else if (p.direction == 1)
        text += PresetSummary::backwards();
    if (p.reverse)
        text += PresetSummary::reverseDirection();
    return text;
}
