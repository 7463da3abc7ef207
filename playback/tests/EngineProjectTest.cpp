// Activation from a real project database, and project edits reaching the engine running on its
// own thread in stepping mode through the change signals of real commits.

#include "playback/tests/EngineProjectSupport.h"

#include "model/PixelMatrix.h"
#include "model/fixtures/Fixture.h"

#include <algorithm>

using namespace EngineTest;

namespace {

bool logged(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::string u(quint32 universe, quint32 controller)
{
    return " u" + std::to_string(universe) + " c" + std::to_string(controller);
}

class Activation : public EngineProjectTest {};
class Synchronisation : public EngineProjectTest {};

} // namespace

TEST_F(Activation, BuildsObjectsPerControllerTypeAndWiresThePatch)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 fixture = addFixture(model);
    const auto elements = this->fixture(fixture)->getElementIds();
    ASSERT_EQ(elements.size(), 2u);

    const quint32 wnf = addController(3);
    const quint32 kvdX = addController(2);
    const quint32 qmz = addController(4);
    const quint32 patched = addUniverse(qint32(wnf), {{qint32(elements[0]), 0, 1, 3}, {qint32(elements[1]), 0, 4, 3}});
    const quint32 loose = addUniverse(-1, {{qint32(elements[0]), 0, 10, 3}});
    const quint32 orphan = addUniverse(33, {{qint32(elements[1]), 0, 10, 3}}); // no such controller

    engine.activate(QStringLiteral("/shows/lobby"));

    EXPECT_TRUE(engine.isHalted());
    EXPECT_EQ(engine.frameArrayFolder(), QStringLiteral("/shows/lobby/framearrays/"));
    EXPECT_EQ(engine.driverGroups().size(), 3u);
    EXPECT_EQ(engine.compositionElements().size(), 1u);
    EXPECT_NE(engine.compositionElements().find(qmz), nullptr);
    EXPECT_EQ(engine.audioPlayers().size(), 3u);
    EXPECT_EQ(engine.audioPlayers().find(wnf), nullptr);
    EXPECT_NE(engine.audioPlayers().find(kvdX), nullptr);
    EXPECT_NE(engine.audioPlayers().find(PlaybackEngine::WorkstationAudioSlot), nullptr);
    EXPECT_EQ(engine.playFixElements().size(), 2u);

    EXPECT_TRUE(logged(driverLog, "add universe" + u(patched, wnf)));
    EXPECT_TRUE(logged(driverLog, "add source " + std::to_string(elements[0]) + u(patched, wnf)));
    EXPECT_TRUE(logged(driverLog, "add source " + std::to_string(elements[1]) + u(patched, wnf)));
    for (const std::string& line : driverLog) {
        EXPECT_EQ(line.find(" u" + std::to_string(loose) + " "), std::string::npos) << line;
        EXPECT_EQ(line.find(" u" + std::to_string(orphan) + " "), std::string::npos) << line;
    }

    engine.deactivate();
    EXPECT_EQ(engine.driverGroups().size(), 0u);
    EXPECT_EQ(engine.audioPlayers().size(), 0u);
    EXPECT_EQ(engine.playFixElements().size(), 0u);
}

TEST_F(Activation, WithoutControllersOnlyTheWorkstationPlays)
{
    engine.activate(QStringLiteral("/p"));
    EXPECT_EQ(engine.driverGroups().size(), 0u);
    EXPECT_EQ(engine.compositionElements().size(), 0u);
    ASSERT_EQ(engine.audioPlayers().size(), 1u);
    EXPECT_NE(engine.audioPlayers().find(40), nullptr);
}

TEST_F(Activation, IndexesKeepTheFirstOfEqualNumbers)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f1 = addFixture(model);
    const quint32 f2 = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f1, [](Fixture& f) { f.setUserNumber(5); });
    edit<Fixture>(Fixture::ArrayId, f2, [](Fixture& f) {
        f.setUserNumber(5);
        f.setDaliDeviceKind(0);
    });
    const quint32 t1 = addTimeline(10, QStringLiteral("Dawn"));
    addTimeline(10, QStringLiteral("Dusk"));
    const quint32 t3 = addTimeline(11, QStringLiteral("Dawn"));
    const quint32 group0 = addGroupOf(3, {});
    const quint32 group1 = addGroupOf(4, {f1});
    const quint32 s1 = addScene(2);
    addScene(2);

    engine.activate(QStringLiteral("/p"));
    const EngineProject& p = engine.project();
    EXPECT_EQ(p.fixtureNumbers.at(5), f1);
    ASSERT_EQ(p.timelineIndex.size(), 2u);
    EXPECT_EQ(p.timelineIndex.get<1>().find(10)->id, t1);
    EXPECT_EQ(p.timelineIndex.get<2>().count(QStringLiteral("Dawn")), 2u);
    EXPECT_EQ(p.timelineIndex.get<0>().count(t3), 1u);
    EXPECT_EQ(group0, 0u);
    EXPECT_EQ(p.groupNumbers.count(3), 0u);
    EXPECT_EQ(p.groupNumbers.at(4), group1);
    EXPECT_EQ(p.sceneIndex.size(), 1u);
    EXPECT_EQ(p.sceneIndex.get<0>().find(2)->id, s1);

    // A fixture with a DALI interface gets a DALI element, any other a plain one.
    const auto e1 = this->fixture(f1)->getElementIds().front();
    const auto e2 = this->fixture(f2)->getElementIds().front();
    EXPECT_FALSE(static_cast<MadeElement*>(engine.playFixElements().find(e1))->dali);
    EXPECT_TRUE(static_cast<MadeElement*>(engine.playFixElements().find(e2))->dali);
}

