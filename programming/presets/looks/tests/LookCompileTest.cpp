// The look presets end to end: a timeline element compiled by the build worker's real cue compile
// into the timeline's cuelist in the project database; the 2-D presets over a real pixel matrix;
// the DALI presets through the cue compiler's DALI targets over a real DALI patch; Direct Colour
// on RGB and hue-table fixtures.

#include "programming/presets/looks/tests/LookTestSupport.h"

#include "programming/presets/BuildLookups.h"
#include "programming/presets/BuildWork.h"
#include "programming/presets/Contour.h"
#include "programming/presets/ElementTargets.h"
#include "programming/presets/LookTargets.h"
#include "programming/presets/PresetHelpers.h"
#include "programming/presets/TimelineBuilder.h"
#include "programming/presets/looks/BurstPresets.h"
#include "programming/presets/looks/ChasePresets.h"
#include "programming/presets/looks/WavePresets.h"
#include "programming/presets/looks/DaliLookPresets.h"
#include "programming/presets/looks/DirectColourPreset.h"
#include "programming/presets/looks/LookIcons.h"

#include "dali/DaliGroups.h"
#include "model/PixelMatrix.h"
#include "programming/ChangeKeys.h"
#include "programming/ContentRecords.h"
#include "programming/Cuelist.h"
#include "programming/StaticPresetRecords.h"
#include "programming/Timeline.h"
#include "programming/TwoDEffectRecords.h"

#include <QtGui/QImage>

#include <gmock/gmock.h>

#include <cmath>

namespace {

using namespace LookTest;
using Patch::FixtureRecord;

class LookCompile : public LookProject {
protected:
    void TearDown() override
    {
        BuildLookups::setDaliInterfaceUniverse({});
        DaliLookup::installScenes({});
        LookProject::TearDown();
    }

