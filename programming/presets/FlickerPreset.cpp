#include "programming/presets/FlickerPreset.h"

#include "programming/presets/LookAccumulator.h"
#include "programming/presets/PatternPictures.h"
#include "programming/presets/PatternLookSupport.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>

namespace FlickerPreset {

namespace {

class Module final : public LookPresetModule {
public:
    bool prepare(const LookPresetContext& context) override
    {
        const FlickerParameters* p = context.fragment.getTimelineEl().parameters.record<FlickerParameters>();
        if (p == nullptr)
            return false;
        m_mode = PatternLook::modeOf(context.fragment);
        m_random = presetRandom(p->seed);
        m_phase = draw();
        m_halfPeriod = p->period >> 1;
        m_uniform = p->uniform == 1;
        // The engine plays the four bytes alike as the shapes of four flicker layers; the first
        // carries `sub`, the record's own value for it.
        m_parameterBytes = quint32(p->sub & 0xFF) | quint32(p->first & 0xFF) << 8 | quint32(p->second & 0xFF) << 16
                           | quint32(p->third & 0xFF) << 24;

        const bool upperHalf = p->option == 1;
        std::array<quint16, SequenceLength> positions{};
        quint32 brightest = 1;
        for (int j = 0; j < SequenceLength; ++j) {
            const double x = upperHalf ? 0.5 + 0.5 * j / (SequenceLength - 1) : double(j) / (SequenceLength - 1);
            positions[std::size_t(j)] = quint16(quint32(x * 65535) & 0xFFFF);
            quint32 intensity = 0;
            p->gradient.colourAt(positions[std::size_t(j)], true, &intensity);
            brightest = std::max(brightest, intensity);
        }
        m_intensity = brightest;
        LookSequence sequence;
        for (quint16 position : positions) {
            const RGBData c = p->gradient.colourAt(position);
            const auto channel = [brightest](quint8 v) {
                const quint32 raised = std::min<quint64>(quint64(v) * 65536 / brightest, 255);
                return qint32((255u - raised) * 65536u / 255u);
            };
            sequence.addStep(PresetChannel::Cyan, channel(c.red));
            sequence.addStep(PresetChannel::Magenta, channel(c.green));
            sequence.addStep(PresetChannel::Yellow, channel(c.blue));
            sequence.addStep(PresetChannel::ColourTemperature, PatternLook::temperatureValue(c));
        }
        m_sequence = context.accumulator.addSequence(sequence);
        return true;
    }

    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        Lkel lkel = PatternLook::head(e, m_mode);
        lkel.setType(LKEL_FLICKER);
        lkel.setParameterIndex(PresetChannel::Intensity);
        lkel.setTarget(PatternLook::value(*e.modelElement, PresetChannel::Intensity, m_intensity));
        lkel.setValues(m_halfPeriod, 0, 0);
        lkel.setWord2(m_parameterBytes);
        // Bit 16 of the phase has no place: a phase of 65536 is stored as 0.
        const quint32 p = m_phase;
        lkel.setFxStyle(quint8(p & 0xF));
        lkel.setFxMode(quint8((p >> 4) & 0x7));
        lkel.setFxTable(quint8((p >> 7) & 0x1F));
        lkel.setLowNibble(quint8((p >> 12) & 0xF));
        if (!m_uniform)
            m_phase = draw();
        accumulator.addLkel(lkel, e.duration);

        lkel.setType(LKEL_FLICKER_COLOUR);
        lkel.setTarget(quint16(m_sequence));
        PatternLook::addPerChannel(lkel, e, accumulator, false);
    }

private:
    quint32 draw()
    {
        boost::random::uniform_int_distribution<quint32> phase(0, 65536);
        return phase(m_random);
    }

    PresetRandom m_random;
    quint32 m_phase = 0;
    qint32 m_halfPeriod = 0;
    bool m_uniform = false;
    quint32 m_parameterBytes = 0;
    quint32 m_intensity = 1;
    quint32 m_sequence = 0;
    quint8 m_mode = 0;
};

// Loaded once for the process; the first use may come from any GUI-side caller.
const QImage& templateImage()
{
    static const QImage image = [] {
        PatternPictures::ensureLoaded();
        return QImage(QString::fromLatin1(TemplateImage));
    }();
    return image;
}

} // namespace

std::unique_ptr<LookPresetModule> create()
{
    return std::make_unique<Module>();
}

QPixmap icon(const FlickerParameters& parameters, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QImage& source = templateImage();
    if (source.isNull())
        return QPixmap::fromImage(image);
    {
        QPainter painter(&image);
        painter.drawImage(QRect(0, 0, width, height), source);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int red = qRed(image.pixel(x, y));
            const QColor colour = previewColour(parameters.gradient.colourAt(quint16(red * 257)));
            image.setPixelColor(x, y, colour.isValid() ? colour : QColor(0, 0, 0, 0));
        }
    return QPixmap::fromImage(image);
}

} // namespace FlickerPreset
