#include "programming/presets/Contour.h"
#include "programming/presets/PresetFamily.h"
#include "programming/presets/PresetHelpers.h"

#include "model/ModelNames.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/ColourGradient.h"
#include "programming/Lkel.h"

#include <QtCore/QtMessageHandler>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

RGBData rgb(quint8 r, quint8 g, quint8 b, quint8 a = 255)
{
    return RGBData(r, g, b, a);
}

TEST(PresetFamily, ElementTypesWithNamesModulesAndRoutes)
{
    EXPECT_EQ(elementTypes().size(), 40u);
    EXPECT_TRUE(std::is_sorted(elementTypes().begin(), elementTypes().end(),
                               [](const ElementTypeInfo& a, const ElementTypeInfo& b) { return a.type < b.type; }));
    EXPECT_EQ(elementTypeDisplayName(8), "White");
    EXPECT_EQ(elementTypeDisplayName(218), "2D Burst");
    EXPECT_EQ(elementTypeDisplayName(303), "Set Colour Temperature");
    EXPECT_EQ(elementTypeDisplayName(16), QString());
    EXPECT_EQ(presetRoute(7), PresetRoute::Look);
    EXPECT_EQ(presetRoute(216), PresetRoute::Cpu);
    EXPECT_EQ(presetRoute(200), PresetRoute::Fill);
    EXPECT_EQ(presetRoute(301), PresetRoute::Dali);
    EXPECT_EQ(presetRoute(-1), PresetRoute::None);
    EXPECT_STREQ(elementTypeInfo(11)->module, "ColourPreset");
    EXPECT_FALSE(elementTypeInfo(206)->ownSummary);
    EXPECT_TRUE(elementTypeInfo(219)->ownSummary);
}

