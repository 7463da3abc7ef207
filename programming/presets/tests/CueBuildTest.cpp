// The element look builders, the cue compiler and the per-controller cue filter on a real project
// database with a real patch cache.

#include "programming/presets/BuildLookups.h"
#include "programming/presets/ControllerCueFilter.h"
#include "programming/presets/CueCompiler.h"
#include "programming/presets/ElementLookBuilder.h"
#include "programming/presets/LookAccumulator.h"

#include "dali/DaliGroups.h"
#include "model/Group.h"
#include "model/ProjectSettings.h"
#include "model/fixtures/FixtureElement.h"
#include "output/tests/PatchCacheTestSupport.h"
#include "playback/DmxRecordingLookup.h"
#include "playback/SpreadGeometry.h"
#include "programming/ContentRecords.h"
#include "programming/Cuelist.h"
#include "programming/StaticPresetRecords.h"
#include "programming/StaticScene.h"
#include "programming/TimelineFragment.h"

#include <gmock/gmock.h>

namespace {

using Patch::FixtureRecord;
using Patch::UniverseKey;

struct Emitted {
    quint32 index = 0;
    quint32 count = 0;
    quint32 element = 0;
    qint32 fade = 0;
    qint32 delay = 0;
    qint32 target = 0;
};

// A look preset that records what it is handed and writes one entry per fixture element.
class RecordingPreset : public LookPresetModule {
public:
    explicit RecordingPreset(std::vector<Emitted>* log, bool accept = true) : m_log(log), m_accept(accept) {}
    bool prepare(const LookPresetContext&) override
    {
        ++prepared;
        return m_accept;
    }
    void emitElement(const LookEmit& e, LookAccumulator& accumulator) override
    {
        m_log->push_back({e.index, e.count, e.elementId, e.fade, e.delay, e.targetNumber});
        Lkel lkel;
        lkel.setElementIndex(quint16(e.elementId));
        lkel.setOrderRank(quint32(e.targetNumber) & 0xFFF);
        lkel.setParameterIndex(1);
        lkel.setFadeTime(e.fade);
        accumulator.addLkel(lkel, e.duration);
    }
    int prepared = 0;

private:
    std::vector<Emitted>* m_log;
    bool m_accept;
};

struct DaliCall {
    quint32 element;
    qint32 order;
    friend bool operator==(const DaliCall&, const DaliCall&) = default;
};

class RecordingDali : public DaliPresetModule {
public:
    explicit RecordingDali(std::vector<DaliCall>* log) : m_log(log) {}
    bool prepare(const TimelineFragment&) override { return true; }
    void emitDevice(quint32 element, qint32 order, LookAccumulator&) override { m_log->push_back({element, order}); }

private:
    std::vector<DaliCall>* m_log;
};

FixOrGroupKey key(quint8 kind, quint16 number, quint8 extra = 0)
{
    return makeRowKey(kind, number, extra);
}

TimelineEl element(qint32 type, std::vector<FixOrGroupKey> rows)
{
    TimelineEl e;
    e.setType(type);
    e.linkedRows = {rows.begin(), rows.end()};
    return e;
}

class CueBuild : public PatchTest::PatchProject {
protected:
    void TearDown() override
    {
        PatchCache::instance().clear();
        DmxRecordingLookup::install({});
        DaliLookup::installGroups({});
        BuildLookups::setDaliInterfaceUniverse({});
        DaliPresets::registerModule(300, {});
        PatchTest::PatchProject::TearDown();
    }

    // One fixture per model, each of one element.
    std::vector<quint32> fixtures(int count, quint16 channels = 3)
    {
        const quint32 model = addModel(ModelTest::barModel(1, channels));
        std::vector<quint32> list;
        for (int i = 0; i < count; ++i)
            list.push_back(addFixture(model));
        return list;
    }
    quint32 elementOf(quint32 fixtureId) { return fixture(fixtureId)->getElementIds().front(); }
    quint32 fixtureIdOf(quint32 element)
    {
        return get<FixtureElement>(FixtureElement::ArrayId, element)->getFixtureId();
    }

    std::vector<FixOrGroupKey> fixtureKeys(const std::vector<quint32>& list)
    {
        std::vector<FixOrGroupKey> keys;
        for (quint32 f : list)
            keys.push_back(FixOrGroupKey::fixture(quint16(f)));
        return keys;
    }
    Universe universe(qint32 controller, UniverseKey k, Patch::FixtureRecordSet records)
    {
        Universe u(1, k, controller);
        u.setPatchRecords(std::move(records));
        return u;
    }

