// Burst, Wave and their 2-D forms: the raw look entries they compile to over real fixtures of a
// real project, compared byte for byte with the entries the pulse maths gives.

#include "programming/presets/looks/tests/LookTestSupport.h"

#include "programming/presets/ElementTargets.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/WavePresets.h"

#include "programming/StaticPresetRecords.h"

#include <QtGui/QImage>

#include <gmock/gmock.h>

#include <set>

namespace {

using namespace LookTest;

const RGBData Red(255, 0, 0);
const RGBData Black(0, 0, 0);
const RGBData Blue(0, 0, 255);
const RGBData Transparent(0, 0, 0, 0);

BurstParameters burst()
{
    BurstParameters p;
    p.topColour = Black;
    p.baseColour = Red;
    p.loop = {true, 2000}; // cycle 200
    p.buddy = 1;
    p.repeat = 0;
    p.shape = 1; // Sine
    p.pulseWidth = 20;
    p.pulseSpeed = 100;
    return p;
}

class PulsePresets : public LookProject {};

TEST_F(PulsePresets, BurstSendsThePulseAlongTheRow)
{
    const std::vector<quint32> list = fixtures(10);
    const quint32 e3 = elementOf(list[3]);

    // Black over red: only the intensity pulses (falling from full), the colour channels hold red.
    const TimelineEl e = element(12, list, burst());
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const std::vector<Lkel> entries = entriesOf(started(e), e3);
    ASSERT_EQ(entries.size(), 4u);
    const Golden base{e3, target, 0, 0, 0, 255, 1, 0, 14, 0, 200, 255, 150, 33};
    EXPECT_EQ(bytesOf(entries[0]), base.bytes());
    Golden cyan = base;
    cyan.channel = 1;
    cyan.value = 0;
    cyan.flags = 0;
    cyan.amplitude = 0;
    EXPECT_EQ(bytesOf(entries[1]), cyan.bytes());
    Golden magenta = cyan;
    magenta.channel = 2;
    magenta.value = 255;
    EXPECT_EQ(bytesOf(entries[2]), magenta.bytes());
    Golden yellow = magenta;
    yellow.channel = 3;
    EXPECT_EQ(bytesOf(entries[3]), yellow.bytes());
}

TEST_F(PulsePresets, BurstTimingCases)
{
    const std::vector<quint32> list = fixtures(10);
    struct Case {
        const char* name;
        std::function<void(BurstParameters&)> change;
        quint32 element; // fixture index
        quint32 table;
        quint32 flags;   // of channel 0
        quint32 offset;
        quint32 length;
    };
    const std::vector<Case> cases = {
        {"element 3 of 10", [](BurstParameters&) {}, 3, 14, 1, 150, 33},
        {"cosine plays the sine table", [](BurstParameters& p) { p.shape = 2; }, 3, 14, 1, 150, 33},
        {"square doubles the pulse", [](BurstParameters& p) { p.shape = 3; }, 3, 1, 1, 150, 66},
        {"triangle", [](BurstParameters& p) { p.shape = 4; }, 3, 13, 1, 150, 33},
        {"ramp down inverted", [](BurstParameters& p) { p.shape = 6; }, 3, 15, 3, 150, 33},
        {"speed 50 acts as 100", [](BurstParameters& p) { p.pulseSpeed = 50; }, 3, 14, 1, 150, 33},
        {"last element", [](BurstParameters&) {}, 9, 14, 1, 50, 33},
        {"backwards: element 0 lags like element 9", [](BurstParameters& p) { p.reverse = 1; }, 0, 14, 1, 50, 33},
        {"backwards: element 3 lags like element 6", [](BurstParameters& p) { p.reverse = 1; }, 3, 14, 1, 100, 33},
        {"phase shift 90: phase offset 150", [](BurstParameters& p) { p.phase = 90; }, 3, 14, 1, 200, 33},
        // Width in elements over the whole row of 10: 200 x 20 / (10 + 20) = 133.
        {"width in elements", [](BurstParameters& p) { p.pulseMode = 1; }, 0, 14, 1, 200, 133},
        // Repeat 5 with buddy 1: 5 groups, element 3 -> lag 3 x 200 / ((100 + 20) x 5 / 100) = 100.
        {"repeat 5", [](BurstParameters& p) { p.repeat = 5; }, 3, 14, 1, 100, 33},
        // Top transparent: type 8 against nothing, amplitude 1, falling towards the base alone.
        {"top transparent", [](BurstParameters& p) { p.topColour = Transparent; }, 3, 14, 1, 150, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BurstParameters p = burst();
        c.change(p);
        const Look look = started(element(12, list, p));
        const std::optional<Lkel> l = entry(look, elementOf(list[c.element]), 0);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getFxTable(), c.table);
        EXPECT_EQ(l->getFlags(), c.flags);
        EXPECT_EQ(l->getFxPeriod(), 200);
        EXPECT_EQ(l->getFxOffset(), int(c.offset));
        EXPECT_EQ(l->getFxLength(), int(c.length));
        const bool transparent = p.topColour.alpha == 0;
        EXPECT_EQ(l->getType(), transparent ? LKEL_TRANSPARENCY : LKEL_VALUE);
        EXPECT_EQ(l->word2() & 0xFF, transparent ? 1u : 255u);
    }
}

TEST_F(PulsePresets, BurstWithoutAShapeTableOrColoursBuildsNothing)
{
    const std::vector<quint32> list = fixtures(3);
    for (quint16 shape : {0, 5, 9}) {
        BurstParameters p = burst();
        p.shape = shape;
        EXPECT_TRUE(started(element(12, list, p)).entries.empty()) << shape;
    }
    BurstParameters p = burst();
    p.topColour = Transparent;
    p.baseColour = Transparent;
    EXPECT_TRUE(started(element(12, list, p)).entries.empty());
}

TEST_F(PulsePresets, BurstOnInvertedCyanAndColourTemperatureFixtures)
{
    // Blue base, red top.
    const std::vector<quint32> inverted = fixtures(1, ModelKind::InvertedCyan);
    const std::vector<quint32> warm = fixtures(1, ModelKind::ColourTemperature);
    BurstParameters p = burst();
    p.topColour = Red;
    p.baseColour = Blue;
    std::vector<quint32> both = {inverted[0], warm[0]};
    const TimelineEl e = element(12, both, p);
    const Look look = started(e);

    // Cyan: base blue 65536 (off), top red 0: falling, so the direction is set, but the range runs
    // inverted: the direction flips to clear; the start level sits at the inverted range's 0.
    const std::optional<Lkel> cyan = entry(look, elementOf(inverted[0]), 1);
    ASSERT_TRUE(cyan);
    EXPECT_EQ(cyan->getFlags() & 1, 0);
    EXPECT_EQ(cyan->getTarget(), 0); // 65536 on a reversed 0..255 range
    EXPECT_EQ(cyan->word2() & 0xFF, 255u);
    // Yellow: base 0, top 65536: rising, flipped to set by the inverted range.
    const std::optional<Lkel> yellow = entry(look, elementOf(inverted[0]), 3);
    ASSERT_TRUE(yellow);
    EXPECT_EQ(yellow->getFlags() & 1, 1);
    EXPECT_EQ(yellow->getTarget(), 255);

    // The colour temperature fixture takes intensity and temperature only.
    const std::vector<Lkel> entries = entriesOf(look, elementOf(warm[0]));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].getParameterIndex(), 4);
    EXPECT_EQ(entries[1].getTarget(), 128); // 32896 on 0..255
    EXPECT_EQ(entries[1].word2() & 0xFF, 0u); // both colours neutral
}

