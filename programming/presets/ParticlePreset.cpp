#include "programming/presets/ParticlePreset.h"

#include "programming/presets/BuildWork.h"

#include "playback/MediaPlayerInitParams.h"
#include "programming/TimelineFragment.h"
#include "programming/TwoDEffectRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float Step = 0.033f; // seconds per simulation step

// The texture pixel (blue, green, red, alpha bytes) at (x, y) of the sprite scaled to side x side
// (nearest pixel); transparent outside.
RGBData textureSample(const Image& texture, int side, int x, int y)
{
    if (x < 0 || y < 0 || x >= side || y >= side || texture.isNull())
        return RGBData(0, 0, 0, 0);
    const int tx = int(qint64(x) * texture.width() / side);
    const int ty = int(qint64(y) * texture.height() / side);
    const uchar* p = texture.bits() + qint64(ty) * texture.bytesPerLine() + qint64(tx) * 4;
    return RGBData(p[2], p[1], p[0], p[3]);
}

quint8 lerpByte(quint8 a, quint8 b, float f) { return quint8(std::clamp(float(a) + (float(b) - float(a)) * f, 0.0f, 255.0f)); }

} // namespace

CpuParticleRenderer::CpuParticleRenderer(int width, int height, const ParticleSystem::SysParams& params)
    : m_params(params)
    , m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_halfWidth(float(m_width) / 2.0f)
    , m_halfHeight(float(m_height) / 2.0f)
    , m_imageSize(params.texture.isNull() ? 0 : params.texture.width())
{
    // Ring size: count x period / lifetime, in 64 bits and capped.
    quint64 ring = 0;
    if (params.particleLifetime != 0)
        ring = quint64(params.numParticles) * params.cycleDuration / params.particleLifetime;
    ring = std::min<quint64>(ring, MaxRing);
    m_count = quint32(std::min<quint64>(params.numParticles, ring));
    m_ring.resize(std::size_t(ring));
    PresetRandom random(params.seed == 0 ? 1u : params.seed);
    for (ParticleInit& init : m_ring)
        for (float& r : init.r) {
            double value = 1.0;
            while (!(value < 1.0))
                value = double(random() - 1) / 2147483648.0;
            r = float(value);
        }
    setTime(0);
}

float CpuParticleRenderer::opacityAt(const ParticleSystem::SysParams& p, float x)
{
    const float k = p.opacityPathArg;
    const float lo = p.minOpacity;
    const float hi = p.maxOpacity;
    const auto fadeOut = [&](bool squared) {
        const float f = (1.0f - x) / k;
        return lo + (hi - lo) * (squared ? f * f : f);
    };
    const auto fadeIn = [&](bool squared) {
        const float f = x / k;
        return lo + (hi - lo) * (squared ? f * f : f);
    };
    switch (p.opacityPath) {
    case ParticleSystem::FadeOutLinear:
        return x > 1.0f - k ? fadeOut(false) : hi;
    case ParticleSystem::FadeInLinear:
        return x < k ? fadeIn(false) : hi;
    case ParticleSystem::FadeInOutLinear:
        return x > 1.0f - k ? fadeOut(false) : x < k ? fadeIn(false) : hi;
    case ParticleSystem::EaseOutQuad:
        return x > 1.0f - k ? fadeOut(true) : hi;
    case ParticleSystem::EaseInQuad:
        return x < k ? fadeIn(true) : hi;
    case ParticleSystem::EaseInOutQuad:
        return x > 1.0f - k ? fadeOut(true) : x < k ? fadeIn(true) : hi;
    case ParticleSystem::OscillateSine: {
        // An argument that rounds to no period at all would divide by zero: the oscillation
        // then stays at its low point.
        const double period = std::floor(65536.0 * double(k));
        if (!(period >= 1.0) || !(period < 9.0e15))
            return lo;
        const double phase = std::fmod(std::floor(double(x) * 65536.0), period) / period;
        return lo + (hi - lo) * float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
    }
    default:
        return hi;
    }
}

