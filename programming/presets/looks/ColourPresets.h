#pragma once
// Three look-route presets that give fixture elements a colour rather than a travelling pattern:
// "Gradient" (element type 1) spreads a colour gradient over a row as static levels; "Colour"
// (type 11) and "White" (type 8) put one colour on every element, static or with its intensity
// played along an effect shape; "Crossfade" (type 13) fades every element once from a start to an
// end colour over the element's whole duration.

#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/PresetHelpers.h"

#include "programming/ColourGradient.h"

#include <QtGui/QPixmap>

struct ColourFanParameters;
struct ColourParameters;
struct CrossfadeParameters;

class ColourGradientPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 1;

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;

    static QPixmap icon(const ColourFanParameters& parameters, int width, int height);

private:
    qint32 m_mode = 0;
    ColourGradient m_gradient;
};

class ColourPreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 11;
    static constexpr qint32 WhiteElementType = 8;

    struct State {
        qint32 mode = 0;
        qint32 cycle = 1;
        quint8 effectTable = 0;
        quint32 effect = 0;
        bool reverse = false;
        quint32 offsetStyle = 0;
        qint32 cyan = 0;
        qint32 magenta = 0;
        qint32 yellow = 0;
        qint32 temperature = 0;
        qint32 intensity = 0;
        qint32 depth = 0;
    };

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;
    const State& state() const { return m_state; }

    static QPixmap icon(const ColourParameters& parameters, int width, int height);

private:
    State m_state;
};

class CrossfadePreset final : public LookPresetModule {
public:
    static constexpr qint32 ElementType = 13;

    bool prepare(const LookPresetContext& context) override;
    void emitElement(const LookEmit& element, LookAccumulator& accumulator) override;

    static QPixmap icon(const CrossfadeParameters& parameters, int width, int height);
    static QString summary(const CrossfadeParameters& parameters);

private:
    qint32 m_mode = 0;
    std::array<ChannelPair, PresetChannel::Count> m_channels{};
};
