// The effect players on the PoCL device, through the manager's factory: the states, the frames of
// the strobe, the crossfade, the burst and the static gradient read back from their output images,
// and the records refused at initialisation.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClEffectPlayers.h"

#include <gtest/gtest.h>

#include <array>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

using OpenClTest::frame;

std::unique_ptr<MediaPlayer> create(const MediaPlayerInitParams& params)
{
    return manager()->createMediaPlayerInternal(params);
}

class OpenClPlayers : public ::testing::Test {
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

TEST_F(OpenClPlayers, FactoryAndStates)
{
    EXPECT_EQ(create(LiveVideoMediaPlayerInitParams()), nullptr);

    StrobeMediaPlayerInitParams strobe;
    strobe.width = 4;
    strobe.height = 2;
    std::unique_ptr<MediaPlayer> player = create(strobe);
    ASSERT_NE(dynamic_cast<StrobeMediaPlayer*>(player.get()), nullptr);
    EXPECT_EQ(manager()->liveObjects(), 1);
    EXPECT_EQ(player->state, MediaPlayer::Created);

    // A frame before initialisation: only the trace, no image.
    OpenClTest::clearLog();
    player->generateFrame(MediaPlayerFrameParams{5});
    EXPECT_TRUE(OpenClTest::logged("StrobeMediaPlayer::generateFrame - previous initialisation error"));
    void* ref = nullptr;
    EXPECT_FALSE(player->getImageRef(ref));

    player->initPlayer();
    EXPECT_EQ(player->state, MediaPlayer::Ready);
    EXPECT_FALSE(player->getImageRef(ref));
    player->generateFrame(MediaPlayerFrameParams{5});
    EXPECT_TRUE(player->getImageRef(ref));
    player->cleanPlayer();
    EXPECT_EQ(player->state, MediaPlayer::Cleaned);
    EXPECT_FALSE(player->getImageRef(ref));
    // Initialised again after a clean.
    player->initPlayer();
    EXPECT_EQ(player->state, MediaPlayer::Ready);
    player.reset();
    EXPECT_EQ(manager()->liveObjects(), 0);
}

TEST_F(OpenClPlayers, StrobeLitThenBlack)
{
    StrobeMediaPlayerInitParams params;
    params.width = 3;
    params.height = 2;
    params.period = 1000;
    params.duration = 100;
    params.colour = RGBData(255, 128, 0, 7);
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    player->generateFrame(MediaPlayerFrameParams{5}); // 50 ms
    for (const auto& p : frame(*player, 3, 2))
        EXPECT_EQ(p, (std::array<int, 4>{255, 128, 0, 255}));
    player->generateFrame(MediaPlayerFrameParams{20}); // 200 ms
    for (const auto& p : frame(*player, 3, 2))
        EXPECT_EQ(p, (std::array<int, 4>{0, 0, 0, 255}));

    params.transparent = true;
    auto clear = create(params);
    clear->initPlayer();
    clear->generateFrame(MediaPlayerFrameParams{120}); // 1200 ms: 0.2 of the next cycle
    EXPECT_EQ(frame(*clear, 3, 2)[0], (std::array<int, 4>{0, 0, 0, 0}));
    clear->generateFrame(MediaPlayerFrameParams{105}); // 1050 ms
    EXPECT_EQ(frame(*clear, 3, 2)[0][0], 255);
}

TEST_F(OpenClPlayers, CrossfadeFromColourBToColourA)
{
    CrossfadeMediaPlayerInitParams params;
    params.width = 2;
    params.height = 2;
    params.duration = 100;
    params.backColour = RGBData(0, 0, 255);
    params.frontColour = RGBData(255, 255, 255);
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    player->generateFrame(MediaPlayerFrameParams{0});
    EXPECT_EQ(frame(*player, 2, 2)[3], (std::array<int, 4>{255, 255, 255, 255}));
    player->generateFrame(MediaPlayerFrameParams{150});
    const auto mid = frame(*player, 2, 2)[0];
    EXPECT_NEAR(mid[0], 128, 1);
    EXPECT_EQ(mid[2], 255);
}

TEST_F(OpenClPlayers, BurstSquarePulseLitForAQuarter)
{
    Burst2DMediaPlayerInitParams params;
    params.width = 1;
    params.height = 1;
    params.period = 100;
    params.contour.kind = ContourParameters::Radial; // the single pixel sits at the centre: value 0
    params.fx = 3;
    params.pulseSpeed = 3;
    params.pulseWidth = 1;
    params.backColour = RGBData(0, 0, 0, 255);
    params.frontColour = RGBData(255, 0, 0, 255);
    auto player = create(params);
    auto* burst = dynamic_cast<Burst2DMediaPlayer*>(player.get());
    ASSERT_NE(burst, nullptr);
    EXPECT_FLOAT_EQ(burst->active(), 0.5f);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    // With contour value 0 the phase u is t: lit while u/active lies in the square's first half,
    // that is for t below a quarter of the cycle.
    int lit = 0;
    for (int time = 0; time < 100; time += 5) {
        player->generateFrame(MediaPlayerFrameParams{time});
        if (frame(*player, 1, 1)[0][0] == 255)
            ++lit;
    }
    EXPECT_GE(lit, 4);
    EXPECT_LE(lit, 6);

    // No pulse span: refused at initialisation.
    params.pulseSpeed = 0;
    params.pulseWidth = 0;
    auto refused = create(params);
    refused->initPlayer();
    EXPECT_EQ(refused->state, MediaPlayer::InitialisationFailed);
}

TEST_F(OpenClPlayers, GradientKeepsItsFrameWithoutLaunches)
{
    GradientMediaPlayerInitParams params;
    params.width = 10;
    params.height = 4;
    params.contour.kind = ContourParameters::Linear;
    params.contour.repeatCount = 65536;
    params.stops = {{0.0, RGBData(255, 0, 0)}, {1.0, RGBData(0, 0, 255)}};
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    const auto first = frame(*player, 10, 4);
    ASSERT_EQ(first.size(), 40u);
    // Row 0 is an eighth of the way from red to blue.
    EXPECT_NEAR(first[0][0], 223, 2);
    EXPECT_NEAR(first[0][2], 32, 2);
    void* before = nullptr;
    ASSERT_TRUE(player->getImageRef(before));
    const cl_event event = static_cast<OpenClMediaCommon*>(before)->outputEvent();
    for (int time = 0; time < 5; ++time)
        player->generateFrame(MediaPlayerFrameParams{time * 37});
    EXPECT_EQ(static_cast<OpenClMediaCommon*>(before)->outputEvent(), event);
    EXPECT_EQ(frame(*player, 10, 4), first);
}

TEST_F(OpenClPlayers, ColourChaseHoldsAndFadesInQuarters)
{
    ColourChaseMediaPlayerInitParams params;
    params.width = 3;
    params.height = 1;
    params.period = 1000;
    params.fade = 0.5f;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 0, 255)};
    auto player = create(params);
    ASSERT_NE(dynamic_cast<ColourChaseMediaPlayer*>(player.get()), nullptr);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    const struct {
        qint32 time;
        int red;
        int blue;
    } cases[] = {{0, 255, 0}, {200, 255, 0}, {375, 128, 128}, {600, 0, 255}, {875, 128, 128}};
    for (const auto& c : cases) {
        player->generateFrame(MediaPlayerFrameParams{c.time});
        for (const auto& p : frame(*player, 3, 1)) {
            EXPECT_NEAR(p[0], c.red, 1) << c.time;
            EXPECT_NEAR(p[2], c.blue, 1) << c.time;
        }
    }

    // Bounce over three colours: A B C B, then A again.
    params.fade = 0;
    params.period = 400;
    params.colourOrder = EffectBounce;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    auto bounce = create(params);
    bounce->initPlayer();
    ASSERT_EQ(bounce->state, MediaPlayer::Ready);
    const std::array<int, 4> expected[5] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
    for (int i = 0; i < 5; ++i) {
        bounce->generateFrame(MediaPlayerFrameParams{i * 100});
        EXPECT_EQ(frame(*bounce, 3, 1)[1], expected[i]) << i;
    }
}

