#pragma once
// Playbacks: the sources of looks inside the engine. Every play element belongs to one playback,
// takes its priority from it and reads its effect clock from it. A timeline playback follows the
// engine clock or its timeline's time source, steps through its cue list, adds each cue's look
// and handles the end (hold, loop, release), pausing, repositioning, rate changes and waypoints;
// a static-scene playback adds its scene's look once after it was started; plain playbacks carry
// overrides and live looks. All times are engine ticks of 10 ms; rates and fractions are 16.16.
// Playbacks live and are stepped on the playback thread only.

#include "archive/ObjectPtr.h"

#include <QtCore/QtGlobal>

#include <climits>
#include <memory>
#include <vector>

class Cuelist;
class Look;
class PlaybackEngine;
class StaticScene;
class Timeline;
struct TimelineOptions;

// The playback behaviour of a timeline (its options record), copied whole into its playback.
struct PlaybackSettings {
    enum Flag : quint32 {
        TickClock = 0x1,        // the effect clock runs on the engine tick count
        HoldAtEnd = 0x2,
        Loop = 0x4,
        ReleaseAtEnd = 0x8,
        FreeRunOnRelease = 0x10, // a timecode-driven timeline runs free when released by command
        KeepEndLook = 0x20,     // the end cue's look is added and kept
    };
    enum TimeSource : quint8 {
        EngineClock = 0,
        RealTime = 1,
        FirstTimecode = 100,
        LastTimecode = 111,
        FirstAudio = 200,
        LastAudio = 203,
    };

    quint32 flags = 0;
    qint16 priority = 0;
    qint32 releaseTime = 200;
    quint16 audioBand = 0;
    quint16 audioChannel = 2;
    quint8 audioPeak = 0;
    quint16 tempo = 120;
    quint8 beatsPerBar = 4;
    quint8 beatUnit = 4;
    quint8 timeSource = EngineClock;
    qint32 timeOffset = 0;

    static PlaybackSettings fromTimeline(const TimelineOptions& options);
    bool has(Flag f) const { return (flags & f) != 0; }
};

// The clock of a look's video, sequence and frame-array play elements.
struct VideoTimer {
    qint32 start = 0;
    qint32 time = 0;
    qint32 userCount = 0;
    qint32 cueIndex = -1;
};

// A playback's effect clock; play elements keep a pointer to it.
struct FxTimer {
    qint64 start = 0;
    qint64 time = 0;
};

class PlaybackBase {
public:
    static constexpr qint32 NoFade = INT_MAX;
    static constexpr qint32 Unity = 0x10000;

    PlaybackBase(PlaybackEngine& engine, qint32 objectId);
    virtual ~PlaybackBase();
    PlaybackBase(const PlaybackBase&) = delete;
    PlaybackBase& operator=(const PlaybackBase&) = delete;

    // The per-pass entry: update, then the content flags, the effect clock and the video timers.
    void refresh();
    virtual void stop();
    virtual void clear();
    virtual void update();
    virtual void release(qint32 time, qint32 overshoot, qint32 fade, bool keepRunning, bool explicitRelease);

    // Rate 1.0, no start offset, then a refresh.
    void restart();
    // Keeps the time continuous; ignored for a playback that follows a time source.
    void setRate(qint32 newRate);
    // Releases at the playback time that corresponds to the engine time.
    void releaseAtClock(qint64 clockTime, qint32 fade);
    // Puts a look on this playback at once (the fixed playbacks).
    void addLookNow(const Look& look, qint32 fade);
    // round((raw − rateBase) · rate / 65536) + rateOffset.
    qint32 scaleTime(qint64 raw) const;

    PlaybackEngine& engine() const { return *m_engine; }

