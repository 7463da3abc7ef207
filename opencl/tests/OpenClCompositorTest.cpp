// The compositor on the PoCL device, results read back from the mapped output: padding, the
// override colour, front-to-back blending with onstage counts, the final pass (white, gains,
// intensity), adjustments, lookups and their clearing, masks, and a failed step.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClCompositor.h"

#include "model/Composition.h"
#include "playback/ContentTargetProperties.h"
#include "playback/PlayElQmz.h"
#include "playback/PlaybackEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using Colour = std::array<quint16, 4>;
using Extra = std::array<quint16, 2>;

struct Frame {
    std::vector<Colour> colour;
    std::vector<Extra> extra; // amber, white
    std::vector<unsigned int> onstage;
    bool output = false;
};

// A device image of 16-bit RGBA pixels and the holder the compositor reads it through.
struct DeviceImage {
    cl_mem handle = nullptr; // first member: what the compositor reads
    cl::Image2D image;

    DeviceImage(const std::vector<Colour>& pixels, int width, int height)
    {
        cl_int status = CL_SUCCESS;
        image = cl::Image2D(OpenClManager::get()->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                            cl::ImageFormat(CL_RGBA, CL_UNORM_INT16), size_t(width), size_t(height), 0,
                            const_cast<Colour*>(pixels.data()), &status);
        EXPECT_EQ(status, CL_SUCCESS);
        handle = image();
    }
};

// Picture content at a level; no image without a holder.
class TestElement : public PlayElQmz {
public:
    TestElement(PlaybackBase& playback, qint32 level, void* holder)
        : PlayElQmz(playback, 1), m_level(level), m_holder(holder)
    {
    }
    qint32 getLevel() const override { return m_level; }
    bool getImageRef(void*& image) override
    {
        image = m_holder;
        return m_holder != nullptr;
    }
    bool refreshReleasing(PlayParamBase&) override { return true; }
    bool refreshNormal(PlayParamBase&) override { return true; }
    bool isTransparent() const override { return false; }

private:
    qint32 m_level;
    void* m_holder;
};

ContentTarget target(int width, int height)
{
    ContentTarget t;
    t.size = QSize(width, height);
    return t;
}

class OpenClCompositorTest : public ::testing::Test {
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

    void SetUp() override
    {
        ASSERT_TRUE(OpenClManager::get() && OpenClManager::get()->isInitialised());
        compositor = getKernelManager()->createCompositor();
        opencl = dynamic_cast<OpenClCompositor*>(compositor.get());
        ASSERT_NE(opencl, nullptr);
    }

    // A row of pixels at (0, 0) to (count - 1, 0), with per-pixel records.
    void setUpRow(quint32 count, const std::function<ModelData(quint32)>& data = {})
    {
        Compositor::PixelSink sink = compositor->startMemoryInitialise(count);
        ASSERT_TRUE(sink);
        compositor->bounds = CompositorBounds{0, 0, int(count) - 1, 0};
        for (quint32 i = 0; i < count; ++i)
            sink(i, float(i), 0.0f, data ? data(i) : ModelData{0, {0, 0, 0}, {255, 255, 255}, 0});
        ASSERT_TRUE(compositor->finishMemoryInitialise());
    }

    Frame frame(const std::function<void()>& compose, unsigned int master = 65536)
    {
        ++number;
        compositor->resetComposition();
        compose();
        compositor->endComposition(master);
        compositor->requestOutput(number);
        const auto [colour, extra] = compositor->getOutput(number);
        Frame f;
        if (colour) {
            f.output = true;
            const quint32 n = compositor->getPixelCount();
            f.colour.resize(n);
            f.extra.resize(n);
            std::memcpy(f.colour.data(), colour, n * 8);
            std::memcpy(f.extra.data(), extra, n * 4);
            for (unsigned int k = 0; k < 8; ++k)
                f.onstage.push_back(compositor->getOnstageCount(number, k));
            EXPECT_EQ(compositor->getOnstageCount(number, 256), 0u);
        }
        compositor->releaseOutput(number);
        return f;
    }

    std::unique_ptr<Compositor> compositor;
    OpenClCompositor* opencl = nullptr;
    unsigned int number = 0;
    PlaybackEngine playbackEngine;
    PlaybackBase& playback = *playbackEngine.fixedPlayback(PlaybackEngine::EditorPlayback);
    ContentTargetInstance origin;
};

} // namespace

