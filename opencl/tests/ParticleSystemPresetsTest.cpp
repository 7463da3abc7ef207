// The particle looks: the members each preset fixes, the shared texture cache, and a starfield
// record rendered by the particle player.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClParticlePlayer.h"
#include "opencl/ParticleSystemPresets.h"

#include <gtest/gtest.h>

namespace {

const RGBData Orange(255, 128, 0, 200, RGBData::CompleteColour);
const RGBData Grey(40, 40, 40, 90, 0x1080);

class OpenClParticlePresets : public ::testing::Test {
protected:
    // The engine registers the kernel and texture resources.
    static void SetUpTestSuite() { ASSERT_NE(OpenClTest::engine(), nullptr); }
    static void TearDownTestSuite() { OpenClTest::release(); }
};

TEST_F(OpenClParticlePresets, StarfieldLifetimeSizesAndBackground)
{
    ParticleSystem::SysParams p;
    ParticleSystemPresets::initialiseForStarfield(QSize(1920, 1080), 9, 300, 100.0f, 0.8f, Orange, true, Grey, p);
    // From the centre to the corner of a 100-unit square (141 units) at 100 units a second.
    EXPECT_EQ(p.cycleDuration, 1410u);
    EXPECT_EQ(p.particleLifetime, 1410u);
    EXPECT_EQ(p.numParticles, 300u);
    EXPECT_EQ(p.seed, 9u);
    EXPECT_FLOAT_EQ(p.birthSize, 0.2f * 1.92f);
    EXPECT_FLOAT_EQ(p.deathSize, 0.8f * 1.92f);
    EXPECT_EQ(p.opacityPath, ParticleSystem::EaseInQuad);
    EXPECT_FLOAT_EQ(p.maxOpacity, 0.8f);
    EXPECT_EQ(p.startColour, Orange);
    // Transparent whatever the colour's own alpha; the alpha channel marked as given.
    EXPECT_EQ(p.backgroundColour.alpha, 0);
    EXPECT_EQ(p.backgroundColour.red, 40);
    EXPECT_EQ(p.backgroundColour.componentWord, 0x1880);
    EXPECT_EQ(p.texture.width(), 100);
    EXPECT_EQ(p.texture.format(), Image::FormatArgb32);

    ParticleSystemPresets::initialiseForStarfield(QSize(20, 10), 9, 300, 0.0f, 0.8f, Orange, false, Grey, p);
    EXPECT_EQ(p.particleLifetime, 0u);
    EXPECT_EQ(p.cycleDuration, 0u);
    EXPECT_FLOAT_EQ(p.birthSize, 0.2f * 0.05f);
    EXPECT_EQ(p.backgroundColour.alpha, 255);
}

TEST_F(OpenClParticlePresets, CycledLooksAndSharedTextures)
{
    ParticleSystem::SysParams fireflies;
    ParticleSystemPresets::initialiseForFireflies(QSize(20, 10), 1, 3000, 40, 5000, 2.0f, 1.0f, false, Grey, Orange,
                                                  Grey, fireflies);
    EXPECT_EQ(fireflies.cycleDuration, 3000u);
    EXPECT_EQ(fireflies.particleLifetime, 3000u); // the smaller of cycle and lifetime
    EXPECT_FLOAT_EQ(fireflies.birthSize, 0.2f * 0.05f);
    EXPECT_FLOAT_EQ(fireflies.velocity, 100.0f);
    EXPECT_FLOAT_EQ(fireflies.radialAccelVariance, -40.0f);
    EXPECT_EQ(fireflies.opacityPath, ParticleSystem::EaseInOutQuad);

    ParticleSystem::SysParams nebula;
    ParticleSystemPresets::initialiseForNebula(QSize(20, 10), 1, 3000, 40, 2000, 1.0f, 1.0f, false, Grey, Orange,
                                               Grey, nebula);
    EXPECT_EQ(nebula.particleLifetime, 2000u);
    EXPECT_FLOAT_EQ(nebula.birthSize, 0.02f);
    EXPECT_TRUE(nebula.additiveColour);
    EXPECT_EQ(nebula.texture.width(), 100);

    ParticleSystem::SysParams bubbles;
    ParticleSystemPresets::initialiseForBubbles(QSize(20, 10), 1, 3000, 40, 2000, 1.0f, 1.0f, true, Grey, bubbles);
    EXPECT_EQ(bubbles.texture.width(), 200);
    EXPECT_FLOAT_EQ(bubbles.direction, -90.0f);
    EXPECT_EQ(bubbles.startColour.componentWord, 0x1880);
    EXPECT_EQ(bubbles.opacityPath, ParticleSystem::Constant);

    // Starfield and fireflies draw one orb: one cached byte array.
    ParticleSystem::SysParams stars;
    ParticleSystemPresets::initialiseForStarfield(QSize(20, 10), 1, 10, 100.0f, 1.0f, Orange, false, Grey, stars);
    EXPECT_EQ(stars.texture.bits(), fireflies.texture.bits());
    EXPECT_NE(stars.texture.bits(), nebula.texture.bits());
    // A resource that does not exist: empty, and asked again next time.
    EXPECT_TRUE(ParticleSystemTextureCache::instance().getTexture(QStringLiteral(":/opencl/textures/none.dat")).isEmpty());

    ParticlePresets hook;
    getParticlePresets(&hook);
    ASSERT_TRUE(hook.starfield && hook.fireflies && hook.nebula && hook.bubbles);
    ParticleSystem::SysParams viaHook;
    hook.starfield(QSize(20, 10), 1, 10, 100.0f, 1.0f, Orange, false, Grey, viaHook);
    EXPECT_EQ(viaHook, stars);
}

TEST_F(OpenClParticlePresets, StarfieldRendersThroughThePlayer)
{
    OpenClManager* engine = OpenClTest::engine();
    const auto [platform, device] = OpenClTest::poclDevice();
    ASSERT_GE(platform, 0);
    if (!engine->isInitialised()) {
        ASSERT_TRUE(engine->initialise(platform, device));
    }
    ParticleMediaPlayerInitParams params;
    params.width = 64;
    params.height = 48;
    ParticleSystemPresets::initialiseForStarfield(QSize(64, 48), 5, 50, 100.0f, 1.0f,
                                                  RGBData(255, 255, 255, 255, RGBData::CompleteColour), false,
                                                  RGBData(0, 0, 0, 255, RGBData::CompleteColour), params.sysParams);
    ParticleMediaPlayer player(params);
    EXPECT_EQ(player.poolSize(), 50u);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    player.generateFrame(MediaPlayerFrameParams{70});
    int lit = 0;
    for (const auto& p : OpenClTest::frame(player, 64, 48)) {
        EXPECT_EQ(p[3], 255); // an opaque background
        lit += p[0] > 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 20);
}

} // namespace
