#include "nimbet_core/Image.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Image, SizesAndRefusals)
{
    struct Case { int width; int height; int format; bool null; int bytesPerLine; int byteCount; };
    const Case cases[] = {
        {3, 2, Image::FormatGrey8, false, 4, 8},
        {3, 2, Image::FormatRgb32, false, 12, 24},
        {5, 1, Image::FormatArgb32, false, 20, 20},
        {0, 10, Image::FormatRgb32, true, 0, 0},
        {10, -1, Image::FormatRgb32, true, 0, 0},
        {10, 10, 7, true, 0, 0},
        {10, 10, Image::FormatYuv420Planar, true, 0, 0},
        {1, 268435456, Image::FormatGrey8, true, 0, 0},
        {70000, 70000, Image::FormatRgb32, true, 0, 0},   // more than 2 GiB
        {600000000, 1, Image::FormatRgb32, true, 0, 0},   // line too long
    };
    for (const Case& c : cases) {
        const Image image(c.width, c.height, Image::Format(c.format));
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format);
        EXPECT_EQ(image.isNull(), c.null);
        EXPECT_EQ(image.bytesPerLine(0), c.bytesPerLine);
        EXPECT_EQ(image.byteCount(0), c.byteCount);
        EXPECT_EQ(image.bits(1), nullptr);
        EXPECT_EQ(image.byteCount(1), 0);
    }
    const Image grey(3, 2, Image::FormatGrey8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(grey.bits()[i], 0);

    EXPECT_TRUE(Image::isPacked(Image::FormatGrey8));
    EXPECT_FALSE(Image::isPacked(Image::FormatYuv444Planar));
    EXPECT_TRUE(Image::isPlanar(Image::FormatYuv422Planar));
    EXPECT_EQ(Image::depthForFormat(Image::FormatArgb32), 32);
    EXPECT_EQ(Image::depthForFormat(Image::FormatYuv420Planar), 0);
}

TEST(Image, WrappedAndPlanar)
{
    unsigned char data[64] = {};
    const Image tooShort(data, 3, 2, 2, Image::FormatGrey8);
    EXPECT_TRUE(tooShort.isNull());
    const Image noData(nullptr, 3, 2, Image::FormatGrey8);
    EXPECT_TRUE(noData.isNull());
    const Image padded(data, 3, 2, Image::FormatGrey8);
    EXPECT_FALSE(padded.isNull());
    EXPECT_EQ(padded.bits(), data);
    EXPECT_EQ(padded.bytesPerLine(), 4);

    // A refused initialise leaves the earlier state.
    Image image(data, 2, 2, 16, Image::FormatRgb32);
    image.initialise(data, 2, 2, 4, Image::FormatRgb32);
    EXPECT_EQ(image.bytesPerLine(), 16);

    unsigned char y[16], u[4], v[4];
    const Image planar({y, u, v}, 4, 4, {4, 2, 2}, Image::FormatYuv420Planar);
    EXPECT_FALSE(planar.isNull());
    EXPECT_EQ(planar.bits(0), y);
    EXPECT_EQ(planar.bits(2), v);
    EXPECT_EQ(planar.bytesPerLine(1), 2);
    EXPECT_EQ(planar.byteCount(0), 0);
    const Image mismatched({y, u, v}, 4, 4, {4, 2}, Image::FormatYuv420Planar);
    EXPECT_TRUE(mismatched.isNull());

    // Copies share their pixels.
    Image first(2, 2, Image::FormatGrey8);
    Image copy = first;
    copy.fill(9);
    EXPECT_EQ(first.bits()[0], 9);
}

TEST(Image, Fill)
{
    Image rgb(3, 2, Image::FormatRgb32);
    rgb.fill(0x00123456);
    for (int i = 0; i < 6; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, rgb.bits() + 4 * i, 4);
        EXPECT_EQ(pixel, 0xFF123456u);
    }

    Image grey(3, 2, Image::FormatGrey8);
    grey.fill(0x1A7);
    const unsigned char* g = grey.bits();
    EXPECT_EQ((std::vector<int>(g, g + 8)), (std::vector<int>{0xA7, 0xA7, 0xA7, 0, 0xA7, 0xA7, 0xA7, 0}));

    // A wrapped frame whose lines are padded beyond the pixels: every pixel of every line is
    // filled, and the padding is left alone.
    std::uint32_t frame[2 * 4];
    std::fill(std::begin(frame), std::end(frame), 0xEEEEEEEEu);
    Image wrapped(reinterpret_cast<unsigned char*>(frame), 2, 2, 16, Image::FormatArgb32);
    wrapped.fill(0x11223344);
    EXPECT_EQ((std::vector<std::uint32_t>(frame, frame + 8)),
              (std::vector<std::uint32_t>{0x11223344, 0x11223344, 0xEEEEEEEE, 0xEEEEEEEE,
                                          0x11223344, 0x11223344, 0xEEEEEEEE, 0xEEEEEEEE}));
    wrapped.fill(0);
    EXPECT_EQ((std::vector<std::uint32_t>(frame, frame + 8)),
              (std::vector<std::uint32_t>{0, 0, 0xEEEEEEEE, 0xEEEEEEEE, 0, 0, 0xEEEEEEEE, 0xEEEEEEEE}));

    Image null;
    null.fill(5); // nothing to do, no crash
    EXPECT_TRUE(null.isNull());
}

} // namespace