TEST_F(OpenClCompositorTest, PadsTo64AndFinishesUnusedPixelsOpaqueBlack)
{
    setUpRow(100);
    EXPECT_EQ(compositor->getPixelCount(), 128u);
    const Frame f = frame([] {});
    ASSERT_TRUE(f.output);
    for (quint32 i = 0; i < 128; ++i)
        EXPECT_EQ(f.colour[i], (Colour{0, 0, 0, 65535})) << i;
    EXPECT_EQ(compositor->getImageSize(), QSize(100, 1));

    // A pixel at (9, 4) is drawn at (9.5, 4.5): the preview is at least 10 x 5.
    Compositor::PixelSink sink = compositor->startMemoryInitialise(1);
    ASSERT_TRUE(sink);
    sink(0, 9.0f, 4.0f, ModelData{});
    EXPECT_EQ(compositor->getImageSize(), QSize(10, 5));

    OpenClTest::clearLog();
    EXPECT_FALSE(compositor->startMemoryInitialise(0));
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::initialise - Error 0"));
    EXPECT_EQ(compositor->getPixelCount(), 0u);
    EXPECT_FALSE(compositor->getOutput(1).first);
    // Counts beyond the bound are refused before anything is allocated.
    EXPECT_FALSE(compositor->startMemoryInitialise(OpenClCompositor::MaxPixels + 1));
    EXPECT_FALSE(compositor->startMemoryInitialise(0xFFFFFFF0u));
    EXPECT_EQ(compositor->getPixelCount(), 0u);
}

TEST_F(OpenClCompositorTest, OverridesBlendFrontToBackAndCountOnstagePixels)
{
    setUpRow(10);
    const ContentTarget row = target(10, 1);
    const ContentTarget left = target(5, 1);
    DeviceImage blue(std::vector<Colour>(10, Colour{0, 0, 65535, 65535}), 10, 1);
    DeviceImage green(std::vector<Colour>(5, Colour{0, 65535, 0, 65535}), 5, 1);
    TestElement blueElement(playback, 65536, &blue);
    TestElement greenElement(playback, 65536, &green);
    TestElement faded(playback, 0, &green);
    TestElement noImage(playback, 65536, nullptr);

    // An opaque red override lies in front of everything after it.
    unsigned int red[4] = {255, 0, 0, 65536};
    Frame f = frame([&] {
        compositor->doOverride(0x000, row, origin, red, 65536, nullptr);
        compositor->doComposition(&blueElement, 3, 0x010, row, origin, 65536, nullptr);
    });
    ASSERT_TRUE(f.output);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(f.colour[i], (Colour{65535, 0, 0, 65535})) << i;
    EXPECT_EQ(f.onstage[3], 0u);

    // Green on the left half first, then blue behind it on the whole row.
    OpenClTest::clearLog();
    f = frame([&] {
        compositor->doComposition(&faded, 1, 0x020, left, origin, 65536, nullptr);
        compositor->doComposition(&noImage, 1, 0x020, left, origin, 65536, nullptr);
        compositor->doComposition(&greenElement, 2, 0x020, left, origin, 65536, nullptr);
        compositor->doComposition(&blueElement, 3, 0x010, row, origin, 65536, nullptr);
    });
    ASSERT_TRUE(f.output);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.colour[i], (Colour{0, 65535, 0, 65535})) << i;
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(f.colour[i], (Colour{0, 0, 65535, 65535})) << i;
    EXPECT_EQ(f.onstage[1], 0u); // nothing to draw at level 0 or without an image
    EXPECT_EQ(f.onstage[2], 5u);
    EXPECT_EQ(f.onstage[3], 5u);
    EXPECT_TRUE(OpenClTest::log().empty());

    // Half-transparent red over blue: the weighted mix, then opaque.
    unsigned int halfRed[4] = {255, 0, 0, 32768};
    f = frame([&] {
        compositor->doOverride(0x000, row, origin, halfRed, 65536, nullptr);
        compositor->doComposition(&blueElement, 4, 0x010, row, origin, 65536, nullptr);
    });
    ASSERT_TRUE(f.output);
    EXPECT_EQ(f.colour[0], (Colour{32767, 0, 32768, 65535}));
    EXPECT_EQ(f.onstage[4], 10u);

    // The override's intensity scales its colour; a level scales the element's alpha.
    f = frame([&] { compositor->doOverride(0x000, row, origin, red, 32768, nullptr); });
    EXPECT_EQ(f.colour[0], (Colour{32768, 0, 0, 65535}));

    // An order number without a counter is composed but not counted.
    f = frame([&] { compositor->doComposition(&blueElement, 300, 0x010, row, origin, 65536, nullptr); });
    EXPECT_EQ(f.colour[9], (Colour{0, 0, 65535, 65535}));
}

