#include "programming/presets/CellsPreset.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

const RGBData NoneColour(0, 0, 0, 255, RGBData::NoColour);

struct Image {
    float x = 0;
    float y = 0;
    float z = 0;
};

// The squared distance to the centre's nearest image along the wrapped time axis; on equal
// terms z comes before z + 1 and z + 1 before z - 1.
float wrappedDistance(const CellsRenderer::Centre& c, float px, float py, float t, float* imageZ = nullptr)
{
    const float dx = c.x - px;
    const float dy = c.y - py;
    const float zs[3] = {c.z, c.z + 1.0f, c.z - 1.0f};
    float best = (zs[0] - t) * (zs[0] - t);
    float z = zs[0];
    for (int i = 1; i < 3; ++i) {
        const float d = (zs[i] - t) * (zs[i] - t);
        if (d < best) {
            best = d;
            z = zs[i];
        }
    }
    if (imageZ)
        *imageZ = z;
    return dx * dx + dy * dy + best;
}

} // namespace

CellsRenderer::CellsRenderer(const CellsParameters& parameters, qint32 width, qint32 height)
    : m_parameters(parameters)
    , m_shorterSide(std::min(width, height))
{
    PresetRandom random = presetRandom(parameters.seed);
    m_centres.reserve(parameters.cellCount);
    for (quint32 i = 0; i < parameters.cellCount; ++i) {
        Centre c;
        c.x = float(drawUnit16(random) / 65535.0);
        c.y = float(drawUnit16(random) / 65535.0);
        c.z = float(drawUnit16(random) / 65535.0);
        c.colour = parameters.gradient.colourAt(quint16(drawUnit16(random)));
        m_centres.push_back(c);
    }
}

qint32 CellsRenderer::frameCount(qint32 durationMs) const
{
    return rendererFrameCount(m_parameters.loop.byPeriod, m_parameters.loop.periodOrCount, durationMs);
}

RGBData CellsRenderer::solidAt(float px, float py, float t) const
{
    float best = 10.0f;
    const RGBData* colour = nullptr;
    for (const Centre& c : m_centres) {
        const float d = wrappedDistance(c, px, py, t);
        if (best > d) {
            best = d;
            colour = &c.colour;
        }
    }
    return colour ? *colour : NoneColour;
}

RGBData CellsRenderer::shadedAt(float px, float py, float t) const
{
    // The two nearest distinct distances; a later centre at exactly the same distance takes the
    // place of the earlier one.
    struct Nearest {
        double distance = 0;
        Image image;
        const RGBData* colour = nullptr;
    };
    Nearest first, second;
    for (const Centre& c : m_centres) {
        float z = 0;
        const Nearest candidate{double(wrappedDistance(c, px, py, t, &z)), Image{c.x, c.y, z}, &c.colour};
        if (!first.colour || candidate.distance == first.distance) {
            first = candidate;
        } else if (candidate.distance < first.distance) {
            second = first;
            first = candidate;
        } else if (!second.colour || candidate.distance <= second.distance) {
            second = candidate;
        }
    }
    if (!second.colour)
        return NoneColour;
    const Image a = first.image;
    const RGBData& aColour = *first.colour;
    const Image b = second.image;

    const double delta[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    if (v == 0.0)
        return m_edgeColour;
    double n[3] = {delta[0], delta[1], delta[2]};
    if (v <= 0.00001) {
        n[0] = n[1] = n[2] = 0.0;
    } else if (std::fabs(v - 1.0) > 0.00001) {
        for (double& c : n)
            c /= v;
    }
    const double m[3] = {a.x + delta[0] * 0.5, a.y + delta[1] * 0.5, a.z + delta[2] * 0.5};
    const RGBData& e = m_edgeColour;
    if ((Colour::mask(e) & 0x0F) != 0x0F || (Colour::mask(aColour) & 0x07) != 0x07)
        return e;
    const double dot = (px - m[0]) * n[0] + (py - m[1]) * n[1] + (t - m[2]) * n[2];
    const double level = std::trunc(std::fabs(dot) * 255 / v);
    const quint32 M = level >= 255.0 ? 255u : quint32(level);
    const auto mix = [&](quint32 cell, quint32 edge) {
        return cell * M / 255 + (e.alpha * (255 - M)) * edge / 65025;
    };
    return RGBData(quint8(mix(aColour.red, e.red)), quint8(mix(aColour.green, e.green)),
                   quint8(mix(aColour.blue, e.blue)), quint8(M + (255 - M) * e.alpha / 255), e.componentWord);
}

quint64 CellsRenderer::colourAt(qint32 x, qint32 y, double t) const
{
    const float side = float(m_shorterSide);
    const float px = (float(x) + 0.5f) / side;
    const float py = (float(y) + 0.5f) / side;
    const float ft = float(t);
    return packColour(m_parameters.fillStyle == 1 ? shadedAt(px, py, ft) : solidAt(px, py, ft));
}

namespace CellsPreset {

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const CellsParameters* parameters = fragment.getTimelineEl().parameters.record<CellsParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const CellsRenderer renderer(*parameters, matrix->size.width(), matrix->size.height());
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, renderer);
}

QImage preview(const CellsParameters& parameters, int width, int height)
{
    return renderPreviewImage(width, height, CellsRenderer(parameters, width, height));
}

QPixmap icon(const CellsParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height));
}

QString summary(const CellsParameters& p)
{
    return PresetSummary::gradient(p.gradient)
           + QCoreApplication::translate("QObject", "%1, Cell Count %2, Seed %3")
                 .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount))
                 .arg(p.cellCount)
                 .arg(p.seed);
}

} // namespace CellsPreset