    // Adds the element to timeline 1 (made with its cuelist when absent) and compiles the cue at
    // `at` ms as a build worker does; the compiled cue, or nothing.
    std::optional<Cue> compile(const TimelineEl& e, qint32 start, qint32 end, qint32 at)
    {
        if (!get<Timeline>(Timeline::ArrayId, 1)) {
            Timeline timeline;
            timeline.setLength(60000);
            add(Timeline::ArrayId, timeline, 1);
            add(Cuelist::ArrayId, Cuelist(), 1);
        }
        ChangeKeys keys;
        {
            Archive::EditTransaction edit;
            Archive::editObject(Timeline::ArrayId, 1).as<Timeline>()->addElement(e, start, end, 0, 0, Timeline::NoId,
                                                                                 0xFFFFFFFFu, keys);
            edit.commit();
        }
        const auto cancel = std::make_shared<std::atomic<bool>>(false);
        const TimelineBuilder::QueueEntry entry{TimelineBuilder::Build, 1, at, 0};
        const auto next = BuildWork::work(TimelineBuilder::targetKey(1, TimelineBuilder::TimelineTarget), entry, cancel);
        EXPECT_TRUE(next && next->operation == TimelineBuilder::Distribute);
        const auto list = get<Cuelist>(Cuelist::ArrayId, 1);
        if (!list)
            return std::nullopt;
        for (const Cue& c : list->cues())
            if (c.number == at / 10)
                return c;
        return std::nullopt;
    }
};

TEST_F(LookCompile, AColourElementCompilesIntoTheTimelinesCuelist)
{
    // Red and cyan-inverted fixtures: the colour channels come out on each fixture's own range.
    const std::vector<quint32> rgb = fixtures(1, ModelKind::Rgb);
    const std::vector<quint32> inverted = fixtures(1, ModelKind::InvertedCyan);
    ColourParameters p;
    p.colour = RGBData(255, 64, 0);
    p.loop = {true, 2000};
    const TimelineEl e = element(11, {rgb[0], inverted[0]}, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;

    const std::optional<Cue> cue = compile(e, 1000, 4000, 1000);
    ASSERT_TRUE(cue);
    ASSERT_EQ(cue->look.entries.size(), 8u);
    // (255, 64, 0): intensity full; green at 64 / 255: magenta (255 - 64) x 65536 / 255 = 49087.
    const quint32 a = elementOf(rgb[0]);
    const quint32 b = elementOf(inverted[0]);
    const std::vector<std::string> expected = {
        Golden{a, target, 0, 0, 0, 255}.bytes(), Golden{a, target, 0, 1, 0, 0}.bytes(),
        Golden{a, target, 0, 2, 0, 191}.bytes(), Golden{a, target, 0, 3, 0, 255}.bytes(),
        Golden{b, target, 0, 0, 0, 255}.bytes(), Golden{b, target, 0, 1, 0, 255}.bytes(),
        Golden{b, target, 0, 2, 0, 64}.bytes(),  Golden{b, target, 0, 3, 0, 0}.bytes(),
    };
    std::vector<std::string> actual;
    for (const Lkel& l : cue->look.entries)
        actual.push_back(bytesOf(l));
    EXPECT_EQ(actual, expected);
}

TEST_F(LookCompile, AChaseElementCompilesWithItsSequence)
{
    const std::vector<quint32> list = fixtures(2);
    ColourChaseParameters p;
    p.steps = {RGBData(255, 0, 0), RGBData(0, 0, 255)};
    p.loop = {true, 1000};
    p.offsetStyle = 1;
    p.buddy = 1;
    const TimelineEl e = element(6, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const std::optional<Cue> cue = compile(e, 0, 5000, 0);
    ASSERT_TRUE(cue);
    ASSERT_EQ(cue->look.sequences.size(), 1u);
    const LookSequence::Steps* cyan = cue->look.sequences[0].find(1);
    ASSERT_TRUE(cyan);
    EXPECT_EQ(*cyan, (LookSequence::Steps{0, 65536, 0}));
    ASSERT_EQ(cue->look.entries.size(), 8u);
    // Cycle 100 over two groups: group 1 starts 50 in, counted back; two rows of 50 ticks.
    const quint32 e1 = elementOf(list[1]);
    EXPECT_EQ(bytesOf(cue->look.entries[4]), (Golden{e1, target, 0, 0, LKEL_SEQUENCE_REF, 0, 0, 0, 0, 0, 100, 0, 50, 4095}.bytes()));
}

// A one-row pixel matrix holding the fixtures side by side.
class PixelCompile : public LookCompile {
protected:
    void SetUp() override
    {
        LookCompile::SetUp();
        list = fixtures(4);
        PixelMatrix m;
        m.setSize(QSize(4, 1));
        for (qint32 x = 0; x < 4; ++x) {
            PixmatFixtureInfo item;
            item.fixtureId = list[std::size_t(x)];
            item.position = {x, 0};
            m.addItem(item);
        }
        matrix = add(PixelMatrix::ArrayId, m);
        target = quint32(LookTargets::pixelMatrixNumber(matrix)) & 0xFFF;
    }
    template <class R>
    TimelineEl element(qint32 type, const R& record) const
    {
        TimelineEl e;
        e.setType(type);
        *e.parameters.template record<R>() = record;
        e.linkedRows.insert(makeRowKey(4, quint16(matrix), 0));
        return e;
    }
    // The linear contour of the tests: 0 to 1 across the row.
    static ContourParameters linear()
    {
        ContourParameters c;
        c.kind = ContourParameters::Linear;
        c.repeatCount = 65536;
        return c;
    }

    std::vector<quint32> list;
    quint32 matrix = 0;
    quint32 target = 0;
};

TEST_F(PixelCompile, Burst2DLagsAlongTheContourOfAPixelMatrix)
{

    Burst2DParameters p;
    p.topColour = RGBData(0, 0, 0);
    p.baseColour = RGBData(255, 0, 0);
    p.loop = {true, 2000};
    p.contour.kind = ContourParameters::Radial;
    p.contour.repeatCount = 65536;
    p.shape = 3; // Square: the pulse doubled, table 1
    p.pulseWidth = 20;
    p.pulseSpeed = 100;
    const TimelineEl e = element(218, p);

    // The radial contour reaches to the corners.
    ContourParameters reach = p.contour;
    reach.option = 1;
    Contour contour;
    contour.prepare(reach, 4, 1);

    const Look look = started(e, 10000);
    ASSERT_EQ(look.entries.size(), 16u);
    for (qint32 x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        const quint32 id = elementOf(list[std::size_t(x)]);
        const qint32 lag = qint32(std::trunc(200 * (contour.lookup(quint32(x), 0) / 1.2)));
        const quint32 offset = quint32(200 - (lag + 200) % 200);
        const std::vector<Lkel> entries = entriesOf(look, id);
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(bytesOf(entries[0]), (Golden{id, target, 0, 0, 0, 255, 1, 0, 1, 0, 200, 255, offset, 66}.bytes()));
    }
    EXPECT_FALSE(Burst2DPreset::preview(p, 8, 8).isNull());
}

TEST_F(PixelCompile, Wave2DAndChase2DTakeTheirPhaseFromTheContour)
{
    Contour contour;
    contour.prepare(linear(), 4, 1);

    ColourOnColour2DParameters wave;
    wave.topColour = RGBData(255, 0, 0);
    wave.baseColour = RGBData(0, 0, 255);
    wave.loop = {true, 2000};
    wave.contour = linear();
    wave.shape = 4; // Triangle: table 13
    wave.pulseWidth = 50;
    wave.phase = 90; // phase offset 150
    wave.invertPulse = 1;
    ColourChase2DParameters chase;
    chase.steps = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255), RGBData(255, 255, 255)};
    chase.loop = {true, 2000};
    chase.fade = 0;
    chase.phase = 180; // phase offset 100
    chase.contour = linear();

    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        wave.reverse = backwards;
        chase.reverse = backwards; // 2D Chase: offsets unchanged when reversed
        const Look waves = started(element(204, wave));
        const Look chases = started(element(209, chase));
        ASSERT_EQ(chases.sequences.size(), 1u);
        for (qint32 x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            const quint32 id = elementOf(list[std::size_t(x)]);
            const double g = contour.lookup(quint32(x), 0);
            const quint32 v = quint32(qint32(std::trunc(g * 200)) + 150) % 200u;
            const quint32 waveOffset = backwards ? v : 200 - v;
            const std::optional<Lkel> w = entry(waves, id, 0);
            ASSERT_TRUE(w);
            // Red over blue: the intensity holds at full, so its direction is clear; invert pulse.
            EXPECT_EQ(bytesOf(*w), (Golden{id, target, 0, 0, 0, 255, 0x08, 0, 13, 0, 200, 0, waveOffset, 100}.bytes()));

            const quint32 c = quint32(qint32(std::trunc(200 * g)) + 100) % 200u;
            const quint32 chaseOffset = backwards ? c : 200 - c;
            const std::optional<Lkel> s = entry(chases, id, 0);
            ASSERT_TRUE(s);
            EXPECT_EQ(bytesOf(*s),
                      (Golden{id, target, 0, 0, LKEL_SEQUENCE_REF, 0, 0, 0, 0, 0, 200, 0, chaseOffset, 4095}.bytes()));
        }
    }
    EXPECT_THAT(ColourOnColour2DPreset::summary(wave).toStdString(),
                testing::StartsWith("Background Colour (0,0,255), Top Colour (255,0,0), Period 2s, Phase Shift 90, Type "));
    EXPECT_THAT(ColourOnColour2DPreset::summary(wave).toStdString(),
                testing::EndsWith(", Shape Triangle, Pulse Width 50%, Backwards, Invert Pulse"));
}

