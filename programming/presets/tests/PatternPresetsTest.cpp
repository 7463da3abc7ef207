// The pattern look presets (tiles, flicker, hue, random, sparkle, strobe, 2-D gradient, text and
// live video) compiled through the cue compiler over small fixture models in a real project
// database, with their layouts, icons and summaries.

#include "programming/presets/CueCompiler.h"
#include "programming/presets/FlickerPreset.h"
#include "programming/presets/Gradient2DPreset.h"
#include "programming/presets/HuePresets.h"
#include "programming/presets/LookAccumulator.h"
#include "programming/presets/LookTargets.h"
#include "programming/presets/LookPresetsPatterns.h"
#include "programming/presets/SparkleStrobePresets.h"
#include "programming/presets/TextVideoPresets.h"
#include "programming/presets/TilesPreset.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/ColourGradient.h"
#include "programming/TimelineFragment.h"

#include <QtGui/QImage>

#include <gmock/gmock.h>

#include <cstring>
#include <set>

namespace {

constexpr std::array<qint32, 11> PatternTypes{214, 9, 10, 3, 201, 2, 5, 4, 202, 208, 205};

struct ModelShape {
    bool colour = true;
    bool invertedColour = false;
    bool temperature = false;
};

Parameter channel(quint16 offset, bool reversed = false)
{
    Parameter p;
    p.type = Parameter::Ltp8;
    p.offset = offset;
    p.ranges.push_back({0, 255, QString(), quint16(ParamRange::DefaultRange | (reversed ? ParamRange::Reversed : 0)), 0});
    return p;
}

// Elements with intensity, optionally cyan, magenta and yellow (inverted: the colour ranges run
// from 255 down to 0) and a colour-temperature function.
FixtureModel colourModel(quint16 count, ModelShape shape)
{
    const quint16 channels = quint16(1 + (shape.colour ? 3 : 0) + (shape.temperature ? 1 : 0));
    FixtureModel m = ModelTest::barModel(count, channels);
    for (FixtureModelElement& e : m.elements) {
        quint16 offset = 0;
        e.parameters.emplace(FixtureFunction::Intensity, channel(offset++));
        if (shape.colour) {
            for (quint32 f = 1; f <= 3; ++f)
                e.parameters.emplace(f, channel(offset++, shape.invertedColour));
            e.flags |= FixtureModelElement::ColourMixFlag;
        }
        if (shape.temperature)
            e.parameters.emplace(FixtureFunction::ColourTemperature, channel(offset++));
    }
    return m;
}

RGBData rgb(quint8 r, quint8 g, quint8 b)
{
    return RGBData(r, g, b, 255, RGBData::CompleteColour);
}

RGBData transparent()
{
    return RGBData(0, 0, 0, 0, RGBData::CompleteColour);
}

// The entry's second word as stored (bytes 8 to 11).
quint32 word1(const Lkel& lkel)
{
    static_assert(sizeof(Lkel) == 20);
    quint32 word = 0;
    std::memcpy(&word, reinterpret_cast<const char*>(&lkel) + 8, sizeof word);
    return word;
}

std::vector<Lkel> onChannel(const Look& look, quint8 channel)
{
    std::vector<Lkel> out;
    for (const Lkel& l : look.entries)
        if (l.getParameterIndex() == channel)
            out.push_back(l);
    return out;
}

class PatternPresets : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ModelTest::ProjectDatabase::SetUp();
        registerLookPresetsPatterns();
    }
    void TearDown() override
    {
        for (qint32 type : PatternTypes)
            LookPresets::registerModule(type, {});
        setTilesLayoutFunction({});
        ModelTest::ProjectDatabase::TearDown();
    }

    // Fixtures of one model, each of `elements` elements.
    std::vector<quint32> fixtures(int count, ModelShape shape = {}, quint16 elements = 1)
    {
        const quint32 model = addModel(colourModel(elements, shape));
        std::vector<quint32> list;
        for (int i = 0; i < count; ++i)
            list.push_back(addFixture(model));
        return list;
    }
    quint32 elementOf(quint32 fixtureId, int index = 0)
    {
        return fixture(fixtureId)->getElementIds()[std::size_t(index)];
    }

    // A width x height matrix with one single-element fixture on every cell, row by row.
    quint32 matrix(qint32 width, qint32 height, ModelShape shape = {})
    {
        const std::vector<quint32> list = fixtures(width * height, shape);
        PixelMatrix m;
        m.setSize(QSize(width, height));
        for (qint32 y = 0; y < height; ++y)
            for (qint32 x = 0; x < width; ++x) {
                PixmatFixtureInfo item;
                item.fixtureId = list[std::size_t(y * width + x)];
                item.position = {x, y};
                m.addItem(item);
            }
        const quint32 id = add(PixelMatrix::ArrayId, m);
        m_matrixFixtures = list;
        return id;
    }

    template <class R>
    TimelineEl element(qint32 type, const std::vector<quint32>& fixtureIds, const std::function<void(R&)>& set)
    {
        TimelineEl e;
        e.setType(type);
        for (quint32 f : fixtureIds)
            e.linkedRows.insert(makeRowKey(RowKind::Fixture, quint16(f)));
        set(*e.parameters.record<R>());
        return e;
    }
    template <class R>
    TimelineEl matrixElement(qint32 type, quint32 matrixId, const std::function<void(R&)>& set)
    {
        TimelineEl e;
        e.setType(type);
        e.linkedRows.insert(makeRowKey(RowKind::PixelMatrix, quint16(matrixId)));
        set(*e.parameters.record<R>());
        return e;
    }

    Look build(const TimelineEl& e, qint32 durationMs = 10000, qint32 start = 0)
    {
        LookAccumulator accumulator;
        CueCompiler::addStart(TimelineFragment(e, TimelineFragment::NoFrameArray, start, start + durationMs, 0, 0),
                              accumulator, 0);
        return accumulator.toLook(0);
    }

    std::vector<quint32> m_matrixFixtures;
};

