#pragma once
// The run-time state of the twelve timecode buses and four audio buses that timelines, triggers
// and the user API address by time source number (100-111 timecode, 200-203 audio). For a
// timecode bus it takes the frames that arrive from the network, works out the frame rate from
// what it sees, tolerates and then confirms jumps, keeps the time running (regenerates) for a
// set number of frames when frames stop, and reports when a bus starts or stops receiving. For
// an audio bus it keeps the latest band levels and whether the input is active.
//
// The playback thread updates it once per engine step; the input paths and the GUI write to it
// from their own threads. Every access takes the table's lock; state changes are reported after
// the lock is released, to the application (TimecodeStateChangeEvent) and to a listener.

#include <QtCore/QEvent>
#include <QtCore/QtGlobal>

#include <array>
#include <functional>
#include <mutex>
#include <vector>

// Posted to the application object when a bus starts or stops receiving.
class TimecodeStateChangeEvent : public QEvent {
public:
    TimecodeStateChangeEvent(quint8 timeSource, bool receiving)
        : QEvent(type())
        , m_timeSource(timeSource)
        , m_receiving(receiving)
    {
    }
    static QEvent::Type type();
    quint8 timeSource() const { return m_timeSource; }
    bool isReceiving() const { return m_receiving; }

private:
    quint8 m_timeSource;
    bool m_receiving;
};

class TimeSourceTable {
public:
    static constexpr int TimecodeBusCount = 12;
    static constexpr int AudioBusCount = 4;
    static constexpr int AudioDataSize = 124;
    static constexpr int AudioBands = 31;
    static constexpr quint8 FirstTimecodeSource = 100;
    static constexpr quint8 FirstAudioSource = 200;

    enum TimecodeState : quint8 {
        NeverReceived = 0,
        Receiving = 1,
        Regenerating = 2,
        Stopped = 3,
    };
    enum RateIndex : quint32 { Film24 = 0, Ebu25 = 1, Ntsc30 = 2, Smpte30 = 3, UnknownRate = 4 };

    struct Timecode {
        quint8 hours = 0;
        quint8 minutes = 0;
        quint8 seconds = 0;
        quint8 frames = 0;
        // RateIndex.
        quint8 frameRateIndex = Ebu25;
        quint8 state = NeverReceived;
    };

    // A received timecode frame: bits 0-5 of the last byte the frame number, bit 6 force (take
    // this position however far it jumps), bit 7 the drop-frame flag.
    struct Frame {
        quint8 hours = 0;
        quint8 minutes = 0;
        quint8 seconds = 0;
        quint8 frameByte = 0;
    };
    static constexpr quint8 ForceBit = 0x40;
    static constexpr quint8 DropFrameBit = 0x80;

    using Clock = std::function<qint64()>;
    // (time source, receiving): called after the table's lock is released, on the thread whose
    // call changed the state.
    using Listener = std::function<void(quint8, bool)>;

    TimeSourceTable();

    // Every bus back to its initial state (settings included). Activation calls it, then
    // loadSettings().
    void reset();
    // The ignore-jump and regenerate frames of each bus from the current project's timecode
    // bus settings; buses keep their defaults when the project has none.
    void loadSettings();
    // The millisecond clock (default: milliseconds since the process's first clock read) and
    // the listener; set while nothing else uses the table.
    void setClock(Clock clock);
    void setListener(Listener listener);
    qint64 now() const;

    // Once per engine step (playback thread): regeneration and time-outs.
    void update();
    void update(qint64 nowMs);

    // Input paths. Other bus numbers are ignored.
    void timecodeReceived(int bus, const Frame& frame);
    void audioReceived(int bus, const quint8* data, std::size_t size);

    // Queries (any thread). Unknown buses answer NeverReceived, UnknownRate, 30 and zeros.
    quint8 timecodeBusState(int bus) const;
    quint32 timecodeBusRateIndex(int bus) const;
    int timecodeBusFrameRate(int bus) const;
    Timecode timecodeBusTime(int bus) const;
    Timecode timecode(int bus) const { return timecodeBusTime(bus); }
    // ((hours × 60 + minutes) × 60 + seconds) × 100 + frames × 100 / frame rate.
    qint64 timecodeTicks(int bus) const;
    static int frameRate(quint32 rateIndex);
    static int receiveTimeoutMs(quint32 rateIndex);

    // Settings and direct changes.
    void setSourceEnabled(int timeSource, bool enabled);
    bool isSourceEnabled(int timeSource) const;
    void setTimecodeBusSettings(int bus, quint32 regenerateFrames, quint32 ignoreJumpFrames);
    void setTimecodeBusState(int bus, quint8 state);
    // Sets a bus's position, rate and state at once (the Set Timecode action, tests).
    void setTimecode(int bus, const Timecode& timecode);

    // Channel 0 or 1, or 2 for the mean of both; the second set of levels when asked. 0 for an
    // unknown bus, band or channel.
    quint8 audioBandLevel(int bus, int band, int channel, bool secondSet) const;
    bool copyAudioBus(int bus, quint8* destination, std::size_t size) const;
    bool isAudioBusActive(int bus) const;

private:
    struct TimecodeBus {
        quint8 state = NeverReceived;
        quint32 rateIndex = UnknownRate;
        quint32 currentFrames = 0;
        bool enabled = true;
        quint32 jumpCount = 0;
        quint32 candidateCount = 0;
        quint32 candidateFrames = 0;
        quint32 highestFrame = 0;
        bool dropFrameSeen = false;
        quint32 framesSinceNewHighest = 0;
        quint32 framesCounted = 0;
        quint32 framesSinceDropFrameBit = 0;
        qint64 regenerationDeadline = -1;
        quint32 baseFrames = 0;
        qint64 referenceTime = 0;
        quint32 ignoreJumpFrames = 15;
        quint32 regenerateFrames = 15;
        quint8 timeSource = 0;
    };
    struct AudioBus {
        std::array<quint8, AudioDataSize> bands{};
        bool enabled = true;
        quint8 timeSource = 0;
        qint64 lastInputTime = -1;
    };
    using Changes = std::vector<std::pair<quint8, bool>>;

    void changeState(TimecodeBus& bus, quint8 state, Changes& changes);
    void take(TimecodeBus& bus, quint32 frames, qint64 now, Changes& changes);
    void detectRate(TimecodeBus& bus, quint8 frameByte);
    void evaluateRate(TimecodeBus& bus);
    void report(const Changes& changes) const;

    mutable std::mutex m_mutex;
    std::array<TimecodeBus, TimecodeBusCount> m_timecode;
    std::array<AudioBus, AudioBusCount> m_audio;
    Clock m_clock;
    Listener m_listener;
};
