#include "programming/presets/RipplePreset.h"

#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtCore/QCoreApplication>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <algorithm>
#include <cmath>

namespace RipplePreset {

namespace {

const RGBData Absent(0, 0, 0, 255, RGBData::NoColour);

QString text(const char* s)
{
    return QCoreApplication::translate("QObject", s);
}

} // namespace

Renderer::Renderer(const RippleParameters& parameters, qint32 width, qint32 height, qint32 durationMs,
                   const RGBData& background)
    : m_parameters(parameters)
    , m_width(width)
    , m_height(height)
    , m_background(background)
{
    const quint32 n = parameters.rippleCount;
    const qint64 pixels = qint64(width) * qint64(height);
    // A matrix without pixels leaves no place for a centre: only the background shows.
    if (n != 0 && width > 0 && height > 0 && pixels <= 0x7FFFFFFF) {
        m_ripples.resize(n);
        for (quint32 k = 0; k < n; ++k)
            m_ripples[k].start = float(double(k) / double(n));

        PresetRandom random = presetRandom(parameters.positionSeed);
        boost::random::uniform_int_distribution<qint32> place(0, qint32(pixels - 1));
        place(random);
        place(random);
        for (Ripple& ripple : m_ripples) {
            const qint32 i = place(random);
            ripple.x = i % width;
            ripple.y = i / width;
        }

        if (parameters.type == 2) {
            quint32 sum = 0;
            for (quint32 k = 1; k <= 8; ++k) {
                const RGBData c = parameters.gradient.colourAt(quint16(k * 65535 / 9));
                sum += quint32(c.red) + c.green + c.blue;
            }
            boost::random::mt19937 colours(sum);
            boost::random::uniform_int_distribution<qint32> unit(0, 65535);
            for (Ripple& ripple : m_ripples)
                ripple.random = unit(colours);
        }
    }

    m_ringWidth = float(parameters.width);
    const quint32 count = std::max<quint32>(parameters.loop.periodOrCount, 1);
    const quint32 loop = parameters.loop.byPeriod ? parameters.loop.periodOrCount
                                                  : quint32(std::max(durationMs, 0)) / count;
    m_loopTime = qint32(std::min<quint32>(loop, 0x7FFFFFFF));
    m_life = m_loopTime > 0 ? std::min(1.0f, float(parameters.lifetime) / float(m_loopTime)) : 0.0f;
}

qint32 Renderer::frameCount(qint32 durationMs) const
{
    return rendererFrameCount(m_parameters.loop.byPeriod, m_parameters.loop.periodOrCount, durationMs);
}

RGBData Renderer::rippleColour(const Ripple& ripple, float px, float py, float t) const
{
    float age = t - ripple.start;
    if (age < 0)
        age += 1.0f;
    if (!(age <= m_life))
        return Absent;
    const float radius = float(m_loopTime) / 1000.0f * (m_parameters.speed * age);
    const float dx = px - float(ripple.x);
    const float dy = py - float(ripple.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (!(radius > distance))
        return Absent;
    const quint16 type = m_parameters.type;
    float m = 0;
    if (m_parameters.filled == 1) {
        if (type == 0) {
            m = age / m_life;
        } else if (type == 2) {
            m = float(ripple.random) / 65535.0f;
        } else if (type == 1) {
            const float d = radius - distance;
            m = (d - std::floor(d / m_ringWidth) * m_ringWidth) / m_ringWidth;
        } else {
            return Absent;
        }
    } else {
        if (distance <= radius - m_ringWidth)
            return Absent;
        if (type == 0)
            m = age / m_life;
        else if (type == 1)
            m = (distance - (radius - m_ringWidth)) / m_ringWidth;
        else if (type == 2)
            m = float(ripple.random) / 65535.0f;
        else
            return Absent;
    }
    // A band of no width (or a life of none) gives no position on the gradient.
    if (!(m < std::numeric_limits<float>::infinity()))
        return Absent;
    const double scaled = double(m) * 65535.0;
    RGBData colour = m_parameters.gradient.colourAt(quint16(qint64(std::max(scaled, 0.0)) & 0xFFFF));
    if (m_parameters.fadeOut == 1) {
        const double faded = double(age / m_life) * 65535.0;
        const qint64 level = std::isfinite(faded) ? qint64(faded) : 0;
        colour.alpha = quint8(255 - level / 256);
        Colour::setMask(colour, quint8(Colour::mask(colour) | 0x08));
    }
    return colour;
}

RGBData Renderer::composite(float px, float py, float t) const
{
    quint32 r = m_background.red;
    quint32 g = m_background.green;
    quint32 b = m_background.blue;
    quint32 a = m_background.alpha;
    const std::size_t n = m_ripples.size();
    if (n != 0 && (Colour::mask(m_background) & 0x0F) == 0x0F && std::isfinite(t)) {
        const float first = std::ceil(t / (1.0f / float(n)));
        const qint64 begin = qint64(first);
        const std::size_t start = std::size_t(((begin % qint64(n)) + qint64(n)) % qint64(n));
        for (std::size_t i = 0; i < n; ++i) {
            const RGBData c = rippleColour(m_ripples[(start + i) % n], px, py, t);
            if ((Colour::mask(c) & 0x1F) != 0x1F)
                continue;
            const quint32 alpha = c.alpha;
            r = c.red * alpha / 255 + r * ((255 - alpha) * a) / 65025;
            g = c.green * alpha / 255 + g * ((255 - alpha) * a) / 65025;
            b = c.blue * alpha / 255 + b * ((255 - alpha) * a) / 65025;
            a = ((255 - alpha) * a) / 255 + alpha;
        }
    }
    return RGBData(quint8(r), quint8(g), quint8(b), quint8(a), m_background.componentWord);
}

quint64 Renderer::colourAt(qint32 x, qint32 y, double t) const
{
    const float ft = float(t);
    const float fx = float(x);
    const float fy = float(y);
    if (m_parameters.antialiasing != 1)
        return packColour(composite(fx, fy, ft));
    const RGBData s0 = composite(fx + 0.25f, fy + 0.25f, ft);
    const RGBData s1 = composite(fx + 0.25f, fy + 0.75f, ft);
    const RGBData s2 = composite(fx + 0.75f, fy + 0.25f, ft);
    const RGBData s3 = composite(fx + 0.75f, fy + 0.75f, ft);
    RGBData out = s3;
    out.red = quint8((quint32(s0.red) + s1.red + s2.red + s3.red) / 4);
    out.green = quint8((quint32(s0.green) + s1.green + s2.green + s3.green) / 4);
    out.blue = quint8((quint32(s0.blue) + s1.blue + s2.blue + s3.blue) / 4);
    Colour::setMask(out, quint8(Colour::mask(s3) | 0x07));
    return packColour(out);
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const RippleParameters* parameters = fragment.getTimelineEl().parameters.record<RippleParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const Renderer renderer(*parameters, matrix->size.width(), matrix->size.height(),
                            fragment.end() - fragment.start(), parameters->backgroundColour);
    // Without a loop time the ripples have neither age nor size.
    if (renderer.loopTime() <= 0)
        return -1;
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, renderer);
}

QImage preview(const RippleParameters& parameters, int width, int height, const RGBData& background)
{
    const Renderer renderer(parameters, width, height, 10000, background);
    const double t = parameters.rippleCount == 0 ? 0.0 : 1.0 / (2.0 * parameters.rippleCount);
    return renderPreviewImageAt(width, height, renderer, t);
}

QPixmap icon(const RippleParameters& parameters, int width, int height)
{
    return QPixmap::fromImage(preview(parameters, width, height, parameters.backgroundColour));
}

QString summary(const RippleParameters& p)
{
    const qint16 fade = qint16(p.fadeOut);
    const QString fadeText = fade == 1 ? text("Linear") : fade == -1 ? text("Invalid") : QString();
    const QString typeText = p.type == 1 ? text("Gradient") : p.type == 0 ? text("Solid") : QString();
    return PresetSummary::gradient(p.gradient)
           + text("%1, Anti-aliasing %2, Ripple fade %3, Ripples %4, Speed %5, Width %6, Ripple type %7, Ripple "
                  "lifetime %8, Position seed %9, Infinite %10")
                 .arg(PresetSummary::timing(p.loop.byPeriod, p.loop.periodOrCount),
                      p.antialiasing == 1 ? text("Enabled") : text("Disabled"), fadeText,
                      QString::number(p.rippleCount),
                      QString::number(double(p.speed), 'g', QLocale::FloatingPointShortest),
                      QString::number(p.width), typeText, QString::number(p.lifetime),
                      QString::number(p.positionSeed))
                 .arg(p.filled == 1 ? text("Yes") : text("No"));
}

} // namespace RipplePreset
