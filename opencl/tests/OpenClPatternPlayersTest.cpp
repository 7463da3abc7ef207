// The pattern players on the PoCL device: Perlin noise through a colour lookup, tiles stepping
// through colour sequences, and the gradient mesh; frames read back and compared with values
// worked out on the host from the records.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClPatternPlayers.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

using OpenClTest::frame;
using Pixel = std::array<int, 4>;

std::unique_ptr<MediaPlayer> create(const MediaPlayerInitParams& params)
{
    return manager()->createMediaPlayerInternal(params);
}

class OpenClPatternPlayers : public ::testing::Test {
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

// ---- Perlin noise ----

PerlinNoiseMediaPlayerInitParams perlinRecord()
{
    PerlinNoiseMediaPlayerInitParams params;
    params.width = 24;
    params.height = 16;
    params.period = 100;
    params.stops = {{0.0, RGBData(0, 0, 0)}, {1.0, RGBData(255, 255, 255)}};
    params.xScale = 3;
    params.yScale = 2;
    params.tMax = 4;
    params.depth = 3;
    params.seed = 7;
    return params;
}

std::vector<Pixel> perlinFrame(const PerlinNoiseMediaPlayerInitParams& params, qint32 time)
{
    auto player = create(params);
    EXPECT_NE(dynamic_cast<PerlinNoiseMediaPlayer*>(player.get()), nullptr);
    player->initPlayer();
    EXPECT_EQ(player->state, MediaPlayer::Ready);
    if (player->state != MediaPlayer::Ready)
        return {};
    player->generateFrame(MediaPlayerFrameParams{time});
    return frame(*player, params.width, params.height);
}

TEST_F(OpenClPatternPlayers, PerlinNoiseIsRepeatableAndLoops)
{
    const auto params = perlinRecord();
    const auto first = perlinFrame(params, 0);
    ASSERT_EQ(first.size(), 24u * 16u);
    // Two players with one record show one field; a noise image, not a flat one.
    EXPECT_EQ(perlinFrame(params, 0), first);
    std::set<int> greys;
    for (const Pixel& p : first) {
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[3], 255);
        greys.insert(p[0]);
    }
    EXPECT_GT(greys.size(), 10u);
    // A whole period later the loop is back at its start (within a rounding step).
    const auto looped = perlinFrame(params, 300);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(looped[i][0], first[i][0], 1) << i;
    // Another seed, another field.
    auto other = params;
    other.seed = 8;
    EXPECT_NE(perlinFrame(other, 0), first);
    // Half a turn of phase starts the loop half way.
    auto half = params;
    half.phase = 180;
    const auto halfway = perlinFrame(half, 0);
    const auto later = perlinFrame(params, 50);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(halfway[i][0], later[i][0], 1) << i;
    EXPECT_NE(later, first);
}

TEST_F(OpenClPatternPlayers, PerlinFrameRecordAndFlatNoise)
{
    auto params = perlinRecord();
    params.phase = 90;
    PerlinNoiseMediaPlayer player(params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    player.generateFrame(MediaPlayerFrameParams{175}); // 75 of 100 plus a quarter: one whole loop
    const PerlinParams& record = player.perlinParams();
    EXPECT_FLOAT_EQ(record.t, 4.0f);
    EXPECT_FLOAT_EQ(record.tMax, 4.0f);
    EXPECT_LE(record.ix, 511);
    EXPECT_LE(record.iy, 511);
    EXPECT_FLOAT_EQ(record.frequencies[2], 4.0f);
    EXPECT_FLOAT_EQ(record.amplitudes[2], 0.25f);
    EXPECT_FLOAT_EQ(record.frequencies[3], 0.0f);

    // No octaves: the noise is 0 everywhere, grey 0.5 through the lookup.
    params.depth = 0;
    for (const Pixel& p : perlinFrame(params, 10))
        EXPECT_NEAR(p[0], 128, 2);
}

// ---- Tiles ----

TilesMediaPlayerInitParams tilesRecord()
{
    TilesMediaPlayerInitParams params;
    params.width = 10;
    params.height = 9;
    params.period = 400;
    params.sequenceCount = 1;
    params.stepCount = 4;
    params.tileWidth = 4;
    params.tileHeight = 4;
    params.xTiles = 2;
    params.yTiles = 2;
    params.tileCount = 5; // above cantor(1, 1) = 4
    params.sequences = {{RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255), RGBData(255, 255, 255)}};
    // Tile (0, 0) is index 0, (1, 0) index 1, (0, 1) index 2, (1, 1) index 4.
    params.randoms = {0, 32768, 0, 9, 16384};
    return params;
}

