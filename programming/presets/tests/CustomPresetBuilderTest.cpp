// User Lua presets in the sandbox: declarations and their errors, property values as globals,
// pixel results clamped, colour and gradient objects, the sandbox's limits (no files, modules or
// system calls, text chunks only, memory and instruction caps), and the frame array of a custom
// element read back.

#include "programming/presets/CustomPresetBuilder.h"

#include "FrameArrayTestProject.h"

#include "programming/ContentRecords.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <array>

namespace {

// Runs the script's declarations; the messages it reported.
struct Declared {
    bool ok = false;
    CustomPreset::Properties properties;
    QStringList messages;
};
Declared declare(const QString& source)
{
    Declared d;
    CustomPresetBuilder builder(source, [&d](const QString& m) { d.messages << m; });
    d.ok = builder.initialise(0, 0, 0, true);
    d.properties = builder.properties();
    return d;
}

std::array<int, 3> pixelOf(const QString& source, int frame = 0, int x = 0, int y = 0)
{
    CustomPresetBuilder builder(source);
    std::array<int, 3> c{-1, -1, -1};
    if (!builder.initialise(1, 4, 4, true))
        return c;
    builder.pixel(frame, x, y, c[0], c[1], c[2]);
    return c;
}

} // namespace

TEST(CustomPresetBuilder, DeclarationsAndTheirErrors)
{
    const Declared d = declare(QStringLiteral("property(\"speed\", INTEGER, 5, 0, 10)\n"
                                              "property(\"tint\", COLOUR, 300, -2, 12.7)\n"
                                              "property(\"on\", BOOLEAN, true)\n"
                                              "assert(speed == 5 and on == true and tint.red == 255 and tint.blue == 12)\n"
                                              "function pixel(f, x, y) return speed, 0, 0 end"));
    ASSERT_TRUE(d.ok) << d.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.properties.size(), 3u);
    const CustomPreset::Property& speed = d.properties.at(QStringLiteral("speed"));
    EXPECT_EQ(speed.kind, CustomPreset::Integer);
    EXPECT_EQ(speed.intValue, 5);
    EXPECT_EQ(speed.intMinimum, 0);
    EXPECT_EQ(speed.intMaximum, 10);
    EXPECT_EQ(speed.order, 0);
    EXPECT_EQ(d.properties.at(QStringLiteral("on")).order, 2);
    EXPECT_EQ(d.properties.at(QStringLiteral("tint")).red, 255);

    struct Case {
        const char* script;
        const char* message;
        bool definesPixel;
    };
    const Case cases[] = {
        {"property(\"speed\", INTEGER, 11, 0, 10)", "Default value for property speed is greater than maximum", true},
        {"property(\"speed\", INTEGER, -1, 0, 10)", "Default value for property speed is less than minimum", true},
        {"property(\"speed\", INTEGER)", "Missing default for property speed", true},
        {"property(\"speed\", INTEGER, \"5\")", "Default value for property speed is wrong type, expected number", true},
        {"property(\"a b\", INTEGER, 1)", "Property names must not contain spaces: 'a b'", true},
        {"property(\"\", INTEGER, 1)", "Property names must not be empty", true},
        {"property(\"x\", BOOLEAN, 1)", "Default value for property x is wrong type", true},
        {"property(\"x\", FLOAT, 1) property(\"x\", FLOAT, 2)", "Duplicate property name found: x", true},
        {"property(\"x\", FLOAT, 1, 0, 2, -1)", "Resolution value for property x must be not be negative", true},
        {"property(\"x\", COLOUR, 1, 2)", "Default value for property x should be 3 numbers (red, green, blue)", true},
        {"property(\"x\", GRADIENT, 0, 1, 2)", "Default value for property x is malformed", true},
        {"property(\"x\", 9, 1)", "Invalid type for property 'x'", true},
        {"x = 1", "No pixel function", false},
        {"function pixel(", "Load error", false},
    };
    for (const Case& c : cases) {
        QString source = QString::fromLatin1(c.script);
        if (c.definesPixel)
            source += QStringLiteral("\nfunction pixel() return 0, 0, 0 end");
        const Declared bad = declare(source);
        EXPECT_FALSE(bad.ok) << c.script;
        ASSERT_EQ(bad.messages.size(), 1) << c.script;
        EXPECT_TRUE(bad.messages.front().contains(QString::fromLatin1(c.message)))
            << c.script << ": " << bad.messages.front().toStdString();
    }
}

