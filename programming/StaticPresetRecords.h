#pragma once
// The parameter records of the effects computed per fixture (element types 1 to 15): colour
// fans, random colours, rainbows, strobes, sparkles, chases, waves, white and colour levels,
// flicker, hue fades, bursts, crossfades, direct parameter values and DMX recordings.

#include "programming/RecordFields.h"

#include <QtCore/QString>

#include <vector>

class InStream;
class OutStream;

// Type 1: a gradient spread across the fixtures of a row.
struct ColourFanParameters {
    ColourGradient gradient;
    quint16 buddy = 0;
    quint16 repeat = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ColourFanParameters& o) const;
    void mergeMixed(const ColourFanParameters& other);
    void applyEdited(const ColourFanParameters& edit);
};

// Type 2: a start colour and colours drawn from it by a seeded generator.
struct RandomColourParameters {
    RGBDataList colours;
    RecordFields::LoopPair loop;
    quint16 steps = 0;
    qint32 fade = 0;
    quint16 seed = 0;
    quint16 offsetStyle = 0;
    quint16 buddy = 0;
    quint16 repeat = 0;
    quint8 reverse = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const RandomColourParameters& o) const;
    void mergeMixed(const RandomColourParameters& other);
    void applyEdited(const RandomColourParameters& edit);
    // Rebuilds the colours after the first from the first colour, the steps and the seed.
    void generate();
};

// The minimal-standard generator (multiplier 48271, modulus 2^31 - 1) with a draw of our own, so
// that a seed gives the same numbers with every compiler and standard library.
class MinimalStandardRandom {
public:
    explicit MinimalStandardRandom(quint32 seed);
    // The next raw value, 1 to 2^31 - 2.
    quint32 next();
    // A value from low to high inclusive: low + (raw - 1) mod (high - low + 1).
    quint32 draw(quint32 low, quint32 high);

private:
    quint64 m_state;
};

// Type 3.
struct RainbowParameters {
    RGBData startColour;
    RecordFields::LoopPair loop;
    quint32 offsetStyle = 0;
    quint8 reverseDirection = 0;
    quint16 buddy = 0;
    quint16 repeat = 0;
    quint8 reverseColour = 0;
    quint32 scale = 0; // 16.16

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const RainbowParameters& o) const;
    void mergeMixed(const RainbowParameters& other);
    void applyEdited(const RainbowParameters& edit);
};

// Type 4.
struct StrobeParameters {
    RGBData colour;
    qint32 period = 0;
    qint32 duration = 0;
    quint8 transparent = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const StrobeParameters& o) const;
    void mergeMixed(const StrobeParameters& other);
    void applyEdited(const StrobeParameters& edit);
};

// Type 5.
struct SparkleParameters {
    RGBData sparkColour;
    RGBData baseColour;
    qint32 period = 0;
    quint32 density = 0; // 16.16

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const SparkleParameters& o) const;
    void mergeMixed(const SparkleParameters& other);
    void applyEdited(const SparkleParameters& edit);
};

// Type 6.
struct ColourChaseParameters {
    RGBDataList steps;
    RecordFields::LoopPair loop;
    qint32 fade = 0;
    quint32 offsetStyle = 0;
    quint16 buddy = 0;
    quint16 repeat = 0;
    quint8 reverse = 0;
    quint8 direction = 0; // 2 = there and back

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ColourChaseParameters& o) const;
    void mergeMixed(const ColourChaseParameters& other);
    void applyEdited(const ColourChaseParameters& edit);
};

// Old streams stored the period of a bouncing chase per pass over n colours; it becomes the
// period of the 2n - 2 steps of a whole bounce.
void correctOldChasePeriod(quint16 version, quint8 direction, RecordFields::LoopPair& loop, std::size_t colours);

