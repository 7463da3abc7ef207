#include "programming/StaticPresetRecords.h"

#include "nimbet_core/HsiColour.h"

#include <algorithm>

using namespace RecordFields;

namespace {

constexpr quint16 Mixed16 = 0xFFFF;
constexpr quint32 Mixed32 = 0xFFFFFFFF;

} // namespace

// ---------------------------------------------------------------------------------------------
// Type 1

void ColourFanParameters::read(InStream& in)
{
    readGradient(in, gradient);
    in >> buddy >> repeat;
}

void ColourFanParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << buddy << repeat;
}

bool ColourFanParameters::operator==(const ColourFanParameters& o) const
{
    return gradient == o.gradient && buddy == o.buddy && repeat == o.repeat;
}

void ColourFanParameters::mergeMixed(const ColourFanParameters& o)
{
    mergeGradient(gradient, o.gradient);
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
}

void ColourFanParameters::applyEdited(const ColourFanParameters& e)
{
    applyGradient(gradient, e.gradient);
    apply(repeat, e.repeat, Mixed16);
    apply(buddy, e.buddy, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 2

MinimalStandardRandom::MinimalStandardRandom(quint32 seed)
    : m_state(seed % 2147483647u == 0 ? 1 : seed % 2147483647u)
{
}

quint32 MinimalStandardRandom::next()
{
    m_state = (m_state * 48271u) % 2147483647u;
    return quint32(m_state);
}

quint32 MinimalStandardRandom::draw(quint32 low, quint32 high)
{
    const quint64 span = quint64(high) - low + 1;
    return quint32(low + (quint64(next()) - 1) % span);
}

void RandomColourParameters::read(InStream& in)
{
    readColours(in, colours);
    loop.read(in);
    in >> steps >> fade >> seed >> offsetStyle >> buddy >> repeat;
    if (in.version() >= 121)
        in >> reverse;
    else
        reverse = 1;
}

void RandomColourParameters::write(OutStream& out) const
{
    writeColourList(out, colours);
    loop.write(out);
    out << steps << fade << seed << offsetStyle << buddy << repeat << reverse;
}

bool RandomColourParameters::operator==(const RandomColourParameters& o) const
{
    return colours == o.colours && loop == o.loop && steps == o.steps && fade == o.fade && seed == o.seed
        && offsetStyle == o.offsetStyle && buddy == o.buddy && repeat == o.repeat && reverse == o.reverse;
}

void RandomColourParameters::mergeMixed(const RandomColourParameters& o)
{
    // Only the start colours are chosen; the others follow from them. A selection in which only
    // some elements have colours has no start colour to show.
    if (colours.empty() != o.colours.empty())
        colours.clear();
    else if (!colours.empty())
        mergeColour(colours.front(), o.colours.front());
    loop.mergeMixed(o.loop);
    merge(steps, o.steps, Mixed16);
    merge(fade, o.fade, MixedTime);
    merge(seed, o.seed, Mixed16);
    merge(offsetStyle, o.offsetStyle, Mixed16);
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
    merge(reverse, o.reverse, quint8(2));
}

void RandomColourParameters::applyEdited(const RandomColourParameters& e)
{
    const RGBData oldFirst = colours.empty() ? RGBData() : colours.front();
    const bool hadColours = !colours.empty();
    const quint16 oldSteps = steps;
    const quint16 oldSeed = seed;

    if (colours.empty())
        colours = e.colours;
    else if (!e.colours.empty())
        applyColour(colours.front(), e.colours.front());
    loop.applyEdited(e.loop);
    apply(steps, e.steps, Mixed16);
    apply(fade, e.fade, MixedTime);
    apply(seed, e.seed, Mixed16);
    apply(offsetStyle, e.offsetStyle, Mixed16);
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
    apply(reverse, e.reverse, quint8(2));

    const bool firstChanged = !colours.empty() && (!hadColours || !(colours.front() == oldFirst));
    if (colours.size() != steps || firstChanged || steps != oldSteps || seed != oldSeed)
        generate();
}

void RandomColourParameters::generate()
{
    if (colours.empty())
        return;
    const RGBData& first = colours.front();
    unsigned int hue = 0, saturation = 0, intensity = 0;
    rgbToHsi(first.red, first.green, first.blue, hue, saturation, intensity);
    quint32 t = Colour::temperature(first);

    MinimalStandardRandom hues(seed == 0 ? 1 : seed);
    MinimalStandardRandom temperatures(seed == 0 ? 1 : seed);

    colours.resize(steps);
    if (steps < 2)
        return;
    for (std::size_t i = 1; i < colours.size(); ++i) {
        hue = (hue + hues.draw(4096, 61440)) % 65536;
        unsigned int r = 0, g = 0, b = 0;
        hsiToRgb(hue, saturation, intensity, r, g, b);
        RGBData& c = colours[i];
        c.red = quint8(std::min(r, 255u));
        c.green = quint8(std::min(g, 255u));
        c.blue = quint8(std::min(b, 255u));
        t = (t + temperatures.draw(0, 255)) % 255;
        Colour::setTemperature(c, quint8(t));
        Colour::setMask(c, quint8(Colour::mask(c) | 0x17));
    }
}

// ---------------------------------------------------------------------------------------------
// Type 3

void RainbowParameters::read(InStream& in)
{
    readColour(in, startColour, 0);
    loop.read(in);
    in >> offsetStyle >> reverseDirection >> buddy >> repeat >> reverseColour;
    if (in.version() >= 29)
        in >> scale;
    else
        scale = 65536;
}

void RainbowParameters::write(OutStream& out) const
{
    startColour.write(out);
    loop.write(out);
    out << offsetStyle << reverseDirection << buddy << repeat << reverseColour << scale;
}

bool RainbowParameters::operator==(const RainbowParameters& o) const
{
    return startColour == o.startColour && loop == o.loop && offsetStyle == o.offsetStyle
        && reverseDirection == o.reverseDirection && buddy == o.buddy && repeat == o.repeat
        && reverseColour == o.reverseColour && scale == o.scale;
}

void RainbowParameters::mergeMixed(const RainbowParameters& o)
{
    mergeColour(startColour, o.startColour);
    loop.mergeMixed(o.loop);
    merge(offsetStyle, o.offsetStyle, Mixed32);
    merge(reverseDirection, o.reverseDirection, quint8(2));
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
    merge(reverseColour, o.reverseColour, quint8(3));
    merge(scale, o.scale, quint32(0));
}

void RainbowParameters::applyEdited(const RainbowParameters& e)
{
    applyColour(startColour, e.startColour);
    loop.applyEdited(e.loop);
    apply(offsetStyle, e.offsetStyle, Mixed32);
    apply(reverseDirection, e.reverseDirection, quint8(2));
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
    apply(reverseColour, e.reverseColour, quint8(3));
    apply(scale, e.scale, quint32(0));
}

// ---------------------------------------------------------------------------------------------
// Type 4

void StrobeParameters::read(InStream& in)
{
    readColour(in, colour, 0);
    in >> period >> duration >> transparent;
}

void StrobeParameters::write(OutStream& out) const
{
    colour.write(out);
    out << period << duration << transparent;
}

bool StrobeParameters::operator==(const StrobeParameters& o) const
{
    return colour == o.colour && period == o.period && duration == o.duration && transparent == o.transparent;
}

void StrobeParameters::mergeMixed(const StrobeParameters& o)
{
    mergeColour(colour, o.colour);
    merge(period, o.period, MixedTime);
    merge(duration, o.duration, MixedTime);
    merge(transparent, o.transparent, quint8(2));
}

void StrobeParameters::applyEdited(const StrobeParameters& e)
{
    applyColour(colour, e.colour);
    apply(period, e.period, MixedTime);
    apply(duration, e.duration, MixedTime);
    apply(transparent, e.transparent, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Type 5

void SparkleParameters::read(InStream& in)
{
    readColour(in, sparkColour, 0);
    readColour(in, baseColour, 1);
    in >> period >> density;
}

void SparkleParameters::write(OutStream& out) const
{
    sparkColour.write(out);
    baseColour.write(out);
    out << period << density;
}

bool SparkleParameters::operator==(const SparkleParameters& o) const
{
    return sparkColour == o.sparkColour && baseColour == o.baseColour && period == o.period && density == o.density;
}

void SparkleParameters::mergeMixed(const SparkleParameters& o)
{
    mergeColour(sparkColour, o.sparkColour);
    mergeColour(baseColour, o.baseColour);
    merge(period, o.period, MixedTime);
    merge(density, o.density, Mixed32);
}

void SparkleParameters::applyEdited(const SparkleParameters& e)
{
    applyColour(sparkColour, e.sparkColour);
    applyColour(baseColour, e.baseColour);
    apply(period, e.period, MixedTime);
    apply(density, e.density, Mixed32);
}

// ---------------------------------------------------------------------------------------------
// Type 6

void correctOldChasePeriod(quint16 version, quint8 direction, LoopPair& loop, std::size_t colours)
{
    if (!(version < 58 || version == 62) || direction != 2 || !loop.byPeriod || colours == 0)
        return;
    const quint64 n = colours;
    const quint64 c = n >= 2 ? 2 * n - 2 : n;
    // Done wide: a long period over many colours would wrap in 32 bits.
    const quint64 period = quint64(loop.periodOrCount) * c / n;
    loop.periodOrCount = quint32(std::min<quint64>(period, 0xFFFFFFFEu));
}

void ColourChaseParameters::read(InStream& in)
{
    readColours(in, steps);
    loop.read(in);
    in >> fade >> offsetStyle >> buddy >> repeat >> reverse >> direction;
    correctOldChasePeriod(in.version(), direction, loop, steps.size());
}

void ColourChaseParameters::write(OutStream& out) const
{
    writeColourList(out, steps);
    loop.write(out);
    out << fade << offsetStyle << buddy << repeat << reverse << direction;
}

bool ColourChaseParameters::operator==(const ColourChaseParameters& o) const
{
    return steps == o.steps && loop == o.loop && fade == o.fade && offsetStyle == o.offsetStyle && buddy == o.buddy
        && repeat == o.repeat && reverse == o.reverse && direction == o.direction;
}

void ColourChaseParameters::mergeMixed(const ColourChaseParameters& o)
{
    mergeColourList(steps, o.steps);
    loop.mergeMixed(o.loop);
    merge(fade, o.fade, MixedTime);
    merge(offsetStyle, o.offsetStyle, Mixed32);
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
    merge(reverse, o.reverse, quint8(2));
    merge(direction, o.direction, quint8(3));
}

void ColourChaseParameters::applyEdited(const ColourChaseParameters& e)
{
    applyColourList(steps, e.steps);
    loop.applyEdited(e.loop);
    apply(fade, e.fade, MixedTime);
    apply(offsetStyle, e.offsetStyle, Mixed32);
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
    apply(reverse, e.reverse, quint8(2));
    apply(direction, e.direction, quint8(3));
}

// ---------------------------------------------------------------------------------------------
// Type 7

void ColourOnColourParameters::read(InStream& in)
{
    readColour(in, topColour, 0);
    readColour(in, baseColour, 1);
    loop.read(in);
    in >> buddy >> repeat;
    if (in.version() >= 353)
        in >> offsetStyle;
    else
        offsetStyle = 1;
    in >> shape >> reverse >> pulseWidth >> phase >> invertPulse;
    if (pulseWidth == 0)
        pulseWidth = 100;
}

void ColourOnColourParameters::write(OutStream& out) const
{
    topColour.write(out);
    baseColour.write(out);
    loop.write(out);
    out << buddy << repeat << offsetStyle << shape << reverse << pulseWidth << phase << invertPulse;
}

bool ColourOnColourParameters::operator==(const ColourOnColourParameters& o) const
{
    return topColour == o.topColour && baseColour == o.baseColour && loop == o.loop && buddy == o.buddy
        && repeat == o.repeat && offsetStyle == o.offsetStyle && shape == o.shape && reverse == o.reverse
        && pulseWidth == o.pulseWidth && phase == o.phase && invertPulse == o.invertPulse;
}

void ColourOnColourParameters::mergeMixed(const ColourOnColourParameters& o)
{
    mergeColour(topColour, o.topColour);
    mergeColour(baseColour, o.baseColour);
    loop.mergeMixed(o.loop);
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
    merge(offsetStyle, o.offsetStyle, Mixed32);
    merge(shape, o.shape, quint16(7));
    merge(reverse, o.reverse, quint8(3));
    merge(pulseWidth, o.pulseWidth, Mixed16);
    merge(phase, o.phase, Mixed16);
    merge(invertPulse, o.invertPulse, quint8(2));
}

void ColourOnColourParameters::applyEdited(const ColourOnColourParameters& e)
{
    applyColour(topColour, e.topColour);
    applyColour(baseColour, e.baseColour);
    loop.applyEdited(e.loop);
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
    apply(offsetStyle, e.offsetStyle, Mixed32);
    apply(shape, e.shape, quint16(7));
    apply(reverse, e.reverse, quint8(3));
    apply(pulseWidth, e.pulseWidth, Mixed16);
    apply(phase, e.phase, Mixed16);
    apply(invertPulse, e.invertPulse, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Types 8 and 11

void ColourParameters::read(InStream& in)
{
    readColour(in, colour, 0);
    loop.read(in);
    in >> effectShape >> effectBase >> effectSize >> offsetStyle >> reverse >> buddy >> repeat;
}

void ColourParameters::write(OutStream& out) const
{
    colour.write(out);
    loop.write(out);
    out << effectShape << effectBase << effectSize << offsetStyle << reverse << buddy << repeat;
}

bool ColourParameters::operator==(const ColourParameters& o) const
{
    return colour == o.colour && loop == o.loop && effectShape == o.effectShape && effectBase == o.effectBase
        && effectSize == o.effectSize && offsetStyle == o.offsetStyle && reverse == o.reverse && buddy == o.buddy
        && repeat == o.repeat;
}

void ColourParameters::mergeMixed(const ColourParameters& o)
{
    mergeColour(colour, o.colour);
    loop.mergeMixed(o.loop);
    merge(effectShape, o.effectShape, quint16(7));
    merge(effectBase, o.effectBase, quint16(7));
    merge(effectSize, o.effectSize, Mixed16);
    merge(offsetStyle, o.offsetStyle, Mixed32);
    merge(reverse, o.reverse, quint8(2));
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
}

void ColourParameters::applyEdited(const ColourParameters& e)
{
    applyColour(colour, e.colour);
    loop.applyEdited(e.loop);
    apply(effectShape, e.effectShape, quint16(7));
    apply(effectBase, e.effectBase, quint16(7));
    apply(effectSize, e.effectSize, Mixed16);
    apply(offsetStyle, e.offsetStyle, Mixed32);
    apply(reverse, e.reverse, quint8(2));
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
}

void ColourParameters::setLegacyDefaults()
{
    *this = ColourParameters();
    loop = {true, 1000};
    effectShape = 0;
    effectBase = 128;
    effectSize = 128;
    offsetStyle = 0;
    reverse = 0;
    buddy = 1;
    repeat = 1;
}

void ColourParameters::readLegacyLayout(InStream& in)
{
    quint16 level = 0;
    quint16 temperature = 0;
    in >> level >> temperature;
    loop.read(in);
    in >> effectShape >> effectSize >> offsetStyle >> reverse >> buddy >> repeat;

    colour = RGBData();
    colour.red = colour.green = colour.blue = 255;
    Colour::setTemperature(colour, quint8(std::min<quint16>(temperature, 255)));
    Colour::setMask(colour, quint8(Colour::mask(colour) | 0x17));
    effectBase = level;
    if (effectShape == 0) {
        // Without an effect the level scales the white. Levels are 16-bit, so the products are
        // taken in 64 bits, and a level above full is held at full white.
        const qint64 s = (qint64(level) * 65536) / 255;
        for (quint8* channel : {&colour.red, &colour.green, &colour.blue}) {
            const qint64 scaled = (s * *channel + 32768) >> 16;
            *channel = quint8(std::clamp<qint64>(scaled, 0, 255));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Type 9

void FlickerParameters::read(InStream& in)
{
    readGradient(in, gradient);
    in >> period >> seed >> uniform >> sub >> first >> second >> third;
    if (in.version() >= 57 && in.version() != 62)
        in >> option;
    else
        option = 1;
}

void FlickerParameters::write(OutStream& out) const
{
    writeGradient(out, gradient);
    out << period << seed << uniform << sub << first << second << third << option;
}

bool FlickerParameters::operator==(const FlickerParameters& o) const
{
    return gradient == o.gradient && period == o.period && seed == o.seed && uniform == o.uniform && sub == o.sub
        && first == o.first && second == o.second && third == o.third && option == o.option;
}

void FlickerParameters::mergeMixed(const FlickerParameters& o)
{
    mergeGradient(gradient, o.gradient);
    merge(period, o.period, MixedTime);
    merge(seed, o.seed, Mixed16);
    merge(uniform, o.uniform, quint8(2));
    merge(sub, o.sub, Mixed16);
    merge(first, o.first, Mixed16);
    merge(second, o.second, Mixed16);
    merge(third, o.third, Mixed16);
    merge(option, o.option, quint8(2));
}

void FlickerParameters::applyEdited(const FlickerParameters& e)
{
    applyGradient(gradient, e.gradient);
    apply(period, e.period, MixedTime);
    apply(seed, e.seed, Mixed16);
    apply(uniform, e.uniform, quint8(2));
    apply(sub, e.sub, Mixed16);
    apply(first, e.first, Mixed16);
    apply(second, e.second, Mixed16);
    apply(third, e.third, Mixed16);
    apply(option, e.option, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Type 10

void HueFadeParameters::read(InStream& in)
{
    readColour(in, startColour, 0);
    readColour(in, endColour, 1);
    in >> reverse;
}

void HueFadeParameters::write(OutStream& out) const
{
    startColour.write(out);
    endColour.write(out);
    out << reverse;
}

bool HueFadeParameters::operator==(const HueFadeParameters& o) const
{
    return startColour == o.startColour && endColour == o.endColour && reverse == o.reverse;
}

void HueFadeParameters::mergeMixed(const HueFadeParameters& o)
{
    mergeColour(startColour, o.startColour);
    mergeColour(endColour, o.endColour);
    merge(reverse, o.reverse, quint8(2));
}

void HueFadeParameters::applyEdited(const HueFadeParameters& e)
{
    applyColour(startColour, e.startColour);
    applyColour(endColour, e.endColour);
    apply(reverse, e.reverse, quint8(2));
}

// ---------------------------------------------------------------------------------------------
// Type 12

void BurstParameters::read(InStream& in)
{
    readColour(in, topColour, 0);
    readColour(in, baseColour, 1);
    loop.read(in);
    in >> buddy >> repeat >> shape >> reverse >> phase >> pulseMode >> pulseWidth >> pulseSpeed;
}

void BurstParameters::write(OutStream& out) const
{
    topColour.write(out);
    baseColour.write(out);
    loop.write(out);
    out << buddy << repeat << shape << reverse << phase << pulseMode << pulseWidth << pulseSpeed;
}

bool BurstParameters::operator==(const BurstParameters& o) const
{
    return topColour == o.topColour && baseColour == o.baseColour && loop == o.loop && buddy == o.buddy
        && repeat == o.repeat && shape == o.shape && reverse == o.reverse && phase == o.phase
        && pulseMode == o.pulseMode && pulseWidth == o.pulseWidth && pulseSpeed == o.pulseSpeed;
}

void BurstParameters::mergeMixed(const BurstParameters& o)
{
    mergeColour(topColour, o.topColour);
    mergeColour(baseColour, o.baseColour);
    loop.mergeMixed(o.loop);
    merge(buddy, o.buddy, Mixed16);
    merge(repeat, o.repeat, Mixed16);
    merge(shape, o.shape, quint16(7));
    merge(reverse, o.reverse, quint8(3));
    merge(phase, o.phase, Mixed16);
    merge(pulseMode, o.pulseMode, quint8(2));
    merge(pulseWidth, o.pulseWidth, Mixed16);
    merge(pulseSpeed, o.pulseSpeed, Mixed16);
}

void BurstParameters::applyEdited(const BurstParameters& e)
{
    applyColour(topColour, e.topColour);
    applyColour(baseColour, e.baseColour);
    loop.applyEdited(e.loop);
    apply(buddy, e.buddy, Mixed16);
    apply(repeat, e.repeat, Mixed16);
    apply(shape, e.shape, quint16(7));
    apply(reverse, e.reverse, quint8(3));
    apply(phase, e.phase, Mixed16);
    apply(pulseMode, e.pulseMode, quint8(2));
    apply(pulseWidth, e.pulseWidth, Mixed16);
    apply(pulseSpeed, e.pulseSpeed, Mixed16);
}

// ---------------------------------------------------------------------------------------------
// Type 13

void CrossfadeParameters::read(InStream& in)
{
    readColour(in, startColour, 0);
    readColour(in, endColour, 1);
}

void CrossfadeParameters::write(OutStream& out) const
{
    startColour.write(out);
    endColour.write(out);
}

bool CrossfadeParameters::operator==(const CrossfadeParameters& o) const
{
    return startColour == o.startColour && endColour == o.endColour;
}

void CrossfadeParameters::mergeMixed(const CrossfadeParameters& o)
{
    mergeColour(startColour, o.startColour);
    mergeColour(endColour, o.endColour);
}

void CrossfadeParameters::applyEdited(const CrossfadeParameters& e)
{
    applyColour(startColour, e.startColour);
    applyColour(endColour, e.endColour);
}

// ---------------------------------------------------------------------------------------------
// Type 14

void DirectColourParameters::read(InStream& in)
{
    entries.clear();
    quint16 count = 0;
    in >> count;
    for (quint16 i = 0; i < count; ++i) {
        bool hasValue = false;
        in >> hasValue;
        if (hasValue) {
            Entry entry;
            entry.state = State::Value;
            in >> entry.name >> entry.value;
            entries.push_back(entry);
        }
        in.checkRead();
    }
}

void DirectColourParameters::write(OutStream& out) const
{
    out << quint16(std::min<std::size_t>(entries.size(), 0xFFFF));
    std::size_t written = 0;
    for (const Entry& entry : entries) {
        if (written++ == 0xFFFF)
            break;
        const bool hasValue = entry.state == State::Value;
        out << hasValue;
        if (hasValue)
            out << entry.name << entry.value;
    }
}

void DirectColourParameters::mergeMixed(const DirectColourParameters& o)
{
    std::vector<Entry> merged;
    merged.reserve(o.entries.size() + entries.size());
    std::vector<bool> used(entries.size(), false);
    for (const Entry& theirs : o.entries) {
        Entry result{theirs.name, State::Mixed, 0};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (used[i] || entries[i].name != theirs.name)
                continue;
            used[i] = true;
            const Entry& mine = entries[i];
            if (mine.state == State::Unset)
                result = theirs;
            else if (mine.state == State::Value && theirs.state == State::Value && mine.value == theirs.value)
                result = mine;
            break;
        }
        merged.push_back(result);
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!used[i])
            merged.push_back(Entry{entries[i].name, State::Mixed, 0});
    entries = std::move(merged);
}

void DirectColourParameters::applyEdited(const DirectColourParameters& e)
{
    if (e.entries.empty()) {
        entries.clear();
        return;
    }
    for (const Entry& edit : e.entries) {
        if (edit.state != State::Value)
            continue;
        const auto found =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& x) { return x.name == edit.name; });
        if (found == entries.end())
            entries.push_back(edit);
        else {
            found->state = State::Value;
            found->value = edit.value;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Type 15

void applyStartEnd(qint32& start, qint32& end, qint32 editStart, qint32 editEnd)
{
    const bool startMixed = editStart == MixedTime;
    const bool endMixed = editEnd == MixedTime;
    if (startMixed) {
        if (!endMixed && editEnd < start) {
            start = end = editEnd;
            return;
        }
    } else {
        start = editStart;
    }
    if (!endMixed)
        end = editEnd;
    else if (!startMixed && editStart > end)
        end = editStart;
}

void DmxRecordingParameters::read(InStream& in)
{
    in >> recording;
    loop.read(in);
    in >> start >> end;
}

void DmxRecordingParameters::write(OutStream& out) const
{
    out << recording;
    loop.write(out);
    out << start << end;
}

bool DmxRecordingParameters::operator==(const DmxRecordingParameters& o) const
{
    return recording == o.recording && loop == o.loop && start == o.start && end == o.end;
}

void DmxRecordingParameters::mergeMixed(const DmxRecordingParameters& o)
{
    merge(recording, o.recording, Mixed32);
    loop.mergeMixed(o.loop);
    merge(start, o.start, MixedTime);
    merge(end, o.end, MixedTime);
}

void DmxRecordingParameters::applyEdited(const DmxRecordingParameters& e)
{
    loop.applyEdited(e.loop);
    apply(recording, e.recording, Mixed32);
    applyStartEnd(start, end, e.start, e.end);
}

bool DmxRecordingParameters::contentDiffers(const DmxRecordingParameters& o) const
{
    return recording != o.recording || start != o.start || end != o.end;
}
