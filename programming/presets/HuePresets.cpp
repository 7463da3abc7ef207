#include "programming/presets/HuePresets.h"

#include "programming/presets/Contour.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "nimbet_core/HsiColour.h"
#include "programming/TimelineFragment.h"
#include "util/PresetTexts.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <cmath>

namespace {

struct Hsi {
    unsigned hue = 0;
    unsigned saturation = 0;
    unsigned intensity = 0;
};

Hsi hsiOf(const RGBData& c)
{
    Hsi h;
    rgbToHsi(c.red, c.green, c.blue, h.hue, h.saturation, h.intensity);
    return h;
}

// Intensity always and the colour temperature when the element takes one. False when the
// element mixes no colour, so nothing more is written.
bool addStatic(const LookEmit& e, quint8 mode, qint64 intensity, qint32 temperature, LookAccumulator& accumulator)
{
    Lkel lkel = PatternLook::head(e, mode);
    lkel.setParameterIndex(PresetChannel::Intensity);
    lkel.setTarget(PatternLook::value(*e.modelElement, PresetChannel::Intensity, intensity));
    accumulator.addLkel(lkel, e.duration);
    if (PatternLook::takesTemperature(*e.modelElement)) {
        Lkel t = PatternLook::head(e, mode);
        t.setParameterIndex(PresetChannel::ColourTemperature);
        t.setTarget(PatternLook::value(*e.modelElement, PresetChannel::ColourTemperature, temperature));
        accumulator.addLkel(t, e.duration);
    }
    return PatternLook::mixesColour(*e.modelElement);
}

// The three hue-table channels: start at 0, table 6 + k, the amplitude given.
void addHueChannels(Lkel lkel, const LookEmit& e, const std::array<quint8, 3>& amplitudes,
                    LookAccumulator& accumulator)
{
    PatternLook::setDirection(lkel, colourChannelsInverted(*e.modelElement));
    for (int k = 1; k <= 3; ++k) {
        lkel.setParameterIndex(quint8(k));
        lkel.setTarget(PatternLook::value(*e.modelElement, k, 0));
        lkel.setFxTable(quint8(6 + k));
        PatternLook::setAmplitude(lkel, amplitudes[std::size_t(k - 1)]);
        accumulator.addLkel(lkel, e.duration);
    }
}

std::array<quint8, 3> spansOf(const FixtureModelElement& element, unsigned saturation)
{
    return {PatternLook::span(element, 1, saturation / 2), PatternLook::span(element, 2, saturation / 2),
            PatternLook::span(element, 3, saturation / 2)};
}

class HueFade final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const HueFadeParameters* p = context.fragment.getTimelineEl().parameters.record<HueFadeParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_reverse = p->reverse != 0;
        const Hsi start = hsiOf(p->startColour);
        const Hsi end = hsiOf(p->endColour);
        m_saturation = end.saturation;
        m_intensity = end.intensity;
        qint64 c = qint64(end.hue) - qint64(start.hue);
        if (m_reverse)
            c = -c;
        if (c < 0)
            c += 65536;
        m_distance = c;
        if (c != 0) {
            const qint64 duration = qint64(context.fragment.end() - context.fragment.start()) / 10;
            // An element shorter than one tick still has a cycle of 1.
            m_cycle = std::max<qint64>(duration * 65536 / c, 1);
            // Pure red comes back as a full turn (65536), the same phase as 0.
            const qint64 offset = (qint64(start.hue) * m_cycle >> 16) % m_cycle;
            if (offset != 0)
                m_offset = m_reverse ? m_cycle - offset : offset;
        } else {
            m_static = colourChannelValues(p->startColour);
        }
        m_temperature = PatternLook::temperatureValue(p->startColour);
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        if (!addStatic(e, m_mode, m_intensity, m_temperature, accumulator))
            return;
        if (m_distance == 0) {
            Lkel lkel = PatternLook::head(e, m_mode);
            for (int k = 1; k <= 3; ++k) {
                lkel.setParameterIndex(quint8(k));
                lkel.setTarget(PatternLook::value(*e.modelElement, k, m_static[std::size_t(k)]));
                accumulator.addLkel(lkel, e.duration);
            }
            return;
        }
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setValues(int(std::min<qint64>(m_cycle, 0x7FFFFFFF)), int(std::min<qint64>(m_offset, 0x7FFFFFFF)),
                       int(std::min<qint64>(m_cycle, 0x7FFFFFFF)));
        lkel.setFxMode(0);
        PatternLook::setInvert(lkel, m_reverse);
        addHueChannels(lkel, e, spansOf(*e.modelElement, m_saturation), accumulator);
    }

private:
    quint8 m_mode = 0;
    bool m_reverse = false;
    unsigned m_saturation = 0;
    unsigned m_intensity = 0;
    qint64 m_distance = 0;
    qint64 m_cycle = 1;
    qint64 m_offset = 0;
    std::array<qint32, PresetChannel::Count> m_static{};
    qint32 m_temperature = 0;
};