// Type 7, "Wave".
struct ColourOnColourParameters {
    RGBData topColour;
    RGBData baseColour;
    RecordFields::LoopPair loop;
    quint16 buddy = 0;
    quint16 repeat = 0;
    quint32 offsetStyle = 0;
    quint16 shape = 0;
    quint8 reverse = 0;
    quint16 pulseWidth = 100; // a stored 0 reads as 100, so that is the default too
    quint16 phase = 0;
    quint8 invertPulse = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ColourOnColourParameters& o) const;
    void mergeMixed(const ColourOnColourParameters& other);
    void applyEdited(const ColourOnColourParameters& edit);
};

// Types 8 ("White") and 11 ("Colour").
struct ColourParameters {
    RGBData colour;
    RecordFields::LoopPair loop;
    quint16 effectShape = 0;
    quint16 effectBase = 0;
    quint16 effectSize = 0;
    quint32 offsetStyle = 0;
    quint8 reverse = 0;
    quint16 buddy = 0;
    quint16 repeat = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const ColourParameters& o) const;
    void mergeMixed(const ColourParameters& other);
    void applyEdited(const ColourParameters& edit);
    // A stored type 0.
    void setLegacyDefaults();
    // The white layout of streams older than version 111.
    void readLegacyLayout(InStream& in);
};

// Type 9.
struct FlickerParameters {
    ColourGradient gradient;
    qint32 period = 0;
    quint16 seed = 0;
    quint8 uniform = 0;
    quint16 sub = 0;
    quint16 first = 0;
    quint16 second = 0;
    quint16 third = 0;
    quint8 option = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const FlickerParameters& o) const;
    void mergeMixed(const FlickerParameters& other);
    void applyEdited(const FlickerParameters& edit);
};

// Type 10.
struct HueFadeParameters {
    RGBData startColour;
    RGBData endColour;
    quint8 reverse = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const HueFadeParameters& o) const;
    void mergeMixed(const HueFadeParameters& other);
    void applyEdited(const HueFadeParameters& edit);
};

// Type 12.
struct BurstParameters {
    RGBData topColour;
    RGBData baseColour;
    RecordFields::LoopPair loop;
    quint16 buddy = 0;
    quint16 repeat = 0;
    quint16 shape = 0;
    quint8 reverse = 0;
    quint16 phase = 0;
    quint8 pulseMode = 0;
    quint16 pulseWidth = 0;
    quint16 pulseSpeed = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const BurstParameters& o) const;
    void mergeMixed(const BurstParameters& other);
    void applyEdited(const BurstParameters& edit);
};

// Type 13.
struct CrossfadeParameters {
    RGBData startColour;
    RGBData endColour;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const CrossfadeParameters& o) const;
    void mergeMixed(const CrossfadeParameters& other);
    void applyEdited(const CrossfadeParameters& edit);
};

// Type 14: parameter values by name.
struct DirectColourParameters {
    enum class State : quint8 { Unset, Mixed, Value };
    struct Entry {
        QString name;
        State state = State::Unset;
        quint32 value = 0;
        friend bool operator==(const Entry& a, const Entry& b)
        {
            return a.name == b.name && a.state == b.state && (a.state != State::Value || a.value == b.value);
        }
    };
    std::vector<Entry> entries;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DirectColourParameters& o) const { return entries == o.entries; }
    void mergeMixed(const DirectColourParameters& other);
    void applyEdited(const DirectColourParameters& edit);
};

// Type 15: a part of a DMX recording.
struct DmxRecordingParameters {
    quint32 recording = 0xFFFFFFFF;
    RecordFields::LoopPair loop{false, 1};
    qint32 start = 0;
    qint32 end = 0;

    void read(InStream& in);
    void write(OutStream& out) const;
    bool operator==(const DmxRecordingParameters& o) const;
    void mergeMixed(const DmxRecordingParameters& other);
    void applyEdited(const DmxRecordingParameters& edit);
    bool contentDiffers(const DmxRecordingParameters& o) const;
};

// Applies an edited in- and out-point so that start <= end holds afterwards (mixed: 0x7FFFFFFF).
void applyStartEnd(qint32& start, qint32& end, qint32 editStart, qint32 editEnd);