    std::vector<Emitted> log;
};

// ---- Element look builders

TEST_F(CueBuild, GroupedBuilderTakesBuddiesTogetherAndRepeatsGroupIndexes)
{
    const std::vector<quint32> list = fixtures(10);
    TimelineEl e = element(6, fixtureKeys(list));
    e.skewType = 1; // spread: every group waits its turn
    const TimelineFragment fragment(e, TimelineFragment::NoFrameArray, 0, 10000, 3000, 0);
    const ElementTargets targets(e);
    ASSERT_EQ(targets.elements().size(), 10u);

    SpreadGeometry spread;
    spread.initFromElement(e, fixtureKeys(list).front().number(), 10, -1);
    const auto delayAt = [&](quint32 index) {
        quint32 fade = 300;
        qint32 delay = 0;
        spread.stepTiming(index, fade, delay);
        return delay;
    };

    struct Case {
        quint16 buddy;
        quint16 repeat;
        std::vector<quint32> indexes;
        quint32 count;
        std::vector<quint32> spreadIndexes;
    };
    const std::vector<Case> cases = {
        {3, 0, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}, 4, {0, 0, 0, 3, 3, 3, 6, 6, 6, 9}},
        {3, 2, {0, 0, 0, 1, 1, 1, 0, 0, 0, 1}, 2, {0, 0, 0, 3, 3, 3, 6, 6, 6, 9}},
        {0, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        log.clear();
        RecordingPreset preset(&log);
        LookAccumulator accumulator;
        ElementLookBuilder::buildGrouped(preset, fragment, targets, c.buddy, c.repeat, accumulator);
        ASSERT_EQ(log.size(), 10u) << "buddy " << c.buddy;
        for (std::size_t i = 0; i < 10; ++i) {
            SCOPED_TRACE(testing::Message() << "buddy " << c.buddy << " repeat " << c.repeat << " target " << i);
            EXPECT_EQ(log[i].element, targets.elements()[i]);
            EXPECT_EQ(log[i].index, c.indexes[i]);
            EXPECT_EQ(log[i].count, c.count);
            EXPECT_EQ(log[i].delay, delayAt(c.spreadIndexes[i]));
        }
        // The spread gives the groups different starts.
        EXPECT_NE(log[0].delay, log[9].delay);
    }
}

TEST_F(CueBuild, DeletedFixtureLosesOnlyItsOwnEntries)
{
    const std::vector<quint32> list = fixtures(10);
    std::vector<FixOrGroupKey> keys;
    for (quint32 f : list)
        keys.push_back(FixOrGroupKey::element(quint16(elementOf(f))));
    const TimelineEl e = element(14, keys);
    const ElementTargets targets(e);
    ASSERT_EQ(targets.elements().size(), 10u);
    const quint32 lost = targets.elements()[4];
    remove(Fixture::ArrayId, fixtureIdOf(lost));

    RecordingPreset preset(&log);
    LookAccumulator accumulator;
    ElementLookBuilder::buildIndexed(preset, TimelineFragment(e, TimelineFragment::NoFrameArray, 0, 1000, 0, 0),
                                     targets, accumulator);
    ASSERT_EQ(log.size(), 9u);
    for (const Emitted& x : log) {
        EXPECT_NE(x.element, lost);
        EXPECT_EQ(x.count, 10u);
    }
    EXPECT_EQ(log[4].index, 5u); // the others keep their places
}

TEST_F(CueBuild, GroupedBuilderOverPositionsGroupsByPosition)
{
    // Fixtures at positions 1, 2, 5 and 6 (positions 0, 1, 4, 5 counted from 0) in a space group.
    const std::vector<quint32> list = fixtures(4);
    const quint32 positions[] = {1, 2, 5, 6};
    Group g;
    g.setSpaceNumber(1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        edit<Fixture>(Fixture::ArrayId, list[i], [&](Fixture& f) { f.setAuxiliaryNumber(positions[i]); });
        g.insertKey(FixOrGroupKey::fixture(quint16(list[i])));
    }
    const quint32 group = add(Group::ArrayId, g);
    TimelineEl e = element(6, {FixOrGroupKey::group(quint16(group))});
    e.skewType = 1;
    const ElementTargets targets(e);
    ASSERT_EQ(targets.positions().size(), 4u);
    const TimelineFragment fragment(e, 0, 0, 10000, 2000, 0);

    RecordingPreset preset(&log);
    LookAccumulator accumulator;
    ElementLookBuilder::buildGrouped(preset, fragment, targets, 2, 0, accumulator);
    ASSERT_EQ(log.size(), 4u);
    SpreadGeometry spread;
    spread.initFromElement(e, quint16(group), 6, -1);
    const auto delayAt = [&](quint32 index) {
        quint32 fade = 200;
        qint32 delay = 0;
        spread.stepTiming(index, fade, delay);
        return delay;
    };
    const std::vector<quint32> indexes = {0, 0, 2, 2};
    const std::vector<quint32> spreadIndexes = {0, 0, 4, 4};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log[i].index, indexes[i]);
        EXPECT_EQ(log[i].count, 3u);
        EXPECT_EQ(log[i].delay, delayAt(spreadIndexes[i]));
    }
}

