#pragma once
// The particle presets drawn into frame arrays on the workstation: "Particle" (type 210) plays the
// element's own particle system, "Fireflies", "Nebula" and "Bubbles" (211 to 213) the systems the
// render library's preset initialisers make from their few settings, all through
// CpuParticleRenderer, the processor's version of the render library's particle kernel.
// "Starfield" (203) is a simpler procedural field of stars flying out from the centre.

#include "programming/presets/FrameFill.h"

#include "programming/ParticleSystem.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <array>
#include <vector>

class CpuParticleRenderer {
public:
    // The ring of random records never grows past this many: a huge count times period over a
    // short lifetime would otherwise claim memory without bound.
    static constexpr quint32 MaxRing = 1u << 18;

    struct ParticleInit {
        std::array<float, 7> r{};
    };
    struct ParticleLive {
        QPointF position; // render pixels
        float size = 0;   // pixels
        float opacity = 0;
        float life = 0; // fraction 0 to 1
        quint16 blockMask = 0;
    };

    CpuParticleRenderer(int width, int height, const ParticleSystem::SysParams& params);

    // Positions every particle for time t (ms).
    void setTime(qint64 t);
    // The colour of render pixel (x, y), red, green and blue multiplied by alpha / 255, with the
    // background's flags and red, green and blue set.
    RGBData colourAt(int x, int y) const;

    quint32 ringSize() const { return quint32(m_ring.size()); }
    quint32 particleCount() const { return m_count; }
    const std::vector<ParticleLive>& particles() const { return m_live; }
    // The opacity of a particle at life fraction x on the parameters' path.
    static float opacityAt(const ParticleSystem::SysParams& params, float x);

private:
    ParticleSystem::SysParams m_params;
    int m_width;
    int m_height;
    float m_halfWidth;
    float m_halfHeight;
    int m_imageSize = 0;
    quint32 m_count = 0;
    std::vector<ParticleInit> m_ring;
    std::vector<ParticleLive> m_live;
    // For each of the 4 x 4 cells the particles that touch it, last particle first.
    std::array<std::vector<quint32>, 16> m_cells;
};

namespace ParticlePreset {

// Frames of one loop for a loop period in ms: period x 30 / 1000.
qint32 frameCount(quint32 periodMs);

// The particle system an element of type 210 to 213 plays on a render target of that size; false
// for other types or an element without its record.
bool systemParams(const TimelineElParameters& parameters, qint32 durationMs, const QSize& size,
                  ParticleSystem::SysParams& params);

// The frame arrays of types 210 to 213 and of type 203; FrameArrayRgbWriter results (-1 as well
// when the element has no pixel matrix or frame array).
int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
int rebuildStarfield(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);

// The starfield of type 203 at frame i of 300 on a render target of that size: one colour per
// pixel, row by row (stars over the start colour).
std::vector<RGBData> starfieldFrame(const StarfieldParameters& parameters, const QSize& size, int frame);

// The particle system at a quarter of the size (at least 1 x 1) at time `particleLifetime`,
// scaled smoothly to width x height.
QImage preview(const ParticleSystem::SysParams& params, int width, int height);

// The picture of a Starfield, Fireflies, Nebula or Bubbles preset (types 203, 211 to 213) for
// the preset library's icons and previews: its particle system, made by the installed preset
// initialisers for a quarter of the size, drawn as preview() draws it. An element's duration is
// not known here, so a loop counted per duration takes 10 s divided by the count. Null for other
// types, a record missing or an empty size.
QImage presetPreview(const TimelineElParameters& parameters, int width, int height);

void registerBuilders();

} // namespace ParticlePreset
