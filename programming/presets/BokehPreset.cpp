#include "programming/presets/BokehPreset.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

BokehRenderer::BokehRenderer(const BokehParameters& parameters, qint32 width, qint32 height)
    : m_parameters(parameters)
    , m_width(width)
    , m_height(height)
    , m_longerSide(std::max(width, height))
    , m_halfDepth(parameters.depth / 100.0 * 0.5)
{
    PresetRandom random = presetRandom(parameters.seed);
    const double v = parameters.sizeVariance / 100.0;
    for (quint32 i = 0; i < parameters.count; ++i) {
        Disc disc;
        const quint32 r1 = drawUnit16(random);
        disc.size = r1 * v / 65535.0 + parameters.size / 100.0 - v * 0.5;
        disc.colour = parameters.gradient.colourAt(quint16(drawUnit16(random)));
        disc.x = float(drawUnit16(random) / 65535.0);
        disc.y = float(drawUnit16(random) / 65535.0);
        const double k = drawUnit16(random) / 65535.0;
        disc.key = float(k);
        m_items[k] = disc;
        if (k <= m_halfDepth) {
            Disc copy = disc;
            copy.key = float(k + 1);
            m_items[k + 1] = copy;
        }
        if (k >= 1 - m_halfDepth) {
            Disc copy = disc;
            copy.key = float(k - 1);
            m_items[k - 1] = copy;
        }
    }
}

qint32 BokehRenderer::frameCount(qint32 durationMs) const
{
    return rendererFrameCount(m_parameters.loop.byPeriod, m_parameters.loop.periodOrCount, durationMs);
}

void BokehRenderer::bringTo(double t) const
{
    m_visible.clear();
    m_cachedTime = t;
    // Without depth no disc is ever alive (its age would be 0 / 0).
    if (!(m_halfDepth > 0) || std::isnan(t))
        return;
    for (auto it = m_items.lower_bound(t - m_halfDepth); it != m_items.end() && it->first <= t + m_halfDepth; ++it) {
        const Disc& disc = it->second;
        const double e = (double(disc.key) - t) / m_halfDepth;
        m_visible[e] = Visible{(1 - e) * disc.size * disc.size, disc.x, disc.y, disc.colour};
    }
}

quint64 BokehRenderer::colourAt(qint32 x, qint32 y, double t) const
{
    if (!(t == m_cachedTime))
        bringTo(t);
    const RGBData& background = m_parameters.backgroundColour;
    quint32 r = background.red;
    quint32 g = background.green;
    quint32 b = background.blue;
    quint32 a = background.alpha;
    if (!m_visible.empty() && m_longerSide > 0 && (Colour::mask(background) & 0x0F) == 0x0F) {
        const double px = (x + 0.5) / m_longerSide;
        const double py = (y + 0.5) / m_longerSide;
        for (auto it = m_visible.rbegin(); it != m_visible.rend(); ++it) {
            const Visible& disc = it->second;
            const double dx = px - disc.x;
            const double dy = py - disc.y;
            if (dx * dx + dy * dy > disc.radiusSquared || (Colour::mask(disc.colour) & 0x07) != 0x07)
                continue;
            const quint32 alpha = quint32(std::trunc(std::fabs(it->first) * 255)) & 0xFF;
            r = r * a * alpha / 65025 + disc.colour.red * (255 - alpha) / 255;
            g = g * a * alpha / 65025 + disc.colour.green * (255 - alpha) / 255;
            b = b * a * alpha / 65025 + disc.colour.blue * (255 - alpha) / 255;
            a = (255 - alpha) + a * alpha / 255;
        }
    }
    return packColour(RGBData(quint8(r), quint8(g), quint8(b), quint8(a), background.componentWord));
}

namespace BokehPreset {

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const BokehParameters* parameters = fragment.getTimelineEl().parameters.record<BokehParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const BokehRenderer renderer(*parameters, matrix->size.width(), matrix->size.height());
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, renderer);
}

QImage preview(const BokehParameters& parameters, int width, int height)
{
    return renderPreviewImage(width, height, BokehRenderer(parameters, width, height));
}

QPixmap icon(const BokehParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height));
}

QString summary(const BokehParameters& p)
{
    const RGBData& bg = p.backgroundColour;
    return PresetSummary::gradient(p.gradient)
           + QCoreApplication::translate("QObject",
                                         "Background Colour (%1,%2,%3), %4, Item Count %5, Item Size %6, Item Size "
                                         "Variance %7, Depth %8%, Seed %9")
                 .arg(bg.red)
                 .arg(bg.green)
                 .arg(bg.blue)
                 .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount))
                 .arg(p.count)
                 .arg(p.size)
                 .arg(p.sizeVariance)
                 .arg(p.depth)
                 .arg(p.seed);
}

} // namespace BokehPreset
