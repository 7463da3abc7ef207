#pragma once
// "Chase" (element type 6) steps a row of fixture elements through a list of colours, each
// element some steps behind its neighbour by an offset style; "2D Chase" (type 209) does the same
// over a pixel matrix with the lag taken from a contour. The colour list becomes one look
// sequence (a row of channel values per step) and every fixture element a sequence reference
// with its own start offset, so the engine plays the same steps shifted, cross-fading between
// steps.

#include "programming/presets/Contour.h"
#include "programming/presets/ElementLookBuilder.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

class LookSequence;
struct ColourChaseParameters;
struct ColourChase2DParameters;

struct ChaseTiming {
    quint32 cycle = 1;
    qint32 fadeRatio = 4095; // (fade + step) x 4095 / step: 4095 is no cross-fade
    quint32 rows = 0;        // rows of the sequence
};

class ColourChasePreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 6;

    struct State {
        qint32 mode = 0;
        quint32 offsetStyle = 0;
        bool reverseDirection = false;
        bool backwards = false;
        quint16 sequence = 0;
        ChaseTiming timing;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QPixmap icon(const ColourChaseParameters& parameters, int width, int height);

    // The timing and the look sequence of a step list (shared with 2D Chase); nothing for an
    // empty list.
    static std::optional<ChaseTiming> sequenceOf(const std::vector<RGBData>& steps, quint8 direction, bool periodMode,
                                                 quint32 periodOrCount, qint32 fadeMs, qint32 durationMs,
                                                 LookSequence& sequence);

private:
    State m_state;
};

class ColourChase2DPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 209;

    struct State {
        qint32 mode = 0;
        bool reverseDirection = false;
        bool backwards = false;
        quint16 sequence = 0;
        ChaseTiming timing;
        qint32 phaseOffset = 0;
        Contour contour;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QImage preview(const ColourChase2DParameters& parameters, int width, int height);
    static QPixmap icon(const ColourChase2DParameters& parameters, int width, int height);
    static QString summary(const ColourChase2DParameters& parameters);

private:
    State m_state;
};
