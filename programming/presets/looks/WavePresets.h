#pragma once
// "Wave" (element type 7) plays an effect shape between a background and a top colour on every
// fixture element of a row, the phase spread over the row so a wave travels along it a chosen
// number of times; "2D Wave" (type 204) spreads the phase over a pixel matrix along a contour.
// Unlike the bursts the effect fills the cycle: the pulse width is a percentage of the cycle.

#include "programming/presets/Contour.h"
#include "programming/presets/looks/LookEmitting.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

struct ColourOnColourParameters;
struct ColourOnColour2DParameters;

class ColourOnColourPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 7;

    struct State {
        LookEmitting::PulseState pulse; // backwards: the spread runs the other way
        bool inPhase = true;
        double repetitions = 1.0;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QPixmap icon(const ColourOnColourParameters& parameters, int width, int height);

private:
    State m_state;
};

class ColourOnColour2DPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 204;

    struct State {
        LookEmitting::PulseState pulse;
        Contour contour;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QImage preview(const ColourOnColour2DParameters& parameters, int width, int height);
    static QPixmap icon(const ColourOnColour2DParameters& parameters, int width, int height);
    static QString summary(const ColourOnColour2DParameters& parameters);

private:
    State m_state;
};