TEST_F(OpenClPlayers, RandomColourWithoutColoursOffersNoFrame)
{
    RandomColourMediaPlayerInitParams params;
    params.chase.width = 2;
    params.chase.height = 2;
    auto player = create(params);
    ASSERT_NE(dynamic_cast<RandomColourMediaPlayer*>(player.get()), nullptr);
    player->initPlayer();
    EXPECT_EQ(player->state, MediaPlayer::InitialisationFailed);
    player->generateFrame(MediaPlayerFrameParams{3});
    void* ref = nullptr;
    EXPECT_FALSE(player->getImageRef(ref));

    params.chase.colours = {RGBData(1, 2, 3)};
    auto coloured = create(params);
    coloured->initPlayer();
    ASSERT_EQ(coloured->state, MediaPlayer::Ready);
    coloured->generateFrame(MediaPlayerFrameParams{3});
    EXPECT_EQ(frame(*coloured, 2, 2)[3], (std::array<int, 4>{1, 2, 3, 255}));
}

TEST_F(OpenClPlayers, SparkleIsRepeatableAndFadesInAlphaOnly)
{
    SparkleMediaPlayerInitParams params;
    params.width = 8;
    params.height = 8;
    params.period = 1000;
    params.active = 0.5f;
    params.sparkColour = RGBData(0, 0, 0, 0); // transparent
    params.baseColour = RGBData(255, 0, 0, 255);
    auto first = create(params);
    auto second = create(params);
    first->initPlayer();
    second->initPlayer();
    ASSERT_EQ(first->state, MediaPlayer::Ready);
    ASSERT_EQ(second->state, MediaPlayer::Ready);
    bool faded = false;
    for (int time = 0; time < 100; time += 20) {
        first->generateFrame(MediaPlayerFrameParams{time});
        second->generateFrame(MediaPlayerFrameParams{time});
        const auto pixels = frame(*first, 8, 8);
        EXPECT_EQ(pixels, frame(*second, 8, 8));
        for (const auto& p : pixels) {
            EXPECT_EQ(p[0], 255); // never through black
            EXPECT_EQ(p[1], 0);
            faded = faded || p[3] < 128;
        }
    }
    EXPECT_TRUE(faded);
}

