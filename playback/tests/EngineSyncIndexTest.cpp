// Project edits that leave engine state alone: a timeline renamed without a new number keeps its
// index entry, and a DALI universe given another controller is not moved between output drivers.

#include "playback/tests/EngineProjectSupport.h"

#include "playback/DaliPlayEl.h"

#include "model/fixtures/Fixture.h"

using namespace EngineTest;

namespace {

class EditsLeftAlone : public EngineProjectTest {};

} // namespace

TEST_F(EditsLeftAlone, RenamingATimelineKeepsItsIndexEntry)
{
    const quint32 timeline = addTimelineWithCues(3);
    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setUserObjectId(UserObjectId(3, QStringLiteral("Dawn"))); });
    engine.activate(QStringLiteral("/p"));
    listen();
    run();

    edit<Timeline>(Timeline::ArrayId, timeline, [](Timeline& t) { t.setUserObjectId(UserObjectId(3, QStringLiteral("Dusk"))); });
    engine.releaseChanges();
    sync();
    std::shared_lock<std::shared_mutex> lock(engine.project().indexMutex);
    const auto& index = engine.project().timelineIndex;
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index.get<1>().count(3), 1u);
    EXPECT_EQ(index.get<2>().count(QStringLiteral("Dawn")), 1u);
    EXPECT_EQ(index.get<2>().count(QStringLiteral("Dusk")), 0u);
}

TEST_F(EditsLeftAlone, ADaliUniverseIsNotMovedToAnotherController)
{
    const quint32 model = addModel(ModelTest::barModel(1, 1));
    const quint32 f = addFixture(model);
    edit<Fixture>(Fixture::ArrayId, f, [](Fixture& x) { x.setDaliDeviceKind(0); });
    const qint32 element = qint32(fixture(f)->getElementIds().front());
    const quint32 first = addController(3);
    const quint32 second = addController(3);
    const quint32 universe = addUniverse(qint32(first), {{element, 0, 5, 1}}, Patch::ProtocolDali);
    const quint32 dmx = addUniverse(qint32(first), {}, Patch::ProtocolDmx);
    engine.activate(QStringLiteral("/p"));
    listen();
    run();
    driverLog.clear();

    edit<Universe>(Universe::ArrayId, universe, [&](Universe& x) { x.setControllerId(qint32(second)); });
    engine.releaseChanges();
    sync();
    EXPECT_TRUE(driverLog.empty());

    // The same edit on a DMX universe moves it.
    edit<Universe>(Universe::ArrayId, dmx, [&](Universe& x) { x.setControllerId(qint32(second)); });
    engine.releaseChanges();
    sync();
    EXPECT_FALSE(driverLog.empty());
}