TEST_F(CueBuild, SceneInASpaceWithoutItsFixturesKeepsOnlyTheWholeSceneReference)
{
    const std::vector<quint32> list = fixtures(2);
    StaticScene scene;
    Lkel l;
    l.setElementIndex(quint16(elementOf(list[0])));
    scene.look.addEntry(l);
    scene.look.setDaliElement(3, DaliEl());
    const quint32 sceneId = add(StaticScene::ArrayId, scene);
    add(45, Space(), 9);
    ElementTargets::setSpaceFixtures([&](quint32 space) {
        boost::dynamic_bitset<> bits(64);
        if (space == 9)
            bits.set(list[1]); // only the fixture the scene does not hold
        return bits;
    });
    TimelineEl e = element(100, {key(22, 9)});
    e.parameters.record<SceneParameters>()->scene = sceneId;
    LookAccumulator accumulator;
    CueCompiler::addStart(TimelineFragment(e, 0, 0, 1000, 0, 0), accumulator, 0);
    ElementTargets::setSpaceFixtures({});
    const Look look = accumulator.toLook(0);
    ASSERT_EQ(look.entries.size(), 1u);
    EXPECT_EQ(look.entries[0].getElementIndex(), 0xFFFF);
    EXPECT_EQ(look.entries[0].getType(), LKEL_REFERENCE);
    EXPECT_EQ(look.entries[0].getTarget(), sceneId);
}

TEST_F(CueBuild, AWaveWithoutBuddiesIsBuiltIndexed)
{
    const std::vector<quint32> list = fixtures(4);
    TimelineEl e = element(7, fixtureKeys(list));
    e.parameters.record<ColourOnColourParameters>()->buddy = 0;
    e.parameters.record<ColourOnColourParameters>()->repeat = 3;
    LookPresets::registerModule(7, [this] { return std::make_unique<RecordingPreset>(&log); });
    LookAccumulator accumulator;
    CueCompiler::addStart(TimelineFragment(e, 0, 0, 1000, 0, 0), accumulator, 0);
    LookPresets::registerModule(7, {});
    ASSERT_EQ(log.size(), 4u);
    for (quint32 i = 0; i < 4; ++i) {
        EXPECT_EQ(log[i].index, i);
        EXPECT_EQ(log[i].count, 4u);
    }
    EXPECT_EQ(accumulator.toLook(0).entries.size(), 4u);
}

TEST_F(CueBuild, PixelBuilderOnAMissingPixelMatrixBuildsNothing)
{
    RecordingPreset preset(&log);
    LookAccumulator accumulator;
    ElementLookBuilder::buildPixels(preset, TimelineFragment(element(209, {}), 0, 0, 1000, 0, 0), accumulator, 1280, 77);
    EXPECT_EQ(preset.prepared, 0);
    EXPECT_TRUE(log.empty());
}

// ---- Cue compiler