TEST_F(LookCompile, DirectColourOnRgbFixtures)
{
    const std::vector<quint32> list = fixtures(1);
    const quint32 id = elementOf(list[0]);
    using Entry = DirectColourParameters::Entry;
    using State = DirectColourParameters::State;
    struct Case {
        const char* name;
        std::vector<Entry> levels;
        std::vector<quint32> values; // intensity, cyan, magenta, yellow on 0..255
    };
    const std::vector<Case> cases = {
        {"red full, green half", {{"Red", State::Value, 65536}, {"Green", State::Value, 32768}}, {255, 0, 128, 255}},
        {"all zero", {{"Red", State::Value, 0}}, {0, 255, 255, 255}},
        {"names are exact", {{"red", State::Value, 65536}}, {0, 255, 255, 255}},
        {"a mixed level counts 0", {{"Blue", State::Mixed, 65536}}, {0, 255, 255, 255}},
        {"a later entry replaces", {{"Blue", State::Value, 65536}, {"Blue", State::Value, 0}}, {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectColourParameters p;
        p.entries = c.levels;
        const TimelineEl e = element(14, list, p);
        const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
        const std::vector<Lkel> entries = entriesOf(started(e), id);
        ASSERT_EQ(entries.size(), 4u);
        for (quint32 channel = 0; channel < 4; ++channel)
            EXPECT_EQ(bytesOf(entries[channel]), (Golden{id, target, 0, channel, 0, c.values[channel]}.bytes()));
    }
    // The colour channels go out even on a dimmer.
    const std::vector<quint32> dimmer = fixtures(1, ModelKind::Dimmer);
    DirectColourParameters p;
    p.entries = {{"Red", State::Value, 65536}};
    EXPECT_EQ(entriesOf(started(element(14, dimmer, p)), elementOf(dimmer[0])).size(), 4u);
}

TEST_F(LookCompile, DirectColourOnAHueTableFixture)
{
    const std::vector<quint32> list = fixtures(1, ModelKind::HueTable);
    const quint32 id = elementOf(list[0]);
    DirectColourParameters p;
    p.entries = {{"White", DirectColourParameters::State::Value, 65536}};
    const TimelineEl e = element(14, list, p);
    const quint32 target = quint32(ElementTargets(e).targetNumber()) & 0xFFF;
    const std::vector<Lkel> entries = entriesOf(started(e), id);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(bytesOf(entries[0]), (Golden{id, target, 0, 0, 0, 255}.bytes()));
    // Components by function: Red 20, Green 21, Blue 22 at 0; White 23 full. Effect 5 at level
    // 255 with flag bit 4, no timing.
    const std::pair<quint32, quint32> components[] = {{20, 0}, {21, 0}, {22, 0}, {23, 255}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [function, value] = components[i];
        EXPECT_EQ(bytesOf(entries[i + 1]), (Golden{id, target, 0, function, 0, value, 0x10, 0, 5, 0, 0, 255}.bytes()))
            << function;
    }
}

TEST_F(LookCompile, DirectColourSummaryAndIcon)
{
    using State = DirectColourParameters::State;
    DirectColourParameters p;
    EXPECT_EQ(DirectColourPreset::summary(p), QString());
    p.entries = {{"Red", State::Value, 65536}, {"Amber", State::Value, 32768}, {"Blue", State::Mixed, 65536}};
    EXPECT_EQ(DirectColourPreset::summary(p), "Red @ 100%, Amber @ 50%, Blue @ 0%");

    // An empty list is white under the picture; the picture loads from the resources.
    EXPECT_FALSE(QPixmap(LookIcons::path(LookIcons::DirectColour)).isNull());
    const QImage blank = DirectColourPreset::icon(DirectColourParameters(), 64, 64).toImage();
    EXPECT_EQ(blank.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_NE(blank.pixelColor(32, 11), QColor(Qt::white)); // on the picture's top source
    EXPECT_EQ(DirectColourPreset::icon(p, 32, 32).size(), QSize(32, 32));

    // The preview mixes the library's components, scaled by the largest level.
    DirectColourParameters red;
    red.entries = {{"Red", State::Value, 65536}};
    EXPECT_EQ(DirectColourPreset::previewColour(red), QColor(255, 0, 0));
    red.entries[0].value = 32768;
    EXPECT_EQ(DirectColourPreset::previewColour(red), QColor(127, 0, 0));
    red.entries[0].value = 3 * 65536; // beyond full: cannot be shown
    EXPECT_FALSE(DirectColourPreset::previewColour(red).isValid());
    red.entries[0].value = 65536;
    EXPECT_EQ(DirectColourPreset::icon(red, 64, 64).toImage().pixelColor(1, 1), QColor(255, 0, 0));
}

// ---- DALI

class DaliCompile : public LookCompile {
protected:
    void SetUp() override
    {
        LookCompile::SetUp();
        // Interface 2 on a DALI universe: devices at short addresses 3 and 9.
        list = fixtures(2, ModelKind::Dimmer);
        addController(Controller(Patch::ControllerWnf), 1);
        Universe u(1, {Patch::ProtocolDali, 2, 0}, 1);
        u.setPatchRecords({FixtureRecord{qint32(elementOf(list[0])), 0, 3, 1},
                           FixtureRecord{qint32(elementOf(list[1])), 0, 64 + 9, 1}});
        const quint32 universe = addUniverse(u);
        PatchCache::instance().rebuild();
        BuildLookups::setDaliInterfaceUniverse([universe](quint32 id) { return id == 2 ? qint32(universe) : -1; });
    }

    template <class R>
    std::map<quint32, DaliEl> run(qint32 type, const R& record)
    {
        TimelineEl e;
        e.setType(type);
        *e.parameters.template record<R>() = record;
        e.linkedRows.insert(makeRowKey(6, 2, 0)); // the whole interface
        return started(e).daliElements;
    }

    std::vector<quint32> list;
};

std::map<quint8, quint8> valuesOf(const DaliEl& e)
{
    return {e.values().begin(), e.values().end()};
}

TEST_F(DaliCompile, SetLevelAndColour)
{
    const quint32 a = elementOf(list[0]);
    DaliLevelParameters level;
    level.level = 255;
    level.timing = 4;
    const auto levels = run(300, level);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(valuesOf(levels.at(a)), (std::map<quint8, quint8>{{0, 254}}));
    EXPECT_EQ(levels.at(a).fadeCode, 4);

    struct Case {
        RGBData colour;
        std::map<quint8, quint8> values;
    };
    const std::vector<Case> cases = {
        {RGBData(128, 64, 0), {{0, 128}, {1, 0}, {2, 128}, {3, 255}}},
        {RGBData(0, 0, 0), {{0, 0}, {1, 255}, {2, 255}, {3, 255}}},
        {RGBData(255, 255, 255), {{0, 254}, {1, 0}, {2, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        DaliRgbParameters rgb;
        rgb.colour = c.colour;
        const auto colours = run(302, rgb);
        ASSERT_EQ(colours.count(a), 1u);
        EXPECT_EQ(valuesOf(colours.at(a)), c.values) << int(c.colour.red);
    }
}

TEST_F(DaliCompile, SetColourTemperatureClampsInsteadOfCutting)
{
    DaliColourTemperatureParameters p;
    p.level = 200;
    p.colourTemperature = 300;
    const auto entries = run(303, p);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(valuesOf(entries.begin()->second), (std::map<quint8, quint8>{{0, 200}, {4, 254}}));
    EXPECT_EQ(DaliColourTemperaturePreset::summary(p), "Colour Temperature (300), Fade time 0.0s");
    p.colourTemperature = 100;
    EXPECT_EQ(valuesOf(run(303, p).begin()->second), (std::map<quint8, quint8>{{0, 200}, {4, 100}}));
}

TEST_F(DaliCompile, RecallSceneTakesEachAddressesLevel)
{
    DaliLookup::installScenes([](quint32 id) -> std::optional<DaliSceneRecord> {
        if (id != 5)
            return std::nullopt;
        DaliSceneRecord scene;
        scene.name = QStringLiteral("Evening %2");
        scene.levels.setLevel(9, 77); // address 3 is not in the scene
        return scene;
    });
    DaliSceneParameters p;
    p.scene = 5;
    p.timing = 0;
    const auto entries = run(301, p);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->first, elementOf(list[1]));
    EXPECT_EQ(valuesOf(entries.begin()->second), (std::map<quint8, quint8>{{0, 77}}));
    // A name holding a placeholder stays as it is.
    EXPECT_EQ(DaliScenePreset::summary(p), "Scene Evening %2, Fade time 0.0s");

    // A scene that is gone recalls nothing.
    p.scene = 6;
    EXPECT_TRUE(run(301, p).empty());
    EXPECT_EQ(DaliScenePreset::summary(p), "Scene Scene 6, Fade time 0.0s"); // the unnamed scene's own text
}

TEST_F(DaliCompile, Summaries)
{
    DaliLevelParameters level;
    level.level = 128;
    level.timing = 1;
    EXPECT_EQ(DaliLevelPreset::summary(level), "Level 128, Fade time 0.7s");
    DaliRgbParameters rgb;
    rgb.colour = RGBData(1, 2, 3, 0);
    rgb.timing = 0;
    EXPECT_EQ(DaliColourPreset::summary(rgb), "XY Colour (1,2,3), Fade time 0.0s");
}

} // namespace

namespace {

TEST(LookPresetCatalogIcons, IconsByElementType)
{
    TimelineElParameters p;
    p.setType(13);
    *p.record<CrossfadeParameters>() = {RGBData(1, 2, 3), RGBData(4, 5, 6)};
    EXPECT_EQ(LookPresetCatalog::icon(p, 64, 64).size(), QSize(64, 64));
    p.setType(6);
    EXPECT_FALSE(LookPresetCatalog::icon(p, 64, 64).isNull());
    // A flicker is not one of these modules.
    p.setType(9);
    EXPECT_TRUE(LookPresetCatalog::icon(p, 64, 64).isNull());
}

} // namespace
