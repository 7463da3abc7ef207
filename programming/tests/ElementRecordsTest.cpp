// The parameter records of the element types through the holder that stores them: round trips,
// multi-selection merges and applies for every type code, and the conversions of old streams.

#include "programming/StaticPresetRecords.h"
#include "programming/TimelineElParameters.h"

#include "ElementRecordCases.h"
#include "ProgrammingTestSupport.h"

#include "nimbet_core/HsiColour.h"

#include <gtest/gtest.h>

using namespace ProgrammingTest;

namespace {

TimelineElParameters roundTripped(const TimelineElParameters& p, Form form)
{
    const Stored stored(form, CurrentStreamVersion, [&](OutStream& out) { p.write(out); });
    TimelineElParameters read;
    stored.read([&](InStream& in) { read.read(in); });
    return read;
}

class EveryElementType : public ::testing::TestWithParam<RecordCase> {};

TEST_P(EveryElementType, DefaultAndFilledRecordsRoundTrip)
{
    const RecordCase& c = GetParam();
    for (Form form : ModelTest::BothForms) {
        SCOPED_TRACE(ModelTest::formName(form));
        const TimelineElParameters plain = defaultOf(c.type);
        ASSERT_TRUE(plain.hasRecord());
        EXPECT_EQ(roundTripped(plain, form), plain);
        const TimelineElParameters filled = filledOf(c);
        EXPECT_NE(filled, plain);
        EXPECT_EQ(roundTripped(filled, form), filled);
    }
}

TEST_P(EveryElementType, MergingEqualRecordsKeepsThem)
{
    const RecordCase& c = GetParam();
    TimelineElParameters edit = filledOf(c);
    edit.mergeMixed(filledOf(c));
    if (c.equalMergeKeeps) {
        EXPECT_EQ(edit, filledOf(c));
    }
    // Applying the merged edit to the elements it came from changes nothing.
    TimelineElParameters target = filledOf(c);
    target.applyEdited(edit);
    EXPECT_EQ(target, filledOf(c));
}

TEST_P(EveryElementType, AWhollyMixedEditChangesNothing)
{
    const RecordCase& c = GetParam();
    // Every field of the filled record differs from the default, so the merge marks them all.
    TimelineElParameters edit = defaultOf(c.type);
    edit.mergeMixed(filledOf(c));
    TimelineElParameters filled = filledOf(c);
    filled.applyEdited(edit);
    TimelineElParameters expected = filledOf(c);
    if (c.afterWhollyMixed)
        c.afterWhollyMixed(expected);
    EXPECT_EQ(filled, expected);
    TimelineElParameters plain = defaultOf(c.type);
    plain.applyEdited(edit);
    EXPECT_EQ(plain, defaultOf(c.type));
}

TEST_P(EveryElementType, AnEditWithEveryFieldSetIsTakenWhole)
{
    const RecordCase& c = GetParam();
    TimelineElParameters target = defaultOf(c.type);
    target.applyEdited(filledOf(c));
    EXPECT_EQ(target, filledOf(c));
}

INSTANTIATE_TEST_SUITE_P(Records, EveryElementType, ::testing::ValuesIn(allRecordCases()),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// ---------------------------------------------------------------------------------------------
// Old streams

TEST(StaticPresetRecords, OldStreamsAreConverted)
{
    struct Case {
        const char* what;
        quint16 version;
        qint32 type;
        std::function<void(OutStream&)> body;
        std::function<void(const TimelineElParameters&)> check;
    };
    const RGBData a(1, 2, 3), b(4, 5, 6);
    const Case cases[] = {
        {"random before reverse", 120, 2,
         [](OutStream& o) { o << false << quint32(3) << quint16(1) << qint32(0) << quint16(0) << quint16(0) << quint16(0) << quint16(0); },
         [&](const TimelineElParameters& p) {
             const auto* r = p.record<RandomColourParameters>();
             EXPECT_EQ(r->reverse, 1);
             ASSERT_EQ(r->colours.size(), 2u); // legacy colours of the element
             EXPECT_EQ(r->colours[1], b);
         }},
        {"rainbow before scale", 28, 3,
         [](OutStream& o) { o << true << quint32(5) << quint32(0) << quint8(0) << quint16(0) << quint16(0) << quint8(0); },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<RainbowParameters>()->scale, 65536u); }},
        {"rainbow with scale", 29, 3,
         [](OutStream& o) { o << true << quint32(5) << quint32(0) << quint8(0) << quint16(0) << quint16(0) << quint8(0) << quint32(9); },
         [&](const TimelineElParameters& p) {
             EXPECT_EQ(p.record<RainbowParameters>()->scale, 9u);
             EXPECT_EQ(p.record<RainbowParameters>()->startColour, a);
         }},
        {"sparkle legacy colours", 350, 5, [](OutStream& o) { o << qint32(100) << quint32(7); },
         [&](const TimelineElParameters& p) {
             EXPECT_EQ(p.record<SparkleParameters>()->sparkColour, a);
             EXPECT_EQ(p.record<SparkleParameters>()->baseColour, b);
         }},
        {"wave pulse 0 and old offset style", 352, 7,
         [&](OutStream& o) {
             a.write(o);
             b.write(o);
             o << true << quint32(5) << quint16(1) << quint16(1) << quint16(2) << quint8(0) << quint16(0)
               << quint16(0) << quint8(0);
         },
         [](const TimelineElParameters& p) {
             EXPECT_EQ(p.record<ColourOnColourParameters>()->pulseWidth, 100);
             EXPECT_EQ(p.record<ColourOnColourParameters>()->offsetStyle, 1u);
             EXPECT_EQ(p.record<ColourOnColourParameters>()->shape, 2);
         }},
        {"flicker of version 62", 62, 9,
         [](OutStream& o) {
             Model::writeRecord(o, ColourGradient());
             o << qint32(10) << quint16(1) << quint8(0) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
         },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<FlickerParameters>()->option, 1); }},
        {"flicker of version 57", 101, 9,
         [](OutStream& o) {
             Model::writeRecord(o, ColourGradient());
             o << qint32(10) << quint16(1) << quint8(0) << quint16(0) << quint16(0) << quint16(0) << quint16(0)
               << quint8(0);
         },
         [](const TimelineElParameters& p) { EXPECT_EQ(p.record<FlickerParameters>()->option, 0); }},
        {"stored type 0", 200, 0, [](OutStream&) {},
         [](const TimelineElParameters& p) {
             ASSERT_EQ(p.type(), 11);
             const auto* r = p.record<ColourParameters>();
             EXPECT_TRUE(r->loop.byPeriod);
             EXPECT_EQ(r->loop.periodOrCount, 1000u);
             EXPECT_EQ(r->effectBase, 128);
             EXPECT_EQ(r->effectSize, 128);
             EXPECT_EQ(r->buddy, 1);
             EXPECT_EQ(r->repeat, 1);
             EXPECT_EQ(r->colour, RGBData());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimelineElParameters p = readStoredParameters(c.version, c.type, {a, b}, c.body);
        ASSERT_EQ(p.type(), c.type == 0 ? 11 : c.type);
        c.check(p);
    }
}