TEST_F(CueBuild, RecordingEntriesCarryChannelOffsetsAndControllersGetTheirOwn)
{
    // Elements of 3, 4 and 1 channels; the first and last on controller 1, the middle one on 2.
    const quint32 a = fixtures(1, 3).front();
    const quint32 b = fixtures(1, 4).front();
    const quint32 c = fixtures(1, 1).front();
    addController(Controller(Patch::ControllerKvd), 1);
    addController(Controller(Patch::ControllerKvd), 2);
    const quint32 u1 = addUniverse(universe(1, {Patch::ProtocolDmx, 1, 0},
                                            {FixtureRecord{qint32(elementOf(a)), 0, 0, 3},
                                             FixtureRecord{qint32(elementOf(c)), 0, 7, 1}}));
    const quint32 u2 = addUniverse(universe(2, {Patch::ProtocolDmx, 2, 0}, {FixtureRecord{qint32(elementOf(b)), 0, 3, 4}}));
    PatchCache::instance().rebuild();
    DmxRecordingLookup::install([&](quint32 number) -> std::optional<DmxRecordingInfo> {
        if (number != 9)
            return std::nullopt;
        DmxRecordingInfo info;
        info.number = 9;
        info.universes = {u1, u2};
        return info;
    });

    TimelineEl e = element(15, fixtureKeys({a, b, c}));
    e.parameters.record<DmxRecordingParameters>()->recording = 9;
    const TimelineFragment fragment(e, 7, 0, 5000, 200, 0);
    LookAccumulator accumulator;
    CueCompiler::addStart(fragment, accumulator, 1);
    const Look look = accumulator.toLook(0);
    ASSERT_EQ(look.entries.size(), 3u);
    std::map<quint32, quint32> offsets;
    for (const Lkel& l : look.entries) {
        EXPECT_EQ(l.getType(), LKEL_OTHER_12);
        EXPECT_EQ(l.getTarget(), 9);
        EXPECT_EQ(l.delayCode(), 7);
        EXPECT_EQ(l.getOrderRank(), 4094); // fixtures
        offsets[l.getElementIndex()] = l.word2();
    }
    EXPECT_EQ(offsets, (std::map<quint32, quint32>{{elementOf(a), 0}, {elementOf(b), 3}, {elementOf(c), 7}}));

    // Controller 1 plays a and c only: c moves up to follow a directly; b is dropped.
    Look copy;
    ControllerCueFilter::filterLook(1, look, copy);
    std::map<quint32, quint32> filtered;
    for (const Lkel& l : copy.entries)
        filtered[l.getElementIndex()] = l.word2();
    EXPECT_EQ(filtered, (std::map<quint32, quint32>{{elementOf(a), 0}, {elementOf(c), 3}}));
}

TEST_F(CueBuild, MediaTemperatureBecomesTheReferenceWithinSixteenBits)
{
    EXPECT_EQ(CueCompiler::mediaTemperatureValue(128), 32896);
    EXPECT_EQ(CueCompiler::mediaTemperatureValue(0), 0);
    EXPECT_EQ(CueCompiler::mediaTemperatureValue(255), 65535); // not 65536 cut to 0

    // A media element on a pixel matrix that group 2 does not list: target number 4095.
    TimelineEl e = element(200, {key(4, 12)});
    e.parameters.record<MediaParameters>()->temperature = 128;
    e.parameters.record<MediaParameters>()->direction = 2;
    e.setSkewAngle(45);
    e.setSkewPercent(30);
    e.skewType = 2;
    LookAccumulator accumulator;
    CueCompiler::addStart(TimelineFragment(e, 0x10005, 0, 2000, 0, 0), accumulator, 0);
    const Look look = accumulator.toLook(0);
    ASSERT_EQ(look.entries.size(), 1u);
    const Lkel& l = look.entries.front();
    EXPECT_EQ(l.getType(), LKEL_OTHER_11);
    EXPECT_EQ(l.getTarget(), 32896);
    EXPECT_EQ(l.getOrderRank(), 4095);
    EXPECT_EQ(l.getElementIndex(), 45);
    EXPECT_EQ(l.getParameterIndex(), 12);
    EXPECT_EQ(l.getFxTable(), 2);
    EXPECT_EQ(l.word2() & 0xFF, 30u);
    EXPECT_EQ(l.delayCode(), 5);
    EXPECT_EQ(l.getFlags() & 0x6, 0x4); // bounce
}