TEST_F(Activation, PixelMatrixPositionsFollowRowsOfFixtures)
{
    FixtureModel bar = ModelTest::barModel(2);
    for (auto& element : bar.elements)
        element.flags = FixtureModelElement::ColourMixFlag;
    const quint32 model = addModel(bar);
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    const auto ea = fixture(a)->getElementIds();
    const auto eb = fixture(b)->getElementIds();

    // Row 0: fixture a (both elements), then b; row 1: a again.
    PixelMatrix matrix;
    matrix.setUserNumber(9);
    auto place = [&](quint32 f, quint32 element, qint32 x, qint32 y) {
        PixmatFixtureInfo item;
        item.fixtureId = f;
        item.elementId = element;
        item.position = {x, y};
        matrix.addItem(item);
    };
    place(a, ea[0], 0, 0);
    place(a, ea[1], 1, 0);
    place(b, eb[0], 2, 0);
    place(a, ea[0], 0, 1);
    const quint32 id = add(PixelMatrix::ArrayId, matrix);

    engine.activate(QStringLiteral("/p"));
    const auto& entry = engine.project().pixelMatrixMap.at(id);
    EXPECT_EQ(entry.userNumber, 9);
    // Both cells of fixture a in row 0 share its position; the element keeps its first position.
    EXPECT_EQ(entry.positions.at(ea[0]), 0);
    EXPECT_EQ(entry.positions.at(ea[1]), 0);
    EXPECT_EQ(entry.positions.at(eb[0]), 1);
}

TEST_F(Activation, KeepFadersLinksThemToTheNewElements)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(model);
    const quint32 group = addGroupOf(7, {f});
    const quint32 realGroup = addGroupOf(8, {f});
    ASSERT_EQ(group, 0u);
    engine.activate(QStringLiteral("/p"));
    engine.setGroupFader(GroupFaderKey::group(quint16(realGroup)), 0, 0x8000, 0, 0);
    ASSERT_EQ(engine.groupFader(GroupFaderKey::group(quint16(realGroup)))->userCount, 2);

    engine.deactivate();
    engine.activate(QStringLiteral("/p"), -1, true);
    EXPECT_EQ(engine.groupFader(GroupFaderKey::group(quint16(realGroup)))->userCount, 2);
    for (PlayFixElement* element : engine.playFixElements())
        EXPECT_EQ(element->masters().size(), 1u);

    engine.deactivate();
    engine.activate(QStringLiteral("/p"));
    EXPECT_EQ(engine.groupFaderCount(), 0u);
}

// ---- Synchronisation

TEST_F(Synchronisation, AHeldEditWaitsAndThenAppliesInOnePass)
{
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    const quint32 id = addTimelineWithCues(7);
    EXPECT_NE(engine.pendingChanges() & PlaybackEngine::HoldBit, 0u);
    sync();
    sync();
    EXPECT_EQ(engine.timelinePlayback(id), nullptr);
    EXPECT_EQ(engine.pendingChangeCount(Cuelist::ArrayId), 1u);

    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.pendingChanges(), 0u);
    ASSERT_NE(engine.timelinePlayback(id), nullptr);
    // Cue lists go before timelines: the new timeline's playback existed when it was indexed.
    std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
    const auto& byNumber = engine.project().timelineIndex.get<1>();
    ASSERT_EQ(byNumber.count(7), 1u);
    EXPECT_EQ(byNumber.find(7)->id, id);
}

TEST_F(Synchronisation, UnchangedPatchMakesNoDriverCalls)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(model);
    const auto elements = fixture(f)->getElementIds();
    const quint32 controller = addController(3);
    const quint32 other = addController(3);
    const quint32 universe = addUniverse(qint32(controller), {{qint32(elements[0]), 0, 1, 3}});
    engine.activate(QStringLiteral("/p"));
    listen();
    run();
    driverLog.clear();

    edit<Universe>(Universe::ArrayId, universe, [](Universe& x) { x.setUserNumber(44); });
    engine.releaseChanges();
    sync();
    EXPECT_TRUE(driverLog.empty());

    // One entry more: only that entry is added.
    edit<Universe>(Universe::ArrayId, universe, [&](Universe& x) { x.addPatchRecord({qint32(elements[1]), 0, 4, 3}); });
    engine.releaseChanges();
    sync();
    EXPECT_EQ(driverLog, (std::vector<std::string>{"add source " + std::to_string(elements[1]) + u(universe, controller)}));

    // Another controller: the sources move with the universe.
    driverLog.clear();
    edit<Universe>(Universe::ArrayId, universe, [&](Universe& x) { x.setControllerId(qint32(other)); });
    engine.releaseChanges();
    sync();
    EXPECT_EQ(driverLog, (std::vector<std::string>{"swap" + u(universe, controller), "remove universe" + u(universe, controller),
                                                   "add universe" + u(universe, other), "swap" + u(universe, other)}));
}