TEST_F(OpenClPlayers, RainbowRunsTheHueCircleFromTheStartColour)
{
    // Without red, green and blue in the start colour the circle has no saturation or intensity.
    const auto dark = RainbowMediaPlayer::hueStops(RGBData(255, 0, 0, 255, RGBData::NoColour), false);
    ASSERT_EQ(dark.size(), 7u);
    for (const auto& [position, colour] : dark)
        EXPECT_EQ(colour.toArgb(), 0xFF000000u) << position;
    const auto red = RainbowMediaPlayer::hueStops(RGBData(255, 0, 0), false);
    EXPECT_EQ(red.begin()->second.toArgb(), 0xFFFF0000u);
    EXPECT_EQ(red.at(1.0 / 6).toArgb(), 0xFFFFFF00u); // yellow next
    const auto reversed = RainbowMediaPlayer::hueStops(RGBData(255, 0, 0), true);
    EXPECT_EQ(reversed.at(1.0 / 6).toArgb(), 0xFFFF00FFu); // magenta next

    RainbowMediaPlayerInitParams params;
    params.width = 2;
    params.height = 1;
    params.period = 1000;
    params.startColour = RGBData(255, 0, 0);
    for (bool reverse : {false, true}) {
        params.hueReverse = reverse;
        auto player = create(params);
        player->initPlayer();
        ASSERT_EQ(player->state, MediaPlayer::Ready);
        // No offsets: every pixel at the frame phase, 0.2 lies between the second and third stops.
        player->generateFrame(MediaPlayerFrameParams{200});
        const auto p = frame(*player, 2, 1)[0];
        EXPECT_EQ(p[reverse ? 2 : 1], 255) << reverse;
        EXPECT_EQ(p[reverse ? 1 : 2], 0) << reverse;
    }

    Rainbow2DMediaPlayerInitParams twoD;
    twoD.width = 10;
    twoD.height = 4;
    twoD.contour.kind = ContourParameters::Linear;
    twoD.contour.repeatCount = 65536;
    twoD.startColour = RGBData(255, 0, 0);
    auto player = create(twoD);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    player->generateFrame(MediaPlayerFrameParams{0});
    const auto pixels = frame(*player, 10, 4);
    // Along the contour the rows differ, across it they agree.
    EXPECT_NE(pixels[0], pixels[30]);
    EXPECT_EQ(pixels[0], pixels[9]);
}

TEST_F(OpenClPlayers, ColourOnColourSquarePulseAndItsEnd)
{
    ColourOnColourMediaPlayerInitParams params;
    params.width = 1;
    params.height = 1;
    params.period = 100;
    params.contour.kind = ContourParameters::Radial; // value 0 at the single pixel
    params.contourForward = false;                   // no reversal of the contour
    params.fx = 3;                                   // square
    params.active = 50;
    params.backColour = RGBData(0, 0, 255);
    params.frontColour = RGBData(255, 255, 255);
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    // t 0.1: u 0.2, index 25 of the square: front colour. t 0.3: u 0.6, index 76: back.
    // t 0.7: outside the active half, index 128 reads the last entry (0): back, never past the table.
    const struct {
        qint32 time;
        int red;
    } cases[] = {{10, 255}, {30, 0}, {70, 0}, {0, 0}};
    for (const auto& c : cases) {
        player->generateFrame(MediaPlayerFrameParams{c.time});
        const auto p = frame(*player, 1, 1)[0];
        EXPECT_EQ(p[0], c.red) << c.time;
        EXPECT_EQ(p[2], 255) << c.time;
    }
}

