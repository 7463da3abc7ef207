#include "programming/presets/GradientMeshPreset.h"

#include "nimbet_core/Logging.h"
#include "programming/TimelineFragment.h"
#include "scheduling/RandomPalette.h"

#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace GradientMeshPreset {

namespace {

const RGBData Transparent(0, 0, 0, 0, RGBData::CompleteColour);

quint16 position16(double value)
{
    if (!std::isfinite(value))
        return 0;
    return quint16(qint64(value) & 0xFFFF);
}

} // namespace

Renderer::Renderer(const GradientMeshParameters& parameters, qint32 width, qint32 height)
    : m_parameters(parameters)
    , m_width(width)
    , m_height(height)
{
    const RGBDataList& palette = parameters.colours;
    const quint64 points = quint64(parameters.xPoints) * parameters.yPoints;
    const quint64 stops = points * (quint64(parameters.colourChanges) + 2);
    if (points == 0 || palette.empty())
        return;
    if (points > MaxPoints || stops > MaxStops) {
        _gDebugPrint("Gradient mesh of %u x %u points with %u stops each is too large to draw\n",
                     unsigned(parameters.xPoints), unsigned(parameters.yPoints), unsigned(parameters.colourChanges));
        return;
    }
    m_columns = parameters.xPoints;
    m_rows = parameters.yPoints;

    PresetRandom random = presetRandom(parameters.seed);
    boost::random::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto draw = [&] { return unit(random); };

    const bool useGradient = parameters.interpolate != 0;
    ColourGradient paletteGradient;
    if (useGradient) {
        const std::size_t n = palette.size();
        for (std::size_t k = 0; k < n; ++k)
            paletteGradient.addPoint(n == 1 ? 0 : quint16(k * 65535 / (n - 1)), palette[k]);
    }
    const auto pick = [&] {
        const double v = draw();
        if (useGradient)
            return paletteGradient.colourAt(position16(v * 65535));
        return palette[std::min(std::size_t(v * double(palette.size())), palette.size() - 1)];
    };

    // Above 65535 the weights could reach 0 and the blend divide by nothing.
    const quint32 variance = std::min<quint32>(parameters.weightVariance, 65535);
    const quint32 stopCount = parameters.colourChanges;
    const double spread = parameters.colourChangeVariance * 0.9 / 65536 / (stopCount + 1);
    const double amplitude = variance * 0.7 / 65536;

    m_points.resize(std::size_t(points));
    for (MeshPoint& point : m_points) {
        const RGBData end = pick();
        point.gradient.addPoint(0, end);
        point.gradient.addPoint(65535, end);
        for (quint32 i = 1; i <= stopCount; ++i) {
            const double r = draw();
            const RGBData colour = pick();
            point.gradient.addPoint(position16((double(i) / (stopCount + 1) + (r - 0.5) * spread) * 65535), colour);
        }
        const double w = draw();
        point.weight = parameters.dynamicWeights ? amplitude : w * amplitude + (1 - amplitude);
        point.phase = draw();
    }
}

qint32 Renderer::frameCount(qint32 durationMs) const
{
    return rendererFrameCount(m_parameters.loop.byPeriod, m_parameters.loop.periodOrCount, durationMs);
}

