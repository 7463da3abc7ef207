#include "playback/Metronome.h"

#include <cstdlib>

std::int64_t Metronome::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Metronome::Metronome(QObject* parent)
    : Metronome(Clock(&Metronome::steadyNow), parent)
{
}

Metronome::Metronome(Clock clock, QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock(&Metronome::steadyNow))
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        recomputeInterval();
    }
    m_thread = std::thread([this] { run(); });
}

Metronome::~Metronome()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping.store(true);
        m_startSignal.notify_all();
        m_timingSignal.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void Metronome::recomputeInterval()
{
    // A tempo of 0 or a note value of 1 to 3 has no interval: the previous one stays.
    const int divisor = m_noteValue != 0 ? m_noteValue / 4 : 1;
    if (m_tempo == 0 || divisor == 0)
        return;
    m_interval = 60000000000LL / m_tempo / divisor;
}

void Metronome::start(std::int64_t elapsed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = m_clock();
    if (m_origin != now - elapsed) {
        m_origin = now - elapsed;
        m_timingSignal.notify_all();
    }
    if (m_running.load())
        return;
    // The thread pulses only at the next beat; a start right on a beat pulses here.
    if (elapsed % m_interval == 0)
        emitPulseLocked(now);
    m_running.store(true);
    m_startSignal.notify_all();
}

void Metronome::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running.load()) {
        m_running.store(false);
        m_timingSignal.notify_all();
    }
}

void Metronome::setTempo(quint16 bpm)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bpm == m_tempo)
        return;
    m_tempo = bpm;
    recomputeInterval();
    m_timingSignal.notify_all();
}

void Metronome::setTimeSignature(quint16 signature)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint8 beats = quint8(signature & 0xFF);
    const quint8 note = quint8(signature >> 8);
    if (beats == m_beatsPerBar && note == m_noteValue)
        return;
    m_beatsPerBar = beats;
    m_noteValue = note;
    recomputeInterval();
    m_timingSignal.notify_all();
}

void Metronome::synchronise(std::int64_t elapsed, std::int64_t tolerance)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = m_clock();
    if (std::llabs(m_origin + elapsed - now) > std::max<std::int64_t>(tolerance, 0)) {
        m_origin = now - elapsed;
        m_timingSignal.notify_all();
    }
}

void Metronome::setOrigin(std::int64_t origin, std::int64_t tolerance)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::llabs(m_origin - origin) > tolerance) {
        m_origin = origin;
        m_timingSignal.notify_all();
    }
}

void Metronome::pulseNow()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    emitPulseLocked(m_clock());
}

void Metronome::emitPulseLocked(std::int64_t now)
{
    if (m_beatsPerBar == 0) {
        emit weakPulse();
        return;
    }
    // Floor division, so that times before beat 0 count back into the previous bar.
    std::int64_t beat = (now - m_origin) / m_interval;
    if ((now - m_origin) % m_interval < 0)
        --beat;
    const std::int64_t inBar = ((beat % m_beatsPerBar) + m_beatsPerBar) % m_beatsPerBar;
    if (inBar == 0)
        emit strongPulse();
    else
        emit weakPulse();
}

std::pair<std::int64_t, std::int64_t> Metronome::beatPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t since = m_clock() - m_origin;
    return {since / m_interval, since % m_interval};
}

std::int64_t Metronome::nextBeatTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_origin + m_interval * ((m_clock() - m_origin) / m_interval + 1);
}

quint16 Metronome::tempo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tempo;
}

quint8 Metronome::beatsPerBar() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beatsPerBar;
}

quint8 Metronome::noteValue() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_noteValue;
}

std::int64_t Metronome::origin() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_origin;
}

std::int64_t Metronome::interval() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_interval;
}

void Metronome::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping.load()) {
        if (!m_running.load()) {
            m_startSignal.wait(lock, [this] { return m_running.load() || m_stopping.load(); });
            continue;
        }
        std::int64_t now = m_clock();
        const std::int64_t next = m_origin + m_interval * ((now - m_origin) / m_interval + 1);
        if (now < next) {
            m_timingSignal.wait_for(lock, std::chrono::nanoseconds(next - now));
            if (m_stopping.load() || !m_running.load())
                continue;
            now = m_clock();
            if (now < next)
                continue; // woken early by a change: everything is recomputed
        }
        emitPulseLocked(now);
    }
}
