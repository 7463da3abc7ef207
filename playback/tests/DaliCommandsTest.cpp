// The commands a DALI fixture element builds for an action: one address per channel (warm/cool
// white split, colour channels scaled by the level), RGBWA devices with and without their own
// white and amber, and colour-temperature limits of an element without a fixture.

#include "PlayElTestSupport.h"

#include "playback/DaliPlayEl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace playtest;

namespace {

using Values = std::vector<std::pair<quint8, quint8>>;

DaliEl action(const Values& values, quint8 fade = 255)
{
    DaliEl e;
    for (auto [k, v] : values)
        e.setValue(k, v);
    e.fadeCode = fade;
    return e;
}

struct DaliCommands : ::testing::Test {
    PlaybackEngine engine;
    DaliPlayFixElement element{engine};

    // A DALI model whose element has one patch point per channel (patch point i drives channel i)
    // or a single patch point for the whole element.
    void build(std::initializer_list<FunctionSpec> functions, quint16 flags, int patchPoints,
               FixtureSettings settings = {})
    {
        auto m = model(functions, flags);
        m->spec.modelClass = FixModelClassDali;
        for (int i = 0; i < patchPoints; ++i)
            m->elements[0].patchPoints.push_back({i, 1});
        m->rebuildPatchPointChannelCounts();
        element.initialiseDali(4, m, 0, settings);
        for (int i = 0; i < patchPoints; ++i)
            element.addTarget(3, quint8(10 + i), quint64(i));
    }
};

TEST_F(DaliCommands, OneAddressPerChannel)
{
    struct Case {
        const char* name;
        quint16 flags;
        bool warmCool; // else colour mixing
        Values action;
        std::vector<quint8> levels; // per address, in patch-point order
    };
    const std::vector<Case> cases = {
        // Warm/cool: cold end (255) puts the level on cool white only, warm end on warm white only;
        // colour channels are scaled by the level (value x level / 255).
        {"cool end", 0x0020, true,
         {{0, 200}, {4, 255}}, {200, 0, 156}},
        {"warm end", 0x0020, true,
         {{0, 200}, {4, 0}}, {200, 156, 0}},
        // 64: c = 2 x ((64 x 65536 + 128) / 255) = 32896; warm 100, cool 50 before the level scaling.
        {"warm quarter", 0x0020, true,
         {{0, 100}, {4, 64}}, {100, 39, 19}},
        // 128: c = 65794; warm ((0x20000 - c) x 255 + 0x8000) >> 16 = 254, cool 255; reads of 255 go out as 254.
        {"middle", 0x0020, true,
         {{0, 255}, {4, 128}}, {254, 254, 254}},
        // Cyan, magenta and yellow are inverted into red, green and blue.
        {"colour channels", 0x0001, false,
         {{0, 200}, {1, 55}, {2, 0}, {3, 255}}, {200, 156, 199, 0}},
        // Only a level: every address gets it.
        {"level only", 0x0001, false,
         {{0, 255}}, {254, 254, 254, 254}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.warmCool)
            build({{FunctionKind::Intensity}, {FunctionKind::WarmWhite}, {FunctionKind::CoolWhite},
                   {FunctionKind::ColourTemperature, Parameter::Ltp8, 0, true}},
                  c.flags, 3);
        else
            build({{FunctionKind::Intensity}, {FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}},
                  c.flags, 4);
        ASSERT_EQ(element.targets().entries.size(), c.levels.size());
        const auto commands = element.buildCommands(action(c.action), 7);
        ASSERT_EQ(commands.size(), c.levels.size());
        for (std::size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].kind, Dali::DirectLevel) << i;
            EXPECT_EQ(commands[i].address, quint8((10 + i) | 0x40)) << i;
            EXPECT_EQ(commands[i].interface, 3) << i;
            EXPECT_EQ(commands[i].fade, 7) << i;
            EXPECT_EQ(commands[i].level(), c.levels[i]) << i;
        }
    }
}