const Pixel Red{255, 0, 0, 255};
const Pixel Green{0, 255, 0, 255};
const Pixel Blue{0, 0, 255, 255};
const Pixel Clear{0, 0, 0, 0};

TEST_F(OpenClPatternPlayers, TilesStepThroughTheirSequences)
{
    const auto params = tilesRecord();
    auto player = create(params);
    ASSERT_NE(dynamic_cast<TilesMediaPlayer*>(player.get()), nullptr);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    player->generateFrame(MediaPlayerFrameParams{0});
    const auto image = frame(*player, 10, 9);
    ASSERT_EQ(image.size(), 90u);
    auto at = [&](int x, int y) { return image[size_t(y * 10 + x)]; };
    // Unsplit tiles are one colour; 32768 runs half a sequence ahead of 0, 16384 a quarter.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(x, y), Red);
            EXPECT_EQ(at(x + 4, y), Blue);
            EXPECT_EQ(at(x, y + 4), Red); // equal random numbers run in step
            EXPECT_EQ(at(x + 4, y + 4), Green);
        }
    }
    // Beyond the grid: transparent black.
    for (int y = 0; y < 9; ++y)
        for (int x = 8; x < 10; ++x)
            EXPECT_EQ(at(x, y), Clear);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(at(x, 8), Clear);

    // A quarter of a step into step 0 with fade 0.5: half way from the last colour (white).
    auto faded = params;
    faded.fade = 0.5f;
    auto fading = create(faded);
    fading->initPlayer();
    fading->generateFrame(MediaPlayerFrameParams{25}); // t = 1/16, a quarter of a step
    const Pixel mixed = frame(*fading, 10, 9)[0];
    EXPECT_EQ(mixed[0], 255);
    EXPECT_NEAR(mixed[1], 128, 1);
    EXPECT_NEAR(mixed[2], 128, 1);
    // Without a fade the same moment is a hard step.
    player->generateFrame(MediaPlayerFrameParams{25});
    EXPECT_EQ(frame(*player, 10, 9)[0], Red);
}

TEST_F(OpenClPatternPlayers, TilesSplitInHalves)
{
    auto params = tilesRecord();
    params.width = 4;
    params.height = 4;
    params.xTiles = 1;
    params.yTiles = 1;
    params.tileCount = 2;
    params.splitCount = 1;
    // 7: split (odd), across (mod 4 >= 2), first half moves on (mod 8 >= 4) to cantor(1, 0) = 1.
    params.randoms = {7, 32768};
    auto player = create(params);
    player->initPlayer();
    ASSERT_EQ(player->state, MediaPlayer::Ready);
    player->generateFrame(MediaPlayerFrameParams{0});
    const auto image = frame(*player, 4, 4);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(image[size_t(y * 4)], Blue);
        EXPECT_EQ(image[size_t(y * 4 + 1)], Blue);
        EXPECT_EQ(image[size_t(y * 4 + 2)], Red);
        EXPECT_EQ(image[size_t(y * 4 + 3)], Red);
    }
    // No splits allowed: one tile of one colour.
    params.splitCount = 0;
    auto whole = create(params);
    whole->initPlayer();
    whole->generateFrame(MediaPlayerFrameParams{0});
    for (const Pixel& p : frame(*whole, 4, 4))
        EXPECT_EQ(p, Red);
}

