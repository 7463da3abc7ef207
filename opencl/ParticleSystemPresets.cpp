#include "opencl/ParticleSystemPresets.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

namespace {

const QString OrbTexture = QStringLiteral(":/opencl/textures/particle_orb.dat");
const QString GlowTexture = QStringLiteral(":/opencl/textures/particle_glow.dat");
const QString BubbleTexture = QStringLiteral(":/opencl/textures/particle_bubble.dat");

// The sprite borrows the cached bytes (they live as long as the process); a resource shorter than
// the sprite gives a null image.
void setTexture(ParticleSystem::SysParams& params, const QString& path, int side)
{
    const QByteArray bytes = ParticleSystemTextureCache::instance().getTexture(path);
    if (bytes.size() < qsizetype(side) * side * 4) {
        params.texture = Image();
        return;
    }
    params.texture = Image(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())), side, side,
                           Image::FormatArgb32);
}

void setBackground(ParticleSystem::SysParams& params, const RGBData& background, bool transparent)
{
    params.backgroundColour = background;
    params.backgroundColour.alpha = transparent ? 0 : 255;
    params.backgroundColour.componentWord |= 0x0800;
}

void setCycle(ParticleSystem::SysParams& params, int cycleDuration, unsigned int lifetime)
{
    params.cycleDuration = quint32(cycleDuration);
    params.particleLifetime = std::min(quint32(cycleDuration), quint32(lifetime));
}

float sizeScale(const QSize& size, float least)
{
    return std::max(float(std::max(size.width(), size.height())) / 1000.0f, least);
}

void setMotion(ParticleSystem::SysParams& p, double x, double y, double rx, double ry, float velocity,
               float velocityVariance, float direction, float directionVariance, float radial, float radialVariance,
               float tangential, float tangentialVariance)
{
    p.emitterPosition = QPointF(x, y);
    p.emitterRadius = QPointF(rx, ry);
    p.velocity = velocity;
    p.velocityVariance = velocityVariance;
    p.direction = direction;
    p.directionVariance = directionVariance;
    p.gravity = QPointF(0, 0);
    p.resistance = 0;
    p.radialAccel = radial;
    p.radialAccelVariance = radialVariance;
    p.tangentialAccel = tangential;
    p.tangentialAccelVariance = tangentialVariance;
}

void setLook(ParticleSystem::SysParams& p, float birth, float death, float variation, const RGBData& start,
             const RGBData& end, bool additive, quint16 path, float pathArg, float maxOpacity)
{
    p.birthSize = birth;
    p.deathSize = death;
    p.sizeVariation = variation;
    p.startColour = start;
    p.endColour = end;
    p.additiveColour = additive;
    p.opacityPath = path;
    p.opacityPathArg = pathArg;
    p.minOpacity = 0;
    p.maxOpacity = maxOpacity;
}

} // namespace

ParticleSystemTextureCache& ParticleSystemTextureCache::instance()
{
    static ParticleSystemTextureCache cache;
    return cache;
}

QByteArray ParticleSystemTextureCache::getTexture(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_textures.find(path);
    if (found != m_textures.end())
        return found->second;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    m_textures.emplace(path, bytes);
    return bytes;
}

void ParticleSystemPresets::initialiseForStarfield(const QSize& size, unsigned short seed, unsigned short particleCount,
                                                   float speed, float maxOpacity, const RGBData& colour,
                                                   bool transparentBackground, const RGBData& background,
                                                   ParticleSystem::SysParams& params)
{
    setTexture(params, OrbTexture, 100);
    setBackground(params, background, transparentBackground);
    params.numParticles = particleCount;
    params.seed = seed;
    // The time a star takes from the centre to a corner of the render square.
    quint32 lifetime = 0;
    if (speed != 0.0f) {
        const int d = int(std::fabs(std::sqrt(2.0 * double(params.renderScaleFactor) * double(params.renderScaleFactor))));
        const float ms = float(d * 1000) / speed;
        lifetime = std::isfinite(ms) && ms >= 0.0f && ms < 4294967295.0f ? quint32(ms) : 0u;
    }
    params.cycleDuration = lifetime;
    params.particleLifetime = lifetime;
    const float m = sizeScale(size, 0.05f);
    setMotion(params, 0, 0, 0, 0, speed, 0, 0, 360, 0, 0, 0, 0);
    setLook(params, 0.2f * m, 0.8f * m, 0, colour, colour, false, ParticleSystem::EaseInQuad, 0.2f, maxOpacity);
}

