// Reloads of controllers, fixtures and curves while the engine runs, and the DALI patch wired into
// the engine's own DALI elements.

#include "playback/tests/EngineProjectSupport.h"

#include "playback/DaliPlayEl.h"

#include "model/fixtures/Fixture.h"
#include "programming/Curves.h"

using namespace EngineTest;

namespace {

class Reloads : public EngineProjectTest {};

class DaliPatch : public EngineProjectTest {
protected:
    // The engine's own element classes; recording drivers.
    EngineHooks hooks() override
    {
        EngineHooks h;
        h.driverGroup = [this](const Archive::ConstObjectPtr<Controller>&, quint32 id) {
            return std::make_unique<RecordingDrivers>(driverLog, id);
        };
        return h;
    }
};

} // namespace

TEST_F(DaliPatch, EntriesBecomeTargetsOfDaliElementsOnly)
{
    const quint32 model = addModel(ModelTest::barModel(1, 1));
    const quint32 daliFixture = addFixture(model);
    const quint32 plainFixture = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, daliFixture, [](Fixture& f) { f.setDaliDeviceKind(0); });
    const qint32 dali = qint32(fixture(daliFixture)->getElementIds().front());
    const qint32 plain = qint32(fixture(plainFixture)->getElementIds().front());
    const quint32 controller = addController(3);
    addUniverse(qint32(controller), {{dali, 0, 5, 1}, {plain, 0, 6, 1}}, Patch::ProtocolDali);

    engine.activate(QStringLiteral("/p"));
    auto* daliElement = dynamic_cast<DaliPlayFixElement*>(engine.playFixElement(dali));
    ASSERT_NE(daliElement, nullptr);
    EXPECT_EQ(dynamic_cast<DaliPlayFixElement*>(engine.playFixElement(plain)), nullptr);
    // No channel sources on a DALI universe; the plain element's entry is left out.
    for (const std::string& line : driverLog)
        EXPECT_EQ(line.find("add source"), std::string::npos) << line;
    const auto& entries = daliElement->targets().entries;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].shortAddress, 5);
    EXPECT_EQ(entries[0].patchPoint, 0u);
}

TEST_F(Reloads, ControllersFollowTheirType)
{
    const quint32 wnf = addController(3);
    const quint32 qmz = addController(4);
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    // Type 3 to 4: an audio player, no composition element.
    edit<Controller>(Controller::ArrayId, wnf, [](Controller& c) { c.setType(4); });
    // A new controller of type 5 gets all three.
    const quint32 added = addController(5);
    engine.releaseChanges();
    sync();
    EXPECT_NE(engine.audioPlayers().find(wnf), nullptr);
    EXPECT_EQ(engine.compositionElements().find(wnf), nullptr);
    EXPECT_NE(engine.driverGroups().find(added), nullptr);
    EXPECT_NE(engine.compositionElements().find(added), nullptr);
    EXPECT_NE(engine.audioPlayers().find(added), nullptr);

    // Removing takes everything of the controller away.
    removeObject(Controller::ArrayId, qmz);
    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.driverGroups().find(qmz), nullptr);
    EXPECT_EQ(engine.compositionElements().find(qmz), nullptr);
    EXPECT_EQ(engine.audioPlayers().find(qmz), nullptr);
    EXPECT_NE(engine.audioPlayers().find(PlaybackEngine::WorkstationAudioSlot), nullptr);
}

TEST_F(Reloads, AnotherFixtureModelRepatchesItsUniverses)
{
    const quint32 modelA = addModel(ModelTest::barModel(1, 3, QStringLiteral("A")));
    const quint32 modelB = addModel(ModelTest::barModel(1, 3, QStringLiteral("B")));
    const quint32 f = addFixture(modelA);
    const quint32 element = fixture(f)->getElementIds().front();
    const quint32 controller = addController(3);
    const quint32 universe = addUniverse(qint32(controller), {{qint32(element), 0, 1, 3}});
    const quint32 untouched = addUniverse(qint32(controller));
    engine.activate(QStringLiteral("/p"));
    listen();
    run();
    driverLog.clear();

    edit<Fixture>(Fixture::ArrayId, f, [&](Fixture& x) { x.setFixtureModelId(modelB); });
    engine.releaseChanges();
    sync();
    const std::string source = std::to_string(element) + " u" + std::to_string(universe) + " c" + std::to_string(controller);
    EXPECT_EQ(driverLog, (std::vector<std::string>{"remove source " + source, "add source " + source}));
    (void)untouched;

    // A dimmer-curve change reaches the elements without re-patching.
    driverLog.clear();
    edit<Fixture>(Fixture::ArrayId, f, [](Fixture& x) { x.setDimmerCurve(2); });
    engine.releaseChanges();
    sync();
    EXPECT_TRUE(driverLog.empty());
}

TEST_F(Reloads, ADeletedCurveKeepsItsLastState)
{
    CrossfadePath path;
    const quint32 id = add(32, path);
    engine.activate(QStringLiteral("/p"));
    const Archive::ConstObjectPtr<> kept = engine.project().crossfadePaths[id];
    ASSERT_TRUE(kept);
    listen();
    run();

    removeObject(32, id);
    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.project().crossfadePaths[id].get(), kept.get());
}

TEST_F(Reloads, TheProjectFolderMovesTheFrameArrays)
{
    engine.activate(QStringLiteral("/first"));
    run();
    engine.setProjectFolder(QStringLiteral("/second"));
    EXPECT_EQ(engine.frameArrayFolder(), QStringLiteral("/second/framearrays/"));
    sync();
    EXPECT_EQ(engine.pendingChanges(), 0u);
}

TEST_F(Reloads, ARemovedElementLeavesTheDriversFirst)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(model);
    const auto elements = fixture(f)->getElementIds();
    const quint32 controller = addController(3);
    const quint32 universe = addUniverse(qint32(controller), {{qint32(elements[0]), 0, 1, 3}, {qint32(elements[1]), 0, 4, 3}});
    engine.activate(QStringLiteral("/p"));
    listen();
    run();
    driverLog.clear();

    // The element goes while the universe still patches it: its channel source goes with it.
    removeObject(FixtureElement::ArrayId, elements[1]);
    engine.releaseChanges();
    sync();
    EXPECT_EQ(engine.playFixElement(elements[1]), nullptr);
    EXPECT_NE(engine.playFixElement(elements[0]), nullptr);
    EXPECT_EQ(driverLog, (std::vector<std::string>{"remove source " + std::to_string(elements[1]) + " u"
                                                   + std::to_string(universe) + " c" + std::to_string(controller)}));
}
