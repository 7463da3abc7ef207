#pragma once
// The whole particle system of a particle element (type 210): the emitter's setup values, the
// particle image and the system parameters the particle renderer turns into its per-frame
// parameters. The element record holds it whole, so a multi-selection either shares one
// particle system or shows the default one.

#include "model/RGBData.h"
#include "nimbet_core/Image.h"

#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <tuple>

class InStream;
class OutStream;

struct ParticleSystem {
    static constexpr quint32 ArchiveTypeId = 273;

    // How the opacity of a particle runs over its life.
    enum OpacityPath : quint16 {
        Constant = 0,
        FadeOutLinear = 1,
        FadeInLinear = 2,
        FadeInOutLinear = 3,
        EaseOutQuad = 4,
        EaseInQuad = 5,
        EaseInOutQuad = 6,
        OscillateSine = 7,
    };

    struct SysParams {
        RGBData backgroundColour{0, 0, 0, 0, RGBData::CompleteColour};
        QPointF emitterPosition;
        QPointF emitterRadius;
        float velocity = 100.0f;
        float velocityVariance = 0;
        float direction = 0; // degrees
        float directionVariance = 360.0f;
        QPointF gravity;
        float resistance = 0;
        float radialAccel = 0;
        float radialAccelVariance = 0;
        float tangentialAccel = 0;
        float tangentialAccelVariance = 0;
        float birthSize = 0.15f; // fraction of the image size
        float deathSize = 0.75f;
        float sizeVariation = 0; // 0-1
        RGBData startColour{0, 0, 0, 255, RGBData::NoColour};
        RGBData endColour{0, 0, 0, 255, RGBData::NoColour};
        bool additiveColour = false;
        quint16 opacityPath = EaseOutQuad;
        float opacityPathArg = 0.2f; // e.g. the share of life used to fade in, or the oscillation period
        float minOpacity = 0;
        float maxOpacity = 0.75f;

        // What the particle renderer takes besides the look (not stored with an element, whose
        // particle system keeps its own lifetime, count and image): the presets fill them.
        quint32 cycleDuration = 2000; // ms after which the particle sequence repeats
        quint32 particleLifetime = 2000; // ms
        quint32 numParticles = 20; // visible at once
        quint16 seed = 0; // of the particle pool, 0 taken as 1
        float renderScaleFactor = 100.0f; // particle-space units per half image
        Image texture; // the sprite, 32-bit pixels (blue, green, red, alpha); copies share the pixels

        // Floats compare as numbers: a NaN is never equal. Textures are equal when they are one
        // image (shared pixels) or both null.
        friend bool operator==(const SysParams& a, const SysParams& b)
        {
            auto look = [](const SysParams& p) {
                return std::tie(p.backgroundColour, p.emitterPosition, p.emitterRadius, p.velocity, p.velocityVariance,
                                p.direction, p.directionVariance, p.gravity, p.resistance, p.radialAccel,
                                p.radialAccelVariance, p.tangentialAccel, p.tangentialAccelVariance, p.birthSize,
                                p.deathSize, p.sizeVariation, p.startColour, p.endColour, p.additiveColour,
                                p.opacityPath, p.opacityPathArg, p.minOpacity, p.maxOpacity, p.cycleDuration,
                                p.particleLifetime, p.numParticles, p.seed, p.renderScaleFactor);
            };
            const bool sameTexture = (a.texture.isNull() && b.texture.isNull()) ||
                                     (a.texture.width() == b.texture.width() && a.texture.height() == b.texture.height() &&
                                      a.texture.bits() == b.texture.bits());
            return look(a) == look(b) && sameTexture;
        }
    };

    // The largest particle image a stream may carry: a side of this many pixels, and this many
    // bytes of pixels. Particle images are small sprites; anything larger is damaged data.
    static constexpr qint32 MaxTextureSide = 4096;
    static constexpr qint64 MaxTextureBytes = 64 * 1024 * 1024;

    quint32 particleLifetime = 2000; // ms
    quint32 numParticles = 2000; // alive at the same time
    quint32 setupValue = 20;
    quint16 setupSmallValue = 0;
    float setupScale = 100.0f;
    QImage texture;
    SysParams params;

    // The stream version 90 added the additive-colour flag. A texture whose size, format or
    // pixel bytes do not make an image is refused with std::runtime_error.
    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ParticleSystem& o) const;

    // The parameters the particle renderer plays. The five setup values carry, in their stored
    // order, the renderer's loop period, particle lifetime, visible count, seed and scale (their
    // defaults 2000, 2000, 20, 0 and 100 are the renderer's), and the image becomes the sprite
    // as 32-bit blue, green, red, alpha pixels; a seed past 16 bits keeps its low 16.
    SysParams playParams() const;
    // The reverse, for an editor that changes the played values: the look and the setup values
    // from `played`; the stored image is left as it is.
    void setPlayParams(const SysParams& played);
};

// Type 210: the element's particle system, merged and applied whole. A default particle
// system is the mixed state of a multi-selection edit.
struct ParticleParameters {
    ParticleSystem system;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ParticleParameters& o) const { return system == o.system; }
    void mergeMixed(const ParticleParameters& other);
    void applyEdited(const ParticleParameters& edit);
    bool contentDiffers(const ParticleParameters& o) const { return !(*this == o); }
};
