#pragma once
// The parameter records of the effects generated as images over a 2D target: rainbows,
// gradients, waves, chases and bursts along a contour, and the procedural effects (starfield,
// Perlin noise, fireflies, nebula, bubbles, tiles, cells, bokeh, ripples, gradient mesh).

#include "programming/ContourParameters.h"
#include "programming/RecordFields.h"

class InStream;
class OutStream;

#define ORCHELIN_RECORD_OPERATIONS(R)                                                                                  \
    void read(InStream& in);                                                                                           \
    void write(OutStream& out) const;                                                                                  \
    bool operator==(const R& o) const;                                                                                 \
    void mergeMixed(const R& other);                                                                                   \
    void applyEdited(const R& edit);

// Type 201.
struct Rainbow2DParameters {
    RGBData startColour;
    RecordFields::LoopPair loop;
    ContourParameters contour;
    quint8 reverse = 0;
    ORCHELIN_RECORD_OPERATIONS(Rainbow2DParameters)
    ContourParameters* legacyAngleContour() { return &contour; }
};

// Type 202.
struct GradientParameters {
    ColourGradient gradient;
    ContourParameters contour;
    ORCHELIN_RECORD_OPERATIONS(GradientParameters)
    ContourParameters* legacyAngleContour() { return &contour; }
};

// Type 203.
struct StarfieldParameters {
    RGBData spaceColour;
    RGBData starColour;
    quint16 speed = 0;
    quint16 starCount = 0;
    quint16 seed = 0;
    quint8 spaceTransparent = 0;
    float opacity = 0;
    ORCHELIN_RECORD_OPERATIONS(StarfieldParameters)
    bool contentDiffers(const StarfieldParameters& o) const { return !(*this == o); }
};

// Type 204.
struct ColourOnColour2DParameters {
    RGBData topColour;
    RGBData baseColour;
    RecordFields::LoopPair loop;
    quint16 phase = 0;
    ContourParameters contour;
    quint16 shape = 0;
    quint16 pulseWidth = 100; // a stored 0 reads as 100, so that is the default too
    quint8 reverse = 0;
    quint8 invertPulse = 0;
    ORCHELIN_RECORD_OPERATIONS(ColourOnColour2DParameters)
    ContourParameters* legacyAngleContour() { return &contour; }
};

// Type 207.
struct PerlinNoiseParameters {
    ColourGradient gradient;
    RecordFields::LoopPair loop;
    quint16 phase = 0;
    float xScale = 0;
    float yScale = 0;
    float rate = 0;
    quint16 depth = 0;
    quint8 option = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(PerlinNoiseParameters)
    bool contentDiffers(const PerlinNoiseParameters& o) const { return !(*this == o); }
};

// Type 209.
struct ColourChase2DParameters {
    RGBDataList steps;
    RecordFields::LoopPair loop;
    quint16 phase = 0;
    qint32 fade = 0;
    quint8 direction = 0;
    ContourParameters contour;
    quint8 reverse = 0;
    ORCHELIN_RECORD_OPERATIONS(ColourChase2DParameters)
    ContourParameters* legacyAngleContour() { return &contour; }
};

// Types 211 ("Fireflies") and 212 ("Nebula").
struct FirefliesParameters {
    RGBData backgroundColour;
    RGBData startColour;
    RGBData endColour;
    RecordFields::LoopPair loop;
    quint16 count = 0;
    float opacity = 0;
    float speed = 0;
    quint32 duration = 0;
    quint8 transparent = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(FirefliesParameters)
    bool contentDiffers(const FirefliesParameters& o) const { return !(*this == o); }
};
struct NebulaParameters : FirefliesParameters {
    bool operator==(const NebulaParameters& o) const { return FirefliesParameters::operator==(o); }
    void mergeMixed(const NebulaParameters& o) { FirefliesParameters::mergeMixed(o); }
    void applyEdited(const NebulaParameters& e) { FirefliesParameters::applyEdited(e); }
    bool contentDiffers(const NebulaParameters& o) const { return !(*this == o); }
};

// Type 213.
struct BubblesParameters {
    RGBData backgroundColour;
    RecordFields::LoopPair loop;
    quint16 bubbleCount = 0;
    float opacity = 0;
    float speed = 0;
    quint32 duration = 0;
    quint8 transparent = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(BubblesParameters)
    bool contentDiffers(const BubblesParameters& o) const { return !(*this == o); }
};

// Streams before version 89 stored a speed instead of the duration of the particles' life.
// A speed that is not above zero (or not a number) gives the duration of speed 1.
quint32 durationFromOldSpeed(float speed);

// Type 214.
struct TilesParameters {
    ColourGradient gradient;
    RecordFields::LoopPair loop;
    qint32 fade = 0;
    quint8 steps = 0;
    quint8 option = 0;
    quint8 tileWidth = 0;
    quint8 tileHeight = 0;
    quint8 tileSplits = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(TilesParameters)
};

// Type 215.
struct CellsParameters {
    ColourGradient gradient;
    RecordFields::LoopPair loop;
    quint16 cellCount = 0;
    quint8 fillStyle = 0;
    quint16 nucleusRadius = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(CellsParameters)
    bool contentDiffers(const CellsParameters& o) const { return !(*this == o); }
};

// Type 216.
struct BokehParameters {
    ColourGradient gradient;
    RGBData backgroundColour{0, 0, 0, 255, 0x1F80};
    RecordFields::LoopPair loop{false, 1};
    quint16 count = 20;
    quint16 size = 20;
    quint16 sizeVariance = 20;
    quint16 depth = 40;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(BokehParameters)
    bool contentDiffers(const BokehParameters& o) const { return !(*this == o); }
};

// Type 217.
struct RippleParameters {
    RecordFields::LoopPair loop;
    RGBData backgroundColour;
    ColourGradient gradient;
    quint16 antialiasing = 0;
    quint16 fadeOut = 0;
    quint16 rippleCount = 0;
    float speed = 0;
    quint16 width = 0;
    quint16 type = 0;
    qint32 lifetime = 0;
    quint16 positionSeed = 0;
    quint16 filled = 0;
    ORCHELIN_RECORD_OPERATIONS(RippleParameters)
    bool contentDiffers(const RippleParameters& o) const { return !(*this == o); }
};

// Type 218.
struct Burst2DParameters {
    RGBData topColour;
    RGBData baseColour;
    RecordFields::LoopPair loop;
    quint16 phase = 0;
    ContourParameters contour;
    quint8 reverse = 0;
    quint16 shape = 0;
    quint8 pulseMode = 0;
    quint16 pulseWidth = 0;
    quint16 pulseSpeed = 0;
    ORCHELIN_RECORD_OPERATIONS(Burst2DParameters)
    ContourParameters* legacyAngleContour() { return &contour; }
};

// Type 219.
struct GradientMeshParameters {
    RGBDataList colours;
    RecordFields::LoopPair loop;
    quint16 xPoints = 0;
    quint16 yPoints = 0;
    quint8 interpolate = 0;
    quint16 colourChanges = 0;
    quint32 colourChangeVariance = 0;
    quint32 weightVariance = 0;
    quint8 dynamicWeights = 0;
    quint16 dynamicWeightRate = 0;
    quint16 seed = 0;
    ORCHELIN_RECORD_OPERATIONS(GradientMeshParameters)
    bool contentDiffers(const GradientMeshParameters& o) const { return !(*this == o); }
};
