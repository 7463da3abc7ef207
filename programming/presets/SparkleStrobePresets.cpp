#include "programming/presets/SparkleStrobePresets.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "editor/CheckerBrush.h"
#include "model/fixtures/FixtureModel.h"
#include "nimbet_core/HsiColour.h"
#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"
#include "programming/presets/ElementTargets.h"

#include <QtGui/QPainter>

#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>

namespace {

qint32 subtractive(unsigned c)
{
    return qint32((255u - std::min(c, 255u)) * 65536u / 255u);
}

class Random final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const RandomColourParameters* p = context.fragment.getTimelineEl().parameters.record<RandomColourParameters>();
        // Without colours there is no sequence to play.
        if (p == nullptr || p->colours.empty())
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_offsetStyle = p->offsetStyle == 1 ? 1u : 0u;
        m_reverse = p->reverse == 1;
        m_cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount),
                             context.fragment.end() - context.fragment.start());
        // A step count of 0 plays one step, and never more steps than there are colours.
        const qint32 steps = std::max<qint32>(p->steps, 1);
        qint32 n = steps;
        if (m_cycle < steps) {
            n = 1;
            m_hold = 4095;
        } else {
            const qint64 s = m_cycle / steps;
            m_hold = qint32(std::clamp<qint64>((s - p->fade / 10) * 4095 / s, 0, 4095));
        }
        n = std::min<qint32>(n, qint32(p->colours.size()));

        unsigned hue = 0;
        unsigned saturation = 0;
        unsigned intensity = 0;
        const RGBData& first = p->colours.front();
        rgbToHsi(first.red, first.green, first.blue, hue, saturation, intensity);
        m_intensity = intensity;
        LookSequence sequence;
        for (qint32 i = 0; i < n; ++i) {
            const RGBData& c = p->colours[std::size_t(i)];
            rgbToHsi(c.red, c.green, c.blue, hue, saturation, intensity);
            unsigned r = 0;
            unsigned g = 0;
            unsigned b = 0;
            hsiToRgb(hue, saturation, 65536, r, g, b);
            sequence.addStep(PresetChannel::Cyan, subtractive(r));
            sequence.addStep(PresetChannel::Magenta, subtractive(g));
            sequence.addStep(PresetChannel::Yellow, subtractive(b));
            sequence.addStep(PresetChannel::ColourTemperature, PatternLook::temperatureValue(c));
        }
        sequence.repeatFirstSteps();
        m_sequence = context.accumulator.addSequence(sequence);
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setParameterIndex(PresetChannel::Intensity);
        lkel.setTarget(PatternLook::value(*e.modelElement, PresetChannel::Intensity, m_intensity));
        accumulator.addLkel(lkel, e.duration);

        const StyleOffset style = offsetForStyle(m_offsetStyle, m_cycle, e.index, e.count, 65536);
        const qint32 m = m_reverse ? style.offset : m_cycle - style.offset;
        Lkel sequence = PatternLook::head(e, m_mode);
        sequence.setType(LKEL_SEQUENCE_REF);
        sequence.setTarget(quint16(m_sequence));
        sequence.setValues(m_cycle, m, m_hold);
        PatternLook::addPerChannel(sequence, e, accumulator, false);
    }

private:
    quint8 m_mode = 0;
    quint32 m_offsetStyle = 0;
    bool m_reverse = false;
    qint32 m_cycle = 1;
    qint32 m_hold = 4095;
    quint32 m_intensity = 0;
    quint32 m_sequence = 0;
};

// The record stores the background first and the spark second (the engine's sparkle player
// reads them so too), whatever the record's field names say.
const RGBData& background(const SparkleParameters& p)
{
    return p.sparkColour;
}
const RGBData& spark(const SparkleParameters& p)
{
    return p.baseColour;
}