TEST_F(OpenClPlayers, FixedColourFillAndSinePulse)
{
    FixedColourMediaPlayerInitParams params;
    params.width = 3;
    params.height = 2;
    params.colour = RGBData(200, 100, 50, 0);
    auto fill = create(params);
    fill->initPlayer();
    ASSERT_EQ(fill->state, MediaPlayer::Ready);
    fill->generateFrame(MediaPlayerFrameParams{7});
    for (const auto& p : frame(*fill, 3, 2))
        EXPECT_EQ(p, (std::array<int, 4>{200, 100, 50, 255}));

    params.fxTable = 1; // sine
    params.base = 0;
    params.size = 255;
    params.period = 100;
    auto pulse = create(params);
    pulse->initPlayer();
    ASSERT_EQ(pulse->state, MediaPlayer::Ready);
    // No offsets: the whole image at the frame phase; the crest at a quarter, the trough clipped.
    pulse->generateFrame(MediaPlayerFrameParams{25});
    EXPECT_NEAR(frame(*pulse, 3, 2)[5][0], 200, 1);
    pulse->generateFrame(MediaPlayerFrameParams{75});
    EXPECT_EQ(frame(*pulse, 3, 2)[5], (std::array<int, 4>{0, 0, 0, 255}));
    pulse->generateFrame(MediaPlayerFrameParams{0});
    EXPECT_EQ(frame(*pulse, 3, 2)[0][0], 0);
}

TEST_F(OpenClPlayers, ColourChase2DStepsAlongTheContour)
{
    ColourChase2DMediaPlayerInitParams params;
    params.width = 1;
    params.height = 1;
    params.period = 400;
    params.contour.kind = ContourParameters::Radial; // value 0 at the single pixel
    params.contourForward = false;
    params.colourOrder = EffectBounce;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    // Bounce over three colours: A B C B in quarters.
    const std::array<int, 4> expected[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}};
    for (int i = 0; i < 4; ++i) {
        player->generateFrame(MediaPlayerFrameParams{i * 100 + 10});
        EXPECT_EQ(frame(*player, 1, 1)[0], expected[i]) << i;
    }

    // Backwards with a fade of half a step: halfway into the fade from blue (the previous step
    // backwards) into red at the start of the cycle's last third.
    params.colourOrder = 1;
    params.fade = 0.5f;
    params.period = 300;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    auto backwards = create(params);
    backwards->initPlayer();
    ASSERT_EQ(backwards->state, MediaPlayer::Ready);
    backwards->generateFrame(MediaPlayerFrameParams{25}); // f = 1 - 1/12: step 2, r 0.75: blue held
    EXPECT_EQ(frame(*backwards, 1, 1)[0], (std::array<int, 4>{0, 0, 255, 255}));
    backwards->generateFrame(MediaPlayerFrameParams{275}); // f = 1/12: step 0, r 0.25: half of blue into red
    const auto p = frame(*backwards, 1, 1)[0];
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[2], 128, 1);

    params.colours.clear();
    auto empty = create(params);
    empty->initPlayer();
    EXPECT_EQ(empty->state, MediaPlayer::InitialisationFailed);
}

TEST_F(OpenClPlayers, BadRecordsGiveNoFrame)
{
    StrobeMediaPlayerInitParams strobe;
    strobe.width = 2;
    strobe.height = 2;
    strobe.period = 0;
    auto player = create(strobe);
    player->initPlayer();
    EXPECT_EQ(player->state, MediaPlayer::InitialisationFailed);
    OpenClTest::clearLog();
    player->generateFrame(MediaPlayerFrameParams{1});
    EXPECT_TRUE(OpenClTest::logged("previous initialisation error"));

    GradientMediaPlayerInitParams gradient;
    gradient.width = 4;
    gradient.height = 4;
    gradient.contour.kind = ContourParameters::PerlinNoise;
    gradient.contour.depth = 17;
    auto deep = create(gradient);
    deep->initPlayer();
    EXPECT_EQ(deep->state, MediaPlayer::InitialisationFailed);
    void* ref = nullptr;
    EXPECT_FALSE(deep->getImageRef(ref));

    CrossfadeMediaPlayerInitParams empty; // no size
    auto nothing = create(empty);
    nothing->initPlayer();
    EXPECT_EQ(nothing->state, MediaPlayer::InitialisationFailed);
}

} // namespace