TEST(StaticPresetRecords, OldBouncingChasePeriods)
{
    struct Case {
        quint16 version;
        quint8 direction;
        bool byPeriod;
        int colours;
        quint32 stored;
        quint32 read;
    } cases[] = {
        {57, 2, true, 4, 1000, 1500},   {62, 2, true, 4, 1000, 1500},  {58, 2, true, 4, 1000, 1000},
        {57, 1, true, 4, 1000, 1000},   {57, 2, false, 4, 1000, 1000}, {57, 2, true, 1, 1000, 1000},
        {57, 2, true, 0, 1000, 1000},   // no colours: nothing to rescale, no division by zero
        {57, 2, true, 4, 0xF0000000u, 0xFFFFFFFEu}, // too long for 32 bits: held at the longest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.colours << " " << c.stored);
        const RGBDataList colours(std::size_t(c.colours), RGBData(1, 1, 1));
        const TimelineElParameters p = readStoredParameters(c.version, 6, colours, [&](OutStream& o) {
            o << c.byPeriod << c.stored << qint32(0) << quint32(0) << quint16(0) << quint16(0) << quint8(0)
              << c.direction;
        });
        EXPECT_EQ(p.record<ColourChaseParameters>()->loop.periodOrCount, c.read);
    }
}

TEST(StaticPresetRecords, OldWhiteIsScaledByItsLevel)
{
    struct Case {
        quint16 level, temperature, shape;
        quint8 rgb, temp;
    } cases[] = {
        {255, 100, 0, 255, 100}, {128, 300, 0, 128, 255}, {0, 0, 0, 0, 0},
        {128, 10, 1, 255, 10},   // with an effect the level goes to the effect base only
        {65535, 10, 0, 255, 10}, // a 16-bit level past full: wide arithmetic, held at full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.shape);
        const TimelineElParameters p = readStoredParameters(110, 8, {}, [&](OutStream& o) {
            o << c.level << c.temperature << true << quint32(500) << c.shape << quint16(3) << quint32(0)
              << quint8(0) << quint16(1) << quint16(1);
        });
        const auto* r = p.record<ColourParameters>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->colour.red, c.rgb);
        EXPECT_EQ(r->colour.blue, c.rgb);
        EXPECT_EQ(Colour::temperature(r->colour), c.temp);
        EXPECT_EQ(Colour::mask(r->colour), 0x1F);
        EXPECT_EQ(r->effectBase, c.level);
        EXPECT_EQ(r->effectSize, 3);
        EXPECT_EQ(r->loop.periodOrCount, 500u);
    }
}