TEST_F(CueBuild, DaliTargetsEmitWithTheirOrders)
{
    // Interface 2 on a DALI universe with devices at short addresses 3 and 9; its group 5 holds
    // address 3.
    const std::vector<quint32> list = fixtures(2, 1);
    addController(Controller(Patch::ControllerWnf), 1);
    const quint32 u = addUniverse(universe(1, {Patch::ProtocolDali, 2, 0},
                                           {FixtureRecord{qint32(elementOf(list[0])), 0, 3, 1},
                                            FixtureRecord{qint32(elementOf(list[1])), 0, 64 + 9, 1}}));
    PatchCache::instance().rebuild();
    BuildLookups::setDaliInterfaceUniverse([u](quint32 id) { return id == 2 ? qint32(u) : -1; });
    DaliLookup::installGroups([](quint32 id) -> std::optional<DaliGroupTable> {
        if (id != 2)
            return std::nullopt;
        DaliGroupTable t;
        t.setGroup(5, quint64(1) << 3);
        return t;
    });
    std::vector<DaliCall> calls;
    DaliPresets::registerModule(300, [&calls] { return std::make_unique<RecordingDali>(&calls); });

    const auto run = [&](FixOrGroupKey k) {
        calls.clear();
        LookAccumulator accumulator;
        CueCompiler::addStart(TimelineFragment(element(300, {k}), 0, 0, 1000, 0, 0), accumulator, 0);
        // An ending DALI element adds nothing.
        CueCompiler::addRelease(TimelineFragment(element(300, {k}), 0, 0, 1000, 0, 0), accumulator);
        EXPECT_EQ(accumulator.entryCount(), 0);
        return calls;
    };
    const quint32 e0 = elementOf(list[0]);
    const quint32 e1 = elementOf(list[1]);
    EXPECT_EQ(run(key(8, 2, 5)), (std::vector<DaliCall>{{e0, 507}}));
    EXPECT_EQ(run(key(6, 2)), (std::vector<DaliCall>{{e0, 256}, {e1, 256}}));
    EXPECT_EQ(run(key(7, quint16(list[1]))), (std::vector<DaliCall>{{e1, 768}}));
    EXPECT_TRUE(run(key(8, 2, 6)).empty()); // group 6 is not defined
    EXPECT_TRUE(run(key(8, 3, 5)).empty()); // no such interface
}

TEST_F(CueBuild, SceneElementsReachOnlyTheirTarget)
{
    const std::vector<quint32> list = fixtures(3);
    StaticScene scene;
    for (quint32 f : list) {
        Lkel l;
        l.setElementIndex(quint16(elementOf(f)));
        l.setParameterIndex(0);
        scene.look.addEntry(l);
        l.setParameterIndex(1);
        scene.look.addEntry(l);
    }
    const quint32 sceneId = add(StaticScene::ArrayId, scene);
    Group g;
    g.setManual();
    g.insertKey(FixOrGroupKey::fixture(quint16(list[0])));
    g.insertKey(FixOrGroupKey::fixture(quint16(list[2])));
    const quint32 groupId = add(Group::ArrayId, g);

    const auto sceneElement = [&](FixOrGroupKey k) {
        TimelineEl e = element(100, {k});
        e.parameters.record<SceneParameters>()->scene = sceneId;
        return TimelineFragment(e, 0, 0, 1000, 100, 200);
    };

    // A scene aimed at a fixture adds nothing at either end.
    LookAccumulator none;
    CueCompiler::addStart(sceneElement(key(1, quint16(list[0]))), none, 0);
    CueCompiler::addRelease(sceneElement(key(1, quint16(list[0]))), none);
    EXPECT_EQ(none.entryCount(), 0);
    EXPECT_TRUE(none.toLook(0).entries.empty());

    // Aimed at a group: one reference per element inside it, one release per attribute entry.
    LookAccumulator start;
    CueCompiler::addStart(sceneElement(key(3, quint16(groupId))), start, 0);
    const Look started = start.toLook(0);
    ASSERT_EQ(started.entries.size(), 2u);
    for (const Lkel& l : started.entries) {
        EXPECT_EQ(l.getType(), LKEL_REFERENCE);
        EXPECT_EQ(l.getTarget(), sceneId);
        EXPECT_EQ(l.getParameterIndex(), 0x7F);
        EXPECT_NE(l.getElementIndex(), elementOf(list[1]));
    }
    LookAccumulator end;
    CueCompiler::addRelease(sceneElement(key(3, quint16(groupId))), end);
    const Look released = end.toLook(0);
    ASSERT_EQ(released.entries.size(), 4u);
    for (const Lkel& l : released.entries) {
        EXPECT_EQ(l.getType(), LKEL_DIRECT);
        EXPECT_EQ(l.getPath(), 1);
        EXPECT_EQ(l.getFadeTime(), 20);
    }
}