class Sparkle final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const SparkleParameters* p = context.fragment.getTimelineEl().parameters.record<SparkleParameters>();
        if (p == nullptr || (background(*p).alpha == 0 && spark(*p).alpha == 0))
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_pair = colourPairChannels(spark(*p), background(*p));
        m_cycleBase = quint32(std::max(p->period, 0) / 10);
        m_density = p->density <= 1024 ? 1024 : p->density;
        quint32 targets = 0;
        quint32 first = 0;
        if (context.targets != nullptr) {
            const ElementTargets& t = *context.targets;
            if (!t.positions().empty()) {
                for (const auto& [position, ids] : t.positions())
                    targets += quint32(ids.size());
                if (!t.positions().begin()->second.empty())
                    first = t.positions().begin()->second.front();
            } else {
                targets = quint32(t.elements().size());
                if (!t.elements().empty())
                    first = t.elements().front();
            }
        }
        // The fragment keeps no element number; its start tick and row tell elements apart.
        const TimelineEl& element = context.fragment.getTimelineEl();
        const quint32 row = element.linkedRows.empty() ? 0u : element.linkedRows.begin()->number();
        const quint32 number = quint32(context.fragment.start() / 10) + (row << 20);
        m_random.seed(SparklePreset::seedOf(targets, first, number));
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setFxTable(16);
        lkel.setType(m_pair[0].difference == -1 ? LKEL_TRANSPARENCY : LKEL_VALUE);
        const quint32 a = 57344 + ((40960 * draw()) >> 16) - 20480;
        const quint32 u = draw();
        const quint32 w = 57344 + ((16384 * draw()) >> 16) - 8192;
        const quint32 v = ((a * m_cycleBase) & ~0xFFFFu) / m_density;
        const quint64 length = (quint64(v) * ((quint64(std::min<quint32>(w, 65535)) * m_density) >> 16)) >> 16;
        lkel.setValues(int(std::min<quint32>(v, 0x7FFFFFFF)), int((quint64(v) * u) >> 16),
                       int(std::min<quint64>(length, 0x7FFFFFFF)));

        const FixtureModelElement& model = *e.modelElement;
        PatternLook::forEachChannel(model, [&](int channel, bool inverted) {
            const ChannelPair& pair = m_pair[std::size_t(channel)];
            setLkelColourChannel(lkel, channel, pair.start, pair.difference, pair.falling, model, inverted);
            accumulator.addLkel(lkel, e.duration);
        });
    }

private:
    quint32 draw()
    {
        boost::random::uniform_int_distribution<quint32> unit(0, 65536);
        return unit(m_random);
    }

    quint8 m_mode = 0;
    std::array<ChannelPair, PresetChannel::Count> m_pair{};
    quint32 m_cycleBase = 0;
    quint32 m_density = 1024;
    PresetRandom m_random;
};

class Strobe final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const StrobeParameters* p = context.fragment.getTimelineEl().parameters.record<StrobeParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_values = colourChannelValues(p->colour);
        m_periodTicks = p->period / 10;
        m_pulse = p->duration / 5;
        m_transparent = p->transparent != 0;
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        const FixtureModelElement& model = *e.modelElement;
        Lkel lkel = PatternLook::head(e, m_mode);
        if (m_transparent) {
            lkel.setType(LKEL_TRANSPARENCY);
            lkel.setFxTable(1);
            lkel.setValues(m_periodTicks, 0, m_pulse);
            PatternLook::setAmplitude(lkel, 1);
        }
        const auto add = [&](int channel) {
            lkel.setParameterIndex(quint8(channel));
            lkel.setTarget(PatternLook::value(model, channel, m_values[std::size_t(channel)]));
            accumulator.addLkel(lkel, e.duration);
        };
        if (PatternLook::mixesColour(model)) {
            add(PresetChannel::Cyan);
            add(PresetChannel::Magenta);
            add(PresetChannel::Yellow);
        }
        if (PatternLook::takesTemperature(model))
            add(PresetChannel::ColourTemperature);
        if (m_transparent) {
            add(PresetChannel::Intensity);
            return;
        }
        // Only the intensity strobes: from 0 up to the colour's intensity.
        const qint32 intensity = m_values[PresetChannel::Intensity];
        lkel.setParameterIndex(PresetChannel::Intensity);
        lkel.setTarget(PatternLook::value(model, PresetChannel::Intensity, 0));
        PatternLook::setAmplitude(lkel, intensity >= 65535 ? 255 : quint8(intensity / 256));
        lkel.setFxTable(1);
        lkel.setValues(m_periodTicks, 0, m_pulse);
        accumulator.addLkel(lkel, e.duration);
    }

