#pragma once
// A beat at a tempo and time signature, locked to a position the owner gives (the simulation's
// play position). The pulses are emitted on the metronome's own thread; receivers in other
// threads get them queued.

#include <QtCore/QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class Metronome : public QObject {
    Q_OBJECT
public:
    // Nanoseconds of a steady clock.
    using Clock = std::function<std::int64_t()>;

    explicit Metronome(QObject* parent = nullptr);
    // With another time base (tests, simulations); the beat thread waits on it in real time.
    Metronome(Clock clock, QObject* parent);
    ~Metronome() override;

    // Runs with beat 0 `elapsed` nanoseconds ago; an elapsed time on a beat pulses at once.
    void start(std::int64_t elapsed);
    void stop();
    // Beats per minute. A tempo of 0 keeps the previous interval.
    void setTempo(quint16 bpm);
    // Low byte beats per bar (0: no bars), high byte note value (4: one pulse a quarter note,
    // 8: two, 16: four). A note value of 1 to 3 keeps the previous interval.
    void setTimeSignature(quint16 signature);
    // Re-anchors beat 0 when the given position is off by more than the tolerance (ns).
    void synchronise(std::int64_t elapsed, std::int64_t tolerance);
    void setOrigin(std::int64_t origin, std::int64_t tolerance);
    // Emits the pulse of the beat the current time falls in.
    void pulseNow();
    // (beat index, nanoseconds into the beat).
    std::pair<std::int64_t, std::int64_t> beatPosition() const;
    std::int64_t nextBeatTime() const;

    quint16 tempo() const;
    quint8 beatsPerBar() const;
    quint8 noteValue() const;
    std::int64_t origin() const;
    std::int64_t interval() const;
    bool isRunning() const { return m_running.load(); }
    std::int64_t now() const { return m_clock(); }

    static std::int64_t steadyNow();

signals:
    void strongPulse();
    void weakPulse();

private:
    void run();
    // With the mutex held.
    void recomputeInterval();
    void emitPulseLocked(std::int64_t now);

    Clock m_clock;
    quint16 m_tempo = 60;
    quint8 m_beatsPerBar = 4;
    quint8 m_noteValue = 4;
    std::int64_t m_origin = 0;
    std::int64_t m_interval = 1000000000;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_running{false};
    std::condition_variable m_startSignal;
    mutable std::mutex m_mutex;
    std::condition_variable m_timingSignal;
    std::thread m_thread;
};
