#pragma once
// The "Perlin Noise" preset (type 207): every pixel takes the gradient's colour at a sum of
// octaves of three-dimensional noise (improved Perlin or simplex) whose third axis runs with
// time and closes on itself once per loop, so the picture loops without a seam.

#include "programming/presets/FrameFill.h"

#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

namespace GradientNoisePreset {

class Renderer final : public FrameArrayRenderer {
public:
    Renderer(const PerlinNoiseParameters& parameters, qint32 width, qint32 height);

    qint32 frameCount(qint32 durationMs) const override;
    quint64 colourAt(qint32 x, qint32 y, double t) const override;

    qint32 offsetX() const { return m_offsetX; }
    qint32 offsetY() const { return m_offsetY; }

    // Octaves past this add nothing: their scale is infinite, which the noise takes as 0.
    static constexpr quint32 MaxOctaves = 128;

private:
    const PerlinNoiseParameters& m_parameters;
    qint32 m_width;
    qint32 m_height;
    qint32 m_offsetX = 0;
    qint32 m_offsetY = 0;
    float m_phaseOffset = 0;
    float (*m_noise)(float, float, float) = nullptr;
};

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
QImage preview(const PerlinNoiseParameters& parameters, int width, int height);
QPixmap icon(const PerlinNoiseParameters& parameters, int width, int height);
QString summary(const PerlinNoiseParameters& parameters);

} // namespace GradientNoisePreset