// ---------------------------------------------------------------------------------------------
// Tiles

TilesParameters tiles(quint8 width, quint8 height, quint8 splits = 0)
{
    TilesParameters p;
    p.gradient.addPoint(0, rgb(255, 0, 0));
    p.gradient.addPoint(65535, rgb(0, 0, 255));
    p.loop = {true, 2000};
    p.fade = 100;
    p.steps = 4;
    p.option = 3;
    p.tileWidth = width;
    p.tileHeight = height;
    p.tileSplits = splits;
    p.seed = 7;
    return p;
}

TEST(TilesLayout, GridTableAndTiming)
{
    struct Case {
        const char* name;
        TilesParameters p;
        qint32 duration, width, height;
        qint32 columns, rows;
        quint32 table;
        qint32 cycle, steps, hold;
    };
    TilesParameters shortCycle = tiles(3, 3);
    shortCycle.loop = {true, 30}; // 3 ticks, 4 steps
    TilesParameters zeroSize = tiles(0, 0);
    TilesParameters longFade = tiles(3, 3);
    longFade.fade = 900;
    TilesParameters countZero = tiles(3, 3);
    countZero.loop = {false, 0};
    TilesParameters noSteps = tiles(3, 3);
    noSteps.steps = 0;
    const Case cases[] = {
        {"3x3 tiles on 10x10", tiles(3, 3), 0, 10, 10, 4, 4, 28, 200, 4, 3276},
        {"cycle shorter than the steps", shortCycle, 0, 10, 10, 4, 4, 28, 3, 1, 4095},
        {"tile size 0 counts as 1", zeroSize, 0, 4, 2, 4, 2, 15, 200, 4, 3276},
        {"fade longer than a step holds 0", longFade, 0, 10, 10, 4, 4, 28, 200, 4, 0},
        {"count 0 counts as 1", countZero, 5000, 10, 10, 4, 4, 28, 500, 4, 3767},
        {"step count 0 plays one step", noSteps, 0, 10, 10, 4, 4, 28, 200, 1, 3890},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto l = TilesPreset::layout(c.p, c.duration, c.width, c.height);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->columns, c.columns);
        EXPECT_EQ(l->rows, c.rows);
        EXPECT_EQ(l->tableSize, c.table);
        EXPECT_EQ(l->table.size(), c.table);
        EXPECT_EQ(l->cycle, c.cycle);
        EXPECT_EQ(l->steps, c.steps);
        EXPECT_EQ(l->hold, c.hold);
        ASSERT_EQ(l->colours.size(), 3u);
        EXPECT_EQ(l->colours[0].size(), std::size_t(c.steps));
    }
}

TEST(TilesLayout, SameSeedSameLayoutAndUnsplitTilesShareOneEntry)
{
    const TilesParameters p = tiles(3, 3);
    const auto a = TilesPreset::layout(p, 0, 10, 10);
    const auto b = TilesPreset::layout(p, 0, 10, 10);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->table, b->table);
    EXPECT_EQ(a->colours, b->colours);
    TilesParameters other = p;
    other.seed = 8;
    EXPECT_NE(TilesPreset::layout(other, 0, 10, 10)->table, a->table);

    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const auto i = TilesPreset::tileIndex(*a, x, y);
            ASSERT_TRUE(i);
            const quint32 d = quint32(x / 3);
            const quint32 f = quint32(y / 3);
            EXPECT_EQ(*i, f + (d + f) * (d + f + 1) / 2);
        }
    EXPECT_FALSE(TilesPreset::tileIndex(*a, 12, 0));
    EXPECT_FALSE(TilesPreset::tileIndex(*a, 0, 12));
}

TEST(TilesLayout, SplitTilesStayInsideTheTable)
{
    const TilesParameters p = tiles(8, 8, 3);
    const auto l = TilesPreset::layout(p, 0, 64, 64);
    ASSERT_TRUE(l);
    std::set<quint32> used;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto i = TilesPreset::tileIndex(*l, x, y);
            ASSERT_TRUE(i);
            ASSERT_LT(*i, l->tableSize);
            used.insert(*i);
        }
    // Some tiles split, so more table entries are in use than the 64 whole tiles.
    EXPECT_GT(used.size(), 64u);
}

TEST(TilesLayout, ThePlayerLayoutSharesTheCompiledTableAndColours)
{
    const TilesParameters p = tiles(4, 2);
    const TilesLayout player = TilesPreset::computeTilesLayout(p, 10000);
    EXPECT_EQ(player.width, TilesPreset::PlayerGrid * 4);
    EXPECT_EQ(player.height, TilesPreset::PlayerGrid * 2);
    EXPECT_EQ(player.xTiles, TilesPreset::PlayerGrid);
    EXPECT_EQ(player.yTiles, TilesPreset::PlayerGrid);
    EXPECT_EQ(player.period, 200u);
    EXPECT_EQ(player.fade, 3276u);
    EXPECT_EQ(player.stepCount, 4);
    const quint32 d = 2 * TilesPreset::PlayerGrid;
    EXPECT_EQ(player.tileCount, d * (d - 1) / 2);
    ASSERT_EQ(player.randoms.size(), player.tileCount);
    ASSERT_EQ(player.sequences.size(), 3u);
    // The same seed gives the same draws whatever the matrix: the compiled table of a smaller
    // matrix is the start of the player's.
    const auto compiled = TilesPreset::layout(p, 10000, 10, 10);
    ASSERT_TRUE(compiled);
    for (std::size_t i = 0; i < compiled->table.size(); ++i)
        ASSERT_EQ(player.randoms[i], compiled->table[i]);
    for (std::size_t k = 0; k < 3; ++k)
        ASSERT_EQ(player.sequences[k].size(), 4u);
    // A gradient from red to blue holds only full-brightness colours: the player's are the same.
    EXPECT_EQ(player.sequences[0][0].red, compiled->colours[0][0].red);
    EXPECT_EQ(player.sequences[0][0].blue, compiled->colours[0][0].blue);
}

