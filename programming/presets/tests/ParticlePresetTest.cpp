// The particle presets on the workstation: the CPU particle renderer's ring, window, motion,
// sizes, opacity paths and blending, and the frame arrays of the particle element and the
// starfield read back from their files, and the library's pictures of the preset looks.

#include "programming/presets/BuildWork.h"
#include "programming/presets/ParticlePreset.h"

#include "FrameArrayTestProject.h"

#include "playback/MediaPlayerInitParams.h"
#include "programming/TwoDEffectRecords.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

// A sprite of side x side pixels, every one of them the colour (blue, green, red, alpha bytes).
Image sprite(int side, RGBData colour)
{
    Image image(side, side, Image::FormatArgb32);
    image.fill(int(colour.toArgb()));
    return image;
}

// One particle standing still at the emitter for its whole life.
ParticleSystem::SysParams still()
{
    ParticleSystem::SysParams p;
    p.velocity = 0;
    p.directionVariance = 0;
    p.numParticles = 1;
    p.cycleDuration = 1000;
    p.particleLifetime = 1000;
    p.birthSize = 0.5f;
    p.deathSize = 0.5f;
    p.opacityPath = ParticleSystem::Constant;
    p.maxOpacity = 1;
    p.backgroundColour = RGBData(0, 0, 0, 0);
    p.texture = sprite(8, RGBData(200, 100, 50, 255));
    return p;
}

} // namespace

TEST(CpuParticleRenderer, RingWindowAndMotion)
{
    ParticleSystem::SysParams p;
    p.numParticles = 20;
    p.cycleDuration = 2000;
    p.particleLifetime = 2000;
    CpuParticleRenderer renderer(100, 100, p);
    EXPECT_EQ(renderer.ringSize(), 20u);
    EXPECT_EQ(renderer.particleCount(), 20u);
    EXPECT_EQ(ParticlePreset::frameCount(p.cycleDuration), 60);

    // A longer period makes a longer ring of which a window of numParticles plays.
    p.cycleDuration = 5000;
    EXPECT_EQ(CpuParticleRenderer(100, 100, p).ringSize(), 50u);
    // Count x period in 64 bits, the ring capped; no lifetime, no ring.
    p.numParticles = 0xFFFFFFFFu;
    p.cycleDuration = 0xFFFFFFFFu;
    p.particleLifetime = 1;
    const CpuParticleRenderer huge(10, 10, p);
    EXPECT_EQ(huge.ringSize(), CpuParticleRenderer::MaxRing);
    EXPECT_EQ(huge.particleCount(), CpuParticleRenderer::MaxRing);
    p.particleLifetime = 0;
    EXPECT_EQ(CpuParticleRenderer(10, 10, p).ringSize(), 0u);

    // Straight motion to the right at 100 units a second over a 100-unit half width: after
    // about a second a particle has crossed the half width; life fractions run down the window.
    ParticleSystem::SysParams m = still();
    m.velocity = 100;
    m.numParticles = 2;
    m.cycleDuration = 1000;
    m.particleLifetime = 1000;
    CpuParticleRenderer moving(200, 200, m);
    moving.setTime(0);
    ASSERT_EQ(moving.particles().size(), 2u);
    const auto& first = moving.particles()[0];
    const auto& second = moving.particles()[1];
    EXPECT_FLOAT_EQ(first.life, 0.5f);
    EXPECT_FLOAT_EQ(second.life, 0.0f);
    EXPECT_NEAR(first.position.y(), 100.0, 1e-3);
    // 0.5 s of flight in 0.033 s steps: 15 steps of 3.3 units.
    EXPECT_NEAR(first.position.x(), 100.0 + 15 * 3.3, 0.05);
    EXPECT_NEAR(second.position.x(), 100.0, 1e-3);
}

