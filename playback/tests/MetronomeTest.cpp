#include "playback/Metronome.h"

#include "nimbet_core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

constexpr std::int64_t Second = 1000000000;

// A metronome on a hand-moved clock, with its pulses written down as "S" and "w".
struct Beats {
    Beats() : metronome([this] { return time.load(); }, nullptr)
    {
        QObject::connect(&metronome, &Metronome::strongPulse, &metronome, [this] { pulses += 'S'; }, Qt::DirectConnection);
        QObject::connect(&metronome, &Metronome::weakPulse, &metronome, [this] { pulses += 'w'; }, Qt::DirectConnection);
    }
    std::atomic<std::int64_t> time{1000 * Second};
    std::string pulses;
    Metronome metronome;
};

} // namespace

TEST(Metronome, IntervalFollowsTempoAndNoteValue)
{
    struct Case {
        quint16 tempo;
        quint16 signature;
        std::int64_t interval;
    };
    const Case cases[] = {
        {60, 0x0404, 1000000000},  // the defaults: one pulse a second
        {120, 0x0806, 250000000},  // 6/8: two pulses a quarter note
        {90, 0x1004, 166666666},   // sixteenths: four pulses a quarter note
        {30, 0x0003, 2000000000},  // note value 0 divides by 1
    };
    for (const Case& c : cases) {
        Metronome metronome;
        metronome.setTempo(c.tempo);
        metronome.setTimeSignature(c.signature);
        EXPECT_EQ(metronome.interval(), c.interval) << c.tempo << " " << c.signature;
    }
}

TEST(Metronome, ImpossibleTimingKeepsTheInterval)
{
    Metronome metronome;
    metronome.setTempo(120);
    ASSERT_EQ(metronome.interval(), 500000000);
    metronome.setTempo(0);
    EXPECT_EQ(metronome.tempo(), 0);
    EXPECT_EQ(metronome.interval(), 500000000);
    metronome.setTempo(120);
    metronome.setTimeSignature(0x0204); // note value 2: no whole number of pulses a quarter note
    EXPECT_EQ(metronome.interval(), 500000000);
}

TEST(Metronome, StartOnABeatPulsesAtOnceAndBarsAccentTheFirstBeat)
{
    Beats beats;
    beats.metronome.start(0);
    EXPECT_EQ(beats.pulses, "S");
    EXPECT_TRUE(beats.metronome.isRunning());
    const std::int64_t origin = beats.metronome.origin();
    for (int beat = 1; beat <= 8; ++beat) {
        beats.time = origin + beat * Second + 1000;
        beats.metronome.pulseNow();
    }
    EXPECT_EQ(beats.pulses, "SwwwSwwwS");
    const auto [index, into] = beats.metronome.beatPosition();
    EXPECT_EQ(index, 8);
    EXPECT_EQ(into, 1000);
    EXPECT_EQ(beats.metronome.nextBeatTime(), origin + 9 * Second);
    beats.metronome.stop();
    EXPECT_FALSE(beats.metronome.isRunning());
}

TEST(Metronome, StartBetweenBeatsWaitsForTheNextBeat)
{
    Beats beats;
    beats.metronome.start(Second / 2);
    EXPECT_EQ(beats.pulses, "");
    EXPECT_EQ(beats.metronome.origin(), beats.time.load() - Second / 2);
    EXPECT_EQ(beats.metronome.nextBeatTime(), beats.metronome.origin() + Second);
}

TEST(Metronome, WithoutBarsEveryPulseIsWeak)
{
    Beats beats;
    beats.metronome.setTimeSignature(0x0400);
    beats.metronome.start(0);
    for (int beat = 1; beat <= 4; ++beat) {
        beats.time = beats.metronome.origin() + beat * Second;
        beats.metronome.pulseNow();
    }
    EXPECT_EQ(beats.pulses, "wwwww");
}

TEST(Metronome, SynchroniseReanchorsOnlyBeyondTheTolerance)
{
    constexpr std::int64_t Ms = 1000000;
    Beats beats;
    beats.metronome.start(0);
    const std::int64_t origin = beats.metronome.origin();
    beats.time = origin + 10 * Second;
    // The owner says 10.05 s: 50 ms off, within 100 ms.
    beats.metronome.synchronise(10 * Second + 50 * Ms, 100 * Ms);
    EXPECT_EQ(beats.metronome.origin(), origin);
    // 150 ms off: beat 0 moves so that the position is the owner's.
    beats.metronome.synchronise(10 * Second + 150 * Ms, 100 * Ms);
    EXPECT_EQ(beats.metronome.origin(), origin - 150 * Ms);
    // A negative tolerance counts as none.
    beats.metronome.synchronise(10 * Second + 151 * Ms, -5);
    EXPECT_EQ(beats.metronome.origin(), origin - 151 * Ms);
    beats.metronome.setOrigin(origin, 200 * Ms);
    EXPECT_EQ(beats.metronome.origin(), origin - 151 * Ms);
    beats.metronome.setOrigin(origin, 100 * Ms);
    EXPECT_EQ(beats.metronome.origin(), origin);
}

TEST(Metronome, BeatThreadPulsesOnTheSteadyClock)
{
    Metronome metronome;
    std::atomic<int> strong{0};
    std::atomic<int> weak{0};
    QObject::connect(&metronome, &Metronome::strongPulse, &metronome, [&] { ++strong; }, Qt::DirectConnection);
    QObject::connect(&metronome, &Metronome::weakPulse, &metronome, [&] { ++weak; }, Qt::DirectConnection);
    metronome.setTempo(6000);
    metronome.setTimeSignature(0x1004); // 2.5 ms a pulse
    metronome.start(0);
    while (strong.load() + weak.load() < 8)
        yieldThread();
    metronome.stop();
    EXPECT_GE(strong.load(), 1);
    EXPECT_GE(weak.load(), 1);
}