void CpuParticleRenderer::setTime(qint64 t)
{
    for (auto& cell : m_cells)
        cell.clear();
    m_live.assign(m_count, ParticleLive());
    const quint64 period = m_params.cycleDuration;
    const quint64 ring = m_ring.size();
    if (m_count == 0 || ring == 0)
        return;
    const quint64 within = period == 0 ? 0 : quint64(((t % qint64(period)) + qint64(period)) % qint64(period));
    const float d = period == 0 ? 0.0f : float(double(within * ring) / double(period));
    const quint64 first = quint64(std::floor(d)) % ring;
    const float offset = d - std::floor(d);
    const float n = float(m_count);
    const float scaleX = m_halfWidth / m_params.renderScaleFactor;
    const float scaleY = m_halfHeight / m_params.renderScaleFactor;
    const float degrees = std::numbers::pi_v<float> / 180.0f;

    for (quint32 i = 0; i < m_count; ++i) {
        const ParticleInit& init = m_ring[std::size_t((first + i) % ring)];
        const auto& r = init.r;
        ParticleLive& live = m_live[i];
        const float life = 1.0f - ((1.0f - offset) / n + float(i) / n);
        const float age = std::floor(float(m_params.particleLifetime) * life) / 1000.0f;

        const float speed = m_params.velocity + m_params.velocityVariance * (r[0] - 0.5f);
        const float angle = (m_params.direction + m_params.directionVariance * (r[1] - 0.5f)) * degrees;
        float ux = speed * std::cos(angle);
        float uy = speed * std::sin(angle);
        const float radial = m_params.radialAccel + m_params.radialAccelVariance * (r[2] - 0.5f);
        const float tangential = m_params.tangentialAccel + m_params.tangentialAccelVariance * (r[3] - 0.5f);
        float sx = 0;
        float sy = 0;
        if (age > Step) {
            for (float clock = Step; clock < age; clock += Step) {
                const float u = std::hypot(ux, uy);
                const float resistX = u == 0.0f ? 0.0f : -ux * u * m_params.resistance;
                const float resistY = u == 0.0f ? 0.0f : -uy * u * m_params.resistance;
                float radialX = 0, radialY = 0, tangentX = 0, tangentY = 0;
                const float s = std::hypot(sx, sy);
                if (s != 0.0f) {
                    radialX = radial * sx / s;
                    radialY = radial * sy / s;
                    tangentX = tangential * -sy / s;
                    tangentY = tangential * sx / s;
                }
                ux += (float(m_params.gravity.x()) + resistX + radialX + tangentX) * Step;
                uy += (float(m_params.gravity.y()) + resistY + radialY + tangentY) * Step;
                sx += ux * Step;
                sy += uy * Step;
            }
        }
        const float px = (float(m_params.emitterPosition.x()) + (r[4] - 0.5f) * float(m_params.emitterRadius.x()) + sx) * scaleX
                         + m_halfWidth;
        const float py = (float(m_params.emitterPosition.y()) + (r[5] - 0.5f) * float(m_params.emitterRadius.y()) + sy) * scaleY
                         + m_halfHeight;
        live.position = QPointF(px, py);
        const float v = m_params.sizeVariation * (r[6] - 0.5f);
        const float birth = std::max(0.0f, m_params.birthSize + v);
        const float death = std::max(0.0f, m_params.deathSize + v);
        live.size = std::max(1.0f, float(m_imageSize) * (birth + (death - birth) * life));
        live.life = life;
        live.opacity = opacityAt(m_params, life);

        // The cells of the 4 x 4 grid the particle's square covers.
        live.blockMask = 0;
        if (m_width > 0 && m_height > 0) {
            const float half = live.size / 2.0f;
            const float cellW = float(m_width) / 4.0f;
            const float cellH = float(m_height) / 4.0f;
            const float left = std::floor((px - half) / cellW), right = std::floor((px + half) / cellW);
            const float top = std::floor((py - half) / cellH), bottom = std::floor((py + half) / cellH);
            if (right >= 0 && left <= 3 && bottom >= 0 && top <= 3) {
                for (int row = int(std::max(top, 0.0f)); row <= int(std::min(bottom, 3.0f)); ++row)
                    for (int column = int(std::max(left, 0.0f)); column <= int(std::min(right, 3.0f)); ++column)
                        live.blockMask |= quint16(1u << (row * 4 + column));
            }
        }
    }
    for (quint32 i = m_count; i-- > 0;)
        for (int cell = 0; cell < 16; ++cell)
            if (m_live[i].blockMask & (1u << cell))
                m_cells[std::size_t(cell)].push_back(i);
}

