// Chase, Gradient, Colour and Crossfade: their look entries over real fixtures, their look
// sequences and their summaries and icons.

#include "programming/presets/looks/tests/LookTestSupport.h"

#include "programming/presets/ElementTargets.h"
#include "programming/presets/PresetHelpers.h"
#include "programming/presets/looks/ChasePresets.h"
#include "programming/presets/looks/ColourPresets.h"

#include "programming/StaticPresetRecords.h"
#include "programming/TwoDEffectRecords.h"

#include <QtGui/QImage>

#include <gmock/gmock.h>

namespace {

using namespace LookTest;

const RGBData Red(255, 0, 0);
const RGBData DarkRed(128, 0, 0);
const RGBData Green(0, 255, 0);
const RGBData Blue(0, 0, 255);
const RGBData White(255, 255, 255);
const RGBData Transparent(0, 0, 0, 0);

class StepAndColourPresets : public LookProject {};

ColourChaseParameters chase()
{
    ColourChaseParameters p;
    p.steps = {Red, Green, Blue, White};
    p.loop = {true, 2000};
    p.fade = 500;
    p.offsetStyle = 1; // Spread
    p.buddy = 1;
    p.repeat = 0;
    return p;
}

std::vector<qint32> column(const LookSequence& sequence, quint32 channel)
{
    const LookSequence::Steps* steps = sequence.find(channel);
    std::vector<qint32> out;
    if (steps)
        for (quint32 v : *steps)
            out.push_back(qint32(v));
    return out;
}

TEST_F(StepAndColourPresets, ChaseTimingAndRows)
{
    struct Case {
        const char* name;
        quint8 direction;
        quint32 period;
        qint32 fade;
        std::vector<int> rows; // step of each row, the closing row included
        quint32 cycle;
        qint32 fadeRatio;
    };
    const std::vector<Case> cases = {
        {"four steps", 0, 2000, 500, {0, 1, 2, 3, 0}, 200, 8190},
        {"bounce", 2, 2000, 500, {0, 1, 2, 3, 2, 1, 0}, 200, (50 + 33) * 4095 / 33},
        {"backwards keeps the row order", 1, 2000, 0, {0, 1, 2, 3, 0}, 200, 4095},
        {"a 30 ms cycle plays one row", 0, 30, 500, {0, 0}, 3, 4095},
    };
    const std::vector<RGBData> steps = chase().steps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookSequence sequence;
        const std::optional<ChaseTiming> timing =
            ColourChasePreset::sequenceOf(steps, c.direction, true, c.period, c.fade, 10000, sequence);
        ASSERT_TRUE(timing);
        EXPECT_EQ(timing->cycle, c.cycle);
        EXPECT_EQ(timing->fadeRatio, c.fadeRatio);
        for (quint32 channel = 0; channel < 5; ++channel) {
            std::vector<qint32> expected;
            for (int row : c.rows)
                expected.push_back(colourChannelValues(steps[std::size_t(row)])[channel]);
            EXPECT_EQ(column(sequence, channel), expected) << "channel " << channel;
        }
    }
    LookSequence none;
    EXPECT_FALSE(ColourChasePreset::sequenceOf({}, 0, true, 2000, 0, 10000, none));
}

TEST_F(StepAndColourPresets, ChaseGivesEveryGroupASequenceReference)
{
    const std::vector<quint32> list = fixtures(4);
    const TimelineEl e = element(6, list, chase());
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const Look look = started(e);
    ASSERT_EQ(look.sequences.size(), 1u);
    ASSERT_EQ(look.entries.size(), 16u);

    // Spread over 4 groups of a 200-tick cycle: group 1 starts 50 in, counted back from the end.
    const quint32 e1 = elementOf(list[1]);
    const std::vector<Lkel> entries = entriesOf(look, e1);
    ASSERT_EQ(entries.size(), 4u);
    for (quint32 channel = 0; channel < 4; ++channel) {
        // The fade ratio 8190 does not fit the 12-bit field: the entry keeps its largest value.
        const Golden g{e1, target, 0, channel, LKEL_SEQUENCE_REF, 0, 0, 0, 0, 0, 200, 0, 150, 4095};
        EXPECT_EQ(bytesOf(entries[channel]), g.bytes()) << channel;
    }

    ColourChaseParameters p = chase();
    p.reverse = 1;
    p.direction = 1;
    const std::optional<Lkel> reversed = entry(started(element(6, list, p)), e1, 0);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->getFxOffset(), 50);
    EXPECT_EQ(reversed->getFlags(), 2); // backwards plays the sequence inverted

    p.steps.clear();
    const Look empty = started(element(6, list, p));
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_TRUE(empty.sequences.empty());
}