// ---------------------------------------------------------------------------------------------
// Random colours

TEST(RandomColours, TheDrawIsTheSameEverywhere)
{
    MinimalStandardRandom raw(7);
    EXPECT_EQ(raw.next(), 337897u);
    EXPECT_EQ(raw.next(), 1278240558u);
    MinimalStandardRandom hues(7);
    EXPECT_EQ(hues.draw(4096, 61440), 55267u);
    EXPECT_EQ(hues.draw(4096, 61440), 24603u);
    EXPECT_EQ(hues.draw(4096, 61440), 19529u);

    RandomColourParameters r;
    r.colours = {RGBData(200, 40, 40)};
    r.steps = 4;
    r.seed = 7;
    r.generate();
    ASSERT_EQ(r.colours.size(), 4u);
    unsigned int hue = 0, sat = 0, in = 0;
    rgbToHsi(200, 40, 40, hue, sat, in);
    const unsigned int hueSteps[] = {55267, 24603, 19529};
    const quint8 temperatures[] = {105, 150, 132};
    for (int i = 1; i < 4; ++i) {
        hue = (hue + hueSteps[i - 1]) % 65536;
        unsigned int red = 0, green = 0, blue = 0;
        hsiToRgb(hue, sat, in, red, green, blue);
        EXPECT_EQ(r.colours[i].red, red);
        EXPECT_EQ(r.colours[i].green, green);
        EXPECT_EQ(r.colours[i].blue, blue);
        EXPECT_EQ(Colour::temperature(r.colours[i]), temperatures[i - 1]);
        EXPECT_EQ(Colour::mask(r.colours[i]), 0x1F);
    }
    RandomColourParameters zeroSeed = r, oneSeed = r;
    zeroSeed.seed = 0;
    oneSeed.seed = 1;
    zeroSeed.generate();
    oneSeed.generate();
    EXPECT_EQ(zeroSeed.colours, oneSeed.colours);
}

TEST(RandomColours, StepsCutOrKeepTheList)
{
    RandomColourParameters r;
    r.colours = {RGBData(1, 2, 3), RGBData(4, 5, 6)};
    r.steps = 1;
    r.generate();
    EXPECT_EQ(r.colours, RGBDataList{RGBData(1, 2, 3)});
    r.steps = 0;
    r.generate();
    EXPECT_TRUE(r.colours.empty());
}

TEST(RandomColours, MergeLooksAtTheFirstColoursOnly)
{
    RandomColourParameters a, b;
    a.colours = {RGBData(1, 2, 3), RGBData(9, 9, 9)};
    b.colours = {RGBData(1, 2, 3), RGBData(8, 8, 8), RGBData(7, 7, 7)};
    a.mergeMixed(b);
    EXPECT_EQ(Colour::mask(a.colours.front()), 0x1F);
    b.colours.front().green = 200;
    a.mergeMixed(b);
    EXPECT_EQ(Colour::mask(a.colours.front()), 0x1D);
}