TEST_F(PatternPresets, TilesCompileOneSequenceReferencePerChannelAndRepeat)
{
    const quint32 m = matrix(4, 4, {true, false, true});
    const TimelineEl e = matrixElement<TilesParameters>(214, m, [](TilesParameters& p) { p = tiles(2, 2); });
    const Look a = build(e);
    const Look b = build(e);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.sequences.size(), 3u);
    // Every sequence is closed: five channels of 4 + 1 steps.
    for (const LookSequence& s : a.sequences) {
        ASSERT_EQ(s.steps().size(), 5u);
        for (const auto& [channel, steps] : s.steps()) {
            ASSERT_EQ(steps.size(), 5u);
            EXPECT_EQ(steps.front(), steps.back());
        }
    }
    // 16 pixels x 5 channels, all sequence references with the tile's timing.
    ASSERT_EQ(a.entries.size(), 80u);
    const auto l = TilesPreset::layout(tiles(2, 2), 10000, 4, 4);
    for (const Lkel& lkel : a.entries) {
        EXPECT_EQ(lkel.getType(), LKEL_SEQUENCE_REF);
        EXPECT_EQ(lkel.getFxPeriod(), 200);
        EXPECT_EQ(lkel.rawFxLength(), 3276);
        EXPECT_LT(lkel.getSequenceRef(), 3);
    }
    // The four pixels of one tile share sequence and phase.
    std::map<quint16, std::pair<quint16, int>> byElement;
    for (const Lkel& lkel : onChannel(a, 0))
        byElement[lkel.getElementIndex()] = {lkel.getSequenceRef(), lkel.getFxOffset()};
    const auto at = [&](int x, int y) { return byElement.at(quint16(elementOf(m_matrixFixtures[std::size_t(y * 4 + x)]))); };
    EXPECT_EQ(at(0, 0), at(1, 1));
    EXPECT_EQ(at(2, 0), at(3, 1));
    const quint16 v = l->table[0];
    EXPECT_EQ(at(0, 0).first, v % 3);
    EXPECT_EQ(at(0, 0).second, int((200 * qint64(v) / 65535) % 200));
}

TEST_F(PatternPresets, TilesWithoutSequencesBuildNothing)
{
    const quint32 m = matrix(2, 2);
    const TimelineEl e = matrixElement<TilesParameters>(214, m, [](TilesParameters& p) {
        p = tiles(2, 2);
        p.option = 0;
    });
    const Look look = build(e);
    EXPECT_TRUE(look.entries.empty());
    EXPECT_TRUE(look.sequences.empty());
}

TEST_F(PatternPresets, RegisteringInstallsTheTilesLayoutInTheEngine)
{
    // SetUp registered the presets: the engine's tiles player takes the preset's layout.
    TimelineEl e;
    e.setType(214);
    *e.parameters.record<TilesParameters>() = tiles(3, 3);
    const auto made = buildMediaInitParams(MediaTarget{214, 4000, &e.parameters}, 100, 50, -1);
    const auto* record = dynamic_cast<const TilesMediaPlayerInitParams*>(made.get());
    ASSERT_TRUE(record);
    const TilesLayout layout = TilesPreset::computeTilesLayout(tiles(3, 3), 4000);
    EXPECT_EQ(record->xTiles, layout.xTiles);
    EXPECT_EQ(record->tileCount, layout.tileCount);
    EXPECT_EQ(record->randoms, layout.randoms);
    EXPECT_EQ(record->sequences, layout.sequences);
    EXPECT_EQ(record->period, 200u);
    EXPECT_EQ(record->sequenceCount, 3);

    // A tile size of 0 plays as one pixel, as it compiles.
    *e.parameters.record<TilesParameters>() = tiles(0, 0);
    const auto zero = buildMediaInitParams(MediaTarget{214, 4000, &e.parameters}, 100, 50, -1);
    const auto* one = dynamic_cast<const TilesMediaPlayerInitParams*>(zero.get());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->tileWidth, 1);
    EXPECT_EQ(one->tileHeight, 1);
    EXPECT_EQ(one->xTiles, TilesPreset::PlayerGrid);
}

// ---------------------------------------------------------------------------------------------
// Flicker

FlickerParameters flicker(bool uniform)
{
    FlickerParameters p;
    p.gradient.addPoint(0, rgb(128, 0, 0));
    p.gradient.addPoint(65535, rgb(128, 64, 0));
    p.period = 1001;
    p.seed = 3;
    p.uniform = uniform ? 1 : 0;
    p.sub = 0x111;
    p.first = 0x122;
    p.second = 0x133;
    p.third = 0x144;
    return p;
}

// The phase as stored: bits 0 to 3 beside the type, 4 to 11 in bits 5 to 12 of the second word,
// 12 to 15 in its bits 16 to 19.
quint32 phaseOf(const Lkel& l)
{
    quint64 word0 = 0;
    std::memcpy(&word0, &l, sizeof word0);
    const quint32 w1 = word1(l);
    return quint32((word0 >> 44) & 0xF) | ((w1 >> 5) & 0xFF) << 4 | ((w1 >> 16) & 0xF) << 12;
}

TEST_F(PatternPresets, FlickerPhasesRepeatAndUniformSharesOne)
{
    const std::vector<quint32> list = fixtures(4, {true, false, true});
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform);
        const TimelineEl e = element<FlickerParameters>(9, list, [uniform](FlickerParameters& p) { p = flicker(uniform); });
        const Look a = build(e);
        EXPECT_EQ(a, build(e));
        const std::vector<Lkel> intensity = onChannel(a, 0);
        ASSERT_EQ(intensity.size(), 4u);
        std::set<quint32> phases;
        for (const Lkel& l : intensity) {
            EXPECT_EQ(l.getType(), LKEL_FLICKER);
            EXPECT_EQ(l.getFxPeriod(), 500);
            // Byte 12 carries `sub`, then first, second and third.
            EXPECT_EQ(l.word2(), 0x44332211u);
            phases.insert(phaseOf(l));
        }
        EXPECT_EQ(phases.size(), uniform ? 1u : 4u);
        // The colour follows the sequence on channels 1 to 4 with the same phase and bytes.
        for (quint8 c = 1; c <= 4; ++c) {
            const std::vector<Lkel> colour = onChannel(a, c);
            ASSERT_EQ(colour.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(colour[i].getType(), LKEL_FLICKER_COLOUR);
                EXPECT_EQ(colour[i].getSequenceRef(), 0);
                EXPECT_EQ(phaseOf(colour[i]), phaseOf(intensity[i]));
                EXPECT_EQ(colour[i].word2(), 0x44332211u);
            }
        }
    }
}

