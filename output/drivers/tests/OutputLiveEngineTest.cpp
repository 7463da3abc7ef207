// The output drivers in the real engine, run on its own thread in stepping mode over a project in
// a database: Output Live on and off, a redirected DMX controller, the receiver going away, and
// the DMX test dump of a played timeline.

#include "output/drivers/tests/DriverTestSupport.h"

#include "playback/tests/EngineProjectSupport.h"

#include "programming/Lkel.h"
#include "programming/Look.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

using namespace EngineTest;
using DriverTest::Posted;
using DriverTest::RecordingReceiver;

namespace {

qint32 gRedirectTo = -1;
qint32 redirectOfControllerZero(qint32 controller) { return controller == 0 ? gRedirectTo : -1; }

class OutputLiveEngine : public EngineProjectTest {
protected:
    explicit OutputLiveEngine(bool processEngine = false) : EngineProjectTest(processEngine) {}

    // The engine's own element code and the real output drivers.
    EngineHooks hooks() override
    {
        EngineHooks h;
        h.driverGroup = [](const Archive::ConstObjectPtr<Controller>&, quint32 id) -> std::unique_ptr<DriverGroup> {
            return std::make_unique<OutputDriverGroup>(qint32(id));
        };
        return h;
    }
    void TearDown() override
    {
        EngineProjectTest::TearDown();
        OutputLive::setReceiver(nullptr);
        setControllerRedirectLookup(nullptr);
        gRedirectTo = -1;
    }

    quint32 addController(quint32 wanted)
    {
        return add(Controller::ArrayId, Controller(1), wanted);
    }
    quint32 addUniverseOn(qint32 controller, Patch::UniverseKey key, std::vector<Patch::FixtureRecord> patch = {})
    {
        Universe u(1, key, controller);
        for (const auto& r : patch)
            u.addPatchRecord(r);
        return add(Universe::ArrayId, u);
    }
    void post(EngineCommand command) { engine.postCommand(command, true); }
    void setClock(qint64 ticks)
    {
        post(EngineCommand(CommandKind::JumpClock, CommandSlot::pair(qint32(ticks - engine.clock()), 0)));
        sync();
    }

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

    // Timeline and cue list (same id): the first cue takes red of the elements to full in 2 s.
    quint32 addRedTimeline(const std::vector<quint32>& elements)
    {
        Archive::EditTransaction edit;
        Archive::ObjectPtr timeline(new Timeline());
        timeline.as<Timeline>()->setUserObjectId(UserObjectId(1, QStringLiteral("Red in")));
        timeline.as<Timeline>()->setLength(10000);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(Timeline::ArrayId, id, timeline);
        Archive::ObjectPtr cues(new Cuelist());
        Look look;
        for (quint32 element : elements) {
            Lkel red;
            red.setElementIndex(quint16(element));
            red.setParameterIndex(quint8(FixtureFunction::Red));
            red.setType(LKEL_VALUE);
            red.setTarget(255);
            red.setFadeTime(200);
            look.addEntry(red);
        }
        look.setFadeTime(200);
        Cue first(0);
        first.look = look;
        cues.as<Cuelist>()->cues().push_back(first);
        cues.as<Cuelist>()->cues().push_back(Cue(1000));
        Archive::ObjectId same = id;
        Archive::addObject(Cuelist::ArrayId, same, cues);
        edit.commit();
        return id;
    }
};

// The same on the process's engine, which the control facade reaches.
class OutputLiveFacade : public OutputLiveEngine {
protected:
    OutputLiveFacade() : OutputLiveEngine(true) {}
};

} // namespace