quint64 Renderer::colourAt(qint32 x, qint32 y, double t) const
{
    if (m_points.empty() || m_width <= 0 || m_height <= 0)
        return packColour(Transparent);
    const auto cell = [](quint32 count, qint32 at, qint32 size, quint32& first, quint32& second, double& fraction) {
        first = second = 0;
        fraction = 0;
        if (count < 2)
            return;
        const double f = double(count - 1) * at / size;
        const double whole = std::clamp(std::floor(f), 0.0, double(count - 1));
        first = quint32(whole);
        second = std::min(first + 1, count - 1);
        fraction = std::clamp(f - whole, 0.0, 1.0);
    };
    quint32 c0, c1, r0, r1;
    double fx, fy;
    cell(m_columns, x, m_width, c0, c1, fx);
    cell(m_rows, y, m_height, r0, r1, fy);

    const quint32 corners[4][2] = {{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}};
    const double areas[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const quint16 position = position16(t * 65535);
    const bool wave = m_parameters.dynamicWeights != 0;
    double sum[3] = {0, 0, 0};
    double total = 0;
    for (int k = 0; k < 4; ++k) {
        const MeshPoint& point = m_points[std::size_t(corners[k][1]) * m_columns + corners[k][0]];
        double weight = point.weight;
        if (wave)
            weight = (1 - point.weight)
                     + point.weight
                           * (std::sin(2 * std::numbers::pi * (point.phase + m_parameters.dynamicWeightRate * t)) + 1)
                           / 2;
        const double share = areas[k] * weight;
        const RGBData colour = point.gradient.colourAt(position);
        sum[0] += share * colour.red;
        sum[1] += share * colour.green;
        sum[2] += share * colour.blue;
        total += share;
    }
    if (!(total > 0))
        return packColour(Transparent);
    quint8 channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = quint8(std::min(std::trunc(sum[i] / total), 255.0));
    return packColour(RGBData(channel[0], channel[1], channel[2], 255, RGBData::CompleteColour));
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const GradientMeshParameters* parameters = fragment.getTimelineEl().parameters.record<GradientMeshParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const Renderer renderer(*parameters, matrix->size.width(), matrix->size.height());
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, renderer);
}

QImage preview(const GradientMeshParameters& parameters, int width, int height)
{
    return renderPreviewImage(width, height, Renderer(parameters, width, height));
}

QPixmap icon(const GradientMeshParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height));
}

QString summary(const GradientMeshParameters&)
{
    return {};
}

GradientMeshParameters randomise()
{
    // Not the shared C library generator: randomising never disturbs other users of it.
    std::mt19937 engine{std::random_device{}()};
    const auto rand = [&engine] { return quint32(engine() & 0x7FFFFFFF); };

    const quint32 mode = rand() % 5;
    const qint32 n = qint32(rand() % 6 + 2);
    const quint32 c = rand();
    RandomPaletteSettings palette;
    palette.seed = qint32(rand());
    palette.count = n;
    if (mode == 4 && c % 2 == 0) {
        palette.hueSpread = 0.5;
        palette.saturationSpread = 0.25;
    }
    GradientMeshParameters p;
    for (const PaletteColour& colour : randomPalette(palette))
        p.colours.emplace_back(colour.red, colour.green, colour.blue, 255, RGBData::CompleteColour);
    p.loop = {false, 1};
    p.colourChanges = quint16(rand() % 8 + 2);
    p.colourChangeVariance = rand() % 65536;
    p.interpolate = 0;
    p.weightVariance = rand() % 65536;
    p.dynamicWeights = 0;
    p.dynamicWeightRate = 1;
    p.seed = quint16(rand() % 65534 + 1);
    switch (mode) {
    case 0: {
        const quint32 d = rand();
        p.xPoints = quint16(2 - (d & 1));
        p.yPoints = quint16((d & 1) + 1);
        break;
    }
    case 1:
        p.xPoints = p.yPoints = 2;
        break;
    case 2:
    case 3: {
        const quint16 k = quint16(mode - 1);
        const quint32 b = rand();
        const quint32 other = rand();
        if (b % 2 == 1) {
            p.xPoints = k;
            p.yPoints = quint16(other % 8 + 6);
        } else {
            p.xPoints = quint16(other % 8 + 6);
            p.yPoints = k;
        }
        p.interpolate = quint8(rand() & 1);
        break;
    }
    default: {
        const quint16 s = quint16(rand() % 8 + 6);
        p.xPoints = p.yPoints = s;
        p.colourChangeVariance = (rand() % 2) * 65536;
        if (!p.colours.empty()) {
            RGBData& first = p.colours.front();
            first = RGBData(0, 0, 0, first.alpha, quint16(first.componentWord | 0x0700));
        }
        break;
    }
    }
    return p;
}

} // namespace GradientMeshPreset