RGBData CpuParticleRenderer::colourAt(int x, int y) const
{
    RGBData pixel = m_params.backgroundColour;
    if (m_halfWidth > 0 && m_halfHeight > 0) {
        const int column = std::clamp(int(std::floor(2.0f * float(x) / m_halfWidth)), 0, 3);
        const int row = std::clamp(int(std::floor(2.0f * float(y) / m_halfHeight)), 0, 3);
        const bool startValid = m_params.startColour.isComplete();
        const bool endValid = m_params.endColour.isComplete();
        for (quint32 index : m_cells[std::size_t(row * 4 + column)]) {
            const ParticleLive& p = m_live[index];
            const int side = int(std::lround(p.size));
            const int sx = int(std::lround(float(x) - float(p.position.x()) + p.size / 2.0f));
            const int sy = int(std::lround(float(y) - float(p.position.y()) + p.size / 2.0f));
            RGBData sample = textureSample(m_params.texture, side, sx, sy);
            if (sample.alpha == 0)
                continue;
            const RGBData a = startValid ? m_params.startColour : sample;
            const RGBData b = endValid ? m_params.endColour : sample;
            RGBData colour = a;
            if (!(a == b) && p.life > 0.0f) {
                if (p.life >= 1.0f) {
                    colour = b;
                } else {
                    colour.red = lerpByte(a.red, b.red, p.life);
                    colour.green = lerpByte(a.green, b.green, p.life);
                    colour.blue = lerpByte(a.blue, b.blue, p.life);
                    colour.setTemperature(lerpByte(a.temperature(), b.temperature(), p.life));
                }
            }
            const int sa = std::min(255, int(float(sample.alpha) * p.opacity));
            if (pixel.alpha == 0) {
                pixel.red = colour.red;
                pixel.green = colour.green;
                pixel.blue = colour.blue;
                pixel.alpha = quint8(std::max(sa, 0));
                continue;
            }
            const int pa = pixel.alpha;
            int alpha;
            const auto blend = [&](int s, int d) {
                const int value = m_params.additiveColour ? (s * sa + d * pa) / alpha
                                                          : (d * pa * (255 - sa) / 255 + s * sa) / alpha;
                return quint8(std::clamp(value, 0, 255));
            };
            if (m_params.additiveColour)
                alpha = std::min(255, sa + pa * (255 - sa) / 255);
            else
                alpha = std::min(255, pa * (255 - sa) / 255 + sa);
            if (alpha <= 0)
                continue;
            pixel.red = blend(colour.red, pixel.red);
            pixel.green = blend(colour.green, pixel.green);
            pixel.blue = blend(colour.blue, pixel.blue);
            pixel.alpha = quint8(alpha);
        }
    }
    pixel.red = quint8(int(pixel.red) * pixel.alpha / 255);
    pixel.green = quint8(int(pixel.green) * pixel.alpha / 255);
    pixel.blue = quint8(int(pixel.blue) * pixel.alpha / 255);
    pixel.setFlags(pixel.flags() | RGBData::HasRgb);
    return pixel;
}

