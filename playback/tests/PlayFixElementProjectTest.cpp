// Play fixture elements read from a project database, and readers on another thread while the
// engine's own thread creates and frees play elements.

#include "PlayElTestSupport.h"

#include "../../model/fixtures/tests/ProjectTestSupport.h"

#include "programming/Look.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

Parameter parameter(std::vector<std::pair<QString, std::pair<quint16, quint16>>> ranges, quint16 offset)
{
    Parameter p;
    p.type = Parameter::Ltp8;
    p.offset = offset;
    for (const auto& [name, bounds] : ranges) {
        ParamRange r;
        r.name = name;
        r.from = bounds.first;
        r.to = bounds.second;
        p.ranges.push_back(r);
    }
    p.ranges.front().flags = ParamRange::DefaultRange;
    return p;
}

class ProjectElements : public ModelTest::ProjectDatabase {
protected:
    quint32 addLampModel()
    {
        FixtureModel m = ModelTest::barModel(1, 3);
        FixtureModelElement& e = m.elements[0];
        e.parameters[FunctionKind::Intensity] = parameter({{QStringLiteral("Dim"), {0, 255}}}, 0);
        e.parameters[FunctionKind::Pan] = parameter({{QStringLiteral("Pan"), {0, 255}}}, 1);
        e.parameters[FunctionKind::Colour] =
            parameter({{QStringLiteral("Red"), {0, 127}}, {QStringLiteral("Blue"), {128, 255}}}, 2);
        return addModel(m);
    }
};

int g_reports = 0;
quint32 g_lastKind = 0;
void recordReport(qint32, quint32 kind, void*)
{
    ++g_reports;
    g_lastKind = kind;
}

TEST_F(ProjectElements, InitialiseAndUpdateFromTheProject)
{
    const quint32 fixtureId = addFixture(addLampModel());
    {
        Archive::EditTransaction t;
        Fixture* f = Archive::editObject(Fixture::ArrayId, fixtureId).as<Fixture>();
        f->setPanInverted(true);
        f->setMaximumIntensity(0x8000);
        t.commit();
    }
    const quint32 elementId = fixture(fixtureId)->getElementIds().at(0);
    PlayFixElement element(get<FixtureElement>(FixtureElement::ArrayId, elementId));
    element.initialise();
    ASSERT_EQ(element.params().size(), 3u);
    EXPECT_EQ(element.fixtureElementId(), qint32(elementId));
    EXPECT_TRUE(element.param(FunctionKind::Pan)->invert);
    EXPECT_EQ(element.maxIntensity, 0x8000);
    EXPECT_EQ(element.applyMasters(0x10000), 0x8000);

    FunctionState state;
    element.getFunctionState(FunctionKind::Colour, state);
    EXPECT_EQ(state.slotText, QStringLiteral("Red"));

    // A renamed wheel slot is reported again after the re-sync.
    g_reports = 0;
    ParameterChangeHook::install(&recordReport, nullptr);
    element.refresh();
    element.getFunctionState(FunctionKind::Colour, state);
    const int before = g_reports;
    {
        Archive::EditTransaction t;
        FixtureElement* e = Archive::editObject(FixtureElement::ArrayId, elementId).as<FixtureElement>();
        FixtureElement::SlotNames names;
        names[{FunctionKind::Colour, 0}] = QStringLiteral("Ruby");
        e->setSlotNameOverrides(names);
        t.commit();
    }
    element.update(get<FixtureElement>(FixtureElement::ArrayId, elementId));
    element.refresh();
    EXPECT_EQ(g_reports, before + 1);
    EXPECT_EQ(g_lastKind, FunctionKind::Colour);
    element.getFunctionState(FunctionKind::Colour, state);
    EXPECT_EQ(state.slotText, QStringLiteral("Ruby"));
    ParameterChangeHook::remove();
}

TEST_F(ProjectElements, MissingFixtureGivesNoParameters)
{
    FixtureElement orphan(4711, 0);
    auto shared = std::make_shared<FixtureElement>(orphan);
    PlayFixElement element(Archive::ConstObjectPtr<FixtureElement>(Archive::ObjectSlot(shared, 1, 1)));
    element.initialise();
    EXPECT_TRUE(element.params().empty());
    element.refresh();
}

// Readers take the engine mutex and read published snapshots while the playback thread adds and
// frees play elements; nothing a reader touches is freed under it.
TEST(PlayElementReaders, SnapshotsWhileTheEngineFreesElements)
{
    PlaybackEngine engine;
    engine.setTestOptions(false, 0, true, true);
    constexpr int Elements = 16;
    auto m = playtest::model({{FunctionKind::Intensity}, {FunctionKind::Cyan}});
    for (int i = 0; i < Elements; ++i) {
        auto e = std::make_unique<PlayFixElement>();
        e->initialise(i, m, 0, {});
        engine.addPlayFixElement(i, std::move(e));
    }
    ASSERT_TRUE(engine.start());
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        FunctionState state;
        while (!done.load()) {
            std::lock_guard<std::mutex> lock(engine.engineMutex());
            for (PlayFixElement* e : engine.playFixElements()) {
                e->getFunctionState(FunctionKind::Intensity, state);
                const PlayParam::Snapshot s = e->intensityParam()->snapshot();
                if (s.elementCount > 1 && s.topPlaybackId < -1)
                    ADD_FAILURE();
                ++reads;
            }
        }
    });
    for (int round = 1; round <= 40; ++round) {
        auto look = std::make_unique<CommandValue<Look>>(Look());
        for (int i = 0; i < Elements; ++i) {
            Lkel l;
            l.setElementIndex(quint16(i));
            l.setParameterIndex(FunctionKind::Intensity);
            l.setOrderRank(1);
            l.setTarget(quint16(round));
            look->value.addEntry(l);
        }
        EngineCommand add(CommandKind::LiveLook, CommandSlot::pair(PlaybackEngine::EditorPlayback, 0));
        add.block = std::move(look);
        engine.postCommand(add, false);
        if (round < 40)
            engine.postCommand(EngineCommand(CommandKind::ReleaseFixedPlayback,
                                             CommandSlot::pair(PlaybackEngine::EditorPlayback, 0)),
                               round % 5 == 0);
    }
    engine.postCommand(EngineCommand(CommandKind::Sync), true);
    // On a loaded machine the reader may not have been scheduled yet: let it read at least once.
    while (reads.load() == 0)
        std::this_thread::yield();
    done.store(true);
    reader.join();
    engine.stop();
    EXPECT_GT(reads.load(), 0);
    for (PlayFixElement* e : engine.playFixElements())
        EXPECT_EQ(e->intensityParam()->snapshot().output, 40);
}

} // namespace
