// The particle player on the PoCL device: the pool and its window, frames that depend only on
// the record and the time, a sprite drawn where the host expects it, and refused records.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClParticlePlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

using OpenClTest::frame;
using Pixel = std::array<int, 4>;

// An opaque white sprite of side by side pixels.
Image whiteSprite(int side)
{
    Image image(side, side, Image::FormatArgb32);
    for (int y = 0; y < side; ++y)
        std::memset(image.bits() + y * image.bytesPerLine(), 0xff, size_t(side) * 4);
    return image;
}

ParticleMediaPlayerInitParams particleRecord()
{
    ParticleMediaPlayerInitParams params;
    params.width = 32;
    params.height = 24;
    ParticleSystem::SysParams& s = params.sysParams;
    s.cycleDuration = 2000;
    s.particleLifetime = 2000;
    s.numParticles = 20;
    s.seed = 3;
    s.texture = whiteSprite(8);
    s.emitterRadius = QPointF(40, 40);
    s.velocity = 60;
    s.velocityVariance = 30;
    s.gravity = QPointF(0, 20);
    s.tangentialAccel = 5;
    return params;
}

class OpenClParticles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenClManager* engine = OpenClTest::engine();
        ASSERT_NE(engine, nullptr);
        const auto [platform, device] = OpenClTest::poclDevice();
        ASSERT_GE(platform, 0);
        if (!engine->isInitialised()) {
            ASSERT_TRUE(engine->initialise(platform, device));
        }
    }
    static void TearDownTestSuite() { OpenClTest::release(); }

    void SetUp() override { ASSERT_TRUE(manager() && manager()->isInitialised()); }
};

TEST_F(OpenClParticles, PoolAndWindow)
{
    auto params = particleRecord();
    ParticleMediaPlayer player(params);
    EXPECT_EQ(player.poolSize(), 20u);
    EXPECT_EQ(player.visibleParticles(), 20u);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    player.generateFrame(MediaPlayerFrameParams{50}); // 500 ms of 2000: a quarter of the pool born
    EXPECT_EQ(player.windowStart(), 5u);
    EXPECT_FLOAT_EQ(player.lifeOffset(), 0.0f);
    EXPECT_EQ(player.currentParticles()[0], player.pool()[5]);
    player.generateFrame(MediaPlayerFrameParams{191}); // 1910 ms: particle 19.1, wrapping to the start
    EXPECT_EQ(player.windowStart(), 19u);
    EXPECT_NEAR(player.lifeOffset(), 0.1f, 1e-4);
    EXPECT_EQ(player.currentParticles()[1], player.pool()[0]);

    // Longer lives than the cycle: fewer are born per cycle, and only those are visible.
    params.sysParams.particleLifetime = 4000;
    ParticleMediaPlayer longer;
    longer.initialise(params);
    EXPECT_EQ(longer.poolSize(), 10u);
    EXPECT_EQ(longer.visibleParticles(), 10u);
    for (const auto& record : longer.pool())
        for (float r : record) {
            EXPECT_GE(r, 0.0f);
            EXPECT_LT(r, 1.0f);
        }
}

TEST_F(OpenClParticles, FramesDependOnlyOnRecordAndTime)
{
    const auto params = particleRecord();
    auto a = manager()->createMediaPlayerInternal(params);
    ASSERT_NE(dynamic_cast<ParticleMediaPlayer*>(a.get()), nullptr);
    ParticleMediaPlayer b(params);
    a->initPlayer();
    b.initPlayer();
    ASSERT_EQ(a->state, MediaPlayer::Ready);
    a->generateFrame(MediaPlayerFrameParams{37});
    b.generateFrame(MediaPlayerFrameParams{37});
    const auto shown = frame(*a, 32, 24);
    EXPECT_EQ(frame(b, 32, 24), shown);
    int lit = 0;
    for (const Pixel& p : shown)
        lit += p[3] > 0 ? 1 : 0;
    EXPECT_GT(lit, 10);

    // The end of the cycle wraps to the start of the pool: the same picture a cycle later.
    a->generateFrame(MediaPlayerFrameParams{0});
    const auto start = frame(*a, 32, 24);
    a->generateFrame(MediaPlayerFrameParams{200});
    EXPECT_EQ(frame(*a, 32, 24), start);
    EXPECT_NE(start, shown);
}

TEST_F(OpenClParticles, SpriteDrawnWhereTheHostExpects)
{
    ParticleMediaPlayerInitParams params;
    params.width = 32;
    params.height = 32;
    ParticleSystem::SysParams& s = params.sysParams;
    s.numParticles = 2; // pool 2: lives at 1/2 and 0 of their span at time 0
    s.texture = whiteSprite(4);
    s.velocity = 0;
    s.directionVariance = 0;
    s.birthSize = 1;
    s.deathSize = 1;
    s.opacityPath = ParticleSystem::Constant;
    s.maxOpacity = 1;
    s.endColour = RGBData(255, 0, 0, 255, RGBData::CompleteColour);
    ParticleMediaPlayer player(params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    player.generateFrame(MediaPlayerFrameParams{0});
    const auto image = frame(player, 32, 32);
    // Both particles sit at the centre, 4 pixels wide; the older one (half its life: half way
    // from the sprite's own white to the end colour) is on top.
    const Pixel centre = image[16 * 32 + 16];
    EXPECT_EQ(centre[0], 255);
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_NEAR(centre[2], 128, 1);
    EXPECT_EQ(centre[3], 255);
    // Away from the sprite: the transparent background.
    EXPECT_EQ(image[0], (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(image[10 * 32 + 16], (Pixel{0, 0, 0, 0}));
}

TEST_F(OpenClParticles, RefusedRecordsGiveNoFrame)
{
    struct Case {
        const char* name;
        std::function<void(ParticleSystem::SysParams&)> change;
    };
    const std::vector<Case> cases{
        {"lifetime 0", [](auto& s) { s.particleLifetime = 0; }},
        {"no particles", [](auto& s) { s.numParticles = 0; }},
        {"no texture", [](auto& s) { s.texture = Image(); }},
        {"oscillation too short", [](auto& s) {
             s.opacityPath = ParticleSystem::OscillateSine;
             s.opacityPathArg = 1e-6f;
         }},
        {"pool beyond the limit", [](auto& s) {
             s.cycleDuration = 4000000000u;
             s.particleLifetime = 1;
         }},
        {"too many visible", [](auto& s) { s.numParticles = 100000; }},
        {"lifetime beyond the limit", [](auto& s) {
             s.particleLifetime = 1000000;
             s.cycleDuration = 1000000;
         }},
        {"scale 0", [](auto& s) { s.renderScaleFactor = 0; }},
    };
    for (const Case& c : cases) {
        auto params = particleRecord();
        c.change(params.sysParams);
        ParticleMediaPlayer player(params);
        player.initPlayer();
        EXPECT_EQ(player.state, MediaPlayer::InitialisationFailed) << c.name;
        player.generateFrame(MediaPlayerFrameParams{10});
        void* ref = nullptr;
        EXPECT_FALSE(player.getImageRef(ref)) << c.name;
    }
    // An oscillation of one step per life fraction is drawn.
    auto params = particleRecord();
    params.sysParams.opacityPath = ParticleSystem::OscillateSine;
    params.sysParams.opacityPathArg = 0.25f;
    ParticleMediaPlayer player(params);
    player.initPlayer();
    EXPECT_EQ(player.state, MediaPlayer::Ready);
}

} // namespace