TEST_F(StepAndColourPresets, ChaseOnAColourTemperatureFixtureReadsItsColumn)
{
    const std::vector<quint32> list = fixtures(1, ModelKind::ColourTemperature);
    const std::vector<Lkel> entries = entriesOf(started(element(6, list, chase())), elementOf(list[0]));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].getParameterIndex(), 0);
    EXPECT_EQ(entries[1].getParameterIndex(), 4);
}

TEST_F(StepAndColourPresets, GradientSpreadsItsPositions)
{
    ColourFanParameters p;
    p.gradient.addPoint(0, RGBData(0, 0, 255));
    p.gradient.addPoint(65535, RGBData(255, 128, 0));
    p.buddy = 1;
    const std::vector<quint32> list = fixtures(5);
    const TimelineEl e = element(1, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const Look look = started(e);
    const quint16 positions[] = {0, 16383, 32767, 49151, 65535};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        quint32 intensity = 0;
        const RGBData c = p.gradient.colourAt(positions[i], true, &intensity);
        const quint32 id = elementOf(list[std::size_t(i)]);
        const std::vector<Lkel> entries = entriesOf(look, id);
        ASSERT_EQ(entries.size(), 4u);
        const auto level = [](quint32 fraction) { return (fraction * 255 + 32768) >> 16; };
        const quint32 values[] = {level(intensity), level((255u - c.red) * 65536u / 255u),
                                  level((255u - c.green) * 65536u / 255u), level((255u - c.blue) * 65536u / 255u)};
        for (quint32 channel = 0; channel < 4; ++channel) {
            const Golden g{id, target, 0, channel, 0, values[channel]};
            EXPECT_EQ(bytesOf(entries[channel]), g.bytes()) << channel;
        }
    }
    // One element takes the colour at 0.
    const std::optional<Lkel> single = entry(started(element(1, {list[0]}, p)), elementOf(list[0]), 3);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->getTarget(), 0); // blue: yellow fully on
}

TEST_F(StepAndColourPresets, ColourStaticDimAndBrightDifferOnlyInIntensity)
{
    ColourParameters p;
    p.colour = Red;
    p.loop = {true, 2000};
    const std::vector<quint32> list = fixtures(1);
    const quint32 id = elementOf(list[0]);
    const TimelineEl bright = element(11, list, p);
    const quint32 target = quint32(ElementTargets(bright).targetNumber()) & 0xFFF;
    p.colour = DarkRed;
    const std::vector<Lkel> dim = entriesOf(started(element(11, list, p)), id);
    const std::vector<Lkel> full = entriesOf(started(bright), id);
    ASSERT_EQ(dim.size(), 4u);
    ASSERT_EQ(full.size(), 4u);
    const quint32 values[] = {255, 0, 255, 255};
    for (quint32 channel = 0; channel < 4; ++channel) {
        Golden g{id, target, 0, channel, 0, values[channel]};
        EXPECT_EQ(bytesOf(full[channel]), g.bytes()) << channel;
        if (channel == 0)
            g.value = 128; // 32896 on 0..255
        EXPECT_EQ(bytesOf(dim[channel]), g.bytes()) << channel;
    }
}

