#pragma once
// The records that start a media player. Effect, video, live-video and text elements of a look do
// not drive fixture parameters: they render onto a content target of a composition. When a
// playback starts such an element, its parameters become one record whose class depends on the
// element type; the compositor creates the matching player (the render library's effect players,
// or the program's video, live-video and text players), which copies the record and reads nothing
// else of the element.
//
// Records are values: copied, never shared. Periods are in ticks (10 ms) unless marked "ms".

#include "programming/ColourGradient.h"
#include "programming/ContourParameters.h"
#include "programming/DynamicText.h"
#include "programming/ParticleSystem.h"

#include "model/RGBData.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

class PlaybackBase;
class TimelineElParameters;
struct TilesParameters;

class MediaPlayerInitParams {
public:
    virtual ~MediaPlayerInitParams() = default;
    // The player type id (0..19).
    virtual quint32 type() const = 0;
    virtual std::unique_ptr<MediaPlayerInitParams> clone() const = 0;

    // The size in pixels of the image the player renders.
    quint16 width = 0;
    quint16 height = 0;

protected:
    MediaPlayerInitParams() = default;
    MediaPlayerInitParams(const MediaPlayerInitParams&) = default;
    MediaPlayerInitParams& operator=(const MediaPlayerInitParams&) = default;
};

