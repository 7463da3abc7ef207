#pragma once
// The "Gradient Mesh" preset (type 219): a grid of mesh points over the pixel matrix, each
// running through a small seeded colour gradient once per loop; every pixel is the bilinear
// blend of the four points around it, each weighted by a seeded weight that may breathe with a
// sine wave.

#include "programming/presets/FrameFill.h"

#include "programming/ColourGradient.h"
#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

#include <vector>

namespace GradientMeshPreset {

// Meshes beyond these bounds are not built (the renderer draws transparent): points, and points
// times their gradient stops.
inline constexpr quint64 MaxPoints = 4096;
inline constexpr quint64 MaxStops = 1u << 20;

struct MeshPoint {
    ColourGradient gradient;
    double weight = 1.0;
    double phase = 0.0;
};

class Renderer final : public FrameArrayRenderer {
public:
    Renderer(const GradientMeshParameters& parameters, qint32 width, qint32 height);

    qint32 frameCount(qint32 durationMs) const override;
    quint64 colourAt(qint32 x, qint32 y, double t) const override;

    const std::vector<MeshPoint>& points() const { return m_points; }

private:
    const GradientMeshParameters& m_parameters;
    qint32 m_width;
    qint32 m_height;
    quint32 m_columns = 0;
    quint32 m_rows = 0;
    std::vector<MeshPoint> m_points;
};

int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
QImage preview(const GradientMeshParameters& parameters, int width, int height);
QPixmap icon(const GradientMeshParameters& parameters, int width, int height);
QString summary(const GradientMeshParameters& parameters);
// A fresh random parameter set (the editor's randomise action); not reproducible. Each call draws
// from a generator of its own.
GradientMeshParameters randomise();

} // namespace GradientMeshPreset