TEST_F(OutputLiveEngine, OutputLiveOffPostsNothingAndOnPostsEveryUniverse)
{
    const quint32 c = addController(0);
    addUniverseOn(qint32(c), {1, 0, 0});
    addUniverseOn(qint32(c), {1, 1, 0});
    addUniverseOn(qint32(c), {4, 9, 0});
    engine.activate(QStringLiteral("/p"));
    run();
    sync();
    {
        // A receiver of another kind (no packet ever reaches it while not registered).
        RecordingReceiver bystander;
        OutputLive::setReceiver(nullptr);
        sync();
        EXPECT_TRUE(bystander.deliver().empty());
    }
    RecordingReceiver receiver;
    sync();
    sync();
    // The receiver may come in the middle of a pass, and the last pass may still run: from the
    // first DMX port 0 on, every complete pass posts DMX ports 0 and 1, then Art-Net 9.
    const std::vector<Posted>& posted = receiver.deliver();
    auto first = std::find_if(posted.begin(), posted.end(), [](const Posted& p) { return p.kind() == 1 && p.be16(66) == 0; });
    const std::size_t start = std::size_t(first - posted.begin());
    const std::size_t passes = (posted.size() - start) / 3;
    ASSERT_GE(passes, 1u);
    for (std::size_t pass = 0; pass < passes; ++pass) {
        SCOPED_TRACE(pass);
        const Posted* p = &posted[start + 3 * pass];
        EXPECT_EQ(p[0].kind(), 1);
        EXPECT_EQ(p[0].be16(66), 0);
        EXPECT_EQ(p[1].kind(), 1);
        EXPECT_EQ(p[1].be16(66), 1);
        EXPECT_EQ(p[2].kind(), 4);
        EXPECT_EQ(p[2].be16(66), 9);
    }
    for (const Posted& p : posted)
        EXPECT_EQ(p.controller, qint32(c));
}

TEST_F(OutputLiveEngine, ARedirectedDmxControllerSendsUniverseOneToTheOther)
{
    gRedirectTo = 1;
    setControllerRedirectLookup(&redirectOfControllerZero);
    addController(0);
    addController(1);
    addUniverseOn(0, {1, 2, 0});
    addUniverseOn(1, {1, 0, 0});
    engine.activate(QStringLiteral("/p"));
    run();
    RecordingReceiver receiver;
    sync();
    const std::vector<Posted>& posted = receiver.deliver();
    ASSERT_FALSE(posted.empty());
    bool sawRedirected = false;
    for (const Posted& p : posted) {
        EXPECT_EQ(p.controller, 1);
        if (p.be16(66) == 1)
            sawRedirected = true; // controller 0's port 2, as universe 1
        else
            EXPECT_EQ(p.be16(66), 0);
    }
    EXPECT_TRUE(sawRedirected);
}

// A receiver destroyed while registered is cleared first: the passes after it post nothing.
TEST_F(OutputLiveEngine, AReceiverThatGoesAwayIsNeverPostedTo)
{
    addController(0);
    addUniverseOn(0, {1, 0, 0});
    engine.activate(QStringLiteral("/p"));
    run();
    {
        auto* receiver = new QObject;
        OutputLive::setReceiver(receiver);
        sync();
        delete receiver;
        EXPECT_FALSE(OutputLive::hasReceiver());
    }
    sync();
    EXPECT_FALSE(OutputLive::hasReceiver());
}

TEST_F(OutputLiveEngine, DaliCommandsReachTheReceiver)
{
    DaliActionData command;
    command.interface = 3;
    command.address = 0x05;
    command.kind = 0;
    command.setLevel(128);
    OutputLive::postDaliOutput(command); // no receiver: nothing
    RecordingReceiver receiver;
    OutputLive::postDaliOutput(command);
    receiver.deliver();
    ASSERT_EQ(receiver.dali.size(), 1u);
    EXPECT_EQ(receiver.dali[0].interface, 3);
    EXPECT_EQ(receiver.dali[0].address, 0x05);
    EXPECT_EQ(receiver.dali[0].level(), 128);
}

