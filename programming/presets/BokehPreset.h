#pragma once
// The "Bokeh" preset (type 216): soft discs of gradient colours over a background. Each disc
// lives for a share of the loop (the depth): it starts as a point, grows, is opaque half way
// through its life and fades out while it keeps growing; the oldest discs lie on top. Discs are
// placed from the seed, so builds, previews and icons of the same parameters agree.

#include "programming/presets/FrameFill.h"

#include "programming/TwoDEffectRecords.h"

#include <QtGui/QPixmap>

#include <map>

class BokehRenderer final : public FrameArrayRenderer {
public:
    BokehRenderer(const BokehParameters& parameters, qint32 width, qint32 height);

    qint32 frameCount(qint32 durationMs) const override;
    quint64 colourAt(qint32 x, qint32 y, double t) const override;

    struct Disc {
        double size = 0.2; // a fraction of the longer side
        float x = 0;
        float y = 0;
        float key = 0;
        RGBData colour;
    };
    // Every disc by its birth key; discs alive across the loop's end appear again one loop
    // earlier or later.
    const std::map<double, Disc>& discs() const { return m_items; }

private:
    struct Visible {
        double radiusSquared = 0;
        float x = 0;
        float y = 0;
        RGBData colour;
    };
    void bringTo(double t) const;

    const BokehParameters& m_parameters;
    qint32 m_width;
    qint32 m_height;
    qint32 m_longerSide;
    double m_halfDepth;
    std::map<double, Disc> m_items;
    // The discs alive at m_cachedTime by age (+1 at birth to -1 at death).
    mutable double m_cachedTime = -1;
    mutable std::map<double, Visible> m_visible;
};

namespace BokehPreset {
int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);
QImage preview(const BokehParameters& parameters, int width, int height);
QPixmap icon(const BokehParameters& parameters, int width, int height);
QString summary(const BokehParameters& parameters);
} // namespace BokehPreset