void ParticleSystemPresets::initialiseForFireflies(const QSize& size, unsigned short seed, int cycleDuration,
                                                   unsigned short particleCount, unsigned int lifetime, float speed,
                                                   float maxOpacity, bool transparentBackground,
                                                   const RGBData& background, const RGBData& startColour,
                                                   const RGBData& endColour, ParticleSystem::SysParams& params)
{
    setTexture(params, OrbTexture, 100);
    setBackground(params, background, transparentBackground);
    params.numParticles = particleCount;
    params.seed = seed;
    setCycle(params, cycleDuration, lifetime);
    params.renderScaleFactor = 100;
    const float m = sizeScale(size, 0.05f);
    const float v = speed;
    setMotion(params, 0, 0, 200, 200, 50 * v, 50 * v, 0, 360, -10 * v, -20 * v, 20 * v, 20 * v);
    setLook(params, 0.2f * m, 0.2f * m, 0.08f * m, startColour, endColour, false, ParticleSystem::EaseInOutQuad, 0.4f,
            maxOpacity);
}

void ParticleSystemPresets::initialiseForNebula(const QSize& size, unsigned short seed, int cycleDuration,
                                                unsigned short particleCount, unsigned int lifetime, float speed,
                                                float maxOpacity, bool transparentBackground, const RGBData& background,
                                                const RGBData& startColour, const RGBData& endColour,
                                                ParticleSystem::SysParams& params)
{
    setTexture(params, GlowTexture, 100);
    setBackground(params, background, transparentBackground);
    params.numParticles = particleCount;
    params.seed = seed;
    setCycle(params, cycleDuration, lifetime);
    params.renderScaleFactor = 100;
    const float m = sizeScale(size, 0.01f);
    const float v = speed;
    setMotion(params, 0, 0, 0, 0, 60 * v, 60 * v / 6, 0, 360, -80 * v, 0, 20 * v, 0);
    setLook(params, m, 0.667f * m, 0.08f * m, startColour, endColour, true, ParticleSystem::EaseOutQuad, 0.7f,
            maxOpacity);
}

void ParticleSystemPresets::initialiseForBubbles(const QSize& size, unsigned short seed, int cycleDuration,
                                                 unsigned short particleCount, unsigned int lifetime, float speed,
                                                 float maxOpacity, bool transparentBackground,
                                                 const RGBData& background, ParticleSystem::SysParams& params)
{
    setTexture(params, BubbleTexture, 200);
    setBackground(params, background, transparentBackground);
    params.numParticles = particleCount;
    params.seed = seed;
    setCycle(params, cycleDuration, lifetime);
    params.renderScaleFactor = 100;
    const float m = sizeScale(size, 0.01f);
    const float v = speed;
    setMotion(params, 0, 120, 200, 0, 40 * v, 20 * v, -90, 0, 0, 0, 0, 0);
    const RGBData unset(0, 0, 0, 255, 0x1880);
    setLook(params, 0.5f * m, 0.5f * m, 0.5f * m, unset, unset, false, ParticleSystem::Constant, 0.0f, maxOpacity);
}

ParticlePresets ParticleSystemPresets::presets()
{
    ParticlePresets p;
    p.starfield = &ParticleSystemPresets::initialiseForStarfield;
    p.fireflies = &ParticleSystemPresets::initialiseForFireflies;
    p.nebula = &ParticleSystemPresets::initialiseForNebula;
    p.bubbles = &ParticleSystemPresets::initialiseForBubbles;
    return p;
}

extern "C" void getParticlePresets(ParticlePresets* out)
{
    if (out)
        *out = ParticleSystemPresets::presets();
}
