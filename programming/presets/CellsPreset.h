#pragma once
// The "Cells" preset (type 215): a cellular pattern whose cells grow, shrink and change shape.
// Cell centres are seeded points in a unit cube whose third axis is time; each frame is a slice
// of the cube at its loop fraction, and the time axis wraps so the loop has no seam. Fill style 0
// paints each pixel in the colour of its nearest centre; style 1 shades every cell from its
// colour at the centre line to the edge colour at the border with its neighbour.

#include "programming/presets/FrameFill.h"

#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

#include <vector>

class CellsRenderer final : public FrameArrayRenderer {
public:
    CellsRenderer(const CellsParameters& parameters, qint32 width, qint32 height);

    qint32 frameCount(qint32 durationMs) const override;
    quint64 colourAt(qint32 x, qint32 y, double t) const override;

    struct Centre {
        float x = 0;
        float y = 0;
        float z = 0;
        RGBData colour;
    };
    const std::vector<Centre>& centres() const { return m_centres; }

private:
    RGBData solidAt(float px, float py, float t) const;
    RGBData shadedAt(float px, float py, float t) const;

    const CellsParameters& m_parameters;
    RGBData m_edgeColour{0, 0, 0, 255, RGBData::CompleteColour};
    qint32 m_shorterSide;
    std::vector<Centre> m_centres;
};

namespace CellsPreset {
int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
QImage preview(const CellsParameters& parameters, int width, int height);
QPixmap icon(const CellsParameters& parameters, int width, int height);
QString summary(const CellsParameters& parameters);
} // namespace CellsPreset