TEST_F(PatternPresets, FlickerBrightensADimGradientAndDimsTheIntensity)
{
    const std::vector<quint32> list = fixtures(1);
    const TimelineEl e = element<FlickerParameters>(9, list, [](FlickerParameters& p) { p = flicker(true); });
    const Look look = build(e);
    ASSERT_EQ(look.sequences.size(), 1u);
    const LookSequence::Steps* red = look.sequences[0].find(1);
    ASSERT_TRUE(red);
    ASSERT_EQ(red->size(), 20u); // not closed
    // Red 128 is the brightest sample: raised to 128 x 65536 / 32897 = 254 of 255, so cyan is
    // (255 - 254) x 65536 / 255 at every step.
    for (quint32 v : *red)
        EXPECT_EQ(v, 257u);
    const LookSequence::Steps* green = look.sequences[0].find(2);
    EXPECT_EQ(green->front(), 65536u);
    EXPECT_LT(green->back(), 65536u);
    // Intensity 128 / 255 of the element's range.
    EXPECT_EQ(onChannel(look, 0).front().getTarget(), 128);
}

TEST_F(PatternPresets, FlickerUpperHalfSamplesTheUpperHalf)
{
    const std::vector<quint32> list = fixtures(1);
    const TimelineEl lower = element<FlickerParameters>(9, list, [](FlickerParameters& p) {
        p = flicker(true);
        p.gradient = ColourGradient();
        p.gradient.addPoint(0, rgb(0, 0, 255));
        p.gradient.addPoint(32767, rgb(0, 0, 255));
        p.gradient.addPoint(65535, rgb(255, 0, 0));
    });
    TimelineEl upper = lower;
    upper.parameters.record<FlickerParameters>()->option = 1;
    const Look a = build(lower);
    const Look b = build(upper);
    // Lower: the first half of the steps are pure blue; upper: the first step is pure blue and the
    // last pure red.
    EXPECT_EQ(a.sequences[0].find(3)->at(5), 0u);
    EXPECT_EQ(b.sequences[0].find(3)->front(), 0u);
    EXPECT_EQ(b.sequences[0].find(1)->back(), 0u);
    EXPECT_EQ(b.sequences[0].find(3)->back(), 65536u);
    EXPECT_NE(a.sequences[0].find(3)->at(10), b.sequences[0].find(3)->at(10));
}

// ---------------------------------------------------------------------------------------------
// Hue presets