TEST(CpuParticleRenderer, OpacityPaths)
{
    ParticleSystem::SysParams p;
    p.minOpacity = 0.2f;
    p.maxOpacity = 1.0f;
    p.opacityPathArg = 0.5f;
    struct Case {
        quint16 path;
        float x;
        float opacity;
    };
    const Case cases[] = {
        {ParticleSystem::Constant, 0.9f, 1.0f},      {ParticleSystem::FadeOutLinear, 0.75f, 0.6f},
        {ParticleSystem::FadeOutLinear, 0.25f, 1.0f}, {ParticleSystem::FadeInLinear, 0.25f, 0.6f},
        {ParticleSystem::FadeInOutLinear, 0.75f, 0.6f}, {ParticleSystem::EaseOutQuad, 0.75f, 0.4f},
        {ParticleSystem::EaseInQuad, 0.25f, 0.4f},    {ParticleSystem::EaseInOutQuad, 0.25f, 0.4f},
        {99, 0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        p.opacityPath = c.path;
        EXPECT_NEAR(CpuParticleRenderer::opacityAt(p, c.x), c.opacity, 1e-5) << c.path << " " << c.x;
    }

    // Path 7 with argument 0.5 oscillates twice over a life: low at 0, 0.5 and 1, high at 0.25
    // and 0.75.
    p.opacityPath = ParticleSystem::OscillateSine;
    for (float x : {0.0f, 0.5f})
        EXPECT_NEAR(CpuParticleRenderer::opacityAt(p, x), 0.2f, 1e-5) << x;
    for (float x : {0.25f, 0.75f})
        EXPECT_NEAR(CpuParticleRenderer::opacityAt(p, x), 1.0f, 1e-5) << x;
    // An argument too small for one period stays low instead of dividing by zero.
    p.opacityPathArg = 0;
    EXPECT_FLOAT_EQ(CpuParticleRenderer::opacityAt(p, 0.3f), 0.2f);
}

TEST(CpuParticleRenderer, SpritesBlendOverTheBackground)
{
    // A 4-pixel particle at the centre of a 20 x 20 target (sprite 8 x 0.5).
    ParticleSystem::SysParams p = still();
    CpuParticleRenderer renderer(20, 20, p);
    renderer.setTime(0);
    ASSERT_EQ(renderer.particles().size(), 1u);
    EXPECT_FLOAT_EQ(renderer.particles()[0].size, 4.0f);
    // It covers the four middle cells of the 4 x 4 grid.
    EXPECT_EQ(renderer.particles()[0].blockMask, quint16(1u << 5 | 1u << 6 | 1u << 9 | 1u << 10));
    const RGBData inside = renderer.colourAt(10, 10);
    EXPECT_EQ(inside, RGBData(200, 100, 50, 255, RGBData::CompleteColour));
    // Outside the sprite: the transparent background, premultiplied to black.
    EXPECT_EQ(renderer.colourAt(0, 0), RGBData(0, 0, 0, 0, RGBData::CompleteColour));

    // Half opacity over an opaque background blends and premultiplies.
    p.maxOpacity = 0.5f;
    p.backgroundColour = RGBData(0, 0, 100, 255);
    CpuParticleRenderer half(20, 20, p);
    half.setTime(0);
    const RGBData blended = half.colourAt(10, 10);
    // Sample alpha 127: (100 x 255 x 128 / 255 + 50 x 127) / 255 = 75 for blue.
    EXPECT_EQ(blended.alpha, 255);
    EXPECT_EQ(blended.red, quint8(200 * 127 / 255));
    EXPECT_EQ(blended.blue, quint8((100 * 255 * 128 / 255 + 50 * 127) / 255));
    EXPECT_EQ(half.colourAt(0, 0), RGBData(0, 0, 100, 255));

    // Start and end colours replace the sprite's colour, interpolated over the life.
    p = still();
    p.startColour = RGBData(255, 0, 0);
    p.endColour = RGBData(255, 0, 0);
    CpuParticleRenderer coloured(20, 20, p);
    coloured.setTime(0);
    EXPECT_EQ(coloured.colourAt(10, 10), RGBData(255, 0, 0, 255));

    // No sprite: nothing draws.
    p.texture = Image();
    CpuParticleRenderer bare(20, 20, p);
    bare.setTime(0);
    EXPECT_EQ(bare.colourAt(10, 10), RGBData(0, 0, 0, 0));
}

using ParticleFrameArrays = PresetTest::FrameArrayProject;

TEST_F(ParticleFrameArrays, ParticleElementBuildsOneLoopAndLifetimeZeroGivesTheBackground)
{
    ParticlePreset::registerBuilders();
    ParticleParameters record;
    record.system.params.backgroundColour = RGBData(10, 20, 30, 255);
    record.system.texture = QImage(8, 8, QImage::Format_ARGB32);
    record.system.texture.fill(Qt::white);
    // The element's setup values are the renderer's period, lifetime, count, seed and scale.
    record.system.setupValue = 20;
    record.system.particleLifetime = 2000; // the period's setup value
    record.system.numParticles = 2000;     // the lifetime's
    ParticleSystem::SysParams played = record.system.playParams();
    ASSERT_EQ(played.particleLifetime, 2000u);
    ASSERT_EQ(played.cycleDuration, 2000u);
    ASSERT_EQ(played.numParticles, 20u);
    EXPECT_EQ(CpuParticleRenderer(4, 1, played).ringSize(), 20u);

    ASSERT_EQ(FrameArrayBuilders::find(210)(fragment(210, record), cancel, 0), 1);
    const auto [frames, bytes] = built();
    EXPECT_EQ(frames, 60u);
    ASSERT_EQ(bytes.size(), 60 * 4 * 3);

    // A lifetime of 0: no ring, every pixel of every frame the background's complement.
    forget();
    record.system.numParticles = 0; // the lifetime's setup value
    ASSERT_EQ(FrameArrayBuilders::find(210)(fragment(210, record), cancel, 0), 1);
    const auto [frames0, bytes0] = built();
    EXPECT_EQ(frames0, 60u);
    ASSERT_EQ(bytes0.size(), 60 * 4 * 3);
    for (int i = 0; i < bytes0.size(); i += 3) {
        ASSERT_EQ(quint8(bytes0[i]), 255 - 10) << i;
        ASSERT_EQ(quint8(bytes0[i + 1]), 255 - 20) << i;
        ASSERT_EQ(quint8(bytes0[i + 2]), 255 - 30) << i;
    }
}

TEST_F(ParticleFrameArrays, StarfieldFramesAndTheBuilder)
{
    ParticlePreset::registerBuilders();
    StarfieldParameters stars;
    stars.spaceColour = RGBData(5, 6, 7);
    stars.starColour = RGBData(255, 255, 255);
    stars.starCount = 0;
    ASSERT_EQ(FrameArrayBuilders::find(203)(fragment(203, stars), cancel, 0), 1);
    const auto [frames, bytes] = built();
    EXPECT_EQ(frames, 300u);
    ASSERT_EQ(bytes.size(), 300 * 4 * 3);
    for (int i = 0; i < bytes.size(); i += 3)
        ASSERT_EQ(quint8(bytes[i]), 250) << i;

    // Many stars on a larger field: some pixels lit, the rest the space colour; a star's
    // colour never passes the star colour.
    stars.starCount = 500;
    stars.seed = 3;
    int lit = 0;
    for (int frame : {0, 150, 299}) {
        const std::vector<RGBData> field = ParticlePreset::starfieldFrame(stars, QSize(40, 30), frame);
        ASSERT_EQ(field.size(), 1200u);
        for (const RGBData& c : field)
            if (!(c == RGBData(5, 6, 7)))
                ++lit;
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(ParticlePreset::starfieldFrame(stars, QSize(40, 30), 7), ParticlePreset::starfieldFrame(stars, QSize(40, 30), 7));
    EXPECT_TRUE(ParticlePreset::starfieldFrame(stars, QSize(0, 30), 7).empty());

    // A cancelled build leaves no file.
    forget();
    cancel->store(true);
    EXPECT_EQ(FrameArrayBuilders::find(203)(fragment(203, stars), cancel, 0), 1);
    EXPECT_EQ(built().first, 0u);
}

// The library's pictures of the preset particle looks: the installed initialisers make the system
// for a quarter of the size, a loop counted per duration takes 10 s over the count, and the
// picture is the renderer's at full size.
TEST(ParticlePresetPreview, InitialisersMakeTheSystemForAQuarterOfTheSize)
{
    struct Seen {
        QSize size;
        qint32 cycle = -1;
        int calls = 0;
    } seen;
    const auto fill = [](ParticleSystem::SysParams& out) {
        out.numParticles = 0;
        out.backgroundColour = RGBData(10, 20, 30, 255, RGBData::CompleteColour);
    };
    ParticlePresets presets;
    presets.starfield = [&](const QSize& size, quint16, quint16, float, float, const RGBData&, bool, const RGBData&,
                            ParticleSystem::SysParams& out) {
        seen = {size, -1, seen.calls + 1};
        fill(out);
    };
    presets.fireflies = [&](const QSize& size, quint16, qint32 cycle, quint16, quint32, float, float, bool,
                            const RGBData&, const RGBData&, const RGBData&, ParticleSystem::SysParams& out) {
        seen = {size, cycle, seen.calls + 1};
        fill(out);
    };
    presets.nebula = presets.fireflies;
    presets.bubbles = [&](const QSize& size, quint16, qint32 cycle, quint16, quint32, float, float, bool,
                          const RGBData&, ParticleSystem::SysParams& out) {
        seen = {size, cycle, seen.calls + 1};
        fill(out);
    };
    setParticlePresets(presets);

    TimelineElParameters flies;
    flies.setType(211);
    flies.record<FirefliesParameters>()->loop = {false, 4};
    QImage image = ParticlePreset::presetPreview(flies, 200, 100);
    ASSERT_EQ(image.size(), QSize(200, 100));
    EXPECT_EQ(seen.size, QSize(50, 25));
    EXPECT_EQ(seen.cycle, 2500);
    EXPECT_EQ(image.pixelColor(199, 99), QColor(10, 20, 30));

    flies.record<FirefliesParameters>()->loop = {true, 1500};
    ParticlePreset::presetPreview(flies, 200, 100);
    EXPECT_EQ(seen.cycle, 1500);

    TimelineElParameters nebula;
    nebula.setType(212);
    nebula.record<NebulaParameters>()->loop = {false, 0}; // no count: one loop
    ParticlePreset::presetPreview(nebula, 3, 3);
    EXPECT_EQ(seen.size, QSize(1, 1));
    EXPECT_EQ(seen.cycle, 10000);

    TimelineElParameters bubbles;
    bubbles.setType(213);
    bubbles.record<BubblesParameters>()->loop = {false, 2};
    EXPECT_FALSE(ParticlePreset::presetPreview(bubbles, 64, 64).isNull());
    EXPECT_EQ(seen.cycle, 5000);

    TimelineElParameters stars;
    stars.setType(203);
    EXPECT_FALSE(ParticlePreset::presetPreview(stars, 80, 40).isNull());
    EXPECT_EQ(seen.size, QSize(20, 10));

    // Other types and empty sizes give no picture and make no system.
    const int calls = seen.calls;
    TimelineElParameters particle;
    particle.setType(210);
    EXPECT_TRUE(ParticlePreset::presetPreview(particle, 80, 40).isNull());
    EXPECT_TRUE(ParticlePreset::presetPreview(stars, 0, 40).isNull());
    EXPECT_EQ(seen.calls, calls);
    setParticlePresets({});
}