// The type id and the copy of each record class.
template <class Derived, quint32 Id, class Base = MediaPlayerInitParams>
class MediaRecord : public Base {
public:
    static constexpr quint32 TypeId = Id;
    quint32 type() const override { return Id; }
    std::unique_ptr<MediaPlayerInitParams> clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// Video sources cropped by insets in source pixels: left, right, top, bottom (all 0: no crop).
class CroppedVideoMediaPlayerInitParams : public MediaPlayerInitParams {
public:
    qint32 crop[4] = {0, 0, 0, 0};
};

class FixedColourMediaPlayerInitParams : public MediaRecord<FixedColourMediaPlayerInitParams, 0> {
public:
    quint32 period = 100;
    RGBData colour;
    qint16 fxTable = 0; // 0 plain fill; 1..5 an effect curve
    quint16 base = 0;
    quint16 size = 0;
    quint32 offsetStyle = 0;
    bool reverseDirection = false;
    quint16 buddying = 1;
    quint16 repeat = 1;
};

class Burst2DMediaPlayerInitParams : public MediaRecord<Burst2DMediaPlayerInitParams, 1> {
public:
    quint32 period = 100;
    ContourParameters contour;
    quint32 phaseShift = 0;
    bool reverse = false;
    quint16 fx = 0;
    float pulseSpeed = 1.0f;
    float pulseWidth = 0.0f;
    RGBData backColour;
    RGBData frontColour;
};

class ColourChaseMediaPlayerInitParams : public MediaRecord<ColourChaseMediaPlayerInitParams, 2> {
public:
    quint32 period = 100;
    quint32 offsetStyle = 0; // 0 none, 1 spread, 2 chaser, 3 one-shot, 4 chase once
    bool reverseDirection = false;
    quint16 buddying = 1;
    quint16 repeat = 1;
    float fade = 0.0f;        // of one colour step
    quint32 colourOrder = 0;  // 0 forward, 1 backward, 2 bounce
    std::vector<RGBData> colours;
};

class ColourChase2DMediaPlayerInitParams : public MediaRecord<ColourChase2DMediaPlayerInitParams, 3> {
public:
    quint32 period = 100;
    ContourParameters contour;
    quint16 offset = 0; // degrees
    bool contourForward = true;
    quint32 colourOrder = 0;
    float fade = 0.0f;
    std::vector<RGBData> colours;
};

class ColourOnColourMediaPlayerInitParams : public MediaRecord<ColourOnColourMediaPlayerInitParams, 4> {
public:
    quint32 period = 100;
    ContourParameters contour;
    quint16 offset = 0;
    bool contourForward = true;
    quint16 fx = 0;
    quint16 active = 0;
    bool invert = false;
    RGBData backColour;
    RGBData frontColour;
};

class CrossfadeMediaPlayerInitParams : public MediaRecord<CrossfadeMediaPlayerInitParams, 5> {
public:
    RGBData backColour;
    RGBData frontColour;
    quint32 duration = 100;
};

class GradientMediaPlayerInitParams : public MediaRecord<GradientMediaPlayerInitParams, 6> {
public:
    ContourParameters contour;
    ColourGradient::Stops stops;
};

class ParticleMediaPlayerInitParams : public MediaRecord<ParticleMediaPlayerInitParams, 7> {
public:
    ParticleSystem::SysParams sysParams;
};

class PerlinNoiseMediaPlayerInitParams : public MediaRecord<PerlinNoiseMediaPlayerInitParams, 8> {
public:
    quint32 period = 100;
    ColourGradient::Stops stops;
    quint16 phase = 0; // degrees
    quint16 xScale = 0;
    quint16 yScale = 0;
    quint16 tMax = 0;
    quint16 depth = 0;
    quint16 seed = 0;
};

class RainbowMediaPlayerInitParams : public MediaRecord<RainbowMediaPlayerInitParams, 9> {
public:
    quint32 period = 100;
    quint32 offsetStyle = 0;
    float scale = 1.0f;
    bool reverseDirection = false;
    quint16 buddying = 1;
    quint16 repeat = 1;
    RGBData startColour;
    bool hueReverse = false;
};

class Rainbow2DMediaPlayerInitParams : public MediaRecord<Rainbow2DMediaPlayerInitParams, 10> {
public:
    quint32 period = 100;
    ContourParameters contour;
    bool contourForward = true;
    RGBData startColour;
};

class SparkleMediaPlayerInitParams : public MediaRecord<SparkleMediaPlayerInitParams, 11> {
public:
    quint32 period = 4000; // ms
    float active = 0.25f;
    RGBData sparkColour;
    RGBData baseColour;
};

class StrobeMediaPlayerInitParams : public MediaRecord<StrobeMediaPlayerInitParams, 12> {
public:
    quint32 period = 1000;  // ms
    quint32 duration = 100; // ms
    bool transparent = false;
    RGBData colour;
};

class TilesMediaPlayerInitParams : public MediaRecord<TilesMediaPlayerInitParams, 13> {
public:
    quint32 period = 100;
    float fade = 0.0f;
    quint8 sequenceCount = 0;
    quint8 stepCount = 0;
    quint8 tileWidth = 0;
    quint8 tileHeight = 0;
    quint16 xTiles = 0;
    quint16 yTiles = 0;
    quint16 tileCount = 0;
    quint8 splitCount = 0;
    std::vector<std::vector<RGBData>> sequences;
    std::vector<quint32> randoms;
};

class VideoMediaPlayerInitParams
    : public MediaRecord<VideoMediaPlayerInitParams, 14, CroppedVideoMediaPlayerInitParams> {
public:
    quint32 playLength = 1000; // ms
    quint32 clipWindow[2] = {0, 0};
    // Empty when the clip or its resource is unknown, or the file lies outside the project's
    // folders and was not chosen by the user.
    QString filePath;
    float level = 0.0f;
    quint32 reserved32 = 0;
    quint64 reserved64 = 0;
};

class LiveVideoMediaPlayerInitParams
    : public MediaRecord<LiveVideoMediaPlayerInitParams, 15, CroppedVideoMediaPlayerInitParams> {
public:
    float level = 0.0f;
};

class TextMediaPlayerInitParams : public MediaRecord<TextMediaPlayerInitParams, 16> {
public:
    quint32 period = 100;
    quint16 textSelector = 0;
    RGBData backgroundColour{255, 255, 255, 0, RGBData::CompleteColour};
    RGBData textColour{255, 255, 255, 255, RGBData::CompleteColour};
    TextProperties properties;
    qint32 timelineId = -1;
};

class RippleMediaPlayerInitParams : public MediaRecord<RippleMediaPlayerInitParams, 17> {};

class RandomColourMediaPlayerInitParams : public MediaRecord<RandomColourMediaPlayerInitParams, 18> {
public:
    // Carries the target size itself; this record's own size stays 0 x 0.
    ColourChaseMediaPlayerInitParams chase;
};

class GradientMeshMediaPlayerInitParams : public MediaRecord<GradientMeshMediaPlayerInitParams, 19> {
public:
    quint32 period = 100;
    quint16 xCount = 1;
    quint16 yCount = 1;
    bool blendColours = true;
    quint16 extraStops = 0;
    float stopJitter = 0.0f;
    float weight = 0.0f;
    bool dynamicWeights = false;
    quint16 dynamicWeightRate = 0;
    quint16 seed = 0;
    std::vector<RGBData> colours;
};

// The element a record is built from: its type, its duration in ticks and its parameters.
struct MediaTarget {
    qint32 elementType = -1;
    qint32 duration = 0;
    const TimelineElParameters* parameters = nullptr;
};

// The record for the element on a content target of width x height pixels, played by the
// playback (whose cue list names the text of text elements). Null for element types without a
// player. Media clips and their resources are looked up in the database.
std::unique_ptr<MediaPlayerInitParams> buildMediaInitParams(const MediaTarget& target, quint16 width, quint16 height,
                                                            const PlaybackBase* playback, int databaseId = 0);
// The same with the text elements' timeline given directly (-1 none).
std::unique_ptr<MediaPlayerInitParams> buildMediaInitParams(const MediaTarget& target, quint16 width, quint16 height,
                                                            qint32 timelineId, int databaseId = 0);

// period := (use period ? value / 10 : duration / value), at least 1. A cycle count of 0 counts
// as one cycle.
quint32 periodTicks(bool usePeriod, quint32 value, qint32 duration);

// The distance in pixels over which a contour runs from 0 to 1 on a target of width x height:
// the projection of the target onto the gradient direction for the linear kinds, half the height
// (half the diagonal when the radial extent is set) for the radial kind, half the smaller side for
// the square kind.
double contourLength(const ContourParameters& contour, int width, int height);

// The file of a media clip as the players open it: the clip's resource, only when it lies inside
// the project's folder or the user chose it. Empty otherwise, or for no such clip.
QString mediaClipPath(quint32 clipId, int databaseId = 0);

// The render library's preset particle systems (starfield, fireflies, nebula, bubbles) and the
// tile layout of tile elements come from the code that renders them; until it installs them, those
// records keep their defaults and the target size.
struct ParticlePresets {
    std::function<void(const QSize& size, quint16 seed, quint16 count, float speed, float maxOpacity,
                       const RGBData& colour, bool transparent, const RGBData& background,
                       ParticleSystem::SysParams& params)>
        starfield;
    // fireflies, nebula: (size, seed, cycle, count, lifetime, speed, maxOpacity, transparent,
    // background, start colour, end colour, params)
    std::function<void(const QSize&, quint16, qint32, quint16, quint32, float, float, bool, const RGBData&,
                       const RGBData&, const RGBData&, ParticleSystem::SysParams&)>
        fireflies;
    std::function<void(const QSize&, quint16, qint32, quint16, quint32, float, float, bool, const RGBData&,
                       const RGBData&, const RGBData&, ParticleSystem::SysParams&)>
        nebula;
    std::function<void(const QSize&, quint16, qint32, quint16, quint32, float, float, bool, const RGBData&,
                       ParticleSystem::SysParams&)>
        bubbles;
};
void setParticlePresets(ParticlePresets presets);

struct TilesLayout {
    quint16 width = 0;
    quint16 height = 0;
    quint32 period = 100;
    quint32 fade = 0; // 0..4095
    quint8 stepCount = 0;
    quint16 xTiles = 0;
    quint16 yTiles = 0;
    quint16 tileCount = 0;
    std::vector<std::vector<RGBData>> sequences;
    std::vector<quint32> randoms;
};
void setTilesLayoutFunction(std::function<TilesLayout(const TilesParameters& element, qint32 duration)> layout);