TEST(RandomColours, AnEditOfTheStartColourRegeneratesTheList)
{
    RandomColourParameters target;
    target.colours = {RGBData(200, 0, 0)};
    target.steps = 3;
    target.seed = 5;
    target.generate();
    RandomColourParameters edit = target;
    RandomColourParameters other = target;
    other.seed = 6;
    edit.mergeMixed(other);
    edit.colours.front() = RGBData(0, 0, 200);
    target.applyEdited(edit);
    EXPECT_EQ(target.seed, 5);
    RandomColourParameters expected;
    expected.colours = {RGBData(0, 0, 200)};
    expected.steps = 3;
    expected.seed = 5;
    expected.generate();
    EXPECT_EQ(target.colours, expected.colours);
}

// ---------------------------------------------------------------------------------------------
// Direct colours and recordings

TEST(StaticPresetRecords, DirectColourEntries)
{
    using E = DirectColourParameters::Entry;
    using S = DirectColourParameters::State;
    DirectColourParameters d;
    d.entries = {E{"Red", S::Value, 10}, E{"Green", S::Unset, 0}, E{"Blue", S::Value, 30}};
    const Stored stored(Form::Binary, CurrentStreamVersion, [&](OutStream& out) { d.write(out); });
    const auto read = stored.readFields<DirectColourParameters>();
    EXPECT_EQ(read.entries, (std::vector<E>{E{"Red", S::Value, 10}, E{"Blue", S::Value, 30}}));

    DirectColourParameters edit;
    edit.entries = {E{"Red", S::Value, 10}, E{"Blue", S::Value, 31}, E{"White", S::Unset, 0}};
    DirectColourParameters other;
    other.entries = {E{"Amber", S::Value, 1}, E{"Red", S::Value, 10}, E{"Blue", S::Value, 30}, E{"White", S::Value, 5}};
    edit.mergeMixed(other);
    EXPECT_EQ(edit.entries, (std::vector<E>{E{"Amber", S::Mixed, 0}, E{"Red", S::Value, 10}, E{"Blue", S::Mixed, 0},
                                            E{"White", S::Value, 5}}));

    DirectColourParameters target;
    target.entries = {E{"Red", S::Value, 1}, E{"Amber", S::Value, 2}};
    target.applyEdited(edit);
    EXPECT_EQ(target.entries,
              (std::vector<E>{E{"Red", S::Value, 10}, E{"Amber", S::Value, 2}, E{"White", S::Value, 5}}));
    target.applyEdited(DirectColourParameters());
    EXPECT_TRUE(target.entries.empty());
}

TEST(StaticPresetRecords, RecordingEditsKeepStartBeforeEnd)
{
    constexpr qint32 M = 0x7FFFFFFF;
    struct Case {
        qint32 start, end, editStart, editEnd, newStart, newEnd;
    } cases[] = {
        {1000, 2000, M, 500, 500, 500},   {1000, 2000, M, 1500, 1000, 1500}, {1000, 2000, 2500, M, 2500, 2500},
        {1000, 2000, 1500, M, 1500, 2000}, {1000, 2000, M, M, 1000, 2000},    {1000, 2000, 100, 200, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.editStart << " " << c.editEnd);
        DmxRecordingParameters target;
        target.start = c.start;
        target.end = c.end;
        DmxRecordingParameters edit;
        edit.recording = 0xFFFFFFFF;
        edit.loop.periodOrCount = 0xFFFFFFFF;
        edit.start = c.editStart;
        edit.end = c.editEnd;
        target.applyEdited(edit);
        EXPECT_EQ(target.start, c.newStart);
        EXPECT_EQ(target.end, c.newEnd);
    }
    DmxRecordingParameters a, b = a;
    b.loop.periodOrCount = 9;
    EXPECT_FALSE(a.contentDiffers(b));
    b.end = 4;
    EXPECT_TRUE(a.contentDiffers(b));
}

} // namespace