TEST_F(OpenClPatternPlayers, TilesRefuseRecordsTheKernelCouldNotDraw)
{
    struct Case {
        const char* name;
        std::function<void(TilesMediaPlayerInitParams&)> change;
    };
    const std::vector<Case> cases{
        {"zero period", [](auto& p) { p.period = 0; }},
        {"zero tile width", [](auto& p) { p.tileWidth = 0; }},
        {"no tiles down", [](auto& p) { p.yTiles = 0; }},
        {"no steps", [](auto& p) { p.stepCount = 0; }},
        {"randoms not above the Cantor index", [](auto& p) { p.tileCount = 4; }},
        {"fewer randoms than tileCount", [](auto& p) { p.randoms.pop_back(); }},
        {"a sequence too short", [](auto& p) { p.sequences[0].pop_back(); }},
        {"sequenceCount beyond the lists", [](auto& p) { p.sequenceCount = 2; }},
    };
    for (const Case& c : cases) {
        auto params = tilesRecord();
        c.change(params);
        auto player = create(params);
        player->initPlayer();
        EXPECT_EQ(player->state, MediaPlayer::InitialisationFailed) << c.name;
        player->generateFrame(MediaPlayerFrameParams{0});
        void* ref = nullptr;
        EXPECT_FALSE(player->getImageRef(ref)) << c.name;
    }
}

// ---- Gradient mesh ----

GradientMeshMediaPlayerInitParams meshRecord()
{
    GradientMeshMediaPlayerInitParams params;
    params.width = 16;
    params.height = 12;
    params.period = 100;
    params.xCount = 3;
    params.yCount = 2;
    params.extraStops = 3;
    params.stopJitter = 0.5f;
    params.weight = 0.5f;
    params.seed = 11;
    params.colours = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255)};
    return params;
}

TEST_F(OpenClPatternPlayers, GradientMeshIsFixedBySeed)
{
    const auto params = meshRecord();
    GradientMeshMediaPlayer a(params);
    GradientMeshMediaPlayer b(params);
    a.initPlayer();
    b.initPlayer();
    ASSERT_EQ(a.state, MediaPlayer::Ready);
    ASSERT_EQ(a.mesh().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(a.mesh()[i].gradient.size(), 5u);
        EXPECT_EQ(a.mesh()[i].weight, b.mesh()[i].weight);
        EXPECT_EQ(a.mesh()[i].weightOffset, b.mesh()[i].weightOffset);
        const auto& stops = a.mesh()[i].gradient;
        EXPECT_EQ(stops.front().first, 0.0f);
        EXPECT_EQ(stops.back().first, 1.0f);
        EXPECT_EQ(stops.front().second.componentWord, stops.back().second.componentWord);
        for (size_t s = 1; s < stops.size(); ++s)
            EXPECT_LT(stops[s - 1].first, stops[s].first);
        // Weight 0.5: w = 0.35, weights between 0.65 and 1.
        EXPECT_GE(a.mesh()[i].weight, 0.65f - 1e-6f);
        EXPECT_LE(a.mesh()[i].weight, 1.0f);
    }
    a.generateFrame(MediaPlayerFrameParams{37});
    b.generateFrame(MediaPlayerFrameParams{37});
    const auto frameA = frame(a, 16, 12);
    EXPECT_EQ(frameA, frame(b, 16, 12));
    // Initialised again: the same mesh.
    const float weight = a.mesh()[3].weight;
    a.initPlayer();
    EXPECT_EQ(a.mesh()[3].weight, weight);

    auto otherSeed = params;
    otherSeed.seed = 12;
    GradientMeshMediaPlayer c(otherSeed);
    c.initPlayer();
    c.generateFrame(MediaPlayerFrameParams{37});
    EXPECT_NE(frame(c, 16, 12), frameA);
}

