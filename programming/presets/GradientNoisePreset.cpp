#include "programming/presets/GradientNoisePreset.h"

#include "model/fixtures/HueComponents.h"
#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cmath>

namespace GradientNoisePreset {

Renderer::Renderer(const PerlinNoiseParameters& parameters, qint32 width, qint32 height)
    : m_parameters(parameters)
    , m_width(width)
    , m_height(height)
{
    PresetRandom random = presetRandom(parameters.seed);
    boost::random::uniform_int_distribution<qint32> offset(0, 511);
    m_offsetX = offset(random);
    m_offsetY = offset(random);
    m_phaseOffset = float(parameters.phase) * parameters.rate / 360.0f;
    // Simplex for type 1; every other type draws improved Perlin noise.
    m_noise = parameters.option == 1 ? &simplexNoise3 : &improvedNoise3;
}

qint32 Renderer::frameCount(qint32 durationMs) const
{
    return rendererFrameCount(m_parameters.loop.byPeriod, m_parameters.loop.periodOrCount, durationMs);
}

quint64 Renderer::colourAt(qint32 x, qint32 y, double t) const
{
    const PerlinNoiseParameters& p = m_parameters;
    const float xs = p.xScale < 0 ? float(x) : p.xScale * float(x) / float(m_width);
    const float ys = p.yScale < 0 ? float(y) : p.yScale * float(y) / float(m_height);
    float g = 0.5f;
    if (p.depth != 0) {
        const float rate = p.rate;
        float z = float(t * double(rate) + double(m_phaseOffset));
        if (z > rate)
            z -= rate;
        float sum = 0.0f;
        const quint32 octaves = std::min<quint32>(p.depth, MaxOctaves);
        for (quint32 i = 0; i < octaves; ++i) {
            const float s = float(std::ldexp(1.0, int(i)));
            const float w = float(std::ldexp(1.0, -int(i)));
            const float u = (xs + float(m_offsetX)) * s;
            const float v = (ys + float(m_offsetY)) * s;
            const float a = m_noise(u, v, z);
            const float b = m_noise(u, v, z - rate);
            sum += ((rate - z) * a + z * b) / rate * w;
        }
        g = (sum + 1.0f) * 0.5f;
    }
    if (std::isnan(g))
        g = 0.0f;
    g = std::max(std::min(g, 1.0f), 0.0f);
    const quint16 position = quint16(quint32(g * 65535.0f));
    return packColour(p.gradient.colourAt(position));
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const PerlinNoiseParameters* parameters = fragment.getTimelineEl().parameters.record<PerlinNoiseParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const Renderer renderer(*parameters, matrix->size.width(), matrix->size.height());
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, renderer);
}

QImage preview(const PerlinNoiseParameters& parameters, int width, int height)
{
    return renderPreviewImage(width, height, Renderer(parameters, width, height));
}

QPixmap icon(const PerlinNoiseParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height));
}

QString summary(const PerlinNoiseParameters& p)
{
    return PresetSummary::gradient(p.gradient)
           + QCoreApplication::translate("QObject", "Phase Shift %1, X Scale %2, Y Scale %3, Depth %4, Rate %5, Seed %6")
                 .arg(p.phase)
                 .arg(double(p.xScale), 0, 'g', QLocale::FloatingPointShortest)
                 .arg(double(p.yScale), 0, 'g', QLocale::FloatingPointShortest)
                 .arg(p.depth)
                 .arg(double(p.rate), 0, 'g', QLocale::FloatingPointShortest)
                 .arg(p.seed);
}

} // namespace GradientNoisePreset
