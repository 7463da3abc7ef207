// The generators of the effect players on the PoCL device, images read back and compared with
// values computed on the host: gradients and their repeats, noise, offsets along the pixel order,
// the colour chase, the colour lookup and its kernel, the fill, and the records they refuse.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClMediaCommon.h"

#include <boost/random/linear_congruential.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

cl::Image2D makeImage(const cl::ImageFormat& format, int width, int height, cl_mem_flags flags = CL_MEM_READ_WRITE,
                      const void* data = nullptr)
{
    cl_int status = CL_SUCCESS;
    cl::Image2D image(manager()->context(), flags | (data ? CL_MEM_COPY_HOST_PTR : 0), format, size_t(width),
                      size_t(height), 0, const_cast<void*>(data), &status);
    EXPECT_EQ(status, CL_SUCCESS);
    return image;
}

cl::Image2D contourImage(int width, int height)
{
    return makeImage(manager()->greyscaleImageFormat(CL_UNORM_INT8, CL_MEM_READ_WRITE), width, height);
}

// A float greyscale image holding the values (every channel of an RGBA fallback the same).
cl::Image2D floatImage(const std::vector<float>& values, int width, int height)
{
    const cl::ImageFormat format = manager()->greyscaleImageFormat(CL_FLOAT, CL_MEM_READ_WRITE);
    std::vector<float> data;
    const size_t channels = format.image_channel_order == CL_R ? 1 : 4;
    for (float v : values)
        data.insert(data.end(), channels, v);
    return makeImage(format, width, height, CL_MEM_READ_WRITE, data.data());
}

cl::Image2D outputImage(int width, int height)
{
    return makeImage(cl::ImageFormat(CL_BGRA, CL_UNORM_INT8), width, height);
}

// The bytes of every pixel (element size bytes each), after the queue finished.
std::vector<quint8> readBack(const cl::Image2D& image, int width, int height, size_t& element)
{
    EXPECT_EQ(image.getImageInfo(CL_IMAGE_ELEMENT_SIZE, &element), CL_SUCCESS);
    std::vector<quint8> bytes(element * size_t(width) * size_t(height));
    cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::array<cl::size_type, 3> region{size_t(width), size_t(height), 1};
    EXPECT_EQ(manager()->queue().enqueueReadImage(image, CL_TRUE, origin, region, 0, 0, bytes.data()), CL_SUCCESS);
    return bytes;
}

// The first channel of an 8-bit contour image, per pixel.
std::vector<int> contourValues(const cl::Image2D& image, int width, int height)
{
    size_t element = 0;
    const std::vector<quint8> bytes = readBack(image, width, height, element);
    std::vector<int> values;
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        values.push_back(bytes[i * element]);
    return values;
}

// Red, green, blue, alpha of every pixel of a BGRA output image.
std::vector<std::array<int, 4>> colours(const cl::Image2D& image, int width, int height)
{
    size_t element = 0;
    const std::vector<quint8> bytes = readBack(image, width, height, element);
    std::vector<std::array<int, 4>> out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back({bytes[i + 2], bytes[i + 1], bytes[i], bytes[i + 3]});
    return out;
}

int unorm(float v) { return int(std::lround(v * 255.0f)); }

ContourParameters linear(quint16 angle, quint16 repeatStyle = 0, quint32 repeatCount = 65536)
{
    ContourParameters contour;
    contour.kind = ContourParameters::Linear;
    contour.angle = angle;
    contour.repeatStyle = repeatStyle;
    contour.repeatCount = repeatCount;
    return contour;
}