TEST_F(OpenClPatternPlayers, GradientMeshStopsAndPalette)
{
    auto params = meshRecord();
    params.stopJitter = 0.0f;
    params.blendColours = false;
    GradientMeshMediaPlayer player(params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    for (const auto& point : player.mesh()) {
        for (size_t s = 1; s + 1 < point.gradient.size(); ++s)
            EXPECT_FLOAT_EQ(point.gradient[s].first, float(s) / 4.0f);
        for (const auto& [position, colour] : point.gradient) {
            const bool inPalette = std::any_of(params.colours.begin(), params.colours.end(), [&](const RGBData& c) {
                return c.red == colour.red && c.green == colour.green && c.blue == colour.blue;
            });
            EXPECT_TRUE(inPalette) << position;
        }
    }
    const RGBData mixed = GradientMeshMediaPlayer::mixColours(RGBData(200, 0, 100), RGBData(250, 100, 0), 0.5);
    EXPECT_EQ(mixed.red, 225);
    EXPECT_EQ(mixed.green, 50);
    EXPECT_EQ(mixed.blue, 50);
    EXPECT_EQ(mixed.alpha, 255);
    EXPECT_EQ(mixed.componentWord, RGBData::CompleteColour);
}

TEST_F(OpenClPatternPlayers, GradientMeshWithoutWeightsIsABilinearBlend)
{
    auto params = meshRecord();
    params.weight = 0.0f;
    GradientMeshMediaPlayer player(params);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    for (const auto& point : player.mesh())
        EXPECT_EQ(point.weight, 1.0f);
    // At phase 0 each point shows its first stop's colour.
    player.generateFrame(MediaPlayerFrameParams{0});
    const auto image = frame(player, 16, 12);
    const auto& mesh = player.mesh();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double gx = x * 2.0 / 16.0;
            const double gy = y * 1.0 / 12.0;
            const int c = int(gx);
            const int r = int(gy);
            const double fx = gx - c;
            const double fy = gy - r;
            const RGBData corners[4] = {mesh[size_t(c + 3 * r)].gradient[0].second,
                                        mesh[size_t(c + 1 + 3 * r)].gradient[0].second,
                                        mesh[size_t(c + 3 * (r + 1))].gradient[0].second,
                                        mesh[size_t(c + 1 + 3 * (r + 1))].gradient[0].second};
            const double k[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            double red = 0;
            double green = 0;
            double blue = 0;
            for (int i = 0; i < 4; ++i) {
                red += corners[i].red * k[i];
                green += corners[i].green * k[i];
                blue += corners[i].blue * k[i];
            }
            const Pixel& p = image[size_t(y * 16 + x)];
            EXPECT_NEAR(p[0], red, 1.01) << x << "," << y;
            EXPECT_NEAR(p[1], green, 1.01) << x << "," << y;
            EXPECT_NEAR(p[2], blue, 1.01) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
    }
    // The end of the loop comes back to its start.
    player.generateFrame(MediaPlayerFrameParams{99});
    const auto end = frame(player, 16, 12);
    for (size_t i = 0; i < image.size(); ++i)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(end[i][size_t(ch)], image[i][size_t(ch)], 40) << i;
}

TEST_F(OpenClPatternPlayers, GradientMeshRefusesMeshesItCannotDraw)
{
    struct Case {
        const char* name;
        std::function<void(GradientMeshMediaPlayerInitParams&)> change;
    };
    const std::vector<Case> cases{
        {"one point across", [](auto& p) { p.xCount = 1; }},
        {"one point down", [](auto& p) { p.yCount = 1; }},
        {"no colours", [](auto& p) { p.colours.clear(); }},
        {"zero period", [](auto& p) { p.period = 0; }},
        {"too many stops", [](auto& p) {
             p.xCount = 1000;
             p.yCount = 1000;
         }},
    };
    for (const Case& c : cases) {
        auto params = meshRecord();
        c.change(params);
        auto player = create(params);
        ASSERT_NE(player, nullptr);
        player->initPlayer();
        EXPECT_EQ(player->state, MediaPlayer::InitialisationFailed) << c.name;
    }
    // Jitter and weight out of range are taken at their limits: stops stay ordered.
    auto wild = meshRecord();
    wild.stopJitter = 40.0f;
    wild.weight = -3.0f;
    GradientMeshMediaPlayer player(wild);
    player.initPlayer();
    ASSERT_EQ(player.state, MediaPlayer::Ready);
    for (const auto& point : player.mesh()) {
        EXPECT_EQ(point.weight, 1.0f);
        for (size_t s = 1; s < point.gradient.size(); ++s)
            EXPECT_LT(point.gradient[s - 1].first, point.gradient[s].first);
    }
}

} // namespace