TEST_F(Synchronisation, ScenesAndTimelinesFollowTheirIndexes)
{
    const quint32 timeline = addTimelineWithCues(3);
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    // A new scene is found by its number.
    const quint32 scene = addScene(12);
    engine.releaseChanges();
    sync();
    ASSERT_NE(engine.scenePlayback(scene), nullptr);
    {
        std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
        ASSERT_EQ(engine.project().sceneIndex.get<0>().count(12), 1u);
    }

    // Renaming keeps the index entry; renumbering to a free number moves it.
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setUserObjectId(UserObjectId(4, QStringLiteral("Night"))); });
    engine.releaseChanges();
    sync();
    {
        std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
        EXPECT_EQ(engine.project().timelineIndex.get<1>().count(3), 0u);
        EXPECT_EQ(engine.project().timelineIndex.get<1>().count(4), 1u);
    }

    // A timeline removed together with its cue list leaves the index.
    {
        Archive::EditTransaction t;
        Archive::removeObject(Cuelist::ArrayId, Archive::getObjectInContext(Cuelist::ArrayId, timeline));
        Archive::removeObject(Timeline::ArrayId, Archive::getObjectInContext(Timeline::ArrayId, timeline));
        t.commit();
    }
    removeObject(StaticScene::ArrayId, scene);
    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.timelinePlayback(timeline), nullptr);
    EXPECT_EQ(engine.scenePlayback(scene), nullptr);
    std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
    EXPECT_TRUE(engine.project().timelineIndex.empty());
    EXPECT_TRUE(engine.project().sceneIndex.empty());
}

TEST_F(Synchronisation, NumbersFollowFixturesAndGroups)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f1 = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f1, [](Fixture& f) { f.setUserNumber(1); });
    addGroupOf(100, {});
    const quint32 group = addGroupOf(5, {f1});
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    const quint32 f2 = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f2, [](Fixture& f) { f.setUserNumber(1); }); // taken: f1 keeps it
    edit<Fixture>(Fixture::ArrayId, f1, [](Fixture& f) { f.setUserNumber(2); });
    edit<Group>(Group::ArrayId, group, [](Group& g) { g.setUserNumber(6); });
    engine.releaseChanges();
    sync();
    std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
    const EngineProject& p = engine.project();
    EXPECT_EQ(p.fixtureNumbers.at(2), f1);
    EXPECT_EQ(p.fixtureNumbers.count(1), 1u);
    EXPECT_EQ(p.fixtureNumbers.at(1), f2);
    EXPECT_EQ(p.groupNumbers.count(5), 0u);
    EXPECT_EQ(p.groupNumbers.at(6), group);
    // The new fixture's element got its play fixture element.
    EXPECT_NE(engine.playFixElements().find(fixture(f2)->getElementIds().front()), nullptr);
}

TEST_F(Synchronisation, AFailingReloadClearsItsChangesAndTheEngineRuns)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    // The next element cannot be built: the reload throws in the middle of the pass.
    const quint32 first = addFixture(model);
    failElement = qint32(fixture(first)->getElementIds().front());
    const quint32 timeline = addTimelineWithCues(1);
    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.pendingChanges(), 0u);
    EXPECT_EQ(engine.pendingChangeCount(Cuelist::ArrayId), 0u);
    EXPECT_TRUE(engine.isRunning());

    // Later edits apply as usual.
    failElement = -1;
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setPlaybackGroup(3); });
    edit<Cuelist>(Cuelist::ArrayId, timeline, [](Cuelist& c) { c.cues().push_back(Cue(900)); });
    engine.releaseChanges();
    sync();
    ASSERT_NE(engine.timelinePlayback(timeline), nullptr);
    EXPECT_EQ(engine.timelinePlayback(timeline)->playbackGroup, 3);
}

TEST_F(Synchronisation, UniversesWithoutControllerAndUnknownIdsChangeNothing)
{
    const quint32 model = addModel(ModelTest::barModel(1));
    const quint32 f = addFixture(model);
    const auto element = qint32(fixture(f)->getElementIds().front());
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    const quint32 loose = addUniverse(-1, {{element, 0, 1, 1}});
    edit<Universe>(Universe::ArrayId, loose, [&](Universe& x) { x.addPatchRecord({element, 0, 9, 1}); });
    addUniverse(17, {{element, 0, 1, 1}});
    removeObject(Universe::ArrayId, loose);
    engine.releaseChanges();
    sync();
    EXPECT_TRUE(driverLog.empty());
    EXPECT_EQ(engine.pendingChanges(), 0u);
}
