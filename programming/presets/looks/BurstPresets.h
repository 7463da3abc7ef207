#pragma once
// "Burst" (element type 12) sends pulses of a top colour over a base colour along a row of
// fixture elements; "2D Burst" (type 218) sends them across a pixel matrix along a contour. Each
// fixture element plays one pulse of an engine effect table per cycle, a little later than the
// element before it, so the pulse travels.

#include "programming/presets/Contour.h"
#include "programming/presets/looks/LookEmitting.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

struct BurstParameters;
struct Burst2DParameters;

class BurstPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 12;

    struct State {
        LookEmitting::PulseState pulse;
        quint32 width = 0;
        quint32 scale = 0; // the row: 100 for a width in percent
        double speed = 1.0;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QPixmap icon(const BurstParameters& parameters, int width, int height);
    static QString summary(const BurstParameters& parameters);

private:
    State m_state;
};

class Burst2DPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 218;

    struct State {
        LookEmitting::PulseState pulse;
        quint32 width = 0;
        double scale = 100.0; // the contour's extent for a width in pixels
        double speed = 1.0;
        Contour contour;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QImage preview(const Burst2DParameters& parameters, int width, int height);
    static QPixmap icon(const Burst2DParameters& parameters, int width, int height);
    static QString summary(const Burst2DParameters& parameters);

private:
    State m_state;
};

// The contour of the burst and wave icons: linear at 90 degrees, once, sawtooth.
ContourParameters lookIconContour();