    PlaybackSettings settings;
    std::vector<std::unique_ptr<VideoTimer>> videoTimers;
    FxTimer fxTimer;
    bool contentActive = false;
    bool contentActivePrev = false;
    bool running = false;
    bool startedOnce = false;
    quint16 lookCounter = 0;
    qint32 startSerial = 0;
    qint32 objectId = 0;
    qint64 rateBase = 0;
    qint64 rawTime = 0;
    qint64 heldTime = 0;
    qint64 startOffset = 0;
    qint32 rate = Unity;
    qint32 rateOffset = 0;
    qint32 time = 0;

protected:
    // rateOffset += round(rate·d) − d and rate 1.0, so the time stays where it is.
    void foldRate();
    void postEvent(qint32 type, qint64 value, bool flag, qint64 eventTime) const;

    PlaybackEngine* m_engine;
};

class TimelinePlayback final : public PlaybackBase {
public:
    // The timeline may be null (its settings stay at their defaults and its group is -1).
    TimelinePlayback(PlaybackEngine& engine, Archive::ConstObjectPtr<Cuelist> cuelist,
                     Archive::ConstObjectPtr<Timeline> timeline);
    // Finds the timeline with the cue list's id in the current project.
    static std::unique_ptr<TimelinePlayback> fromProject(PlaybackEngine& engine, Archive::ConstObjectPtr<Cuelist> cuelist);

    void stop() override;
    void clear() override;
    void update() override;
    void release(qint32 time, qint32 overshoot, qint32 fade, bool keepRunning, bool explicitRelease) override;

    void syncFromTimeline(Archive::ConstObjectPtr<Timeline> timeline);
    void setCuelist(Archive::ConstObjectPtr<Cuelist> cuelist);
    void start(qint64 clockTime, qint32 fade);
    void setPaused(bool p) { paused = p; }
    void setPosition(qint32 cueTarget);
    void setPositionFraction(qint32 fraction);
    qint32 displayPosition() const;
    qint32 clampJump(qint32 delta) const;
    void applyWaypoint(quint32 key);

    const Cuelist* cuelist() const;
    const Timeline* timeline() const;

    qint32 length = 0;
    qint32 timelineLength = 0;
    qint32 playbackGroup = -1;
    qint32 currentCue = -1;
    bool paused = false;
    bool active = false;
    bool freeRun = false;
    qint32 cueBase = 0;
    qint32 cueTime = 0;
    qint32 fadeOverride = NoFade;

private:
    qint64 sourceValue() const;
    bool stepCues();
    bool endReached(qint32 d, bool fromCurrent);
    void playCurrentCue(qint32 at);
    void rebuildTo(qint32 k);
    void runCueActions(qint32 at, bool rebuilding);
    void startAt(qint32 base, qint32 overshoot, bool replace, bool notifyFlag, qint32 fade);
    qint64 clockTimeOf(qint32 t, bool internal = false) const;
    qint32 overshootOf(qint32 d) const;
    void commonEnd(qint32 overshoot);
    void releaseBackwards();
    bool hasTimeSource() const { return settings.timeSource != PlaybackSettings::EngineClock; }
    bool isTimecode() const;
    bool isAudio() const;
    qint32 cueCount() const;
    qint32 cueAt(qint32 index) const;
    const Look& cueLook(qint32 index) const;

    Archive::ConstObjectPtr<Cuelist> m_cuelist;
    Archive::ConstObjectPtr<Timeline> m_timeline;
};

class StaticScenePlayback final : public PlaybackBase {
public:
    StaticScenePlayback(PlaybackEngine& engine, Archive::ConstObjectPtr<StaticScene> scene);

    void clear() override;
    void update() override;
    void release(qint32 time, qint32 overshoot, qint32 fade, bool keepRunning, bool explicitRelease) override;

    void setScene(Archive::ConstObjectPtr<StaticScene> scene);
    void start(qint64 clockTime, qint32 fade);
    const StaticScene* scene() const;

    bool lookAdded = false;
    qint32 pendingFade = NoFade;

private:
    Archive::ConstObjectPtr<StaticScene> m_scene;
};

// The fade of a look: its own for a look that holds anything, INT_MAX for an empty one.
qint32 lookFade(const Look& look);