TEST_F(OpenClCompositorTest, OverrideColourAndRotationOfTheLookup)
{
    setUpRow(4);
    ContentTarget row = target(4, 1);
    ContentTargetProperties properties;
    properties.rotation.current = 45 << 16;
    row.rotation = 45 << 16;
    const TargetParams turned = opencl->targetParams(row, origin, &properties);
    EXPECT_EQ(turned.rCos, 0.0f);
    EXPECT_EQ(turned.rSin, 1.0f);
    ContentTargetInstance reversed;
    reversed.setRotationInverted(true);
    const TargetParams back = opencl->targetParams(row, reversed, &properties);
    EXPECT_EQ(back.rCos, 0.0f);
    EXPECT_EQ(back.rSin, -1.0f);
    row.rotation = 30 << 16;
    EXPECT_EQ(opencl->targetParams(row, origin, nullptr).rCos, float(0.866));
    // Blur enlarges the target around its instance.
    properties.rotation.current = 0;
    properties.blur.current = 2 << 16;
    const TargetParams blurred = opencl->targetParams(target(4, 1), origin, &properties);
    EXPECT_EQ(blurred.origin[0], -2.0f);
    EXPECT_EQ(blurred.size[0], 8.0f);
    EXPECT_EQ(blurred.wrapLimits[0], 4.0f);

    unsigned int red[4] = {255, 0, 0, 65536};
    const Frame f = frame([&] { compositor->doOverride(0x000, target(4, 1), origin, red, 65536, nullptr); });
    ASSERT_TRUE(f.output);
    EXPECT_EQ(f.colour[0], (Colour{65535, 0, 0, 65535}));
    ASSERT_NE(opencl->targetLookup(0x000), nullptr);
}

TEST_F(OpenClCompositorTest, FinalPassExtractsWhiteAndSaturatesGains)
{
    const ModelData plain{0, {0, 0, 0}, {255, 255, 255}, 0};
    const std::vector<ModelData> records = {
        {ModelData::HasWhite, {0, 0, 0}, {255, 255, 255}, 0},
        {ModelData::HasWhite | ModelData::AdditiveWhite, {0, 0, 0}, {255, 255, 255}, 0},
        {ModelData::HasWhite, {0, 0, 0}, {255, 255, 255}, 0},
        {ModelData::HasWhite | ModelData::Monochrome, {0, 0, 0}, {255, 255, 255}, 0},
        {ModelData::HasAmber, {0, 0, 0}, {255, 255, 255}, 0},
        {ModelData::ScaledChannels, {255, 0, 1}, {255, 128, 255}, 0},
        {ModelData::Monochrome, {0, 0, 0}, {255, 255, 255}, 0},
        plain,
    };
    setUpRow(8, [&](quint32 i) { return records[i]; });
    const std::vector<Colour> pixels = {
        {30000, 40000, 20000, 65535}, {30000, 40000, 20000, 65535}, {65535, 65535, 0, 65535},
        {30000, 40000, 20000, 65535}, {30000, 40000, 20000, 65535}, {65535, 65535, 100, 65535},
        {65535, 0, 0, 65535},         {0, 0, 0, 0},
    };
    DeviceImage image(pixels, 8, 1);
    TestElement element(playback, 65536, &image);
    const ContentTarget row = target(8, 1);
    Frame f = frame([&] { compositor->doComposition(&element, 0, 0x000, row, origin, 65536, nullptr); });
    ASSERT_TRUE(f.output);
    EXPECT_EQ(f.colour[0], (Colour{10000, 20000, 0, 65535}));
    EXPECT_EQ(f.extra[0], (Extra{0, 20000}));
    EXPECT_EQ(f.colour[1], (Colour{30000, 40000, 20000, 65535})); // additive white keeps the colour
    EXPECT_EQ(f.extra[1], (Extra{0, 20000}));
    EXPECT_EQ(f.colour[2], (Colour{65535, 65535, 0, 65535}));
    EXPECT_EQ(f.extra[2], (Extra{0, 0}));
    EXPECT_EQ(f.colour[3], (Colour{10000, 20000, 0, 65535})); // white wins over intensity
    EXPECT_EQ(f.extra[4], (Extra{30000, 0}));
    EXPECT_EQ(f.colour[4], (Colour{30000, 40000, 20000, 65535}));
    // Gains and offsets above full stay full instead of wrapping to dark.
    EXPECT_EQ(f.colour[5][0], 65535);
    EXPECT_EQ(f.colour[5][1], quint16((65535u * 128 + 128) / 255));
    EXPECT_EQ(f.colour[5][2], quint16((100u * 255 + 128) / 255 + 256));
    const quint16 grey = quint16(0.299f * 65535.0f);
    EXPECT_NEAR(f.colour[6][0], grey, 1);
    EXPECT_EQ(f.colour[6][0], f.colour[6][1]);
    EXPECT_EQ(f.colour[6][1], f.colour[6][2]);
    EXPECT_EQ(f.colour[7], (Colour{0, 0, 0, 65535})); // alpha 0 stays black

    // A global master above full saturates too; half scales.
    f = frame([&] { compositor->doComposition(&element, 0, 0x000, row, origin, 65536, nullptr); }, 131072);
    EXPECT_EQ(f.colour[2], (Colour{65535, 65535, 0, 65535}));
    f = frame([&] { compositor->doComposition(&element, 0, 0x000, row, origin, 65536, nullptr); }, 32768);
    EXPECT_EQ(f.colour[2], (Colour{32768, 32768, 0, 65535}));

    // The preview adds the white back.
    compositor->resetComposition();
    compositor->doComposition(&element, 0, 0x000, row, origin, 65536, nullptr);
    compositor->endComposition(65536);
    compositor->requestOutput(++number);
    ASSERT_TRUE(compositor->getOutput(number).first);
    const Image preview = compositor->getImage(number);
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.width(), 8);
    quint32 p0 = 0;
    std::memcpy(&p0, preview.bits(), 4);
    EXPECT_EQ(p0, 0xFF000000u | ((30000u << 8) & 0xFF0000u) | (40000u & 0x1FF00u) | (20000u >> 8));
    compositor->releaseOutput(number);
}

