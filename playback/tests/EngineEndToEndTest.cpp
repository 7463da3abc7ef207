// A project played end to end on the engine's own thread in stepping mode: one RGB fixture
// patched on a universe, one timeline whose first cue fades red from 0 to full over 2 s, and the
// levels the engine publishes as the clock moves through the fade.

#include "playback/tests/EngineProjectSupport.h"

#include "model/fixtures/Fixture.h"
#include "programming/Cuelist.h"
#include "programming/Lkel.h"
#include "programming/Look.h"

using namespace EngineTest;

namespace {

class EngineEndToEnd : public EngineProjectTest {
protected:
    // The engine's own element code: real play fixture elements and parameters.
    EngineHooks hooks() override { return {}; }

    static FixtureModel rgbModel()
    {
        FixtureModel m = ModelTest::barModel(1, 3);
        m.spec.dimmerCurve = 0; // linear
        for (quint32 kind : {FixtureFunction::Red, FixtureFunction::Green, FixtureFunction::Blue}) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(kind - 1);
            ParamRange r;
            r.to = 255;
            r.flags = ParamRange::DefaultRange;
            p.ranges.push_back(r);
            m.elements[0].parameters[kind] = p;
        }
        return m;
    }

    void post(EngineCommand command) { engine.postCommand(command, true); }
    void setClock(qint64 ticks)
    {
        post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(qint32(ticks - engine.clock()), 0)));
        sync();
    }
    // The level and the output the element's parameter published after the last pass.
    std::pair<quint16, quint16> published(quint32 element, quint32 kind)
    {
        std::lock_guard<std::mutex> lock(engine.engineMutex());
        const PlayFixElement* e = engine.playFixElement(element);
        const PlayParam* p = e ? e->param(kind) : nullptr;
        if (!p)
            return {0xFFFF, 0xFFFF};
        const auto s = p->snapshot();
        return {s.level, s.output};
    }
};

} // namespace

TEST_F(EngineEndToEnd, ATimelineFadesRedInOverTwoSeconds)
{
    const quint32 f = addFixture(addModel(rgbModel()));
    const quint32 element = fixture(f)->getElementIds().front();
    addUniverse(-1, {{qint32(element), 0, 1, 3}});

    // Timeline 1 with its cue list: the first cue's look takes red to full in 2 s (200 ticks of
    // 10 ms), the second, empty, ends the timeline at 10 s.
    Archive::EditTransaction edit;
    Archive::ObjectPtr timeline(new Timeline());
    timeline.as<Timeline>()->setUserObjectId(UserObjectId(1, QStringLiteral("Red in")));
    timeline.as<Timeline>()->setLength(10000);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Timeline::ArrayId, id, timeline);
    Archive::ObjectPtr cues(new Cuelist());
    Look look;
    Lkel red;
    red.setElementIndex(quint16(element));
    red.setParameterIndex(quint8(FixtureFunction::Red));
    red.setType(LKEL_VALUE);
    red.setTarget(255);
    red.setFadeTime(200);
    ASSERT_EQ(red.getFadeTime(), 200);
    look.addEntry(red);
    look.setFadeTime(200);
    Cue first(0);
    first.look = look;
    cues.as<Cuelist>()->cues().push_back(first);
    cues.as<Cuelist>()->cues().push_back(Cue(1000));
    Archive::ObjectId same = id;
    Archive::addObject(Cuelist::ArrayId, same, cues);
    edit.commit();

    engine.activate(QStringLiteral("/p"));
    run();
    post(EngineCommand(CommandKind::PauseClock));
    setClock(0);
    post(EngineCommand(CommandKind::StartTimeline, engine.clock(), CommandSlot::pair(qint32(id), PlaybackBase::NoFade)));
    sync();

    // A linear fade along the default crossfade path: level = 255 × elapsed / 200 ticks, rounded
    // to nearest; the linear dimmer curve and no master leave the output at the level.
    const struct {
        qint64 ticks;
        quint16 level;
    } points[] = {{0, 0}, {50, 64}, {100, 128}, {200, 255}, {300, 255}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.ticks);
        setClock(p.ticks);
        EXPECT_EQ(published(element, FixtureFunction::Red), std::make_pair(p.level, p.level));
        EXPECT_EQ(published(element, FixtureFunction::Green).first, 0);
        EXPECT_EQ(published(element, FixtureFunction::Blue).first, 0);
    }
}