namespace ParticlePreset {

namespace {

// The particle renderer as a frame-array renderer: frame i of the loop is the system at time
// i x 1000 / 30 + lifetime, positioned once per frame.
class SystemFrames final : public FrameArrayRenderer {
public:
    SystemFrames(int width, int height, const ParticleSystem::SysParams& params)
        : m_renderer(width, height, params)
        , m_frames(ParticlePreset::frameCount(params.cycleDuration)) // the loop's count, not the member below
        , m_lifetime(params.particleLifetime)
    {
    }
    qint32 frameCount(qint32) const override { return m_frames; }
    quint64 colourAt(qint32 x, qint32 y, double t) const override
    {
        const qint64 frame = std::llround(t * double(m_frames));
        if (frame != m_frame) {
            m_frame = frame;
            m_renderer.setTime(frame * 1000 / 30 + qint64(m_lifetime));
        }
        return packColour(m_renderer.colourAt(x, y));
    }

private:
    mutable CpuParticleRenderer m_renderer;
    mutable qint64 m_frame = -1;
    qint32 m_frames;
    quint32 m_lifetime;
};

class StarfieldFrames final : public FrameArrayRenderer {
public:
    StarfieldFrames(const StarfieldParameters& parameters, const QSize& size) : m_parameters(parameters), m_size(size) {}
    qint32 frameCount(qint32) const override { return 300; }
    quint64 colourAt(qint32 x, qint32 y, double t) const override
    {
        const int frame = int(std::lround(t * 300.0));
        if (frame != m_frame) {
            m_frame = frame;
            m_pixels = starfieldFrame(m_parameters, m_size, frame);
        }
        if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height())
            return packColour(RGBData(m_parameters.spaceColour.red, m_parameters.spaceColour.green,
                                      m_parameters.spaceColour.blue));
        return packColour(m_pixels[std::size_t(y) * std::size_t(m_size.width()) + std::size_t(x)]);
    }

private:
    const StarfieldParameters& m_parameters;
    QSize m_size;
    mutable int m_frame = -1;
    mutable std::vector<RGBData> m_pixels;
};

} // namespace

qint32 frameCount(quint32 periodMs)
{
    return qint32(std::min<quint64>(quint64(periodMs) * 30 / 1000, 0x7FFFFFFF));
}

bool systemParams(const TimelineElParameters& parameters, qint32 durationMs, const QSize& size,
                  ParticleSystem::SysParams& params)
{
    const qint32 type = parameters.type();
    if (type < 210 || type > 213 || !parameters.hasRecord())
        return false;
    const quint16 width = quint16(std::clamp(size.width(), 0, 65535));
    const quint16 height = quint16(std::clamp(size.height(), 0, 65535));
    // The engine's records: the element's own system (210) or the installed preset initialisers.
    const auto made = buildMediaInitParams(MediaTarget{type, durationMs / 10, &parameters}, width, height, qint32(-1));
    const auto* particle = dynamic_cast<const ParticleMediaPlayerInitParams*>(made.get());
    if (particle == nullptr)
        return false;
    params = particle->sysParams;
    return true;
}

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const TimelineElParameters& parameters = fragment.getTimelineEl().parameters;
    const auto matrix = targetMatrixOf(fragment);
    if (!matrix)
        return -1;
    ParticleSystem::SysParams params;
    if (!systemParams(parameters, fragment.end() - fragment.start(), matrix->size, params))
        return -1;
    const SystemFrames frames(matrix->size.width(), matrix->size.height(), params);
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, frames);
}