TEST_F(DaliCommands, RgbwaDevices)
{
    struct Case {
        const char* name;
        quint16 flags;
        Values action;
        quint8 red, green, blue, white, amber, level;
    };
    const std::vector<Case> cases = {
        // red 200, green 100, blue 50: amber is the least of red and green, white of all three.
        {"derived", 0x0001, {{0, 200}, {1, 55}, {2, 155}, {3, 205}}, 200, 100, 50, 50, 100, 200},
        // A white function (not additive) takes the white out of the colour.
        {"white taken out", 0x0401, {{0, 200}, {1, 55}, {2, 155}, {3, 205}}, 150, 50, 0, 50, 100, 200},
        {"additive white", 0x0481, {{0, 200}, {1, 55}, {2, 155}, {3, 205}}, 200, 100, 50, 50, 100, 200},
        // The action's own white and amber are used as they are.
        {"own white and amber", 0x0401, {{0, 200}, {1, 55}, {2, 155}, {3, 205}, {6, 255}, {5, 10}}, 200, 100, 50, 254, 10, 200},
        // Without a level the level byte is 255; full colours go out as 254.
        {"white without level", 0x0401, {{1, 0}, {2, 0}, {3, 0}}, 0, 0, 0, 254, 254, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build({{FunctionKind::Intensity}, {FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow}, {FunctionKind::White}},
              c.flags, 1);
        ASSERT_EQ(element.targets().entries.size(), 1u);
        ASSERT_EQ(element.targets().entries[0].deviceType, 3);
        const auto commands = element.buildCommands(action(c.action), 255);
        ASSERT_EQ(commands.size(), 1u);
        const DaliActionData& d = commands[0];
        EXPECT_EQ(d.kind, Dali::SetRgbwaColour);
        EXPECT_EQ(d.red(), c.red);
        EXPECT_EQ(d.green(), c.green);
        EXPECT_EQ(d.blue(), c.blue);
        EXPECT_EQ(d.white(), c.white);
        EXPECT_EQ(d.amber(), c.amber);
        EXPECT_EQ(d.level(), c.level);
    }
}

TEST_F(DaliCommands, ColourTemperatureWithoutAFixtureSpansTheDefaultRange)
{
    build({{FunctionKind::Intensity}, {FunctionKind::ColourTemperature}}, 0, 1); // no fixture id
    ASSERT_EQ(element.targets().entries[0].deviceType, 2);
    for (auto [value, kelvin] : {std::pair<quint8, quint32>{0, 2500}, {127, 4750}, {254, 7000}, {255, 7000}}) {
        const auto commands = element.buildCommands(action({{0, 80}, {4, value}}), 255);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].temperature32(), kelvin) << int(value);
        EXPECT_EQ(commands[0].level(), 80);
    }
}

TEST_F(DaliCommands, AppliedLevelsAreMasteredAndRemembered)
{
    build({{FunctionKind::Intensity}}, 0, 1);
    IntensityMaster half;
    half.level = 0x8000;
    element.addMaster(&half);
    element.applyAction(action({{0, 200}}, 255), {});
    EXPECT_EQ(element.lastLevel, 200);
    EXPECT_EQ(element.lastSent, 100);
    // A fade override replaces the action's fade code.
    element.applyAction(action({{0, 100}}, 255), DaliFadeOverride{0, true});
    EXPECT_EQ(element.lastLevel, 100);
    EXPECT_EQ(element.lastSent, 50);
}

} // namespace

namespace {

TEST_F(DaliCommands, MastersActOnTheIntensityLevelOnly)
{
    build({{FunctionKind::Intensity}, {FunctionKind::ColourTemperature}}, 0, 1);
    TestPlayback a{engine, 1, 0};
    IntensityMaster half;
    half.level = 0x8000;
    element.addMaster(&half);
    for (quint32 kind : {FunctionKind::Intensity, FunctionKind::ColourTemperature}) {
        PlayParam& p = *element.param(kind);
        auto el = std::make_unique<DaliPlayEl>(a, 0);
        el->initialise(quint8(kind), p, 200, 255, 0);
        add(p, std::move(el));
    }
    element.refresh();
    EXPECT_EQ(element.intensityParam()->level, 200);
    EXPECT_EQ(element.intensityParam()->output, 100);
    EXPECT_EQ(element.param(FunctionKind::ColourTemperature)->output, 200);
    element.removePlayback(a);
    element.clearMasters();
}

} // namespace

namespace {

TEST_F(DaliCommands, ParametersOfDaliElements)
{
    for (quint16 flags : {quint16(0), quint16(PlayFixElement::VirtualColour)}) {
        build({{FunctionKind::Intensity}, {FunctionKind::Cyan}, {FunctionKind::Magenta}, {FunctionKind::Yellow},
               {FunctionKind::Amber}, {FunctionKind::White}, {FunctionKind::ColourTemperature}},
              flags, 1);
        // DALI devices mix amber and white themselves; a colour-derived intensity has no colour levels.
        EXPECT_EQ(element.param(FunctionKind::Amber), nullptr);
        EXPECT_EQ(element.param(FunctionKind::White), nullptr);
        for (quint32 kind : {FunctionKind::Cyan, FunctionKind::Magenta, FunctionKind::Yellow})
            EXPECT_EQ(element.param(kind) != nullptr, flags == 0) << kind;
        for (quint32 kind : {FunctionKind::Intensity, FunctionKind::ColourTemperature})
            EXPECT_NE(dynamic_cast<DaliPlayParam*>(element.param(kind)), nullptr) << kind;
    }
}

} // namespace