class OpenClGenerators : public ::testing::Test {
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

TEST_F(OpenClGenerators, LinearGradientAndItsRepeats)
{
    GradientGenerator generator;
    ASSERT_TRUE(generator.initialise());
    GradientInitParams params;
    params.width = 10;
    params.height = 4;
    params.contour = linear(0);
    cl::Image2D image = contourImage(10, 4);
    ASSERT_TRUE(generator.queueGradient(image, params));
    const GradientParams& record = generator.gradientParams();
    EXPECT_FLOAT_EQ(record.qx, float(std::sqrt(29.0)));
    EXPECT_FLOAT_EQ(record.qy, 0.0f);
    EXPECT_FLOAT_EQ(record.diagonalWidth, 2.0f);
    std::vector<int> values = contourValues(image, 10, 4);
    const float rows[4] = {0.125f, 0.375f, 0.625f, 0.875f};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_NEAR(values[size_t(y * 10 + x)], unorm(rows[y]), 1) << x << "," << y;

    // Twice with triangle: 0..1..0 over the height.
    params.contour = linear(0, 2, 2 * 65536);
    ASSERT_TRUE(generator.queueGradient(image, params));
    values = contourValues(image, 10, 4);
    const float triangle[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    for (int y = 0; y < 4; ++y)
        EXPECT_NEAR(values[size_t(y * 10)], unorm(triangle[y]), 1) << y;
    // Sawtooth: the same ramp twice.
    params.contour = linear(0, 1, 2 * 65536);
    ASSERT_TRUE(generator.queueGradient(image, params));
    values = contourValues(image, 10, 4);
    const float saw[4] = {0.25f, 0.75f, 0.25f, 0.75f};
    for (int y = 0; y < 4; ++y)
        EXPECT_NEAR(values[size_t(y * 10)], unorm(saw[y]), 1) << y;

    // Looping with an offset of 90 degrees shifts by 3/4 and reverse turns it round.
    params.contour = linear(0);
    params.looping = 1;
    params.offsetDegrees = 90;
    ASSERT_TRUE(generator.queueGradient(image, params));
    values = contourValues(image, 10, 4);
    for (int y = 0; y < 4; ++y) {
        const float f = rows[y] + 0.75f;
        EXPECT_NEAR(values[size_t(y * 10)], unorm(f - std::floor(f)), 1) << y;
    }
    params.reverse = 1;
    ASSERT_TRUE(generator.queueGradient(image, params));
    values = contourValues(image, 10, 4);
    for (int y = 0; y < 4; ++y) {
        const float f = rows[y] + 0.75f;
        EXPECT_NEAR(values[size_t(y * 10)], unorm(1.0f - (f - std::floor(f))), 1) << y;
    }
    generator.clean();
}

TEST_F(OpenClGenerators, RadialGradientCapsOnceAtOne)
{
    GradientGenerator generator;
    ASSERT_TRUE(generator.initialise());
    GradientInitParams params;
    params.width = 9;
    params.height = 5;
    params.contour.kind = ContourParameters::Radial;
    cl::Image2D image = contourImage(9, 5);
    ASSERT_TRUE(generator.queueGradient(image, params));
    EXPECT_FLOAT_EQ(generator.gradientParams().scale, 2.5f);
    const std::vector<int> values = contourValues(image, 9, 5);
    EXPECT_EQ(values[size_t(2 * 9 + 4)], 0);                         // the centre
    EXPECT_NEAR(values[size_t(2 * 9 + 6)], unorm(2.0f / 2.5f), 1);   // two to the right
    EXPECT_EQ(values[0], 255);                                       // a corner, capped
}

TEST_F(OpenClGenerators, NoiseFollowsTheSeededEngine)
{
    GradientGenerator generator;
    ASSERT_TRUE(generator.initialise());
    GradientInitParams params;
    params.width = 7;
    params.height = 3;
    params.contour.kind = ContourParameters::Noise;
    const cl_mem_flags hostWritable = CL_MEM_READ_WRITE | CL_MEM_ALLOC_HOST_PTR;
    const cl::ImageFormat format = manager()->greyscaleImageFormat(CL_UNORM_INT8, hostWritable);
    cl::Image2D zero = makeImage(format, 7, 3, hostWritable);
    cl::Image2D one = makeImage(format, 7, 3, hostWritable);
    params.contour.seed = 0;
    ASSERT_TRUE(generator.queueGradient(zero, params));
    params.contour.seed = 1;
    ASSERT_TRUE(generator.queueGradient(one, params));
    const std::vector<int> a = contourValues(zero, 7, 3);
    EXPECT_EQ(a, contourValues(one, 7, 3));
    boost::random::minstd_rand engine(1u);
    boost::random::uniform_int_distribution<int> byte(0, 255);
    for (int v : a)
        EXPECT_EQ(v, byte(engine));
    // Another seed gives other noise.
    params.contour.seed = 2;
    ASSERT_TRUE(generator.queueGradient(one, params));
    EXPECT_NE(a, contourValues(one, 7, 3));
}

TEST_F(OpenClGenerators, PerlinNoiseIsRepeatableAndBounded)
{
    GradientGenerator generator;
    ASSERT_TRUE(generator.initialise());
    GradientInitParams params;
    params.width = 16;
    params.height = 8;
    params.contour.kind = ContourParameters::PerlinNoise;
    params.contour.xScale = 4;
    params.contour.yScale = 2;
    params.contour.depth = 4;
    params.contour.seed = 9;
    cl::Image2D first = contourImage(16, 8);
    cl::Image2D second = contourImage(16, 8);
    ASSERT_TRUE(generator.queueGradient(first, params));
    ASSERT_TRUE(generator.queueGradient(second, params));
    const std::vector<int> a = contourValues(first, 16, 8);
    EXPECT_EQ(a, contourValues(second, 16, 8));
    // Not flat: noise varies over the image.
    EXPECT_NE(*std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));

    // Deeper than the octave tables: refused with a trace, nothing launched.
    OpenClTest::clearLog();
    params.contour.depth = 17;
    EXPECT_FALSE(generator.queueGradient(first, params));
    EXPECT_TRUE(OpenClTest::logged("Perlin depth 17"));
}

TEST_F(OpenClGenerators, DegenerateContoursAreRefused)
{
    GradientGenerator generator;
    ASSERT_TRUE(generator.initialise());
    cl::Image2D image = contourImage(4, 4);
    GradientInitParams params;
    params.width = 4;
    params.height = 4;
    params.contour = linear(0, 2, 0); // repeating zero times
    EXPECT_FALSE(generator.queueGradient(image, params));
    params.contour = linear(0);
    params.height = 0; // a linear gradient over no height
    params.width = 0;
    EXPECT_FALSE(generator.queueGradient(image, params));

    GradientGenerator uninitialised;
    EXPECT_FALSE(uninitialised.queueGradient(image, params));
}

TEST_F(OpenClGenerators, OffsetStyleGangsAndReversal)
{
    OffsetStyleGenerator generator;
    ASSERT_TRUE(generator.initialise());
    cl::Image2D image = floatImage(std::vector<float>(6, 0.0f), 6, 1);
    OffsetStyleInitParams params;
    params.width = 6;
    params.height = 1;
    params.offsetStyle = 2; // chaser
    params.buddying = 2;
    params.repeat = 1;
    ASSERT_TRUE(generator.queueOffsetStyle(image, params));
    size_t element = 0;
    std::vector<quint8> bytes = readBack(image, 6, 1, element);
    auto value = [&](int i) {
        float v;
        std::memcpy(&v, bytes.data() + size_t(i) * element, sizeof(v));
        return v;
    };
    const float expected[6] = {1.0f, 1.0f, 2.0f / 3, 2.0f / 3, 1.0f / 3, 1.0f / 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(value(i), expected[i], 1e-6) << i;

    // No offsets, and a refused scale of zero.
    params.offsetStyle = 0;
    params.reverseDirection = 1;
    ASSERT_TRUE(generator.queueOffsetStyle(image, params));
    bytes = readBack(image, 6, 1, element);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(value(i), 0.0f);
    params.scale = 0;
    EXPECT_FALSE(generator.queueOffsetStyle(image, params));
}

TEST_F(OpenClGenerators, ColourChaseStepsFadeAndBounce)
{
    const RGBData red(255, 0, 0);
    const RGBData blue(0, 0, 255);
    const RGBData green(0, 255, 0);
    {
        ColourChaseGenerator bounce;
        ASSERT_TRUE(bounce.initialise({red, blue}, EffectBounce, 0));
        EXPECT_EQ(bounce.colourSteps().size(), 2u);
    }
    {
        ColourChaseGenerator bounce;
        ASSERT_TRUE(bounce.initialise({red, blue, green}, EffectBounce, 0));
        ASSERT_EQ(bounce.colourSteps().size(), 4u);
        EXPECT_EQ(bounce.colourSteps()[3].s[2], 1.0f); // blue again
        EXPECT_EQ(bounce.colourSteps()[2].s[1], 1.0f); // green at the turn
    }
    {
        ColourChaseGenerator empty;
        EXPECT_FALSE(empty.initialise({}, EffectForward, 0));
    }

    ColourChaseGenerator chase;
    ASSERT_TRUE(chase.initialise({red, blue}, EffectForward, 0.5f));
    const std::vector<float> offsets = {0.0f, 0.25f, 0.375f, 0.5f, 0.875f};
    cl::Image2D offsetsImage = floatImage(offsets, 5, 1);
    cl::Image2D output = outputImage(5, 1);
    cl::Event done;
    ASSERT_TRUE(chase.queueColour(offsetsImage, output, ColourFrameParams{5, 1, 0.0f}, &done));
    EXPECT_NE(done(), nullptr);
    const auto pixels = colours(output, 5, 1);
    const std::array<int, 4> expected[5] = {
        {255, 0, 0, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 255, 255}, {128, 0, 128, 255}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixels[size_t(i)][size_t(c)], expected[i][size_t(c)], 1) << i << "/" << c;

    // The phase moves the chase on: a quarter later the first pixel is halfway through its fade
    // at 3/8 (r = 0.75).
    ASSERT_TRUE(chase.queueColour(offsetsImage, output, ColourFrameParams{5, 1, 0.375f}, nullptr));
    EXPECT_NEAR(colours(output, 5, 1)[0][0], 128, 1);
    chase.clean();
    EXPECT_TRUE(chase.colourSteps().empty());
}

TEST_F(OpenClGenerators, ColourLookupFromStopsAndBands)
{
    ColourGenerator generator;
    ASSERT_TRUE(generator.initialise());
    ASSERT_TRUE(generator.queueLookupInit(ColourGenerator::Stops{{0.0, RGBData(255, 0, 0)}, {1.0, RGBData(0, 0, 255)}}));
    const cl_float4* table = generator.colourLookup();
    EXPECT_EQ(unorm(table[0].s[0]), 255);
    EXPECT_EQ(unorm(table[0].s[2]), 0);
    EXPECT_EQ(unorm(table[128].s[0]), 127);
    EXPECT_EQ(unorm(table[128].s[2]), 127);
    EXPECT_EQ(unorm(table[255].s[0]), 0);
    EXPECT_EQ(unorm(table[255].s[2]), 254);
    EXPECT_EQ(table[77].s[3], 1.0f);

    // The kernel: value 0.75 with phase 0.5 wraps to 0.25 and blends entries 63 and 64.
    cl::Image2D input = floatImage({0.75f, 0.0f, 1.0f}, 3, 1);
    cl::Image2D output = outputImage(3, 1);
    ASSERT_TRUE(generator.queueColour(input, output, ColourFrameParams{3, 1, 0.5f}));
    auto pixels = colours(output, 3, 1);
    const float f = 0.25f * 255.0f;
    const float k = f - std::floor(f);
    const float red = table[63].s[0] * (1 - k) + table[64].s[0] * k;
    EXPECT_NEAR(pixels[0][0], unorm(red), 1);
    // 0.0 + 0.5 is entry 127.5; 1.0 + 0.5 wraps to the same place.
    EXPECT_EQ(pixels[1], pixels[2]);

    // Four colours: four bands of 64 entries.
    ASSERT_TRUE(generator.queueLookupInit(
        std::vector<RGBData>{RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255), RGBData(255, 255, 255)}));
    table = generator.colourLookup();
    EXPECT_EQ(table[63].s[0], 1.0f);
    EXPECT_EQ(table[64].s[1], 1.0f);
    EXPECT_EQ(table[64].s[0], 0.0f);
    EXPECT_EQ(table[191].s[2], 1.0f);
    EXPECT_EQ(table[192].s[0], 1.0f);
    EXPECT_EQ(table[255].s[1], 1.0f);
}

TEST_F(OpenClGenerators, FillAndOutputHolder)
{
    FillImageGenerator fill;
    ASSERT_TRUE(fill.initialise());
    cl::Image2D image = outputImage(70, 3); // wider than one 64-wide group
    cl::Event done;
    ASSERT_TRUE(fill.queueFillImage(image, FillImageInitParams{70, 3, RGBData(10, 20, 30, 0)}, &done));
    const auto pixels = colours(image, 70, 3);
    for (const auto& p : pixels)
        EXPECT_EQ(p, (std::array<int, 4>{10, 20, 30, 255}));

    OpenClMediaCommon holder;
    void* ref = nullptr;
    EXPECT_FALSE(holder.getImageRef(ref));
    ASSERT_TRUE(holder.initialiseOutputImage(8, 2, false));
    EXPECT_EQ(holder.region[0], 8u);
    EXPECT_EQ(holder.region[2], 1u);
    ASSERT_TRUE(fill.queueFillImage(holder.outputImage, FillImageInitParams{8, 2, RGBData(1, 2, 3)}, &holder.outputEvent));
    ASSERT_TRUE(holder.getImageRef(ref));
    EXPECT_EQ(*static_cast<cl_mem*>(ref), holder.outputImage());
    holder.invalidateOutput();
    EXPECT_FALSE(holder.getImageRef(ref));
    holder.clean();
    EXPECT_EQ(holder.region[0], 0u);
    EXPECT_FALSE(holder.initialiseOutputImage(0, 4, false));
    EXPECT_EQ(holder.region[1], 4u);
}

TEST_F(OpenClGenerators, TransparentEndTakesTheOtherColour)
{
    cl_float4 a;
    cl_float4 b;
    clForegroundAndBackgroundColours(RGBData(0, 0, 0, 0), RGBData(255, 0, 0, 255), a, b);
    EXPECT_EQ(a.s[0], 1.0f);
    EXPECT_EQ(a.s[3], 0.0f);
    EXPECT_EQ(b.s[0], 1.0f);
    clForegroundAndBackgroundColours(RGBData(0, 255, 0, 255), RGBData(9, 9, 9, 0), a, b);
    EXPECT_EQ(b.s[1], 1.0f);
    EXPECT_EQ(b.s[0], 0.0f);
    EXPECT_EQ(b.s[3], 0.0f);
}

} // namespace
