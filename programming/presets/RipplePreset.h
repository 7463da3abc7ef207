#pragma once
// The "Ripple" preset (type 217): rings (or discs of repeating bands) expanding from seeded
// points of the pixel matrix over a background. Ripples start at even intervals through the
// loop, grow at a set speed, take their colour from the gradient by age, across the ring or at
// random, may fade out, and are laid over each other oldest first.

#include "programming/presets/FrameFill.h"

#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

#include <limits>
#include <vector>

namespace RipplePreset {

struct Ripple {
    float start = std::numeric_limits<float>::infinity();
    qint32 x = 2147483647;
    qint32 y = 2147483647;
    qint32 random = 0;
};

class Renderer final : public FrameArrayRenderer {
public:
    Renderer(const RippleParameters& parameters, qint32 width, qint32 height, qint32 durationMs,
             const RGBData& background);

    qint32 frameCount(qint32 durationMs) const override;
    quint64 colourAt(qint32 x, qint32 y, double t) const override;

    const std::vector<Ripple>& ripples() const { return m_ripples; }
    // The loop in ms; 0 when the element is shorter than its count of loops.
    qint32 loopTime() const { return m_loopTime; }
    // One ripple's colour at a point (the none colour where it is absent).
    RGBData rippleColour(const Ripple& ripple, float px, float py, float t) const;
    RGBData composite(float px, float py, float t) const;

private:
    const RippleParameters& m_parameters;
    float m_ringWidth = 0;
    float m_life = 0;
    qint32 m_width;
    qint32 m_height;
    qint32 m_loopTime = 0;
    RGBData m_background;
    std::vector<Ripple> m_ripples;
};

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
QImage preview(const RippleParameters& parameters, int width, int height, const RGBData& background);
QPixmap icon(const RippleParameters& parameters, int width, int height);
QString summary(const RippleParameters& parameters);

} // namespace RipplePreset