TEST_F(OpenClCompositorTest, AdjustmentsScaleColoursInsideTheirRegion)
{
    setUpRow(10);
    unsigned int white[4] = {255, 255, 255, 65536};
    Adjustment adjustment;
    adjustment.size = QSize(4, 1);
    adjustment.position = QPointF(2, 0);
    adjustment.setRedGain(0.5f);
    adjustment.setGreenGain(1.0f);
    adjustment.setBlueGain(0.0f);
    const Frame f = frame([&] {
        compositor->doOverride(0x000, target(10, 1), origin, white, 65536, nullptr);
        compositor->applyAdjustment(7, adjustment, nullptr);
    });
    ASSERT_TRUE(f.output);
    for (int i : {0, 1, 6, 9})
        EXPECT_EQ(f.colour[i], (Colour{65535, 65535, 65535, 65535})) << i;
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(f.colour[i], (Colour{32767, 65535, 0, 65535})) << i;
    EXPECT_EQ(opencl->adjustmentLookupCount(), 1u);
    compositor->clearAdjustmentLookups(8);
    EXPECT_EQ(opencl->adjustmentLookupCount(), 1u);
    compositor->clearAdjustmentLookups(0xFFFFFFFFu);
    EXPECT_EQ(opencl->adjustmentLookupCount(), 0u);
}

TEST_F(OpenClCompositorTest, MasksShapeContentAndSmallMasksAreRefused)
{
    setUpRow(4);
    ContentTarget masked = target(4, 1);
    masked.mask.image = Image(4, 1, Image::FormatGrey8);
    masked.mask.image.bits()[0] = 255;
    masked.mask.image.bits()[1] = 0;
    masked.mask.image.bits()[2] = 255;
    masked.mask.image.bits()[3] = 0;
    masked.mask.inverted = true; // 255 hides
    unsigned int red[4] = {255, 0, 0, 65536};
    Frame f = frame([&] { compositor->doOverride(0x000, masked, origin, red, 65536, nullptr); });
    ASSERT_TRUE(f.output);
    EXPECT_EQ(f.colour[0], (Colour{0, 0, 0, 65535}));
    EXPECT_EQ(f.colour[1], (Colour{65535, 0, 0, 65535}));
    EXPECT_EQ(f.colour[2], (Colour{0, 0, 0, 65535}));

    // A mask smaller than its target is never read past: the content is refused.
    ContentTarget small = target(4, 1);
    small.mask.image = Image(2, 1, Image::FormatGrey8);
    OpenClTest::clearLog();
    f = frame([&] { compositor->doOverride(0x100, small, origin, red, 65536, nullptr); });
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::doComposition - failed to build target lookup"));
    EXPECT_EQ(opencl->targetLookup(0x100), nullptr);
    EXPECT_EQ(f.colour[1], (Colour{0, 0, 0, 65535}));
    Adjustment adjustment;
    adjustment.size = QSize(4, 1);
    adjustment.mask.image = Image(3, 1, Image::FormatGrey8);
    OpenClTest::clearLog();
    f = frame([&] { compositor->applyAdjustment(1, adjustment, nullptr); });
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::applyAdjustment - failed to build adjustment lookup"));
    EXPECT_EQ(opencl->adjustmentLookupCount(), 0u);
}