TEST_F(StepAndColourPresets, ColourWithAnEffectPlaysTheIntensity)
{
    ColourParameters p;
    p.colour = RGBData(128, 0, 0);
    p.loop = {true, 2000};
    p.effectShape = 1; // Sine: table 4
    p.effectBase = 0;
    p.effectSize = 255;
    p.offsetStyle = 2; // Chaser: the effect lasts cycle / N
    p.buddy = 1;
    const std::vector<quint32> list = fixtures(4, ModelKind::ColourTemperature);
    const TimelineEl e = element(11, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const Look look = started(e);
    const quint32 id = elementOf(list[1]);
    const std::vector<Lkel> entries = entriesOf(look, id);
    ASSERT_EQ(entries.size(), 2u);
    // Group 1 of 4: offset 50, counted back: 150; period 200 / 4 = 50; the whole range deep.
    const Golden intensity{id, target, 0, 0, 0, 0, 0, 0, 4, 0, 200, 255, 150, 50};
    EXPECT_EQ(bytesOf(entries[0]), intensity.bytes());
    const Golden temperature{id, target, 0, 4, 0, 128};
    EXPECT_EQ(bytesOf(entries[1]), temperature.bytes());

    // Once: the once bits; Ramp Down has no table in this family and builds nothing.
    p.offsetStyle = 3;
    const std::optional<Lkel> once = entry(started(element(11, list, p)), id, 0);
    ASSERT_TRUE(once);
    EXPECT_EQ(once->getFxMode(), 1);
    EXPECT_EQ(once->getFxOffset(), 200);
    p.effectShape = 6;
    EXPECT_TRUE(started(element(11, list, p)).entries.empty());
}

TEST_F(StepAndColourPresets, CrossfadeIsOneRampOverTheElement)
{
    CrossfadeParameters p;
    p.startColour = Red;
    p.endColour = Blue;
    const std::vector<quint32> list = fixtures(1);
    const quint32 id = elementOf(list[0]);
    const TimelineEl e = element(13, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const std::vector<Lkel> entries = entriesOf(started(e, 5000), id);
    ASSERT_EQ(entries.size(), 4u);
    // Red (start, the base): cyan 0, magenta 65536, yellow 65536; blue (end): 65536, 65536, 0.
    // Intensity holds; cyan rises the whole range, magenta holds, yellow falls the whole range;
    // the colour channels carry flag bit 4; one ramp of 500 ticks, once.
    const Golden intensity{id, target, 0, 0, 0, 255, 0, 1, 15, 0, 500, 0, 0, 500};
    EXPECT_EQ(bytesOf(entries[0]), intensity.bytes());
    const Golden cyan{id, target, 0, 1, 0, 0, 0x10, 1, 15, 0, 500, 255, 0, 500};
    EXPECT_EQ(bytesOf(entries[1]), cyan.bytes());
    const Golden magenta{id, target, 0, 2, 0, 255, 0x10, 1, 15, 0, 500, 0, 0, 500};
    EXPECT_EQ(bytesOf(entries[2]), magenta.bytes());
    const Golden yellow{id, target, 0, 3, 0, 255, 0x11, 1, 15, 0, 500, 255, 0, 500};
    EXPECT_EQ(bytesOf(entries[3]), yellow.bytes());

    // Against a transparent end the entries stay of type 0.
    p.endColour = Transparent;
    const std::optional<Lkel> faded = entry(started(element(13, list, p), 5000), id, 0);
    ASSERT_TRUE(faded);
    EXPECT_EQ(faded->getType(), LKEL_VALUE);
    EXPECT_EQ(faded->word2() & 0xFF, 1u);
    p.startColour = Transparent;
    EXPECT_TRUE(started(element(13, list, p), 5000).entries.empty());

    EXPECT_EQ(CrossfadePreset::summary(CrossfadeParameters{Red, Transparent}),
              "Start Colour (255,0,0), End Colour (transparent)");
}

TEST_F(StepAndColourPresets, IconsDrawTheirColours)
{
    ColourFanParameters fan;
    fan.gradient.addPoint(0, Red);
    fan.gradient.addPoint(65535, Blue);
    const QImage gradient = ColourGradientPreset::icon(fan, 64, 64).toImage();
    EXPECT_GT(gradient.pixelColor(0, 32).red(), 245);
    EXPECT_GT(gradient.pixelColor(63, 32).blue(), 245);
    EXPECT_GT(gradient.pixelColor(32, 32).red(), 64);
    EXPECT_GT(gradient.pixelColor(32, 32).blue(), 64);

    ColourParameters colour;
    colour.colour = Green;
    EXPECT_EQ(ColourPreset::icon(colour, 64, 64).toImage().pixelColor(10, 10), QColor(0, 255, 0));

    ColourChaseParameters steps = chase();
    const QImage chaseIcon = ColourChasePreset::icon(steps, 64, 64).toImage();
    EXPECT_EQ(chaseIcon.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(chaseIcon.pixelColor(62, 1), QColor(255, 255, 255));

    ColourChase2DParameters chase2D;
    chase2D.steps = {Red, Blue};
    chase2D.contour.kind = ContourParameters::Linear;
    chase2D.contour.repeatCount = 65536;
    const QImage preview = ColourChase2DPreset::preview(chase2D, 16, 16);
    EXPECT_EQ(preview.size(), QSize(16, 16));
    std::set<QRgb> seen;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            seen.insert(preview.pixel(x, y));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(StepAndColourPresets, Chase2DSummary)
{
    ColourChase2DParameters p;
    p.steps = {Red, Blue};
    p.loop = {false, 4};
    p.fade = 1500;
    p.phase = 180;
    p.direction = 2;
    p.reverse = 1;
    EXPECT_THAT(ColourChase2DPreset::summary(p).toStdString(),
                testing::StartsWith("Step 1 (255,0,0), Step 2 (0,0,255), Count 4, Fade 1.5s, Phase Shift 180, "));
    EXPECT_THAT(ColourChase2DPreset::summary(p).toStdString(), testing::EndsWith(", Bounce, Reverse Direction"));
}

} // namespace