TEST(PresetFamily, FrameCountsOfOneLoop)
{
    struct Case {
        bool period;
        quint32 periodOrCount;
        qint32 duration;
        qint32 frames;
    };
    const Case cases[] = {
        {true, 2000, 500, 60}, {true, 2000, 100000, 60}, {false, 4, 10000, 75}, {true, 30, 1000, 0},
        {false, 100, 3000, 0}, {true, 40, 0, 1},          {false, 0, 10000, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rendererFrameCount(c.period, c.periodOrCount, c.duration), c.frames)
            << c.period << " " << c.periodOrCount << " " << c.duration;
}

TEST(PresetFamily, PackedColoursAndPreviewColours)
{
    RGBData c = rgb(1, 2, 3, 4);
    Colour::setTemperature(c, 128);
    EXPECT_EQ(packColour(c), 0x1F8004030201ull);
    EXPECT_EQ(unpackColour(packColour(c)), c);
    EXPECT_EQ(previewColour(c).rgba64(), QRgba64::fromRgba64(257, 514, 771, 1028));
    const RGBData none(0, 0, 0, 255, RGBData::NoColour);
    EXPECT_EQ(packColour(none), 0x1880FF000000ull);
    EXPECT_FALSE(previewColour(none).isValid());
}

TEST(PresetFamily, SummaryFragments)
{
    EXPECT_EQ(PresetSummary::colour(rgb(10, 20, 30)), "10,20,30");
    EXPECT_EQ(PresetSummary::colour(rgb(10, 20, 30, 0)), "transparent");
    ColourGradient gradient;
    gradient.addPoint(0, rgb(255, 0, 0));
    gradient.addPoint(32767, rgb(0, 255, 0));
    gradient.addPoint(65535, rgb(0, 0, 255));
    EXPECT_EQ(PresetSummary::gradient(gradient), "(255,0,0) at 0%, (0,255,0) at 49%, (0,0,255) at 100%, ");
    EXPECT_EQ(PresetSummary::timing(true, 2000), "Period 2s");
    EXPECT_EQ(PresetSummary::timing(true, 1500), "Period 1.5s");
    EXPECT_EQ(PresetSummary::timing(false, 3), "Count 3");
    EXPECT_EQ(PresetSummary::pulseWidth(25, true), "25%");
    EXPECT_EQ(PresetSummary::pulseWidth(25, false), "25");
    EXPECT_EQ(PresetSummary::repeat(1), "All");
    EXPECT_EQ(PresetSummary::repeat(4), "4");
    EXPECT_EQ(effectShapeName(9), "Unknown");
    EXPECT_EQ(offsetStyleName(7), "Unknown");
}

TEST(PresetFamily, EffectShapeTables)
{
    // Burst plays Cosine with the sine table; 2D Burst has no table for it.
    EXPECT_EQ(shapeTable(ShapeFamily::Burst, 2)->table, 14);
    EXPECT_FALSE(shapeTable(ShapeFamily::Burst2D, 2));
    EXPECT_TRUE(shapeTable(ShapeFamily::Burst, 3)->doublePulse);
    EXPECT_FALSE(shapeTable(ShapeFamily::Wave, 3)->doublePulse);
    EXPECT_TRUE(shapeTable(ShapeFamily::Wave, 6)->invert);
    EXPECT_EQ(shapeTable(ShapeFamily::Wave, 5)->table, 15);
    EXPECT_EQ(shapeTable(ShapeFamily::Colour, 0)->table, 0);
    EXPECT_EQ(shapeTable(ShapeFamily::Colour, 5)->table, 3);
    EXPECT_FALSE(shapeTable(ShapeFamily::Colour, 6));
    EXPECT_FALSE(shapeTable(ShapeFamily::Burst, 0));
    EXPECT_FALSE(shapeTable(ShapeFamily::Wave, 9));

    // A build refuses such an element and says so.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    EXPECT_FALSE(shapeTableForBuild(ShapeFamily::Burst2D, 5, "Burst2DPreset"));
    EXPECT_TRUE(shapeTableForBuild(ShapeFamily::Burst2D, 4, "Burst2DPreset"));
    qInstallMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Burst2DPreset: effect shape 5 has no effect table"));
}

TEST(PresetFamily, SeededDrawsRepeat)
{
    PresetRandom zero = presetRandom(0);
    PresetRandom one = presetRandom(1);
    EXPECT_EQ(zero(), 48271u);
    EXPECT_EQ(one(), 48271u);
    PresetRandom a = presetRandom(77);
    PresetRandom b = presetRandom(77);
    for (int i = 0; i < 100; ++i) {
        const quint32 x = drawUnit16(a);
        EXPECT_EQ(x, drawUnit16(b));
        EXPECT_LE(x, 65535u);
    }
    // The first draw of seed 1: (48271 - 1) / 32767.
    PresetRandom c = presetRandom(1);
    EXPECT_EQ(drawUnit16(c), 1u);
}

TEST(PresetHelpers, CycleTicks)
{
    EXPECT_EQ(cycleTicks(true, 15, 5000), 1);
    EXPECT_EQ(cycleTicks(true, 1000, 5000), 100);
    EXPECT_EQ(cycleTicks(false, 3, 10000), 333);
    EXPECT_EQ(cycleTicks(false, 0, 10000), 1000);
    EXPECT_EQ(cycleTicks(true, 19, 0), 1);
    EXPECT_EQ(cycleTicks(true, -500, 0), 1);
}

TEST(PresetHelpers, OffsetsByStyle)
{
    // 100 ticks over 4 targets.
    EXPECT_EQ(offsetForStyle(OffsetSpread, 100, 1, 4).offset, 25);
    EXPECT_EQ(offsetForStyle(OffsetSpread, 100, 3, 4).period, 100);
    EXPECT_EQ(offsetForStyle(OffsetChaser, 100, 2, 4).offset, 50);
    EXPECT_EQ(offsetForStyle(OffsetChaser, 100, 2, 4).period, 25);
    EXPECT_TRUE(offsetForStyle(OffsetChaserOnce, 100, 2, 4).once);
    EXPECT_EQ(offsetForStyle(OffsetChaserOnce, 100, 2, 4).offset, 50);
    for (quint32 i = 0; i < 4; ++i) {
        const StyleOffset once = offsetForStyle(OffsetOnce, 100, i, 4);
        EXPECT_EQ(once.offset, 0);
        EXPECT_EQ(once.period, 100);
        EXPECT_TRUE(once.once);
    }
    EXPECT_EQ(offsetForStyle(9, 100, 3, 4).offset, 0);
    // A scale of one half spreads over half the targets.
    EXPECT_EQ(offsetForStyle(OffsetSpread, 100, 1, 4, 32768).offset, 50);
    // No targets: nothing to spread.
    EXPECT_EQ(offsetForStyle(OffsetSpread, 100, 1, 0).offset, 0);
}

TEST(PresetHelpers, ColourChannelValues)
{
    const auto red = colourChannelValues(rgb(255, 0, 0));
    EXPECT_EQ(red, (std::array<qint32, 5>{65536, 0, 65536, 65536, 32896}));
    // Dark red keeps the hue; its intensity follows (128 x 65536 + 127) / 255.
    const auto dark = colourChannelValues(rgb(128, 0, 0));
    EXPECT_EQ(dark[PresetChannel::Intensity], 32897);
    EXPECT_EQ(dark[PresetChannel::Cyan], 0);
    EXPECT_EQ(dark[PresetChannel::Magenta], 65536);
    EXPECT_EQ(dark[PresetChannel::Yellow], 65536);
    RGBData warm = rgb(255, 255, 255);
    Colour::setTemperature(warm, 255);
    EXPECT_EQ(colourChannelValues(warm)[PresetChannel::ColourTemperature], 65536);
}

TEST(PresetHelpers, ColourPairs)
{
    // A pulse to black dims the base colour without changing its hue.
    const auto toBlack = colourPairChannels(rgb(0, 0, 0), rgb(255, 0, 0));
    EXPECT_EQ(toBlack[0], (ChannelPair{65536, 65536, true}));
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(toBlack[std::size_t(k)].difference, 0) << k;
    EXPECT_EQ(toBlack[2].start, 65536);

    const auto redToBlue = colourPairChannels(rgb(0, 0, 255), rgb(255, 0, 0));
    EXPECT_EQ(redToBlue[1], (ChannelPair{0, 65536, false}));
    EXPECT_EQ(redToBlue[3], (ChannelPair{65536, 65536, true}));

    const auto onlyBase = colourPairChannels(rgb(0, 0, 255, 0), rgb(255, 0, 0));
    EXPECT_EQ(onlyBase[0], (ChannelPair{65536, -1, true}));
    const auto onlyTop = colourPairChannels(rgb(0, 0, 255), rgb(255, 0, 0, 0));
    EXPECT_EQ(onlyTop[3], (ChannelPair{0, -1, false}));
    const auto neither = colourPairChannels(rgb(0, 0, 255, 0), rgb(255, 0, 0, 0));
    EXPECT_EQ(neither[0], ChannelPair{});
}

TEST(PresetHelpers, LookEntryColourChannels)
{
    FixtureModelElement element;
    Parameter intensity;
    intensity.type = Parameter::Ltp8;
    intensity.ranges.push_back({0, 255, QString(), ParamRange::DefaultRange, 0});
    element.parameters.emplace(FixtureFunction::Intensity, intensity);
    Parameter cyan = intensity;
    cyan.ranges.front().flags |= ParamRange::Reversed;
    element.parameters.emplace(FixtureFunction::Red, cyan);
    EXPECT_TRUE(colourChannelsInverted(element));

    Lkel lkel;
    setLkelColourChannel(lkel, PresetChannel::Intensity, 32768, 65536, true, element, false);
    EXPECT_EQ(lkel.getParameterIndex(), 0);
    EXPECT_EQ(lkel.getTarget(), 128);
    EXPECT_EQ(lkel.word2() & 0xFF, 255u);
    EXPECT_EQ(lkel.getFlags() & 1, 1);

    // An inverted range turns the direction; a transparent side gives amplitude 1.
    setLkelColourChannel(lkel, PresetChannel::Cyan, 0, 32768, true, element, true);
    EXPECT_EQ(lkel.getParameterIndex(), 1);
    EXPECT_EQ(lkel.getTarget(), 255);
    EXPECT_EQ(lkel.getFlags() & 1, 0);
    setLkelColourChannel(lkel, PresetChannel::Cyan, 0, -1, true, element, true);
    EXPECT_EQ(lkel.word2() & 0xFF, 1u);
    EXPECT_EQ(lkel.getFlags() & 1, 1);
}

TEST(PresetHelpers, InterpolatedColours)
{
    const RGBData a = rgb(0, 100, 200);
    const RGBData b = rgb(255, 0, 100);
    EXPECT_EQ(interpolateColour(a, b, -1), a);
    EXPECT_EQ(interpolateColour(a, b, 1), b);
    EXPECT_EQ(interpolateColour(a, a, 0.5), a);
    const RGBData mid = interpolateColour(a, b, 0.5);
    EXPECT_EQ(mid.red, 127);
    EXPECT_EQ(mid.green, 50);
    EXPECT_EQ(mid.blue, 150);
    EXPECT_EQ(Colour::mask(mid), 0x1F);
}

TEST(PresetHelpers, Painters)
{
    QImage image(6, 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintColourSteps({rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)}, 2, painter, 6, 2);
    }
    // Bounce over three steps: red, green, blue, green.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 0), qRgb(0, 255, 0));

    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintColourSteps({rgb(255, 0, 0)}, 2, painter, 6, 2);
    }
    EXPECT_EQ(image.pixel(5, 1), qRgb(255, 0, 0));

    // A linear pair from black to white along the row.
    QImage ramp(10, 1, QImage::Format_ARGB32);
    {
        QPainter painter(&ramp);
        paintColourPairPreview(rgb(0, 0, 0), rgb(255, 255, 255), ContourParameters(), 2, painter, 10, 1);
    }
    EXPECT_EQ(qRed(ramp.pixel(0, 0)), 12);
    EXPECT_EQ(qRed(ramp.pixel(9, 0)), 242);

    const QLinearGradient rainbow = rainbowGradient(rgb(255, 0, 0), false);
    ASSERT_EQ(rainbow.stops().size(), 7);
    EXPECT_EQ(rainbow.stops()[2].second.rgb(), qRgb(0, 255, 0));
    EXPECT_EQ(rainbow.stops()[6].second.rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(rainbowGradient(rgb(255, 0, 0), true).stops()[2].second.rgb(), qRgb(0, 0, 255));
}