ColourOnColourParameters wave()
{
    ColourOnColourParameters p;
    p.topColour = Red;
    p.baseColour = Blue;
    p.loop = {true, 2000};
    p.buddy = 0;
    p.repeat = 3;
    p.offsetStyle = 1;
    p.shape = 1;
    p.pulseWidth = 50;
    p.phase = 0;
    return p;
}

TEST_F(PulsePresets, WaveSpreadsItsPhaseOverTheRow)
{
    const std::vector<quint32> list = fixtures(12);
    struct Case {
        const char* name;
        std::function<void(ColourOnColourParameters&)> change;
        quint32 element;
        quint32 table;
        quint32 flags; // without the direction bit
        quint32 offset;
        quint32 length;
    };
    const std::vector<Case> cases = {
        // L = 4; r = 1; m = 50 + 200 - 50 = 200; (200 + 200) mod 200 = 0; 200 - 0.
        {"element 5, repeat 3", [](ColourOnColourParameters&) {}, 5, 14, 0, 200, 100},
        // r = 2; m = 100 + 150; (250 + 200) mod 200 = 50; 200 - 50.
        {"element 6, repeat 3", [](ColourOnColourParameters&) {}, 6, 14, 0, 150, 100},
        {"reverse keeps the offset", [](ColourOnColourParameters& p) { p.reverse = 1; }, 6, 14, 0, 50, 100},
        {"reverse, element 5", [](ColourOnColourParameters& p) { p.reverse = 1; }, 5, 14, 0, 0, 100},
        // In phase: (200 - 50 + 200) mod 200 = 150 for every element, never reversed.
        {"in phase", [](ColourOnColourParameters& p) { p.offsetStyle = 0; }, 7, 14, 0, 150, 100},
        // Repeat 0: L infinite, every m 0 before centring: 150, then 200 - 150 (not reversed).
        {"repeat 0", [](ColourOnColourParameters& p) { p.repeat = 0; }, 7, 14, 0, 50, 100},
        // Ramps are not centred: m = 50, offset 200 - 50.
        {"ramp up", [](ColourOnColourParameters& p) { p.shape = 5; }, 5, 15, 0, 150, 100},
        {"ramp down", [](ColourOnColourParameters& p) { p.shape = 6; }, 5, 15, 2, 150, 100},
        {"invert pulse", [](ColourOnColourParameters& p) { p.invertPulse = 1; }, 5, 14, 8, 200, 100},
        {"square", [](ColourOnColourParameters& p) { p.shape = 3; }, 5, 1, 0, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourOnColourParameters p = wave();
        c.change(p);
        const Look look = started(element(7, list, p));
        const std::optional<Lkel> l = entry(look, elementOf(list[c.element]), 0);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->getFxTable(), c.table);
        EXPECT_EQ(l->getFlags() & ~1u, c.flags);
        EXPECT_EQ(l->getFxPeriod(), 200);
        EXPECT_EQ(l->getFxOffset(), int(c.offset));
        EXPECT_EQ(l->getFxLength(), int(c.length));
        EXPECT_EQ(l->getType(), LKEL_VALUE);
    }
}