TEST(CustomPresetBuilder, PixelsValuesAndObjects)
{
    // Numbers truncated and clamped.
    EXPECT_EQ(pixelOf(QStringLiteral("function pixel(f, x, y) return 300, -4, 12.9 end")), (std::array<int, 3>{255, 0, 12}));
    EXPECT_EQ(pixelOf(QStringLiteral("function pixel(f, x, y) return f, x, y end"), 3, 2, 1), (std::array<int, 3>{3, 2, 1}));
    // Colour objects; new keeps the low 8 bits, fields clamp.
    EXPECT_EQ(pixelOf(QStringLiteral("function pixel() return colour.new(256, -1, 7) end")), (std::array<int, 3>{0, 255, 7}));
    EXPECT_EQ(pixelOf(QStringLiteral("function pixel() local c = colour.new(0, 0, 0) c.green = 999 return c end")),
              (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixelOf(QStringLiteral("function pixel() return colour.interpolate(colour.new(0, 0, 0), colour.new(200, 100, 50), 0.5) end")),
              (std::array<int, 3>{100, 50, 25}));
    EXPECT_EQ(pixelOf(QStringLiteral("local g = gradient.new(colour.new(0, 0, 0), colour.new(255, 255, 255))\n"
                                     "function pixel() return g:lookup(1) end")),
              (std::array<int, 3>{255, 255, 255}));
    // A failing call leaves black and reports; the next call runs.
    QStringList messages;
    CustomPresetBuilder builder(QStringLiteral("function pixel(f) if f == 0 then error('boom') end return 1, 2, 3 end\n"
                                               "function unused() return colour.new(1,2,3).alpha end"),
                                [&](const QString& m) { messages << m; });
    ASSERT_TRUE(builder.initialise(2, 1, 1, false));
    int r = 9, g = 9, b = 9;
    EXPECT_FALSE(builder.pixel(0, 0, 0, r, g, b));
    EXPECT_EQ(r + g + b, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("boom")));
    EXPECT_TRUE(builder.pixel(1, 0, 0, r, g, b));
    EXPECT_EQ(r, 1);
    // A builder initialises once.
    EXPECT_FALSE(builder.initialise(2, 1, 1, false));

    // Values runs read the element's values; a name without one fails.
    CustomPreset::Properties values = declare(QStringLiteral("property(\"speed\", INTEGER, 5, 0, 10)\n"
                                                             "function pixel() return speed, 0, 0 end")).properties;
    values[QStringLiteral("speed")].intValue = 7;
    CustomPresetBuilder valued(QStringLiteral("property(\"speed\", INTEGER, 5, 0, 10)\nfunction pixel() return speed, 0, 0 end"),
                               values);
    ASSERT_TRUE(valued.initialise(1, 1, 1, false));
    EXPECT_TRUE(valued.pixel(0, 0, 0, r, g, b));
    EXPECT_EQ(r, 7);
    QStringList missing;
    CustomPresetBuilder unknown(QStringLiteral("property(\"other\", INTEGER, 5)\nfunction pixel() return 0, 0, 0 end"), values,
                                [&](const QString& m) { missing << m; });
    EXPECT_FALSE(unknown.initialise(1, 1, 1, false));
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.front().contains(QStringLiteral("Missing value for property other")));

    // Thumbnails: every pixel opaque.
    QImage image(3, 2, QImage::Format_RGB32);
    CustomPresetBuilder thumbnail(QStringLiteral("function pixel(f, x, y) return x * 100, y * 100, f end"));
    ASSERT_TRUE(thumbnail.renderImage(4, 10, image));
    EXPECT_EQ(image.pixel(2, 1), qRgb(200, 100, 4));

    // Compiling keeps bytecode and the declarations; a failing declaration run keeps no properties.
    QByteArray chunk;
    CustomPreset::Properties declared;
    ASSERT_TRUE(CustomPresetBuilder::compile(QStringLiteral("property(\"s\", FLOAT, 0.5)\nfunction pixel() end"), chunk, declared));
    EXPECT_FALSE(chunk.isEmpty());
    EXPECT_EQ(declared.size(), 1u);
    ASSERT_TRUE(CustomPresetBuilder::compile(QStringLiteral("property(\"s\", FLOAT)\nfunction pixel() end"), chunk, declared));
    EXPECT_TRUE(declared.empty());
    EXPECT_FALSE(CustomPresetBuilder::compile(QStringLiteral("function ("), chunk, declared));
    EXPECT_TRUE(chunk.isEmpty());
}

