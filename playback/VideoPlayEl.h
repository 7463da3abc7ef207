#pragma once
// Play elements whose level comes from pictures instead of a look level: one colour channel of one
// pixel of a pre-rendered frame array (VideoPlayEl), one channel (two for 16-bit parameters) of a
// DMX recording kept the same way (DmxRecordPlayEl), and one pixel of the live video input
// (LiveVideoPlayEl). They fade their content in from the parameter's previous level, keep
// blending it over newer elements while overridden, and act as modifiers while releasing.
// Playback thread only.

#include "playback/FrameArrayStore.h"
#include "playback/PlayEl.h"

class Lkel;
class PlayParam;
struct AddLookData;
struct ParamRange;

class VideoPlayElBase : public PlayElKvd {
public:
    VideoPlayElBase(PlaybackBase& playback, quint32 id, bool wide, PlayElClass cls);

    // Nothing to show now (before the start; for frame arrays also without a file).
    virtual bool isInactive() const { return now() < m_startTime; }
    // The raw value of the content now: 0..255, or 0..65535 for a wide element.
    virtual quint16 contentValue() = 0;

    // The content faded in from the start value along the element's path.
    quint16 currentValue();
    quint16 getReleaseVal() const override { return const_cast<VideoPlayElBase*>(this)->currentValue(); }
    bool refreshNormal(PlayParamBase& param) override;
    bool refreshReleasing(PlayParamBase& param) override;

    quint16 from = 0;                // the fade-in's start value; shown while inactive
    quint16 overrideEnvelope = 0x8000;
    quint16 fadeShareHalf = 0;       // half the fade-in progress; 0x8000 once complete
    bool wide = false;               // a 16-bit parameter
};

class VideoPlayEl : public VideoPlayElBase, public FxTimingEl<VideoTimer> {
public:
    VideoPlayEl(PlaybackBase& playback, quint32 id, bool wide, VideoTimer* timer, FrameArrayStore::Reference frames,
                PlayElClass cls = PlayElClass::Video);
    ~VideoPlayEl() override;

    // channel: pixel × 3 + colour function − 1 for frame arrays, the DMX channel for recordings.
    // A period of −1 takes the look element's effect period with its reverse and bounce flags.
    void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data, quint32 channel, qint32 period);

    bool isInactive() const override { return now() < m_startTime || !hasFrames(); }
    quint16 contentValue() override;
    bool hasFrames() const { return frameArray && frameArray->file() && frameArray->file()->mapping(); }

    FrameArrayStore::Reference frameArray;
    quint32 channel = 0;
};

class DmxRecordPlayEl final : public VideoPlayEl {
public:
    DmxRecordPlayEl(PlaybackBase& playback, quint32 id, bool wide, VideoTimer* timer, FrameArrayStore::Reference frames)
        : VideoPlayEl(playback, id, wide, timer, std::move(frames), PlayElClass::DmxRecord)
    {
    }
    // Recordings keep 16-bit values as the coarse channel, then the fine one.
    quint16 contentValue() override;
};

class LiveVideoPlayEl final : public VideoPlayElBase {
public:
    LiveVideoPlayEl(PlaybackBase& playback, quint32 id, bool wide);
    ~LiveVideoPlayEl() override;

    // component: 0 red, 1 green, 2 blue of the picture's pixel named by the look element.
    void initialise(const Lkel& lkel, PlayParam& param, const AddLookData& data, quint8 component);
    // The sample, within the function's dimmer range (inverted unless the look mirrors it). The
    // live video's frame lock must be held.
    quint16 contentValue() override;

    quint16 x = 0;
    quint16 y = 0;
    quint8 component = 0;
    quint8 threshold = 0;
    const ParamRange* range = nullptr;
};