std::vector<RGBData> starfieldFrame(const StarfieldParameters& parameters, const QSize& size, int frame)
{
    const RGBData start(parameters.spaceColour.red, parameters.spaceColour.green, parameters.spaceColour.blue);
    const RGBData end(parameters.starColour.red, parameters.starColour.green, parameters.starColour.blue);
    const int width = std::max(size.width(), 0);
    const int height = std::max(size.height(), 0);
    std::vector<RGBData> pixels(std::size_t(width) * std::size_t(height), start);
    if (pixels.empty())
        return pixels;
    PresetRandom random(parameters.seed == 0 ? 1u : parameters.seed);
    const auto draw = [&random] { return double(random() - 1) / 2147483648.0; };
    const double w = double(width) / 2.0;
    const double h = double(height) / 2.0;
    const double m = std::max(w, h);
    const auto channel = [](quint8 a, quint8 b, double f) {
        return quint8(std::clamp(double(a) + (double(b) - double(a)) * f, 0.0, 255.0));
    };
    for (quint32 star = 0; star < parameters.starCount; ++star) {
        const double angle = 2.0 * std::numbers::pi * draw();
        const double phase = 4.0 * draw();
        double b = phase + 4.0 * double(frame) / 300.0;
        if (b > 4.0)
            b -= 4.0;
        const double x = std::cos(angle) * m * b;
        const double y = std::sin(angle) * m * b;
        if (x < -w || x >= w || y < -h || y >= h)
            continue;
        const double f = std::min(b, 1.0);
        const int px = std::clamp(int(std::floor(x + w)), 0, width - 1);
        const int py = std::clamp(int(std::floor(y + h)), 0, height - 1);
        pixels[std::size_t(py) * std::size_t(width) + std::size_t(px)] =
            RGBData(channel(start.red, end.red, f), channel(start.green, end.green, f), channel(start.blue, end.blue, f));
    }
    return pixels;
}

int rebuildStarfield(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel)
{
    const auto* parameters = fragment.getTimelineEl().parameters.record<StarfieldParameters>();
    const auto matrix = targetMatrixOf(fragment);
    if (parameters == nullptr || !matrix)
        return -1;
    const StarfieldFrames frames(*parameters, matrix->size);
    return fillFrameArray(fragment, TimelineBuilder::frameArrayFolder(), cancel, frames);
}

QImage preview(const ParticleSystem::SysParams& params, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    const int w = std::max(width / 4, 1);
    const int h = std::max(height / 4, 1);
    CpuParticleRenderer renderer(w, h, params);
    renderer.setTime(params.particleLifetime);
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBData c = renderer.colourAt(x, y);
            image.setPixelColor(x, y, (c.flags() & 0x0F) == 0x0F ? QColor::fromRgba64(c.red * 257, c.green * 257, c.blue * 257, c.alpha * 257) : QColor());
        }
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage presetPreview(const TimelineElParameters& parameters, int width, int height)
{
    const qint32 type = parameters.type();
    if ((type != 203 && (type < 211 || type > 213)) || !parameters.hasRecord() || width <= 0 || height <= 0)
        return {};
    const quint16 w = quint16(std::clamp(width / 4, 1, 65535));
    const quint16 h = quint16(std::clamp(height / 4, 1, 65535));
    constexpr qint32 PreviewDurationTicks = 1000; // 10 s
    const auto made = buildMediaInitParams(MediaTarget{type, PreviewDurationTicks, &parameters}, w, h, qint32(-1));
    const auto* particle = dynamic_cast<const ParticleMediaPlayerInitParams*>(made.get());
    if (particle == nullptr)
        return {};
    return preview(particle->sysParams, width, height);
}

void registerBuilders()
{
    const auto wrap = [](int (*rebuild)(const TimelineFragment&, const TimelineBuilder::CancelFlag&)) {
        return [rebuild](const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32) {
            return CpuPresets::builderResult(rebuild(fragment, cancel));
        };
    };
    FrameArrayBuilders::registerBuilder(203, wrap(&rebuildStarfield));
    for (qint32 type = 210; type <= 213; ++type)
        FrameArrayBuilders::registerBuilder(type, wrap(&rebuildFrameArray));
}

} // namespace ParticlePreset
