#pragma once
// The run-time state of the twelve timecode buses and four audio buses that timelines may follow.
// Timecode and audio inputs write it; the playback thread reads it each pass.

#include <QtCore/QtGlobal>

#include <array>
#include <atomic>

class TimeSourceTable {
public:
    static constexpr int TimecodeBusCount = 12;
    static constexpr int AudioBusCount = 4;

    enum TimecodeState : quint8 {
        Stopped = 0,
        Running = 1,
        Locked = 2,
    };

    struct Timecode {
        quint8 hours = 0;
        quint8 minutes = 0;
        quint8 seconds = 0;
        quint8 frames = 0;
        // 0: 24, 1: 25, 2 and 3: 30 frames a second.
        quint8 frameRateIndex = 1;
        quint8 state = Stopped;
    };

    // Called at the start of every engine advance.
    void update() {}

    void setTimecode(int bus, const Timecode& timecode);
    Timecode timecode(int bus) const;
    // 1 and 2 are the running states; 0 for an unknown bus.
    quint8 timecodeBusState(int bus) const;
    // ((hours × 60 + minutes) × 60 + seconds) × 100 + frames × 100 / frame rate; 0 for an unknown bus.
    qint64 timecodeTicks(int bus) const;
    static int frameRate(quint8 index);

    // The analysed level (0..255) of an audio bus.
    void setAudioLevel(int bus, quint8 level);
    quint8 audioLevel(int bus) const;

private:
    std::array<std::atomic<quint64>, TimecodeBusCount> m_timecode{};
    std::array<std::atomic<quint8>, AudioBusCount> m_audio{};
};
