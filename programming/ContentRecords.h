#pragma once
// The parameter records of the elements that place content: static scenes, media clips, live
// video, custom Lua presets, and the DALI commands a timeline sends to DALI interfaces.

#include "programming/CustomPreset.h"
#include "programming/DynamicText.h"
#include "programming/RecordFields.h"

class InStream;
class OutStream;

// Type 100: the static scene the element plays.
struct SceneParameters {
    quint32 scene = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const SceneParameters& o) const { return scene == o.scene; }
    void mergeMixed(const SceneParameters& o) { RecordFields::merge(scene, o.scene, 0xFFFFFFFFu); }
    void applyEdited(const SceneParameters& e) { RecordFields::apply(scene, e.scene, 0xFFFFFFFFu); }
};

// Type 200.
struct MediaParameters {
    quint32 mediaClip = 0xFFFFFFFF;
    RecordFields::LoopPair loop{false, 1};
    qint32 start = 0;
    qint32 end = 0;
    quint8 direction = 0; // 0 forwards, 1 backwards, 2 bounce
    quint16 temperature = 0;
    quint8 flip = 0;
    quint8 mirror = 0;
    quint32 cropLeft = 0;
    quint32 cropRight = 0;
    quint32 cropTop = 0;
    quint32 cropBottom = 0;
    quint16 blackLevel = 0;
    quint8 audioCategory = 0; // 0 background, 1 alert

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const MediaParameters& o) const;
    void mergeMixed(const MediaParameters& other);
    void applyEdited(const MediaParameters& edit);
    bool contentDiffers(const MediaParameters& o) const;
};

// Type 205.
struct LiveVideoParameters {
    quint16 xOffset = 0;
    quint16 yOffset = 0;
    quint32 cropLeft = 0;
    quint32 cropRight = 0;
    quint32 cropTop = 0;
    quint32 cropBottom = 0;
    quint16 blackLevel = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const LiveVideoParameters& o) const;
    void mergeMixed(const LiveVideoParameters& other);
    void applyEdited(const LiveVideoParameters& edit);
};

// Type 206: a custom preset and this element's values of its properties.
struct Script2DParameters {
    quint32 customPreset = 0;
    RecordFields::LoopPair loop;
    CustomPreset::Properties properties;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const Script2DParameters& o) const;
    void mergeMixed(const Script2DParameters& other);
    void applyEdited(const Script2DParameters& edit);
    bool contentDiffers(const Script2DParameters& o) const;
};

// DALI commands. The timing is a DALI fade-time code: 255 not set, 16 mixed.
inline constexpr quint8 DaliTimingMixed = 16;

// Type 300.
struct DaliLevelParameters {
    quint8 level = 0;
    quint8 timing = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DaliLevelParameters& o) const { return level == o.level && timing == o.timing; }
    void mergeMixed(const DaliLevelParameters& other);
    void applyEdited(const DaliLevelParameters& edit);
};

// Type 301.
struct DaliSceneParameters {
    quint8 scene = 0; // 255 none
    quint8 timing = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DaliSceneParameters& o) const { return scene == o.scene && timing == o.timing; }
    void mergeMixed(const DaliSceneParameters& other);
    void applyEdited(const DaliSceneParameters& edit);
};

// Type 302.
struct DaliRgbParameters {
    RGBData colour{0, 0, 0, 255, 0x1F80};
    quint8 timing = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DaliRgbParameters& o) const { return colour == o.colour && timing == o.timing; }
    void mergeMixed(const DaliRgbParameters& other);
    void applyEdited(const DaliRgbParameters& edit);
};

// Type 303.
struct DaliColourTemperatureParameters {
    quint8 level = 0;
    quint16 colourTemperature = 0;
    quint8 timing = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DaliColourTemperatureParameters& o) const
    {
        return level == o.level && colourTemperature == o.colourTemperature && timing == o.timing;
    }
    void mergeMixed(const DaliColourTemperatureParameters& other);
    void applyEdited(const DaliColourTemperatureParameters& edit);
};

// Type 208: a line of text with slots, drawn over a base colour.
struct DynamicTextParameters {
    RGBData baseColour;
    RGBData textColour;
    RecordFields::LoopPair loop;
    quint16 textSlot = 0; // 0xFFFF none
    DynamicText text;
    TextProperties properties;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DynamicTextParameters& o) const;
    void mergeMixed(const DynamicTextParameters& other);
    void applyEdited(const DynamicTextParameters& edit);
};