std::vector<double> row(const ContourParameters& p, quint32 w, quint32 h = 1, quint32 y = 0)
{
    Contour c;
    c.prepare(p, w, h);
    std::vector<double> values;
    for (quint32 x = 0; x < w; ++x)
        values.push_back(c.lookup(x, y));
    return values;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;
}

TEST(Contour, LinearRampsAndRepeats)
{
    ContourParameters linear;
    expectNear(row(linear, 10), {0.05, 0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85, 0.95});

    ContourParameters saw = linear;
    saw.repeatStyle = 1;
    saw.repeatCount = 0x20000;
    expectNear(row(saw, 10), {0.1, 0.3, 0.5, 0.7, 0.9, 0.1, 0.3, 0.5, 0.7, 0.9});

    ContourParameters triangle = saw;
    triangle.repeatStyle = 2;
    expectNear(row(triangle, 10), {0.1, 0.3, 0.5, 0.7, 0.9, 0.9, 0.7, 0.5, 0.3, 0.1});

    // A repeat count of 0 does not repeat (and never yields a non-number).
    ContourParameters zero = saw;
    zero.repeatCount = 0;
    expectNear(row(zero, 10), row(linear, 10));

    // Angle 90 rises downwards.
    ContourParameters down;
    down.angle = 90;
    Contour c;
    c.prepare(down, 1, 4);
    EXPECT_NEAR(c.lookup(0, 0), 0.125, 1e-9);
    EXPECT_NEAR(c.lookup(0, 3), 0.875, 1e-9);
}

