// DALI elements and commands over small DALI models, with a recording sink for the commands the
// engine sends and a clock the tests move.

#include "PlayElTestSupport.h"

#include "playback/DaliPlayEl.h"
#include "playback/EngineTriggers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace playtest;

namespace {

struct Recorder : EngineTriggers {
    std::vector<DaliActionData> commands;
    void daliCommand(const DaliActionData& c) override { commands.push_back(c); }
};

qint64 g_now = 0;
qint64 testClock()
{
    return g_now;
}

std::shared_ptr<FixtureModel> daliModel(std::initializer_list<FunctionSpec> functions, quint16 flags)
{
    auto m = model(functions, flags);
    m->spec.modelClass = FixModelClassDali;
    m->elements[0].patchPoints.push_back({0, 1});
    m->rebuildPatchPointChannelCounts();
    return m;
}

struct DaliTest : ::testing::Test {
    PlaybackEngine engine;
    Recorder recorder;
    TestPlayback a{engine, 1, 0};
    DaliPlayFixElement element{engine};

    DaliTest()
    {
        engine.setTriggers(&recorder);
        element.setClock(&testClock);
        g_now = 1'000'000'000;
    }
    ~DaliTest() override { engine.setTriggers(nullptr); }

    void build(std::initializer_list<FunctionSpec> functions, FixtureSettings s = {}, quint16 flags = 0)
    {
        element.initialiseDali(4, daliModel(functions, flags), 0, s);
        element.addTarget(3, 6, 0);
    }
    static DaliEl action(std::initializer_list<std::pair<quint8, quint8>> values, quint8 fade = 255)
    {
        DaliEl e;
        for (auto [k, v] : values)
            e.setValue(k, v);
        e.fadeCode = fade;
        return e;
    }
    void refresh(qint32 time)
    {
        a.time = time;
        element.refresh();
    }
};

TEST_F(DaliTest, LevelCommandsGoToThePatchedAddress)
{
    build({{FunctionKind::Intensity}});
    ASSERT_EQ(element.targets().entries.size(), 1u);
    element.addTarget(3, 7, 99); // not a patch point of the model
    EXPECT_EQ(element.targets().entries.size(), 1u);
    element.applyAction(action({{0, 255}}), {});
    ASSERT_EQ(recorder.commands.size(), 1u);
    const DaliActionData& c = recorder.commands[0];
    EXPECT_EQ(c.kind, Dali::DirectLevel);
    EXPECT_EQ(c.level(), 254); // 255 never goes out as a level
    EXPECT_EQ(c.interface, 3);
    EXPECT_EQ(c.address, 6 | 0x40);
    EXPECT_EQ(c.fade, 255);
    EXPECT_EQ(element.fadeUntil, g_now);
    element.removeTarget(3, 6, 0);
    element.applyAction(action({{0, 10}}), {});
    EXPECT_EQ(recorder.commands.size(), 1u);
}

TEST_F(DaliTest, ElementsFadeInTheEngineAndStayOnRelease)
{
    build({{FunctionKind::Intensity, Parameter::Ltp8, 10}});
    PlayParam& p = *element.intensityParam();
    auto el = std::make_unique<DaliPlayEl>(a, 0);
    el->initialise(0, p, 200, 255, 0);
    EXPECT_EQ(el->fadeTime(), 0); // fade code 255: at once
    add(p, std::move(el));
    auto faded = std::make_unique<DaliPlayEl>(a, 0);
    faded->initialise(0, p, 100, 4, 0); // 2 s
    EXPECT_EQ(faded->fadeTime(), 200);
    refresh(0);
    EXPECT_EQ(p.output, 200);
    add(p, std::move(faded));
    refresh(100);
    EXPECT_EQ(p.output, 150);
    refresh(200);
    EXPECT_EQ(p.output, 100);
    p.releasePlayback(a, 200, 100);
    refresh(250);
    EXPECT_EQ(p.output, 100);
    p.removePlayback(a);
    EXPECT_EQ(p.level, 10);
}

TEST_F(DaliTest, MasterChangesAreResentAtMostEveryQuarterSecond)
{
    build({{FunctionKind::Intensity}});
    PlayParam& p = *element.intensityParam();
    auto el = std::make_unique<DaliPlayEl>(a, 0);
    el->initialise(0, p, 200, 255, 0);
    add(p, std::move(el));
    element.applyAction(action({{0, 200}}, 7), {}); // a fade of 4 s
    EXPECT_EQ(element.lastLevel, 200);
    EXPECT_EQ(element.lastSent, 200);
    refresh(0);
    IntensityMaster half;
    half.level = 0x8000;
    element.addMaster(&half);
    g_now += 100'000'000;
    refresh(10);
    EXPECT_EQ(recorder.commands.size(), 1u); // within 250 ms of the last send
    g_now += 200'000'000;
    refresh(30);
    ASSERT_EQ(recorder.commands.size(), 2u);
    EXPECT_EQ(recorder.commands[1].level(), 100);
    EXPECT_EQ(recorder.commands[1].fade, daliFadeTimeCode(int((element.fadeUntil - g_now) / 10'000'000)));
    EXPECT_NE(recorder.commands[1].fade, 0);
    g_now += 300'000'000;
    refresh(60);
    EXPECT_EQ(recorder.commands.size(), 2u); // unchanged: nothing more
}

TEST_F(DaliTest, ColourTemperatureSpansTheFixtureRange)
{
    FixtureSettings s;
    s.fixtureId = 1;
    s.minColourTemperature = 3000;
    s.maxColourTemperature = 6000;
    build({{FunctionKind::Intensity}, {FunctionKind::ColourTemperature}}, s);
    ASSERT_EQ(element.targets().entries[0].deviceType, 2);
    for (auto [value, kelvin] : {std::pair<quint8, quint32>{254, 6000}, {0, 3000}}) {
        const auto commands = element.buildCommands(action({{0, 100}, {4, value}}), 255);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].kind, Dali::SetColourTemperature);
        EXPECT_EQ(commands[0].temperature32(), kelvin);
        EXPECT_EQ(commands[0].level(), 100);
    }
}

TEST_F(DaliTest, XyOfWhiteIsTheMatrixWhite)
{
    build({{FunctionKind::Intensity}, {FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}}, {},
          PlayFixElement::HasCmy);
    ASSERT_EQ(element.targets().entries[0].deviceType, 1);
    const auto commands = element.buildCommands(action({{0, 100}, {1, 0}, {2, 0}, {3, 0}}), 255);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].kind, Dali::SetXyColour);
    EXPECT_NEAR(commands[0].x() / 65535.0, 0.3127, 0.0005);
    EXPECT_NEAR(commands[0].y() / 65535.0, 0.3290, 0.0005);
}

} // namespace