private:
    quint8 m_mode = 0;
    std::array<qint32, PresetChannel::Count> m_values{};
    qint32 m_periodTicks = 0;
    qint32 m_pulse = 0;
    bool m_transparent = false;
};

} // namespace

namespace RandomPreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Random>();
}

QPixmap icon(const RandomColourParameters& p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintColourSteps(p.colours, 0, painter, width, height);
    return pixmap;
}

} // namespace RandomPreset

namespace SparklePreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Sparkle>();
}

quint32 seedOf(quint32 targets, quint32 first, quint32 element)
{
    quint32 d = targets * (first + 1) + element + 1;
    if (d < 2)
        d = 1;
    d %= 2147483647u;
    return d == 0 ? 1 : d;
}

QPixmap icon(const SparkleParameters& p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    const auto brushOf = [](const RGBData& c) {
        return c.alpha == 0 ? QBrush(CheckerBrush(4)) : QBrush(QColor(c.red, c.green, c.blue));
    };
    painter.fillRect(QRect(0, 0, width, height), brushOf(background(p)));
    painter.setBrush(brushOf(spark(p)));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const quint32 count = 5 + ((quint32(p.density * 25) & 0x7FFFFFFF) >> 15);
    const double r = std::max(1, std::min(width, height) / 10) * 0.5;
    PresetRandom random(count == 0 ? 1 : count);
    boost::random::uniform_int_distribution<qint64> spot(0, qint64(width) * height - 1);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 t = spot(random);
        painter.drawEllipse(QRectF(double(t % width) - r, double(t / width) - r, 2 * r, 2 * r));
    }
    return pixmap;
}

} // namespace SparklePreset

namespace StrobePreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Strobe>();
}

QPixmap icon(const StrobeParameters& p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    if (p.transparent != 0)
        painter.fillRect(QRect(0, 0, width, height), CheckerBrush(4));
    else
        painter.fillRect(QRect(0, 0, width, height), Qt::black);
    const QColor colour = previewColour(p.colour);
    const int bar = width / 6;
    for (int x : {width / 6, 3 * width / 6, 5 * width / 6})
        painter.fillRect(QRect(x, 0, bar, height), colour.isValid() ? QBrush(colour) : QBrush());
    return pixmap;
}

} // namespace StrobePreset

namespace WhitePreset {

QColor displayColour(int level, quint8 temperature)
{
    const int b = temperature;
    const int l = level;
    int red = 0;
    int green = 0;
    int blue = 0;
    if (b < 128) {
        red = l;
        green = (b + 128) * l / 255;
        blue = 2 * b * l / 255;
    } else {
        red = (510 - 2 * b) * l / 255;
        green = (383 - b) * l / 255;
        blue = l;
    }
    if (red < 0 || green < 0 || blue < 0 || red > 255 || green > 255 || blue > 255)
        return {};
    return QColor(red, green, blue);
}

QPixmap icon(const ColourParameters& p, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const int brightest = std::max({p.colour.red, p.colour.green, p.colour.blue});
    const int level = int(quint32(((brightest * 65536 + 127) / 255) * 255) >> 16);
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const QColor colour = displayColour(level, Colour::temperature(p.colour));
    painter.setBrush(colour.isValid() ? QBrush(colour) : QBrush());
    painter.drawRect(0, 0, width - 2, height - 2);
    return pixmap;
}

} // namespace WhitePreset
