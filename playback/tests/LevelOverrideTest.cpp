// Level overrides through a playback: home values, snapshots of the colour temperature (not
// inverted like the colour components), fractions and the INT_MAX fade.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"

#include "programming/Lkel.h"
#include "programming/Look.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct LevelOverrides : ::testing::Test {
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, -1};
    PlayFixElement* element = nullptr;

    LevelOverrides()
    {
        auto e = std::make_unique<PlayFixElement>();
        e->initialise(5,
                      model({{FunctionKind::Intensity, Parameter::Ltp8, 100}, {FunctionKind::Cyan}, {FunctionKind::Magenta},
                             {FunctionKind::Yellow}, {FunctionKind::ColourTemperature}}),
                      0, {});
        element = e.get();
        engine.addPlayFixElement(5, std::move(e));
    }
    void refresh(qint32 time)
    {
        a.time = b.time = time;
        element->refresh();
    }
    quint16 out(quint32 kind) const { return element->param(kind)->output; }
};

TEST_F(LevelOverrides, HomeValuesSnapshotsAndFractions)
{
    Look look;
    Lkel l;
    l.setElementIndex(5);
    l.setParameterIndex(quint8(FunctionKind::ColourTemperature));
    l.setType(LKEL_VALUE);
    l.setTarget(51);
    look.addEntry(l);
    addLookToPlayback(engine, b, look, 0, -1, 0, true, false);
    refresh(0);
    ASSERT_EQ(out(FunctionKind::ColourTemperature), 51);

    LevelOverride values;
    values.intensity = LevelOverride::Default;   // the function's home value
    values.temperature = LevelOverride::Snapshot; // written back as it is, not inverted
    values.green = 0x4000;                       // magenta holds the inverse
    values.fade = INT_MAX;                       // no fade
    std::vector<quint32> elements{5};
    applyLevels(engine, a, elements, values);
    EXPECT_EQ(values.temperature, 0x3333);
    EXPECT_EQ(values.intensity, LevelOverride::Default);
    refresh(1);
    EXPECT_EQ(out(FunctionKind::Intensity), 100);
    EXPECT_EQ(out(FunctionKind::Magenta), 191);
    EXPECT_EQ(out(FunctionKind::ColourTemperature), 51);

    LevelOverride half;
    half.temperature = 0x8000;
    half.intensity = 0x10000;
    half.fade = 100;
    applyLevels(engine, a, elements, half);
    refresh(51);
    EXPECT_EQ(out(FunctionKind::Intensity), 178); // half way from 100 to 255
    refresh(101);
    EXPECT_EQ(out(FunctionKind::ColourTemperature), 128);
    EXPECT_EQ(out(FunctionKind::Intensity), 255);
    EXPECT_EQ(out(FunctionKind::Magenta), 191); // unchanged (-1)
}

TEST_F(LevelOverrides, SnapshotsOfEveryColourComponentAreWrittenBack)
{
    Look look;
    for (auto [kind, value] : {std::pair<quint32, quint16>{FunctionKind::Cyan, 0}, {FunctionKind::Magenta, 51},
                               {FunctionKind::Yellow, 102}}) {
        Lkel l;
        l.setElementIndex(5);
        l.setParameterIndex(quint8(kind));
        l.setType(LKEL_VALUE);
        l.setTarget(value);
        look.addEntry(l);
    }
    addLookToPlayback(engine, b, look, 0, -1, 0, true, false);
    refresh(0);
    LevelOverride values;
    values.red = values.green = values.blue = LevelOverride::Snapshot;
    std::vector<quint32> elements{5};
    applyLevels(engine, a, elements, values);
    EXPECT_EQ(values.red, 0x10000);
    EXPECT_EQ(values.green, 0x10000 - 0x3333);
    EXPECT_EQ(values.blue, 0x10000 - 0x6666);
    EXPECT_EQ(values.temperature, LevelOverride::Unchanged);
    refresh(1);
    EXPECT_EQ(out(FunctionKind::Yellow), 102);
}

} // namespace