// ---- Per-controller cue filter

TEST(ControllerCueFilterChunks, KeptBitsFarApartSplitTheChunk)
{
    struct Case {
        std::size_t fourthBit;
        std::vector<std::pair<qint32, std::vector<std::size_t>>> chunks; // base, set bits
        std::vector<std::size_t> sizes;
    };
    const std::vector<Case> cases = {
        {200, {{100, {0, 1, 2}}, {300, {0}}}, {3, 1}},
        {129, {{100, {0, 1, 2, 129}}}, {130}},
        {131, {{100, {0, 1, 2}}, {231, {0}}}, {3, 1}},
    };
    for (const Case& c : cases) {
        Look::KeyedMask source;
        source.value = 100;
        source.bits.resize(256);
        for (std::size_t b : {std::size_t(0), std::size_t(1), std::size_t(2), c.fourthBit})
            source.bits.set(b);
        boost::dynamic_bitset<> mask(1000);
        mask.set(); // every element patched
        std::vector<Look::KeyedMask> out;
        ControllerCueFilter::copyRange(out, source, mask);
        ASSERT_EQ(out.size(), c.chunks.size()) << "bit " << c.fourthBit;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].value, c.chunks[i].first);
            EXPECT_EQ(out[i].bits.size(), c.sizes[i]);
            EXPECT_EQ(out[i].bits.count(), c.chunks[i].second.size());
            for (std::size_t b : c.chunks[i].second)
                EXPECT_TRUE(out[i].bits.test(b));
        }
    }
    // Bits of elements the controller does not output are dropped.
    Look::KeyedMask source;
    source.value = 10;
    source.bits.resize(4);
    source.bits.set(0);
    source.bits.set(3);
    boost::dynamic_bitset<> mask(100);
    mask.set(13);
    std::vector<Look::KeyedMask> out;
    ControllerCueFilter::copyRange(out, source, mask);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].value, 13);
    EXPECT_EQ(out[0].bits.size(), 1u);
}

TEST_F(CueBuild, ControllersGetWhatTheirTypePlays)
{
    const std::vector<quint32> list = fixtures(2);
    addController(Controller(Patch::ControllerKvd), 1);
    addUniverse(universe(1, {Patch::ProtocolDmx, 1, 0}, {FixtureRecord{qint32(elementOf(list[0])), 0, 0, 3}}));
    PatchCache::instance().rebuild();

    Cue source(10);
    for (quint32 f : list) {
        Lkel l;
        l.setElementIndex(quint16(elementOf(f)));
        source.look.addEntry(l);
    }
    Lkel media;
    media.setType(LKEL_OTHER_11);
    media.setElementIndex(59000); // a spread angle, not an element
    source.look.addEntry(media);
    source.look.addEntry(Lkel::makeReference(3));
    source.look.setFadeCode(42);
    source.look.fragments.push_back(LookFragment{});

    // A type 1 controller: its patched element, the media entry and the whole-look reference.
    Cue kvd(10);
    ControllerCueFilter::copyCue(1, 1, source, kvd);
    ASSERT_EQ(kvd.look.entries.size(), 3u);
    EXPECT_EQ(kvd.look.entries[0].getElementIndex(), elementOf(list[0]));
    EXPECT_EQ(kvd.look.fadeCode(), 42);
    EXPECT_EQ(kvd.look.fragments.size(), 1u);

    // A type 4 controller keeps its own entries and takes the fade and the object targets.
    Cue qmz(10);
    Lkel own;
    own.setElementIndex(7);
    qmz.look.addEntry(own);
    ControllerCueFilter::copyCue(4, 4, source, qmz);
    ASSERT_EQ(qmz.look.entries.size(), 1u);
    EXPECT_EQ(qmz.look.entries[0].getElementIndex(), 7);
    EXPECT_EQ(qmz.look.fadeCode(), 42);
    EXPECT_EQ(qmz.look.fragments.size(), 1u);

    // Type 6 gets nothing.
    Cue other(10);
    ControllerCueFilter::copyCue(6, 6, source, other);
    EXPECT_TRUE(other.look.entries.empty());
    EXPECT_TRUE(other.look.fragments.empty());
}

} // namespace