TEST(Contour, RadialSquareConicalAndBlank)
{
    ContourParameters radial;
    radial.kind = ContourParameters::Radial;
    Contour c;
    c.prepare(radial, 8, 4);
    EXPECT_DOUBLE_EQ(c.extent(), 2.0);
    EXPECT_DOUBLE_EQ(c.lookup(0, 0), 1.0);
    EXPECT_NEAR(c.lookup(3, 1), std::sqrt(0.5) / 2, 1e-12);
    radial.option = 1;
    c.prepare(radial, 8, 4);
    EXPECT_NEAR(c.extent(), std::sqrt(80.0) / 2, 1e-12);

    ContourParameters square;
    square.kind = ContourParameters::Square;
    c.prepare(square, 4, 4);
    EXPECT_DOUBLE_EQ(c.lookup(0, 0), 0.75);
    EXPECT_DOUBLE_EQ(c.lookup(1, 2), 0.25);

    ContourParameters conical;
    conical.kind = ContourParameters::Conical;
    c.prepare(conical, 2, 2);
    const double v = c.lookup(1, 0); // upper right quadrant: atan2(-0.5, 0.5) = -45 degrees
    EXPECT_NEAR(v, 45.0 / 360, 1e-12);

    EXPECT_EQ(Contour().lookup(3, 4), 0.0);
    ContourParameters blank;
    blank.kind = 9;
    c.prepare(blank, 5, 5);
    EXPECT_EQ(c.lookup(2, 2), 0.0);
}

TEST(Contour, NoiseRepeatsForTheSameSeed)
{
    ContourParameters perlin;
    perlin.kind = ContourParameters::PerlinNoise;
    perlin.xScale = 4;
    perlin.yScale = 4;
    perlin.depth = 0;
    perlin.seed = 9;
    expectNear(row(perlin, 5), {0.5, 0.5, 0.5, 0.5, 0.5});
    perlin.depth = 3;
    const std::vector<double> first = row(perlin, 16, 4, 2);
    EXPECT_EQ(first, row(perlin, 16, 4, 2));
    for (double v : first) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    perlin.depth = 60000; // far more octaves than make a difference stays a number
    for (double v : row(perlin, 4))
        EXPECT_TRUE(std::isfinite(v));

    // Random noise draws from the contour's own generator: the same seed, the same field, even
    // while other contours draw in between.
    ContourParameters noise;
    noise.kind = ContourParameters::Noise;
    noise.seed = 5;
    Contour a;
    Contour b;
    a.prepare(noise, 8, 1);
    b.prepare(noise, 8, 1);
    for (quint32 x = 0; x < 8; ++x) {
        const double va = a.lookup(x, 0);
        EXPECT_EQ(va, b.lookup(x, 0));
        EXPECT_GE(va, 0.0);
        EXPECT_LE(va, 1.0);
    }
}

} // namespace