TEST_F(PatternPresets, HueFadeCycleOffsetAndStaticColour)
{
    const std::vector<quint32> list = fixtures(1, {true, false, true});
    struct Case {
        const char* name;
        RGBData start, end;
        bool reverse;
        qint32 duration;
        int cycle, offset;
        bool invert;
    };
    const Case cases[] = {
        {"red to cyan", rgb(255, 0, 0), rgb(0, 255, 255), false, 10000, 2000, 0, false},
        {"red to cyan backwards", rgb(255, 0, 0), rgb(0, 255, 255), true, 10000, 2000, 0, true},
        {"shorter than a tick", rgb(255, 0, 0), rgb(0, 255, 255), false, 5, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineEl e = element<HueFadeParameters>(10, list, [&](HueFadeParameters& p) {
            p.startColour = c.start;
            p.endColour = c.end;
            p.reverse = c.reverse ? 1 : 0;
        });
        const Look look = build(e, c.duration);
        for (quint8 k = 1; k <= 3; ++k) {
            const std::vector<Lkel> l = onChannel(look, k);
            ASSERT_EQ(l.size(), 1u);
            EXPECT_EQ(l[0].getFxTable(), 6 + k);
            EXPECT_EQ(l[0].getFxPeriod(), c.cycle);
            EXPECT_EQ(l[0].getFxOffset(), c.offset);
            EXPECT_EQ((l[0].getFlags() & 2) != 0, c.invert);
            EXPECT_EQ(l[0].getTarget(), 0);
            EXPECT_EQ(l[0].word2() & 0xFF, 128u); // half the full saturation
        }
        EXPECT_EQ(onChannel(look, 0).front().getTarget(), 255);
        EXPECT_EQ(onChannel(look, 4).front().getTarget(), 128);
    }
    // Two colours of one hue: a static colour, no effect table.
    const TimelineEl same = element<HueFadeParameters>(10, list, [](HueFadeParameters& p) {
        p.startColour = rgb(255, 0, 0);
        p.endColour = rgb(128, 0, 0);
    });
    const Look look = build(same);
    const std::vector<Lkel> cyan = onChannel(look, 1);
    ASSERT_EQ(cyan.size(), 1u);
    EXPECT_EQ(cyan[0].getFxTable(), 0);
    EXPECT_EQ(cyan[0].getTarget(), 0);
    EXPECT_EQ(onChannel(look, 2).front().getTarget(), 255);
    EXPECT_EQ(onChannel(look, 0).front().getTarget(), 128);
}

TEST_F(PatternPresets, RainbowOffsetStylesAndDirections)
{
    const std::vector<quint32> list = fixtures(4);
    const auto offsets = [&](quint32 style, quint8 reverseDirection, quint8 reverseColour, bool* invert) {
        const TimelineEl e = element<RainbowParameters>(3, list, [&](RainbowParameters& p) {
            p.startColour = rgb(255, 0, 0);
            p.loop = {true, 4000};
            p.offsetStyle = style;
            p.scale = 65536;
            p.reverseDirection = reverseDirection;
            p.reverseColour = reverseColour;
        });
        std::vector<int> out;
        for (const Lkel& l : onChannel(build(e), 1)) {
            out.push_back(l.getFxOffset());
            EXPECT_EQ(l.getFxPeriod(), 400);
            *invert = (l.getFlags() & 2) != 0;
        }
        return out;
    };
    bool invert = false;
    // Pure red has hue 65536 (a full turn): the phase of the colour adds a whole cycle.
    EXPECT_EQ(offsets(0, 0, 0, &invert), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(invert);
    EXPECT_EQ(offsets(1, 0, 0, &invert), (std::vector<int>{0, 300, 200, 100}));
    EXPECT_EQ(offsets(1, 1, 0, &invert), (std::vector<int>{0, 100, 200, 300}));
    EXPECT_TRUE(invert);
    offsets(1, 1, 1, &invert);
    EXPECT_FALSE(invert);
    offsets(1, 0, 1, &invert);
    EXPECT_TRUE(invert);
}

TEST_F(PatternPresets, Rainbow2DPhaseFollowsTheContour)
{
    const quint32 m = matrix(4, 1);
    const TimelineEl e = matrixElement<Rainbow2DParameters>(201, m, [](Rainbow2DParameters& p) {
        p.startColour = rgb(0, 255, 0);
        p.loop = {true, 1000};
    });
    const Look look = build(e);
    const std::vector<Lkel> cyan = onChannel(look, 1);
    ASSERT_EQ(cyan.size(), 4u);
    std::set<int> phases;
    for (const Lkel& l : cyan) {
        EXPECT_EQ(l.getFxPeriod(), 100);
        EXPECT_EQ(l.getFxTable(), 7);
        EXPECT_EQ(l.getFlags() & 2, 0);
        EXPECT_EQ(l.getFxMode(), 0);
        phases.insert(l.getFxOffset());
    }
    EXPECT_GT(phases.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Random, Sparkle, Strobe, White

TEST_F(PatternPresets, RandomHoldAndSequence)
{
    const std::vector<quint32> list = fixtures(2);
    struct Case {
        const char* name;
        RecordFields::LoopPair loop;
        quint16 steps;
        qint32 fade;
        int cycle, hold;
        std::size_t sequenceSteps;
    };
    const Case cases[] = {
        {"period 1000, 4 steps, fade 50", {true, 1000}, 4, 50, 100, 3276, 5},
        {"cycle shorter than the steps", {true, 30}, 4, 50, 3, 4095, 2},
        {"fade longer than a step", {true, 1000}, 4, 500, 100, 0, 5},
        {"count 0", {false, 0}, 2, 0, 1000, 4095, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineEl e = element<RandomColourParameters>(2, list, [&](RandomColourParameters& p) {
            p.colours = {rgb(128, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)};
            p.loop = c.loop;
            p.steps = c.steps;
            p.fade = c.fade;
        });
        const Look look = build(e);
        ASSERT_EQ(look.sequences.size(), 1u);
        EXPECT_EQ(look.sequences[0].find(1)->size(), c.sequenceSteps);
        // The first colour, red at half, plays at full colour with its intensity apart.
        EXPECT_EQ(look.sequences[0].find(1)->front(), 0u);
        EXPECT_EQ(look.sequences[0].find(2)->front(), 65536u);
        EXPECT_EQ(onChannel(look, 0).front().getTarget(), 128);
        const Lkel ref = onChannel(look, 1).front();
        EXPECT_EQ(ref.getType(), LKEL_SEQUENCE_REF);
        EXPECT_EQ(ref.getFxPeriod(), c.cycle);
        EXPECT_EQ(ref.rawFxLength(), c.hold);
    }
    const TimelineEl empty = element<RandomColourParameters>(2, list, [](RandomColourParameters& p) { p.steps = 3; });
    EXPECT_TRUE(build(empty).entries.empty());
}

TEST_F(PatternPresets, SparkleSeedsDensityAndTransparency)
{
    const std::vector<quint32> list = fixtures(3);
    const auto sparkle = [&](quint32 density, RGBData spark, RGBData base) {
        return element<SparkleParameters>(5, list, [=](SparkleParameters& p) {
            // Stored order: the background first, then the spark.
            p.sparkColour = base;
            p.baseColour = spark;
            p.period = 2000;
            p.density = density;
        });
    };
    EXPECT_TRUE(build(sparkle(32768, transparent(), transparent())).entries.empty());
    EXPECT_EQ(build(sparkle(0, rgb(255, 255, 255), rgb(0, 0, 255))),
              build(sparkle(1024, rgb(255, 255, 255), rgb(0, 0, 255))));
    const TimelineEl e = sparkle(32768, rgb(255, 255, 255), rgb(0, 0, 255));
    const Look first = build(e, 10000, 0);
    EXPECT_EQ(first, build(e, 10000, 0));
    // Another element on the same fixtures sparkles differently.
    const Look other = build(e, 10000, 20000);
    std::vector<int> a;
    std::vector<int> b;
    for (const Lkel& l : onChannel(first, 0))
        a.push_back(l.getFxPeriod() * 10000 + l.getFxOffset());
    for (const Lkel& l : onChannel(other, 0))
        b.push_back(l.getFxPeriod() * 10000 + l.getFxOffset());
    EXPECT_NE(a, b);
    // Fixture elements of one element differ too.
    EXPECT_NE(a[0], a[1]);
    for (const Lkel& l : first.entries) {
        EXPECT_EQ(l.getFxTable(), 16);
        EXPECT_EQ(l.getType(), LKEL_VALUE);
    }
    // One colour transparent: effects against transparency with amplitude 1.
    for (const Lkel& l : build(sparkle(32768, rgb(255, 255, 255), transparent())).entries) {
        EXPECT_EQ(l.getType(), LKEL_TRANSPARENCY);
        EXPECT_EQ(l.word2() & 0xFF, 1u);
    }
    EXPECT_EQ(SparklePreset::seedOf(0, 0, 0), 1u);
    EXPECT_EQ(SparklePreset::seedOf(3, 10, 5), 39u);
    EXPECT_EQ(SparklePreset::seedOf(1, 0x7FFFFFFE, 0), 1u);
}

TEST_F(PatternPresets, StrobeTimingAndTransparency)
{
    const std::vector<quint32> list = fixtures(1);
    for (bool transparentStrobe : {false, true}) {
        SCOPED_TRACE(transparentStrobe);
        const TimelineEl e = element<StrobeParameters>(4, list, [&](StrobeParameters& p) {
            p.colour = rgb(0, 128, 0);
            p.period = 1000;
            p.duration = 100;
            p.transparent = transparentStrobe ? 1 : 0;
        });
        const Look look = build(e);
        const Lkel intensity = onChannel(look, 0).front();
        EXPECT_EQ(intensity.getFxPeriod(), 100);
        EXPECT_EQ(intensity.getFxOffset(), 0);
        EXPECT_EQ(intensity.getFxLength(), 20);
        EXPECT_EQ(intensity.getFxTable(), 1);
        const Lkel magenta = onChannel(look, 2).front();
        EXPECT_EQ(magenta.getTarget(), 0);
        EXPECT_EQ(onChannel(look, 1).front().getTarget(), 255);
        if (transparentStrobe) {
            EXPECT_EQ(intensity.getType(), LKEL_TRANSPARENCY);
            EXPECT_EQ(intensity.getTarget(), 128);
            EXPECT_EQ(intensity.word2() & 0xFF, 1u);
            EXPECT_EQ(magenta.getFxTable(), 1);
        } else {
            EXPECT_EQ(intensity.getType(), LKEL_VALUE);
            EXPECT_EQ(intensity.getTarget(), 0);
            EXPECT_EQ(intensity.word2() & 0xFF, 128u); // 32896 / 256
            EXPECT_EQ(magenta.getFxTable(), 0);
        }
    }
}

TEST(WhitePreset, DisplayColour)
{
    EXPECT_EQ(WhitePreset::displayColour(255, 0), QColor(255, 128, 0));
    EXPECT_EQ(WhitePreset::displayColour(255, 127), QColor(255, 255, 254));
    EXPECT_EQ(WhitePreset::displayColour(255, 128), QColor(254, 255, 255));
    EXPECT_EQ(WhitePreset::displayColour(255, 255), QColor(0, 128, 255));
    EXPECT_FALSE(WhitePreset::displayColour(300, 0).isValid());
}

// ---------------------------------------------------------------------------------------------
// 2D Gradient, Text, Live Video

TEST_F(PatternPresets, Gradient2DOneDimStopColoursEveryPixel)
{
    const quint32 m = matrix(3, 2, {true, false, true});
    const TimelineEl e = matrixElement<GradientParameters>(202, m, [](GradientParameters& p) {
        p.gradient.addPoint(100, RGBData(0, 128, 64, 255, 0x1F40));
    });
    const Look look = build(e);
    ASSERT_EQ(look.entries.size(), 6u * 5);
    for (const Lkel& l : onChannel(look, 0))
        EXPECT_EQ(l.getTarget(), 128); // about one half
    for (const Lkel& l : onChannel(look, 1))
        EXPECT_EQ(l.getTarget(), 255);
    for (const Lkel& l : onChannel(look, 2))
        EXPECT_EQ(l.getTarget(), 0); // full green
    for (const Lkel& l : onChannel(look, 3))
        EXPECT_EQ(l.getTarget(), 128); // blue raised from 64 to 128 of 255
    for (const Lkel& l : onChannel(look, 4))
        EXPECT_EQ(l.getTarget(), 64);
    // An empty gradient: the pixels stay dark.
    const TimelineEl empty = matrixElement<GradientParameters>(202, m, [](GradientParameters&) {});
    for (const Lkel& l : onChannel(build(empty), 0))
        EXPECT_EQ(l.getTarget(), 0);
}

TEST_F(PatternPresets, TextModesAndColours)
{
    const quint32 m = matrix(2, 1, {true, true, false});
    struct Case {
        const char* name;
        RGBData text, background;
        quint8 type;
        bool direction;
    };
    const Case cases[] = {
        {"only background", transparent(), rgb(0, 0, 255), LKEL_TEXT_TRANSPARENCY, true},
        {"only text", rgb(0, 0, 255), transparent(), LKEL_TEXT_TRANSPARENCY, false},
        {"black on blue", rgb(0, 0, 0), rgb(0, 0, 255), LKEL_TEXT, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineEl e = matrixElement<DynamicTextParameters>(208, m, [&](DynamicTextParameters& p) {
            // Stored order: the text colour first, then the background.
            p.baseColour = c.text;
            p.textColour = c.background;
            p.loop = {true, 5000};
            p.textSlot = 0xA5;
        });
        const Look look = build(e);
        ASSERT_EQ(look.entries.size(), 2u * 4);
        for (const Lkel& l : look.entries) {
            EXPECT_EQ(l.getType(), c.type);
            EXPECT_EQ(l.getFxPeriod(), 500);
            // The text reference 0xA5: bits 0 to 4 in flag bits 8 to 12, bits 5 to 7 in bits 5 to 7.
            EXPECT_EQ((word1(l) >> 8) & 0x1F, 0x05u);
            EXPECT_EQ((word1(l) >> 5) & 0x7, 0x5u);
            EXPECT_EQ(l.word2() >> 16, 0u); // row 0
        }
        const std::vector<Lkel> intensity = onChannel(look, 0);
        EXPECT_EQ(intensity[0].word2() & 0xFFFF, 0u);
        EXPECT_EQ(intensity[1].word2() & 0xFFFF, 1u);
        EXPECT_EQ((intensity[0].getFlags() & 1) != 0, c.direction);
        // Colour channels keep blue's hue: no difference on cyan, magenta and yellow.
        for (quint8 k = 1; k <= 3; ++k)
            EXPECT_EQ(onChannel(look, k)[0].getFxSize(), 0);
        if (c.type == LKEL_TEXT) {
            EXPECT_EQ(intensity[0].getFxSize(), 255);
        }
    }
    const TimelineEl none = matrixElement<DynamicTextParameters>(208, m, [](DynamicTextParameters& p) {
        p.textColour = transparent();
        p.baseColour = transparent();
    });
    EXPECT_TRUE(build(none).entries.empty());
}

TEST_F(PatternPresets, LiveVideoOffsetsAndFixturesWithoutColour)
{
    const quint32 m = matrix(12, 1);
    const TimelineEl e = matrixElement<LiveVideoParameters>(205, m, [](LiveVideoParameters& p) {
        p.xOffset = 5;
        p.yOffset = 2;
        p.blackLevel = 0x1A3; // low byte 0xA3
    });
    const Look look = build(e);
    const quint16 tenth = quint16(elementOf(m_matrixFixtures[10]));
    ASSERT_EQ(onChannel(look, 1).size(), 12u);
    ASSERT_EQ(onChannel(look, 4).size(), 0u);
    for (const Lkel& l : onChannel(look, 1)) {
        EXPECT_EQ(l.getType(), LKEL_LIVE_VIDEO);
        EXPECT_EQ(l.getFxTable(), 0x03);
        EXPECT_EQ(l.getFxStyle(), 0x5);
        EXPECT_EQ(l.getFlags() & 1, 1);
        if (l.getElementIndex() == tenth) {
            EXPECT_EQ(l.word2(), 15u | 2u << 16);
        }
    }
    const quint32 plain = matrix(2, 1, {false, false, false});
    const TimelineEl dimmers = matrixElement<LiveVideoParameters>(205, plain, [](LiveVideoParameters&) {});
    const Look only = build(dimmers);
    ASSERT_EQ(only.entries.size(), 2u);
    for (const Lkel& l : only.entries) {
        EXPECT_EQ(l.getParameterIndex(), 0);
        EXPECT_EQ(l.getTarget(), 255);
    }
}

TEST_F(PatternPresets, LiveVideoEntriesByteForByte)
{
    const quint32 m = matrix(12, 1);
    const TimelineEl e = matrixElement<LiveVideoParameters>(205, m, [](LiveVideoParameters& p) {
        p.xOffset = 5;
        p.yOffset = 2;
        p.blackLevel = 0x1A3;
    });
    TimelineEl moded = e;
    moded.path = 0x13; // only the low four bits travel
    const Look look = build(moded);
    const quint64 element = elementOf(m_matrixFixtures[10]);
    const quint64 rank = quint64(LookTargets::pixelMatrixNumber(m)) & 0xFFF;
    const quint64 head = element | rank << 16 | quint64(3) << 28;
    std::vector<std::array<quint32, 5>> got;
    for (const Lkel& l : look.entries) {
        if (l.getElementIndex() != element)
            continue;
        std::array<quint32, 5> raw{};
        std::memcpy(raw.data(), &l, sizeof(Lkel));
        got.push_back(raw);
    }
    // Channel 0: full intensity (255 on a 0-255 range). Channels 1 to 3: live video type 4 with
    // bits 5 to 7 of the black level (5) beside the type, bits 0 to 4 (3) in the table field,
    // the direction flag (colour not inverted) and the sampled position (15, 2).
    const auto words = [](quint64 w0, quint32 w1, quint32 w2) {
        return std::array<quint32, 5>{quint32(w0), quint32(w0 >> 32), w1, w2, 0};
    };
    const std::vector<std::array<quint32, 5>> expected{
        words(head | quint64(255) << 48, 0, 0),
        words(head | quint64(1) << 32 | quint64(4) << 40 | quint64(5) << 44, 0x01 | 0x03 << 8, 15 | 2 << 16),
        words(head | quint64(2) << 32 | quint64(4) << 40 | quint64(5) << 44, 0x01 | 0x03 << 8, 15 | 2 << 16),
        words(head | quint64(3) << 32 | quint64(4) << 40 | quint64(5) << 44, 0x01 | 0x03 << 8, 15 | 2 << 16),
    };
    EXPECT_EQ(got, expected);
}

TEST_F(PatternPresets, InvertedColourRangesTurnTheDirection)
{
    const std::vector<quint32> list = fixtures(1, {true, true, false});
    // Hue tables run with the direction of the colour range.
    const TimelineEl hue = element<HueFadeParameters>(10, list, [](HueFadeParameters& p) {
        p.startColour = rgb(255, 0, 0);
        p.endColour = rgb(0, 0, 255);
    });
    for (const Lkel& l : onChannel(build(hue), 1)) {
        EXPECT_EQ(l.getFlags() & 1, 1);
        EXPECT_EQ(l.getTarget(), 255); // 0 on an inverted range
    }
    // A blue sparkle over white: cyan rises from 0 by the whole range, and the inverted range
    // turns its direction; yellow does not move but still carries the turned direction.
    const TimelineEl sparkle = element<SparkleParameters>(5, list, [](SparkleParameters& p) {
        p.sparkColour = rgb(255, 255, 255); // the background, stored first
        p.baseColour = rgb(0, 0, 255);      // the spark
        p.period = 1000;
        p.density = 65536;
    });
    const Look look = build(sparkle);
    const Lkel cyan = onChannel(look, 1).front();
    EXPECT_EQ(cyan.getFlags() & 1, 1);
    EXPECT_EQ(cyan.getTarget(), 255); // white: cyan 0, at the top of the inverted range
    EXPECT_EQ(cyan.word2() & 0xFF, 255u);
    const Lkel yellow = onChannel(look, 3).front();
    EXPECT_EQ(yellow.word2() & 0xFF, 0u);
    EXPECT_EQ(yellow.getFlags() & 1, 1);
    const Lkel intensity = onChannel(look, 0).front();
    EXPECT_EQ(intensity.getFlags() & 1, 0); // equal intensities: not falling, never inverted
    // Live video samples inverted colour without the direction flag.
    const quint32 m = matrix(1, 1, {true, true, false});
    const TimelineEl video = matrixElement<LiveVideoParameters>(205, m, [](LiveVideoParameters&) {});
    for (const Lkel& l : onChannel(build(video), 2))
        EXPECT_EQ(l.getFlags() & 1, 0);
}

// ---------------------------------------------------------------------------------------------
// Summaries and pictures

TEST(PatternSummaries, Texts)
{
    DynamicTextParameters text;
    text.baseColour = transparent(); // the text colour, stored first
    text.textColour = rgb(1, 2, 3);  // the background
    text.loop = {true, 1500};
    text.text.setText(QStringLiteral("Sale %2 %1"));
    text.properties.scroll = 4;
    text.properties.alignment = 0;
    EXPECT_EQ(TextPreset::summary(text),
              QStringLiteral("Background Colour (1,2,3), Text Colour (transparent), Text \"Sale %2 %1\", , Period 1.5s, "
                             "Horizontal, Static, Align Left, Change Immediately"));
    text.properties.scroll = 0;
    text.properties.seamless = 1;
    text.properties.flip = 1;
    EXPECT_THAT(TextPreset::summary(text).toStdString(),
                ::testing::HasSubstr("Scroll Left, Seamless, Blend Width 4, Flip, Change"));

    LiveVideoParameters video;
    video.xOffset = 65535;
    video.yOffset = 2;
    video.blackLevel = 40;
    EXPECT_EQ(LiveVideoPreset::summary(video), QStringLiteral("X Offset 65535, Y Offset 2, Black Level 40"));

    TilesParameters t = tiles(3, 4, 2);
    EXPECT_EQ(TilesPreset::summary(t), QStringLiteral("(255,0,0) at 0%, (0,0,255) at 100%, Period 2s, Width 3, "
                                                      "Height 4, Splits 2, Step Count 4, Fade Time 0.1s, Seed 7"));
    Rainbow2DParameters r;
    r.startColour = rgb(9, 8, 7);
    r.loop = {false, 3};
    r.reverse = 1;
    EXPECT_THAT(Rainbow2DPreset::summary(r).toStdString(), ::testing::StartsWith("Start Colour (9,8,7), Count 3, "));
    EXPECT_THAT(Rainbow2DPreset::summary(r).toStdString(), ::testing::EndsWith(", Backwards"));
    GradientParameters g;
    g.gradient.addPoint(32767, rgb(10, 20, 30));
    EXPECT_THAT(Gradient2DPreset::summary(g).toStdString(), ::testing::StartsWith("(10,20,30) at 49%, Type "));
}

TEST(PatternPictures, IconsAndPreviews)
{
    const QImage tilesPreview = TilesPreset::preview(tiles(4, 4), 64, 64);
    ASSERT_EQ(tilesPreview.size(), QSize(64, 64));
    EXPECT_EQ(tilesPreview.pixelColor(1, 1), tilesPreview.pixelColor(2, 2)); // one tile
    EXPECT_EQ(TilesPreset::icon(tiles(0, 0), 64, 64).size(), QSize(64, 64));

    StrobeParameters strobe;
    strobe.colour = rgb(255, 0, 0);
    const QImage s = StrobePreset::icon(strobe, 60, 10).toImage();
    EXPECT_EQ(s.pixelColor(12, 5), QColor(255, 0, 0));
    EXPECT_EQ(s.pixelColor(0, 5), QColor(0, 0, 0));

    ColourParameters white;
    white.colour = RGBData(255, 255, 255, 255, 0x1F00); // temperature 0
    const QImage w = WhitePreset::icon(white, 20, 20).toImage();
    EXPECT_EQ(w.pixelColor(5, 5), QColor(255, 128, 0));

    // The flicker template's hot core takes the gradient's end, its dark rim the start.
    FlickerParameters f = flicker(false);
    f.gradient = ColourGradient();
    f.gradient.addPoint(0, rgb(0, 0, 255));
    f.gradient.addPoint(65535, rgb(255, 0, 0));
    const QImage fi = FlickerPreset::icon(f, 64, 64).toImage();
    ASSERT_EQ(fi.size(), QSize(64, 64));
    EXPECT_EQ(fi.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_GT(fi.pixelColor(32, 62).red(), 200);

    EXPECT_EQ(TextPreset::icon(48, 48).size(), QSize(48, 48));
    EXPECT_EQ(LiveVideoPreset::icon(64, 64).size(), QSize(64, 64));

    RandomColourParameters random;
    random.colours = {rgb(255, 0, 0), rgb(0, 0, 255)};
    const QImage ri = RandomPreset::icon(random, 20, 4).toImage();
    EXPECT_EQ(ri.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(ri.pixelColor(17, 2), QColor(0, 0, 255));

    SparkleParameters sparkle;
    sparkle.sparkColour = rgb(0, 0, 0);       // background
    sparkle.baseColour = rgb(255, 255, 255); // spark
    sparkle.density = 65536;
    const QImage si = SparklePreset::icon(sparkle, 64, 64).toImage();
    EXPECT_EQ(si, SparklePreset::icon(sparkle, 64, 64).toImage());
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            lit += si.pixelColor(x, y) == QColor(255, 255, 255) ? 1 : 0;
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 64 * 64 / 2); // mostly background

    Rainbow2DParameters r;
    r.startColour = rgb(255, 0, 0);
    EXPECT_EQ(Rainbow2DPreset::preview(r, 16, 16).size(), QSize(16, 16));
    HueFadeParameters h;
    h.startColour = rgb(255, 0, 0);
    h.endColour = rgb(255, 0, 0);
    EXPECT_EQ(HueFadePreset::icon(h, 16, 16).size(), QSize(16, 16));
    GradientParameters g;
    g.gradient.addPoint(0, rgb(0, 255, 0));
    EXPECT_EQ(Gradient2DPreset::icon(g, 8, 8).toImage().pixelColor(3, 3), QColor(0, 255, 0));
}

} // namespace