TEST_F(OpenClCompositorTest, ClearingLookupsOfOneTypeCoversItsSixteenInstances)
{
    setUpRow(4);
    unsigned int red[4] = {255, 0, 0, 65536};
    const ContentTarget t = target(4, 1);
    const unsigned int keys[] = {767, 768, 799, 800, 808, 815, 816, 1023, 1024};
    frame([&] {
        for (unsigned int key : keys)
            compositor->doOverride(key, t, origin, red, 65536, nullptr);
    });
    EXPECT_EQ(opencl->targetLookupCount(), std::size(keys));
    compositor->clearTargetLookups(3, 2);
    for (unsigned int key : {800u, 808u, 815u})
        EXPECT_EQ(opencl->targetLookup(key), nullptr) << key;
    for (unsigned int key : {767u, 768u, 799u, 816u, 1023u, 1024u})
        EXPECT_NE(opencl->targetLookup(key), nullptr) << key;
    compositor->clearTargetLookups(3, 8);
    EXPECT_EQ(opencl->targetLookupCount(), 2u); // 767 and 1024
    compositor->clearTargetLookups(0xFFFFFFFFu, 0);
    EXPECT_EQ(opencl->targetLookupCount(), 0u);
}

TEST_F(OpenClCompositorTest, AFailedStepHoldsUntilTheNextFrame)
{
    setUpRow(4);
    const ContentTarget row = target(4, 1);
    // A buffer where an image belongs: setting the argument fails.
    cl_int status = CL_SUCCESS;
    cl::Buffer notAnImage(OpenClManager::get()->context(), CL_MEM_READ_ONLY, 64, nullptr, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    cl_mem holder = notAnImage();
    TestElement broken(playback, 65536, &holder);
    DeviceImage blue(std::vector<Colour>(4, Colour{0, 0, 65535, 65535}), 4, 1);
    TestElement good(playback, 65536, &blue);

    OpenClTest::clearLog();
    ++number;
    compositor->resetComposition();
    compositor->doComposition(&broken, 0, 0x000, row, origin, 65536, nullptr);
    EXPECT_EQ(opencl->state(), -1);
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::doComposition - failed to set kernel args"));
    compositor->doComposition(&good, 0, 0x000, row, origin, 65536, nullptr);
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::doComposition - previous compositor step failed"));
    compositor->endComposition(65536);
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::endComposition - previous compositor step failed"));
    compositor->requestOutput(number);
    EXPECT_TRUE(OpenClTest::logged("OpenClCompositor::requestOutput - dependent events are not initialised"));
    const auto failed = compositor->getOutput(number);
    EXPECT_EQ(failed.first, nullptr);
    EXPECT_EQ(failed.second, nullptr);
    compositor->releaseOutput(number);

    // The next frame recovers; a second getOutput of one frame gives nothing.
    ++number;
    compositor->resetComposition();
    EXPECT_EQ(opencl->state(), 0);
    compositor->doComposition(&good, 0, 0x000, row, origin, 65536, nullptr);
    compositor->endComposition(65536);
    compositor->requestOutput(number);
    const auto output = compositor->getOutput(number);
    ASSERT_NE(output.first, nullptr);
    EXPECT_EQ(output.second, output.first + 4 * 64 * 2);
    Colour first{};
    std::memcpy(first.data(), output.first, 8);
    EXPECT_EQ(first, (Colour{0, 0, 65535, 65535}));
    EXPECT_EQ(compositor->getOnstageCount(number, 0), 4u);
    EXPECT_EQ(compositor->getOutput(number).first, nullptr);
    compositor->releaseOutput(number);
}

TEST_F(OpenClCompositorTest, WrappedTargetsContinueAcrossTheCanvasEdge)
{
    setUpRow(100);
    ContentTarget wrapped = target(10, 1);
    wrapped.setWrapOnX(true);
    ContentTargetInstance nearEnd;
    nearEnd.position = QPointF(95, 0);
    unsigned int red[4] = {255, 0, 0, 65536};
    const Frame f = frame([&] { compositor->doOverride(0x000, wrapped, nearEnd, red, 65536, nullptr); });
    ASSERT_TRUE(f.output);
    for (int i = 0; i < 100; ++i) {
        const bool inside = i >= 95 || i < 5;
        EXPECT_EQ(f.colour[i][0], inside ? 65535 : 0) << i;
    }
    // Without wrapping the part past the edge is lost.
    wrapped.setWrapOnX(false);
    const Frame g = frame([&] { compositor->doOverride(0x001, wrapped, nearEnd, red, 65536, nullptr); });
    EXPECT_EQ(g.colour[2][0], 0);
    EXPECT_EQ(g.colour[97][0], 65535);
}

TEST_F(OpenClCompositorTest, BlurAndResamplingReadTheImage)
{
    setUpRow(12);
    DeviceImage red(std::vector<Colour>(10, Colour{65535, 0, 0, 65535}), 10, 1);
    DeviceImage small(std::vector<Colour>(5, Colour{0, 65535, 0, 65535}), 5, 1);
    TestElement redElement(playback, 65536, &red);
    TestElement smallElement(playback, 65536, &small);
    ContentTargetInstance second;
    second.position = QPointF(1, 0);
    ContentTargetProperties blurred;
    blurred.blur.current = 65536;
    // A one-pixel-high target blurred by one pixel keeps a third of its samples in the middle
    // (the colour is restored, the alpha is not) and fewer at its ends.
    Frame f = frame([&] { compositor->doComposition(&redElement, 0, 0x000, target(10, 1), second, 65536, &blurred); });
    ASSERT_TRUE(f.output);
    EXPECT_NEAR(f.colour[5][0], 21845, 1);
    EXPECT_LT(f.colour[0][0], f.colour[5][0]);
    EXPECT_EQ(f.colour[5][1], 0);

    // An image of another size than its target is sampled across the whole target.
    f = frame([&] { compositor->doComposition(&smallElement, 0, 0x010, target(10, 1), second, 65536, nullptr); });
    EXPECT_EQ(f.colour[0], (Colour{0, 0, 0, 65535}));
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(f.colour[i], (Colour{0, 65535, 0, 65535})) << i;
    EXPECT_EQ(f.colour[11], (Colour{0, 0, 0, 65535}));
}

// The composition kernel counts onstage pixels in four group counters; every counter is cleared
// whatever the work-group size, so small groups count exactly too.
TEST_F(OpenClCompositorTest, OnstageCountsHoldForAnyWorkGroupSize)
{
    OpenClManager* engine = OpenClManager::get();
    cl::Kernel* kernel = engine->getKernel(OpenClManager::CompositionKernel);
    ASSERT_NE(kernel, nullptr);
    const cl::Context& context = engine->context();
    const cl::CommandQueue& queue = engine->queue();
    constexpr size_t count = 64;
    std::vector<cl_float4> lookup(count, cl_float4{{0.5f, 0.5f, 1.0f, 0.0f}});
    DeviceImage image(std::vector<Colour>(1, Colour{1000, 2000, 3000, 65535}), 1, 1);
    for (size_t local : {size_t(1), size_t(2), size_t(3), size_t(64)}) {
        if (count % local != 0)
            continue;
        cl_int status = CL_SUCCESS;
        cl::Buffer lookupBuffer(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, count * sizeof(cl_float4),
                                lookup.data(), &status);
        std::vector<Colour> zeros(count, Colour{0, 0, 0, 0});
        cl::Buffer pixels(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, count * 8, zeros.data(), &status);
        std::vector<cl_uint> counters(256, 0);
        // Garbage in the group memory of an earlier run must not leak into the counts.
        cl::Buffer onstage(context, CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, size_t(1024), counters.data(), &status);
        ASSERT_EQ(status, CL_SUCCESS);
        const cl_int index = 7;
        const cl_float2 fArgs = {{1.0f, 1.0f}};
        const cl_int4 iArgs = {{1, 1, 0, 0}};
        ASSERT_EQ(kernel->setArg(0, lookupBuffer), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(1, image.image), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(2, pixels), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(3, onstage), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(4, index), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(5, fArgs), CL_SUCCESS);
        ASSERT_EQ(kernel->setArg(6, iArgs), CL_SUCCESS);
        ASSERT_EQ(queue.enqueueNDRangeKernel(*kernel, cl::NullRange, cl::NDRange(count), cl::NDRange(local)), CL_SUCCESS);
        ASSERT_EQ(queue.enqueueReadBuffer(onstage, CL_TRUE, 0, 1024, counters.data()), CL_SUCCESS);
        EXPECT_EQ(counters[7], cl_uint(count)) << "local size " << local;
        EXPECT_EQ(counters[6], 0u);
        std::vector<Colour> out(count);
        ASSERT_EQ(queue.enqueueReadBuffer(pixels, CL_TRUE, 0, count * 8, out.data()), CL_SUCCESS);
        EXPECT_EQ(out[63], (Colour{1000, 2000, 3000, 65535}));
    }
}

namespace {

// Runs a generator kernel whose first argument is a parameter record over a float image of the
// size, with the extra arguments after the record and before the image; answers the image.
std::vector<cl_float4> runGenerator(int kernelId, const void* record, size_t recordSize, int width, int height,
                                    const std::function<void(cl::Kernel&)>& extra = {}, cl_uint imageArg = 1)
{
    OpenClManager* engine = OpenClManager::get();
    cl::Kernel* kernel = engine->getKernel(kernelId);
    EXPECT_NE(kernel, nullptr);
    cl_int status = CL_SUCCESS;
    cl::Buffer params(engine->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, recordSize, const_cast<void*>(record),
                      &status);
    cl::Image2D image(engine->context(), CL_MEM_READ_WRITE, cl::ImageFormat(CL_RGBA, CL_FLOAT), size_t(width),
                      size_t(height), 0, nullptr, &status);
    EXPECT_EQ(status, CL_SUCCESS);
    kernel->setArg(0, params);
    if (extra)
        extra(*kernel);
    kernel->setArg(imageArg, image);
    const size_t range[2] = {size_t((width + 63) / 64 * 64), size_t((height + 63) / 64 * 64)};
    EXPECT_EQ(engine->queue().enqueueNDRangeKernel(*kernel, cl::NullRange, cl::NDRange(range[0], range[1])), CL_SUCCESS);
    std::vector<cl_float4> out(size_t(width * height));
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{size_t(width), size_t(height), 1};
    EXPECT_EQ(engine->queue().enqueueReadImage(image, CL_TRUE, origin, region, 0, 0, out.data()), CL_SUCCESS);
    return out;
}

} // namespace

TEST_F(OpenClCompositorTest, GeneratorKernelsOfTheSharedSource)
{
    // A linear gradient at angle 0 on 10 x 4: uniform rows of 0.125, 0.375, 0.625, 0.875.
    struct {
        cl_int type = 0, angle = 0, curve = 0;
        cl_float qx = 0, qy = 0, scale = 0, diagonalWidth = 0;
        cl_int repeatStyle = 0;
        cl_float repeatCount = 1, offset = 0;
        cl_int reverse = 0, looping = 0, padding[4] = {};
    } gradient;
    static_assert(sizeof(gradient) == 64);
    const double d = std::sqrt(5.0 * 5.0 + 2.0 * 2.0);
    gradient.qx = float(d);
    gradient.scale = float(2 * d);
    gradient.diagonalWidth = 2.0f;
    std::vector<cl_float4> out = runGenerator(OpenClManager::GradientKernel, &gradient, sizeof gradient, 10, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(out[size_t(y * 10 + x)].s[0], 0.125f + 0.25f * float(y), 1e-5f) << x << "," << y;
    // Repeated twice as a triangle: 0..1..0.
    gradient.repeatStyle = 2;
    gradient.repeatCount = 2;
    out = runGenerator(OpenClManager::GradientKernel, &gradient, sizeof gradient, 10, 4);
    EXPECT_NEAR(out[0].s[0], 0.25f, 1e-5f);
    EXPECT_NEAR(out[10].s[0], 0.75f, 1e-5f);
    EXPECT_NEAR(out[20].s[0], 0.75f, 1e-5f);
    EXPECT_NEAR(out[30].s[0], 0.25f, 1e-5f);

    // Chaser offsets in gangs of two on 6 pixels: 1, 2/3, 1/3 after the default reversal.
    struct {
        cl_int offsetStyle = 2;
        cl_float scale = 1;
        cl_int reverseDirection = 0;
        cl_ushort buddying = 2, repeat = 1;
        cl_uchar padding[48] = {};
    } offsets;
    static_assert(sizeof(offsets) == 64);
    out = runGenerator(OpenClManager::OffsetStyleKernel, &offsets, sizeof offsets, 6, 1);
    const float expected[6] = {1.0f, 1.0f, 2.0f / 3, 2.0f / 3, 1.0f / 3, 1.0f / 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out[size_t(i)].s[0], expected[i], 1e-5f) << i;

    // A solid fill.
    const cl_float4 colour = {{0.25f, 0.5f, 0.75f, 1.0f}};
    cl_float4 record[4] = {colour};
    out = runGenerator(OpenClManager::FillImageKernel, record, sizeof record, 3, 2);
    for (const cl_float4& pixel : out)
        EXPECT_EQ(std::vector<float>(pixel.s, pixel.s + 4), std::vector<float>(colour.s, colour.s + 4));

    // A colour chase of two steps without fade: the offsets pick the step, a full turn is step 0.
    OpenClManager* engine = OpenClManager::get();
    cl_int status = CL_SUCCESS;
    const std::vector<cl_float4> phases = {{{0.0f}}, {{0.25f}}, {{0.5f}}, {{0.75f}}};
    cl::Image2D phaseImage(engine->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR,
                           cl::ImageFormat(CL_RGBA, CL_FLOAT), 4, 1, 0, const_cast<cl_float4*>(phases.data()), &status);
    const std::vector<cl_float4> steps = {{{1, 0, 0, 1}}, {{0, 0, 1, 1}}};
    cl::Buffer stepBuffer(engine->context(), CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, size_t(32), const_cast<cl_float4*>(steps.data()),
                          &status);
    ASSERT_EQ(status, CL_SUCCESS);
    struct {
        cl_float t = 0;
        cl_int stepCount = 2;
        cl_float fade = 0;
        cl_int reverseEffect = 1;
        cl_uchar padding[48] = {};
    } chase;
    static_assert(sizeof(chase) == 64);
    out = runGenerator(OpenClManager::ColourChaseKernel, &chase, sizeof chase, 4, 1,
                       [&](cl::Kernel& k) {
                           k.setArg(1, stepBuffer);
                           k.setArg(2, phaseImage);
                       },
                       3);
    // Reversed: phase 0 becomes a full turn (step 0), 0.25 -> 0.75 (step 1), 0.5 -> step 1, 0.75 -> step 0.
    const float reds[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[size_t(i)].s[0], reds[i]) << i;
}

TEST_F(OpenClCompositorTest, VideoConversionKernelsCropConvertAndClip)
{
    OpenClManager* engine = OpenClManager::get();
    const cl::Context& context = engine->context();
    const cl::CommandQueue& queue = engine->queue();
    cl_int status = CL_SUCCESS;
    auto readBack = [&](const cl::Image2D& image, int width, int height) {
        std::vector<cl_float4> out(size_t(width * height));
        cl::array<cl::size_type, 3> origin{0, 0, 0};
        cl::array<cl::size_type, 3> region{size_t(width), size_t(height), 1};
        EXPECT_EQ(queue.enqueueReadImage(image, CL_TRUE, origin, region, 0, 0, out.data()), CL_SUCCESS);
        return out;
    };

    // Packed pixels (blue, green, red, alpha) cropped to columns 1 and 2 of row 0.
    const std::vector<cl_uchar4> packed = {{{0, 0, 255, 255}},   {{255, 0, 0, 255}}, {{0, 255, 0, 255}},
                                           {{9, 9, 9, 255}},     {{1, 1, 1, 255}},   {{2, 2, 2, 255}},
                                           {{3, 3, 3, 255}},     {{4, 4, 4, 255}}};
    cl::Buffer source(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, packed.size() * 4, const_cast<cl_uchar4*>(packed.data()),
                      &status);
    cl::Image2D cropped(context, CL_MEM_READ_WRITE, cl::ImageFormat(CL_RGBA, CL_FLOAT), 2, 1, 0, nullptr, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    cl::Kernel* crop = engine->getKernel(OpenClManager::CropFromBufferKernel);
    ASSERT_NE(crop, nullptr);
    crop->setArg(0, source);
    crop->setArg(1, cl_int4{{1, 2, 0, 0}});
    crop->setArg(2, cl_float(0));
    crop->setArg(3, cropped);
    ASSERT_EQ(queue.enqueueNDRangeKernel(*crop, cl::NullRange, cl::NDRange(4, 2)), CL_SUCCESS);
    std::vector<cl_float4> out = readBack(cropped, 2, 1);
    EXPECT_EQ(std::vector<float>(out[0].s, out[0].s + 4), (std::vector<float>{0, 0, 1, 1})); // blue
    EXPECT_EQ(std::vector<float>(out[1].s, out[1].s + 4), (std::vector<float>{0, 1, 0, 1})); // green

    // Limited-range 4:4:4: luma 235 is white, 16 black, and a dark grey below the black level
    // is clipped to black.
    const std::vector<cl_uchar> luma = {235, 16, 30}, chroma = {128, 128, 128};
    cl::Buffer y(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, size_t(3), const_cast<cl_uchar*>(luma.data()), &status);
    cl::Buffer u(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, size_t(3), const_cast<cl_uchar*>(chroma.data()), &status);
    cl::Buffer v(context, CL_MEM_READ_ONLY | CL_MEM_COPY_HOST_PTR, size_t(3), const_cast<cl_uchar*>(chroma.data()), &status);
    cl::Image2D rgb(context, CL_MEM_READ_WRITE, cl::ImageFormat(CL_RGBA, CL_FLOAT), 3, 1, 0, nullptr, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    cl::Kernel* convert = engine->getKernel(OpenClManager::Yuv444ToRgbKernel);
    ASSERT_NE(convert, nullptr);
    const cl_int8 bt601 = {{104597, 132201, 25675, 53279, 0, 0, 0, 0}};
    convert->setArg(0, y);
    convert->setArg(1, u);
    convert->setArg(2, v);
    convert->setArg(3, cl_int4{{0, 2, 0, 0}});
    convert->setArg(4, bt601);
    convert->setArg(5, cl_float(0.1f));
    convert->setArg(6, rgb);
    ASSERT_EQ(queue.enqueueNDRangeKernel(*convert, cl::NullRange, cl::NDRange(3, 1)), CL_SUCCESS);
    out = readBack(rgb, 3, 1);
    EXPECT_EQ(std::vector<float>(out[0].s, out[0].s + 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(out[1].s, out[1].s + 4), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(out[2].s, out[2].s + 4), (std::vector<float>{0, 0, 0, 1})); // 16/255 < 0.1
}