TEST(CustomPresetBuilder, TheSandboxHoldsScriptsIn)
{
    const char* denied[] = {
        "io.open('/etc/passwd')", "os.execute('true')", "os.remove('x')", "os.exit(1)", "require('x')",
        "package.loadlib('x', 'y')", "debug.getinfo(1)", "loadfile('/etc/passwd')", "dofile('/etc/passwd')",
        // Binary chunks are refused: only text loads.
        "assert(load(string.dump(function() end)))",
    };
    for (const char* line : denied) {
        const Declared d = declare(QString::fromLatin1(line) + QStringLiteral("\nfunction pixel() return 0, 0, 0 end"));
        EXPECT_FALSE(d.ok) << line;
    }
    // Text chunks load.
    EXPECT_TRUE(declare(QStringLiteral("assert(load('return 1'))()\nfunction pixel() return 0, 0, 0 end")).ok);

    // An endless top level and a memory bomb fail their run instead of hanging or exhausting memory.
    EXPECT_FALSE(declare(QStringLiteral("while true do end\nfunction pixel() end")).ok);
    EXPECT_FALSE(declare(QStringLiteral("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end\n"
                                        "function pixel() end")).ok);
    // An endless pixel function stops the builder.
    CustomPresetBuilder endless(QStringLiteral("function pixel() while true do end end"));
    ASSERT_TRUE(endless.initialise(1, 1, 1, false));
    int r = 0, g = 0, b = 0;
    EXPECT_FALSE(endless.pixel(0, 0, 0, r, g, b));
    EXPECT_TRUE(endless.stopped());
}

namespace {

class CustomFrameArrays : public PresetTest::FrameArrayProject {
protected:
    quint32 addPreset(const QString& source)
    {
        CustomPreset preset;
        preset.source = source;
        CustomPresetBuilder::compile(source, preset.compiled, preset.properties);
        return add(CustomPreset::ArrayId, preset);
    }
};

} // namespace

TEST_F(CustomFrameArrays, ACustomElementBuildsItsCycle)
{
    CustomPresetBuilder::registerBuilders();
    EXPECT_EQ(CustomPresetBuilder::frameCount(false, 2, 4000), 60);
    EXPECT_EQ(CustomPresetBuilder::frameCount(true, 1000, 4000), 30);
    EXPECT_EQ(CustomPresetBuilder::frameCount(false, 0, 4000), 120);

    Script2DParameters p;
    p.customPreset = addPreset(QStringLiteral("property(\"level\", INTEGER, 5, 0, 255)\n"
                                              "function pixel(f, x, y) return level, x, f end"));
    p.loop = {false, 2};
    p.properties = get<CustomPreset>(CustomPreset::ArrayId, p.customPreset)->properties;
    p.properties[QStringLiteral("level")].intValue = 40;
    ASSERT_EQ(FrameArrayBuilders::find(206)(fragment(206, p), cancel, 0), 1);
    const auto [frames, bytes] = built();
    EXPECT_EQ(frames, 60u); // a 4 s element with count 2
    ASSERT_EQ(bytes.size(), 60 * 12);
    for (int f : {0, 59})
        for (int x = 0; x < 4; ++x) {
            const char* at = bytes.constData() + f * 12 + x * 3;
            EXPECT_EQ(quint8(at[0]), 255 - 40);
            EXPECT_EQ(quint8(at[1]), 255 - x);
            EXPECT_EQ(quint8(at[2]), 255 - f);
        }

    // A script that never returns fails its job instead of hanging the build.
    forget();
    p.customPreset = addPreset(QStringLiteral("function pixel() while true do end end"));
    p.properties.clear();
    EXPECT_EQ(FrameArrayBuilders::find(206)(fragment(206, p), cancel, 0), -1);
    EXPECT_EQ(built().first, 0u);
}