// A project playing a timeline on DMX ports 0 and 1 with the dump on: one file per universe,
// a line per pass of 512 three-digit values, holding the played levels.
TEST_F(OutputLiveEngine, TheDmxDumpHoldsThePlayedLevels)
{
    TestSupport::TempDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("dump")));
    struct Restore {
        QString path;
        ~Restore() { QDir::setCurrent(path); }
    } restore{previous};

    const quint32 model = addModel(rgbModel());
    const quint32 a = fixture(addFixture(model))->getElementIds().front();
    const quint32 b = fixture(addFixture(model))->getElementIds().front();
    addController(0);
    addUniverseOn(0, {1, 0, 0}, {{qint32(a), 0, 0, 3}});
    addUniverseOn(0, {1, 1, 0}, {{qint32(b), 0, 10, 3}});
    const quint32 timeline = addRedTimeline({a, b});

    engine.setTestOptions(true, 0, true, true);
    engine.activate(QStringLiteral("/p"));
    run();
    post(EngineCommand(CommandKind::PauseClock));
    setClock(0);
    post(EngineCommand(CommandKind::StartTimeline, engine.clock(), CommandSlot::pair(qint32(timeline), PlaybackBase::NoFade)));
    sync();
    setClock(100);
    setClock(300);
    engine.stop();
    engine.deactivate(); // closes the files

    auto lines = [](const QString& name) {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray all = file.readAll();
        EXPECT_TRUE(all.endsWith('\n'));
        QList<QByteArray> list = all.split('\n');
        list.removeLast();
        return list;
    };
    for (const auto& [name, channel] : {std::pair{QStringLiteral("dump/dmx_dump_00_0000.csv"), 0},
                                        std::pair{QStringLiteral("dump/dmx_dump_00_0001.csv"), 10}}) {
        SCOPED_TRACE(qPrintable(name));
        const QList<QByteArray> all = lines(name);
        ASSERT_GE(all.size(), 3);
        bool sawHalf = false;
        for (const QByteArray& line : all) {
            const QList<QByteArray> values = line.split(',');
            ASSERT_EQ(values.size(), 512);
            for (const QByteArray& v : values)
                ASSERT_EQ(v.size(), 3) << line.constData();
            if (values[channel] == "128")
                sawHalf = true;
        }
        EXPECT_TRUE(sawHalf);
        const QList<QByteArray> last = all.back().split(',');
        EXPECT_EQ(last[channel], "255");
        EXPECT_EQ(last[channel + 1], "000");
        EXPECT_EQ(last[channel + 2], "000");
        EXPECT_EQ(last[(channel + 20) % 512], "000");
    }
}

// Park and the readers of other threads go through the facade under the engine mutex: a park is
// visible to the reader at once and reaches the frames at the next pass; unpark restores the
// patched level.
TEST_F(OutputLiveFacade, ParkAndReadThroughTheEngine)
{
    const quint32 model = addModel(rgbModel());
    const quint32 element = fixture(addFixture(model))->getElementIds().front();
    addController(0);
    const quint32 u = addUniverseOn(0, {1, 0, 0}, {{qint32(element), 0, 0, 3}});
    engine.activate(QStringLiteral("/p"));
    run();
    EXPECT_EQ(PlaybackAPI::parkChannel(u, 1, 99), 1);
    EXPECT_EQ(PlaybackAPI::parkChannel(u, 512, 1), 0);
    EXPECT_EQ(PlaybackAPI::parkChannel(9999, 1, 1), 0);
    std::vector<ChannelSource> copy;
    ASSERT_TRUE(PlaybackAPI::channelSources(u, copy));
    ASSERT_EQ(copy.size(), 512u);
    EXPECT_TRUE(copy[0].isPatched());
    EXPECT_TRUE(copy[1].isParked());
    EXPECT_EQ(copy[1].value(), 99);
    EXPECT_FALSE(PlaybackAPI::channelSources(9999, copy));

    RecordingReceiver receiver;
    sync();
    EXPECT_EQ(receiver.deliver().back().at(68 + 1), 99);
    PlaybackAPI::unparkChannel(u, 1);
    sync();
    EXPECT_EQ(receiver.deliver().back().at(68 + 1), 0);
    ASSERT_TRUE(PlaybackAPI::channelSources(u, copy));
    EXPECT_FALSE(copy[1].isParked());
}