class Rainbow final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const RainbowParameters* p = context.fragment.getTimelineEl().parameters.record<RainbowParameters>();
        if (p == nullptr)
            return false;
        m_parameters = *p;
        m_mode = PatternLook::modeOf(context.fragment);
        m_cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount),
                             context.fragment.end() - context.fragment.start());
        m_hsi = hsiOf(p->startColour);
        const bool reverseColour = p->reverseColour == 1;
        if (reverseColour)
            m_hsi.hue = 65536 - m_hsi.hue;
        m_reverse = reverseColour != (p->reverseDirection != 0);
        m_temperature = PatternLook::temperatureValue(p->startColour);
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        if (!addStatic(e, m_mode, m_hsi.intensity, m_temperature, accumulator))
            return;
        const StyleOffset style = offsetForStyle(m_parameters.offsetStyle, m_cycle, e.index, e.count, m_parameters.scale);
        const qint64 u = m_parameters.reverseDirection != 0 ? style.offset : m_cycle - style.offset;
        const qint64 phase = (qint64(m_cycle) * m_hsi.hue) >> 16;
        qint64 offset = (u + phase) % m_cycle;
        if (offset < 0)
            offset += m_cycle;
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setValues(m_cycle, int(offset), style.period);
        lkel.setFxMode(style.once ? 1 : 0);
        PatternLook::setInvert(lkel, m_reverse);
        addHueChannels(lkel, e, spansOf(*e.modelElement, m_hsi.saturation), accumulator);
    }

private:
    RainbowParameters m_parameters;
    quint8 m_mode = 0;
    qint32 m_cycle = 1;
    Hsi m_hsi;
    bool m_reverse = false;
    qint32 m_temperature = 0;
};

class Rainbow2D final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const Rainbow2DParameters* p = context.fragment.getTimelineEl().parameters.record<Rainbow2DParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_backwards = p->reverse == 1;
        m_cycle = cycleTicks(p->loop.byPeriod, qint32(p->loop.periodOrCount),
                             context.fragment.end() - context.fragment.start());
        m_hsi = hsiOf(p->startColour);
        m_temperature = PatternLook::temperatureValue(p->startColour);
        m_contour.prepare(p->contour, quint32(std::max(context.width, 0)), quint32(std::max(context.height, 0)));
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        if (!addStatic(e, m_mode, m_hsi.intensity, m_temperature, accumulator))
            return;
        const double f = m_contour.lookup(quint32(e.column), quint32(e.row), 0.0f);
        const qint64 scaled = qint64(std::trunc(m_cycle * f));
        const qint64 base = m_backwards ? scaled : m_cycle - scaled;
        qint64 offset = (base + ((qint64(m_cycle) * m_hsi.hue) >> 16)) % m_cycle;
        if (offset < 0)
            offset += m_cycle;
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setValues(m_cycle, int(offset), m_cycle);
        const quint8 amplitude = PatternLook::span(*e.modelElement, 1, m_hsi.saturation / 2);
        addHueChannels(lkel, e, {amplitude, amplitude, amplitude}, accumulator);
    }

private:
    quint8 m_mode = 0;
    bool m_backwards = false;
    qint32 m_cycle = 1;
    Hsi m_hsi;
    qint32 m_temperature = 0;
    Contour m_contour;
};

QPixmap gradientIcon(const QLinearGradient& gradient, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(width - 1, height - 1)), gradient);
    return pixmap;
}

} // namespace

namespace HueFadePreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<HueFade>();
}

QPixmap icon(const HueFadeParameters& p, int width, int height)
{
    const bool reverse = p.reverse != 0;
    QLinearGradient gradient = rainbowGradient(p.startColour, reverse);
    const float start = std::max(0.0f, QColor(p.startColour.red, p.startColour.green, p.startColour.blue).hueF());
    const float end = std::max(0.0f, QColor(p.endColour.red, p.endColour.green, p.endColour.blue).hueF());
    float d = 0;
    if (start > end)
        d = reverse ? start - end : end + 1 - start;
    else
        d = reverse ? start + 1 - end : end - start;
    // Equal hues have no distance: the whole strip shows the start of the circle.
    if (d > 0)
        gradient.setFinalStop(1.0 / d, 0);
    return gradientIcon(gradient, width, height);
}

} // namespace HueFadePreset

namespace RainbowPreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Rainbow>();
}

QPixmap icon(const RainbowParameters& p, int width, int height)
{
    return gradientIcon(rainbowGradient(p.startColour, p.reverseColour == 1), width, height);
}

} // namespace RainbowPreset

namespace Rainbow2DPreset {

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Rainbow2D>();
}

QImage preview(const Rainbow2DParameters& p, int width, int height)
{
    Contour contour;
    contour.prepare(p.contour, quint32(std::max(width, 0)), quint32(std::max(height, 0)));
    const Hsi hsi = hsiOf(p.startColour);
    const bool backwards = p.reverse == 1;
    return PatternLook::pixelImage(width, height, [&](int x, int y) {
        const double f = contour.lookup(quint32(x), quint32(y), 0.0f);
        const qint64 shifted = qint64(std::trunc((1 - f) * 255));
        const qint64 hue = backwards ? -256 * shifted - qint64(hsi.hue) : 256 * shifted + qint64(hsi.hue);
        unsigned r = 0;
        unsigned g = 0;
        unsigned b = 0;
        hsiToRgb(unsigned(hue & 0xFFFF), hsi.saturation, hsi.intensity, r, g, b);
        return r < 256 && g < 256 && b < 256 ? QColor(int(r), int(g), int(b)) : QColor();
    });
}

QPixmap icon(const Rainbow2DParameters& p, int width, int height)
{
    return QPixmap::fromImage(preview(p, width, height));
}

QString summary(const Rainbow2DParameters& p)
{
    QString text = QCoreApplication::translate("QObject", "Start Colour (%1,%2,%3), %4, %5")
                       .arg(QString::number(p.startColour.red), QString::number(p.startColour.green),
                            QString::number(p.startColour.blue),
                            PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount), contourDescription(p.contour));
    if (p.reverse == 1)
        text += PresetSummary::backwards();
    return text;
}

} // namespace Rainbow2DPreset