TEST_F(PulsePresets, WaveAgainstATransparentBackground)
{
    const std::vector<quint32> list = fixtures(2);
    ColourOnColourParameters p = wave();
    p.baseColour = Transparent;
    const TimelineEl e = element(7, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const quint32 e0 = elementOf(list[0]);
    const std::vector<Lkel> entries = entriesOf(started(e), e0);
    ASSERT_EQ(entries.size(), 4u);
    // Element 0: m = 0 + 150; offset 150 -> 200 - 150 = 50. Red alone: rising (the top is the
    // only colour), amplitude 1.
    const Golden intensity{e0, target, 0, 0, LKEL_TRANSPARENCY, 255, 0, 0, 14, 0, 200, 1, 50, 100};
    EXPECT_EQ(bytesOf(entries[0]), intensity.bytes());
    Golden magenta = intensity;
    magenta.channel = 2;
    EXPECT_EQ(bytesOf(entries[2]), magenta.bytes());
    p.topColour = Transparent;
    EXPECT_TRUE(started(element(7, list, p)).entries.empty());
}

TEST_F(PulsePresets, IconsDrawTheColourPairOverACheckerboardWhenOneIsTransparent)
{
    BurstParameters p = burst();
    p.topColour = Blue;
    const QImage icon = BurstPreset::icon(p, 64, 64).toImage();
    ASSERT_EQ(icon.size(), QSize(64, 64));
    std::set<QRgb> colours;
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4)
            colours.insert(icon.pixel(x, y));
    EXPECT_GT(colours.size(), 4u); // a run between red and blue
    p.topColour = Transparent;
    const QImage see = BurstPreset::icon(p, 64, 64).toImage();
    EXPECT_EQ(qAlpha(see.pixel(0, 0)), 255); // the checkerboard shows through
    EXPECT_FALSE(ColourOnColourPreset::icon(wave(), 64, 64).isNull());
}

TEST_F(PulsePresets, SummariesUseTheSharedFragments)
{
    BurstParameters p = burst();
    p.shape = 9;
    p.topColour = Transparent;
    EXPECT_EQ(BurstPreset::summary(p),
              "Base Colour (255,0,0), Top Colour (transparent), Period 2s, Phase Shift 0, Shape Unknown, "
              "Pulse Width 20%, Pulse Speed 100, Buddy 1, Repeat 0");
    p.pulseMode = 1;
    EXPECT_THAT(BurstPreset::summary(p).toStdString(), testing::HasSubstr("Pulse Width 20,"));
}

} // namespace

namespace {

using namespace LookTest;

// Extreme stored values (the largest period, phase shift, width and speed) build entries without
// arithmetic faults; the entry fields keep what fits.
TEST_F(PulsePresets, ExtremeParametersBuild)
{
    const std::vector<quint32> list = fixtures(3);
    BurstParameters p = burst();
    p.loop = {true, 2000000000};
    p.phase = 65535;
    p.pulseWidth = 65535;
    p.pulseSpeed = 65535;
    p.pulseMode = 1;
    EXPECT_EQ(started(element(12, list, p)).entries.size(), 12u);
    p.loop = {false, 0}; // a count of 0 counts as 1
    EXPECT_EQ(started(element(12, list, p)).entries.size(), 12u);
    ColourOnColourParameters w = wave();
    w.loop = {true, 2000000000};
    w.phase = 65535;
    w.pulseWidth = 65535;
    EXPECT_EQ(started(element(7, list, w)).entries.size(), 12u);
}

} // namespace
