// The video and text internals on the PoCL device, made by the manager's factories: decoded frames
// (packed and planar YUV, padded lines, odd sizes) converted, cropped and clipped, compared with
// the conversion formula and with FFmpeg's own conversion; text bitmaps scrolled, aligned, turned,
// flipped, mirrored and faded, compared with the same steps computed on the host.

#include "opencl/tests/OpenClTestSupport.h"

#include "opencl/OpenClTextMediaInternals.h"
#include "opencl/OpenClVideoMediaInternals.h"

#include "playback/MediaPlayerInitParams.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

using Pixel = std::array<int, 4>;

// Offers the internals' image as a player's, for the read-back helper.
class ImageOf : public MediaPlayer {
public:
    template <typename Internals>
    explicit ImageOf(Internals& internals)
        : m_ref([&internals](void*& ref) { return internals.getImageRef(ref); })
    {
    }
    bool getImageRef(void*& ref) override { return m_ref(ref); }

private:
    std::function<bool(void*&)> m_ref;
};

template <typename Internals>
std::vector<Pixel> frameOf(Internals& internals, int width, int height)
{
    ImageOf player(internals);
    return OpenClTest::frame(player, width, height);
}

using OpenClTest::EngineSuite;

// ---- Video

class OpenClVideoInternals : public EngineSuite {
protected:
    std::unique_ptr<OpenClVideoMediaInternals> create()
    {
        std::unique_ptr<VideoMediaInternals> made = manager()->createVideoMediaInternals();
        auto* video = dynamic_cast<OpenClVideoMediaInternals*>(made.get());
        EXPECT_NE(video, nullptr);
        made.release();
        return std::unique_ptr<OpenClVideoMediaInternals>(video);
    }
};

// The conversion of one limited- or full-range sample: the exact sum, rounded once.
Pixel yuvToRgb(int luma, int u, int v, const int c[4], bool fullRange)
{
    int k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = fullRange ? int(qint64(c[i]) * 224 / 255) : c[i];
    const float y = fullRange ? float(luma) : float(luma - 16) * 255.0f / 219.0f;
    const auto term = [](int coefficient, int chroma) { return float(coefficient * (chroma - 128)) / 65536.0f; };
    const auto channel = [](float value) { return std::clamp(int(std::rint(value)), 0, 255); };
    return {channel(y + term(k[0], v)), channel(y - term(k[2], u) - term(k[3], v)), channel(y + term(k[1], u)), 255};
}

constexpr int Bt601[4] = {104597, 132201, 25675, 53279};

// A planar frame with padded lines: planes of (width, height), (cw, ch), (cw, ch), values from f.
struct PlanarFrame {
    std::vector<std::vector<quint8>> planes;
    std::vector<int> lines;
    Image image;

    PlanarFrame(int width, int height, int cw, int ch, Image::Format format,
                const std::function<int(int plane, int x, int y)>& f)
    {
        const int sizes[3][2] = {{width, height}, {cw, ch}, {cw, ch}};
        for (int p = 0; p < 3; ++p) {
            const int line = sizes[p][0] + 5; // padding the converter must skip
            lines.push_back(line);
            planes.emplace_back(size_t(line * sizes[p][1]), quint8(0xEE));
            for (int y = 0; y < sizes[p][1]; ++y)
                for (int x = 0; x < sizes[p][0]; ++x)
                    planes[size_t(p)][size_t(y * line + x)] = quint8(f(p, x, y));
        }
        image = Image({planes[0].data(), planes[1].data(), planes[2].data()}, width, height,
                      {lines[0], lines[1], lines[2]}, format);
    }
};

TEST_F(OpenClVideoInternals, AcceptedFormatsAndChromaDivisor)
{
    auto video = create();
    const std::pair<unsigned, unsigned> table[] = {{0, 25},  {12, 25}, {4, 26}, {13, 26}, {5, 27},
                                                   {14, 27}, {15, 4},  {3, 4},  {2, 4},   {9999, 4}};
    for (const auto& [native, accepted] : table)
        EXPECT_EQ(video->getAcceptedFormat(native), accepted) << native;

    const std::pair<Image::Format, int> divisors[] = {{Image::FormatYuv420Planar, 4},
                                                      {Image::FormatYuv422Planar, 2},
                                                      {Image::FormatYuv444Planar, 1},
                                                      {Image::FormatRgb32, 1}};
    for (const auto& [format, divisor] : divisors) {
        ASSERT_TRUE(video->initialise(QSize(8, 4), QRect(), format));
        EXPECT_EQ(video->getChromaDivisor(), divisor) << format;
    }
}

TEST_F(OpenClVideoInternals, FactoryCountsAndCleans)
{
    const int before = manager()->liveObjects();
    {
        auto video = create();
        auto text = manager()->createTextMediaInternals();
        EXPECT_NE(dynamic_cast<OpenClTextMediaInternals*>(text.get()), nullptr);
        EXPECT_EQ(manager()->liveObjects(), before + 2);

        Image frame(4, 2, Image::FormatRgb32);
        void* ref = nullptr;
        EXPECT_FALSE(video->transferImage(frame, 0, nullptr, false)); // not initialised
        ASSERT_TRUE(video->initialise(QSize(4, 2), QRect(), Image::FormatRgb32));
        EXPECT_FALSE(video->getImageRef(ref));
        frame.fill(int(0xff102030));
        EXPECT_TRUE(video->transferImage(frame, 0, nullptr, false));
        EXPECT_TRUE(video->getImageRef(ref));
        EXPECT_EQ(frameOf(*video, 4, 2)[7], (Pixel{0x10, 0x20, 0x30, 255}));
        video->clean();
        EXPECT_FALSE(video->getImageRef(ref));
        EXPECT_EQ(video->format(), Image::FormatNone);
        EXPECT_EQ(video->cropMargins(), (std::array<qint32, 4>{0, 0, 0, 0}));
        EXPECT_FALSE(video->transferImage(frame, 0, nullptr, false));
    }
    EXPECT_EQ(manager()->liveObjects(), before);
}

TEST_F(OpenClVideoInternals, CropRectangleGivesMarginsAndOutputSize)
{
    auto video = create();
    ASSERT_TRUE(video->initialise(QSize(200, 100), QRect(QPoint(10, 20), QPoint(109, 69)), Image::FormatYuv420Planar));
    EXPECT_TRUE(video->isCropping());
    EXPECT_EQ(video->outputSize(), QSize(100, 50));
    EXPECT_EQ(video->cropMargins(), (std::array<qint32, 4>{10, 109, 20, 69}));

    ASSERT_TRUE(video->initialise(QSize(200, 100), QRect(), Image::FormatRgb32));
    EXPECT_FALSE(video->isCropping());
    EXPECT_EQ(video->outputSize(), QSize(200, 100));
    EXPECT_EQ(video->cropMargins(), (std::array<qint32, 4>{0, 199, 0, 99}));

    // A crop reaching past the frame is kept to it; one wholly outside is refused.
    ASSERT_TRUE(video->initialise(QSize(200, 100), QRect(QPoint(150, 50), QPoint(260, 140)), Image::FormatRgb32));
    EXPECT_EQ(video->cropMargins(), (std::array<qint32, 4>{150, 199, 50, 99}));
    EXPECT_EQ(video->outputSize(), QSize(50, 50));
    OpenClTest::clearLog();
    EXPECT_FALSE(video->initialise(QSize(200, 100), QRect(300, 0, 10, 10), Image::FormatRgb32));
    EXPECT_TRUE(OpenClTest::logged("VideoMediaPlayer::initialise - crop rectangle outside the frame"));
    EXPECT_FALSE(video->initialise(QSize(0, 100), QRect(), Image::FormatRgb32));
}

TEST_F(OpenClVideoInternals, PackedFramesHonourLinePitchCropAndBlackLevel)
{
    constexpr int W = 7, H = 5, Line = W * 4 + 12;
    std::vector<quint8> bytes(size_t(Line * H), 0xAB);
    auto red = [](int x, int y) { return 30 * x + y; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            quint8* p = &bytes[size_t(y * Line + x * 4)];
            p[0] = quint8(5 * y);   // blue
            p[1] = quint8(x + y);   // green
            p[2] = quint8(red(x, y));
            p[3] = 255;
        }

    struct Case {
        Image::Format format;
        QRect crop;
        float blackLevel;
    };
    // Straight into the image; through the staging buffer for a crop; for format 5 with a black
    // level (a staging buffer of its own) and with both.
    const Case cases[] = {{Image::FormatRgb32, QRect(), 0.0f},
                          {Image::FormatRgb32, QRect(QPoint(2, 1), QPoint(5, 3)), 0.0f},
                          {Image::FormatArgb32, QRect(), 0.1f},
                          {Image::FormatArgb32, QRect(QPoint(1, 0), QPoint(6, 4)), 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " crop " << c.crop.width() << " black "
                                        << c.blackLevel);
        Image frame(bytes.data(), W, H, Line, c.format);
        auto video = create();
        ASSERT_TRUE(video->initialise(QSize(W, H), c.crop, c.format));
        ASSERT_TRUE(video->transferImage(frame, c.blackLevel, nullptr, false));
        const QRect area = c.crop.isNull() ? QRect(0, 0, W, H) : c.crop;
        const std::vector<Pixel> out = frameOf(*video, area.width(), area.height());
        ASSERT_EQ(out.size(), size_t(area.width() * area.height()));
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const int sx = x + area.left(), sy = y + area.top();
                Pixel want{red(sx, sy), sx + sy, 5 * sy, 255};
                if (c.blackLevel > 0 && std::max({want[0], want[1], want[2]}) / 255.0f < c.blackLevel)
                    want = {0, 0, 0, 255};
                EXPECT_EQ(out[size_t(y * area.width() + x)], want) << sx << "," << sy;
            }
    }
}

TEST_F(OpenClVideoInternals, BlackLevelClipsOnlyDarkPixels)
{
    // (0.05, 0.08, 0.02) is below 0.1 in every channel; (0.2, 0, 0) is not.
    std::vector<quint8> bytes = {5, 20, 13, 255, 0, 0, 51, 255};
    Image frame(bytes.data(), 2, 1, 8, Image::FormatRgb32);
    auto video = create();
    ASSERT_TRUE(video->initialise(QSize(2, 1), QRect(), Image::FormatRgb32));
    ASSERT_TRUE(video->transferImage(frame, 0.1f, nullptr, false));
    const std::vector<Pixel> out = frameOf(*video, 2, 1);
    EXPECT_EQ(out[0], (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(out[1], (Pixel{51, 0, 0, 255}));
}

TEST_F(OpenClVideoInternals, PlanarFramesMatchTheFormulaAtOddSizes)
{
    constexpr int W = 9, H = 5;
    auto value = [](int p, int x, int y) {
        switch (p) {
        case 0:
            return std::clamp(16 + 23 * x + 11 * y, 0, 255);
        case 1:
            return std::clamp(90 + 17 * x - 9 * y, 0, 255);
        default:
            return std::clamp(200 - 21 * x + 13 * y, 0, 255);
        }
    };
    struct Case {
        Image::Format format;
        int cw, ch, dx, dy;
        bool fullRange;
    };
    const Case cases[] = {{Image::FormatYuv420Planar, 5, 3, 2, 2, false},
                          {Image::FormatYuv422Planar, 5, 5, 2, 1, false},
                          {Image::FormatYuv444Planar, 9, 5, 1, 1, false},
                          {Image::FormatYuv420Planar, 5, 3, 2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " full range " << c.fullRange);
        PlanarFrame frame(W, H, c.cw, c.ch, c.format, value);
        auto video = create();
        ASSERT_TRUE(video->initialise(QSize(W, H), QRect(), c.format));
        ASSERT_TRUE(video->transferImage(frame.image, 0, Bt601, c.fullRange));
        const std::vector<Pixel> out = frameOf(*video, W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                EXPECT_EQ(out[size_t(y * W + x)], yuvToRgb(value(0, x, y), value(1, x / c.dx, y / c.dy),
                                                           value(2, x / c.dx, y / c.dy), Bt601, c.fullRange))
                    << x << "," << y;
    }
}

TEST_F(OpenClVideoInternals, LimitedRangeLumaEndsAndCroppedConversion)
{
    // Luma 16 with neutral chroma is black, 235 white; full range keeps luma 100 as it is.
    auto value = [](int p, int x, int) { return p == 0 ? (x == 0 ? 16 : x == 1 ? 235 : 100) : 128; };
    PlanarFrame frame(4, 2, 2, 1, Image::FormatYuv420Planar, value);
    auto video = create();
    ASSERT_TRUE(video->initialise(QSize(4, 2), QRect(), Image::FormatYuv420Planar));
    ASSERT_TRUE(video->transferImage(frame.image, 0, nullptr, false));
    std::vector<Pixel> out = frameOf(*video, 4, 2);
    EXPECT_EQ(out[0], (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(out[1], (Pixel{255, 255, 255, 255}));
    ASSERT_TRUE(video->transferImage(frame.image, 0, nullptr, true));
    out = frameOf(*video, 4, 2);
    EXPECT_EQ(out[2], (Pixel{100, 100, 100, 255}));
    EXPECT_EQ(out[4], (Pixel{16, 16, 16, 255}));

    // The same frame cropped to its last two columns of row 1, with a black level.
    ASSERT_TRUE(video->initialise(QSize(4, 2), QRect(QPoint(1, 1), QPoint(3, 1)), Image::FormatYuv420Planar));
    ASSERT_TRUE(video->transferImage(frame.image, 0.5f, nullptr, false));
    out = frameOf(*video, 3, 1);
    EXPECT_EQ(out[0], (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(out[1], (Pixel{0, 0, 0, 255})); // luma 100 gives 97/255, below the black level
}

TEST_F(OpenClVideoInternals, WithinOneOfFfmpegConversion)
{
    constexpr int W = 64, H = 32;
    // Smooth chroma (the same within each 2 x 2 block) so that FFmpeg's chroma filtering and the
    // kernels' nearest sample agree; luma over the full limited range.
    auto value = [](int p, int x, int y) {
        switch (p) {
        case 0:
            return 16 + (x * 219 / (W - 1) + y * 3) % 220;
        case 1:
            return 64 + x * 4;
        default:
            return 192 - y * 8;
        }
    };
    PlanarFrame frame(W, H, W / 2, H / 2, Image::FormatYuv420Planar, value);
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);

    // FFmpeg's exact path (planar RGB, nearest chroma, accurate rounding); its packed fast paths
    // trade up to six steps for speed. It warns that no accelerated path exists: not a failure.
    av_log_set_level(AV_LOG_ERROR);
    SwsContext* sws = sws_getContext(W, H, AV_PIX_FMT_YUV420P, W, H, AV_PIX_FMT_GBRP,
                                     SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    ASSERT_NE(sws, nullptr);
    sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::vector<quint8> green(size_t(W * H)), blue(size_t(W * H)), red(size_t(W * H));
    const uint8_t* const source[4] = {frame.planes[0].data(), frame.planes[1].data(), frame.planes[2].data(), nullptr};
    const int sourceLines[4] = {frame.lines[0], frame.lines[1], frame.lines[2], 0};
    uint8_t* const target[4] = {green.data(), blue.data(), red.data(), nullptr};
    const int targetLines[4] = {W, W, W, 0};
    ASSERT_EQ(sws_scale(sws, source, sourceLines, 0, H, target, targetLines), H);
    sws_freeContext(sws);

    auto video = create();
    ASSERT_TRUE(video->initialise(QSize(W, H), QRect(), Image::FormatYuv420Planar));
    ASSERT_TRUE(video->transferImage(frame.image, 0, coefficients, false));
    const std::vector<Pixel> out = frameOf(*video, W, H);
    int worst = 0;
    for (size_t i = 0; i < size_t(W * H); ++i)
        worst = std::max({worst, std::abs(out[i][0] - red[i]), std::abs(out[i][1] - green[i]),
                          std::abs(out[i][2] - blue[i])});
    EXPECT_LE(worst, 1);
}

TEST_F(OpenClVideoInternals, FramesNotMatchingTheInitialisationAreRefused)
{
    auto video = create();
    ASSERT_TRUE(video->initialise(QSize(4, 2), QRect(), Image::FormatYuv420Planar));
    auto value = [](int, int, int) { return 128; };
    PlanarFrame good(4, 2, 2, 1, Image::FormatYuv420Planar, value);
    ASSERT_TRUE(video->transferImage(good.image, 0, nullptr, false));
    void* ref = nullptr;
    ASSERT_TRUE(video->getImageRef(ref));

    // A larger frame would be read past the planes: refused, and no stale frame is offered.
    OpenClTest::clearLog();
    PlanarFrame larger(8, 2, 4, 1, Image::FormatYuv420Planar, value);
    EXPECT_FALSE(video->transferImage(larger.image, 0, nullptr, false));
    EXPECT_TRUE(OpenClTest::logged("VideoMediaPlayer::transferImage - frame of 8 x 2, initialised for 4 x 2"));
    EXPECT_FALSE(video->getImageRef(ref));

    // Planes of another layout.
    PlanarFrame other(4, 2, 2, 2, Image::FormatYuv422Planar, value);
    EXPECT_FALSE(video->transferImage(other.image, 0, nullptr, false));
    // A chroma line shorter than the plane width.
    std::vector<quint8> plane(64, 128);
    Image narrow({plane.data(), plane.data(), plane.data()}, 4, 2, {4, 1, 2}, Image::FormatYuv420Planar);
    OpenClTest::clearLog();
    EXPECT_FALSE(video->transferImage(narrow, 0, nullptr, false));
    EXPECT_TRUE(OpenClTest::logged("VideoMediaPlayer::transferImage - failed to write output image plane 1"));
    // A format the kernels do not take: refused without a trace.
    OpenClTest::clearLog();
    Image grey(4, 2, Image::FormatGrey8);
    EXPECT_FALSE(video->transferImage(grey, 0, nullptr, false));
    EXPECT_TRUE(OpenClTest::log().empty());

    // A packed frame of the right size is taken even where planes were asked for.
    Image packed(4, 2, Image::FormatRgb32);
    packed.fill(int(0xff00ff00));
    EXPECT_TRUE(video->transferImage(packed, 0.2f, nullptr, false));
    EXPECT_EQ(frameOf(*video, 4, 2)[5], (Pixel{0, 255, 0, 255}));
}

// ---- Text

// The frame of the dynamic_text steps on the host: background 0 and text 255 in the red channel,
// so the red value is the faded coverage.
struct TextSetup {
    int W = 8, H = 4, B = 5, Bh = 3;
    int scroll = 0, seamless = 0, alignment = 0, orientation = 0, flip = 0, mirror = 0, blend = 0;
    int baseline = 0;
};

int coverageAt(int x, int y) { return 40 + 37 * x + 11 * y; }

std::vector<int> hostText(const TextSetup& s, float t)
{
    std::vector<int> out;
    for (int Y = 0; Y < s.H; ++Y)
        for (int X = 0; X < s.W; ++X) {
            float f = t;
            const unsigned passes = unsigned(f);
            f -= float(passes);
            long x = X, y = Y, xMax = s.W, yMax = s.H;
            int dir = s.scroll;
            if (s.orientation == 1) {
                x = s.H - Y;
                y = X;
                xMax = s.H;
                yMax = s.W;
                const int turned[5] = {3, 2, 0, 1, 4};
                dir = turned[dir];
            }
            bool align = false;
            if (dir == 0) {
                if (s.seamless)
                    f += float(passes);
                x += long(f * float(s.B + xMax)) - xMax;
                if (s.seamless && x >= 0)
                    x %= s.B;
                y += s.baseline;
            } else if (dir == 1) {
                x += long((1.0f - f) * float(s.B + xMax)) - xMax;
                if (s.seamless) {
                    x -= long(passes) * (s.B + xMax);
                    if (x < 0)
                        x = s.B - ((-(x + 1)) % (s.B + 1));
                }
                y += s.baseline;
            } else if (dir == 2) {
                y += long((1.0f - f) * float(s.Bh + yMax)) - yMax;
                if (s.seamless) {
                    y -= long(passes) * (s.Bh + yMax);
                    if (y < 0)
                        y = s.Bh - ((-(y + 1)) % (s.Bh + 1));
                }
                align = true;
            } else if (dir == 3) {
                if (s.seamless)
                    f += float(passes);
                y += long(f * float(s.Bh + yMax)) - yMax;
                if (s.seamless && y >= 0)
                    y %= s.Bh;
                align = true;
            } else {
                align = true;
                y += s.baseline;
            }
            if (align)
                x += s.alignment == 1 ? (s.B - xMax) / 2 : s.alignment == 2 ? s.B - xMax : 0;
            if (x < 0 || y < 0 || x >= s.B || y >= s.Bh) {
                out.push_back(0);
                continue;
            }
            if (s.mirror)
                x = s.B - x - 1;
            if (s.flip)
                y = s.Bh - y - 1;
            double a = coverageAt(int(x), int(y)) / 255.0;
            const int p = s.scroll <= 1 ? X : Y, n = s.scroll <= 1 ? s.W : s.H;
            int e = 0;
            if (s.blend > 0 && s.scroll < 4) {
                if (p < s.blend && p < n / 2)
                    e = p + 1;
                else if (n - p - 1 < s.blend && p >= n / 2)
                    e = n - p;
            }
            if (e)
                a *= double(e) / (s.blend + 1);
            out.push_back(int(std::lround(a * 255)));
        }
    return out;
}

class OpenClTextInternals : public EngineSuite {
protected:
    void SetUp() override
    {
        EngineSuite::SetUp();
        std::unique_ptr<TextMediaInternals> made = manager()->createTextMediaInternals();
        text.reset(dynamic_cast<OpenClTextMediaInternals*>(made.release()));
        ASSERT_NE(text, nullptr);
        params.period = 100;
        params.backgroundColour = RGBData(0, 0, 0, 255);
        params.textColour = RGBData(255, 0, 0, 255);
    }

    // The bitmap of the setup's size with the test coverage.
    std::vector<quint8> bitmap(const TextSetup& s)
    {
        std::vector<quint8> bytes;
        for (int y = 0; y < s.Bh; ++y)
            for (int x = 0; x < s.B; ++x)
                bytes.push_back(quint8(std::min(coverageAt(x, y), 255)));
        return bytes;
    }

    // Red values of the rendered frame.
    std::vector<int> render(const TextSetup& s, int time)
    {
        params.properties.scroll = s.scroll;
        params.properties.seamless = quint8(s.seamless);
        params.properties.alignment = s.alignment;
        params.properties.orientation = s.orientation;
        params.properties.flip = quint8(s.flip);
        params.properties.mirror = quint8(s.mirror);
        params.properties.blend = quint16(s.blend);
        text->runKernel(time, params);
        std::vector<int> reds;
        for (const Pixel& p : frameOf(*text, s.W, s.H))
            reds.push_back(p[0]);
        return reds;
    }

    std::unique_ptr<OpenClTextMediaInternals> text;
    TextMediaPlayerInitParams params;
};

TEST_F(OpenClTextInternals, StatesAndEmptyText)
{
    void* ref = nullptr;
    ASSERT_TRUE(text->initialise(6, 2));
    OpenClTest::clearLog();
    text->runKernel(0, params); // no bitmap yet
    EXPECT_TRUE(OpenClTest::logged("TextMediaPlayer::runKernel - no text buffer"));
    EXPECT_FALSE(text->getImageRef(ref));

    // No text: a blank window of the background colour, with a trace.
    params.backgroundColour = RGBData(0, 0, 255, 255);
    ASSERT_TRUE(text->updateBuffer(QSize(0, 0), nullptr, 0));
    EXPECT_TRUE(OpenClTest::logged("TextMediaPlayer::updateRenderBuffer - empty text buffer"));
    text->runKernel(30, params);
    ASSERT_TRUE(text->getImageRef(ref));
    for (const Pixel& p : frameOf(*text, 6, 2))
        EXPECT_EQ(p, (Pixel{0, 0, 255, 255}));

    // A transparent background takes the text colour and fades only in alpha.
    std::vector<quint8> full(12, 255);
    ASSERT_TRUE(text->updateBuffer(QSize(6, 2), full.data(), 0));
    params.backgroundColour = RGBData(0, 0, 0, 0);
    params.properties.scroll = 4;
    params.properties.blend = 0;
    text->runKernel(0, params);
    EXPECT_EQ(frameOf(*text, 6, 2)[0], (Pixel{255, 0, 0, 255}));
    std::fill(full.begin(), full.end(), 0);
    ASSERT_TRUE(text->updateBuffer(QSize(6, 2), full.data(), 0));
    text->runKernel(0, params);
    EXPECT_EQ(frameOf(*text, 6, 2)[0], (Pixel{255, 0, 0, 0}));

    // A period of 0 renders the first position, never NaN.
    params.period = 0;
    text->runKernel(500, params);
    EXPECT_EQ(text->params().t, 0.0f);

    text->clean();
    EXPECT_FALSE(text->getImageRef(ref));
    EXPECT_FALSE(text->updateBuffer(QSize(6, 2), full.data(), 0)); // cleaned: initialise first
}

TEST_F(OpenClTextInternals, LeftScrollEntersRightAndLeavesLeft)
{
    TextSetup s;
    s.W = 8;
    s.H = 1;
    s.B = 4;
    s.Bh = 1;
    ASSERT_TRUE(text->initialise(s.W, s.H));
    std::vector<quint8> full(4, 255);
    ASSERT_TRUE(text->updateBuffer(QSize(4, 1), full.data(), 0));
    auto lit = [&](int time) {
        std::vector<int> columns;
        const std::vector<int> reds = render(s, time);
        for (int x = 0; x < s.W; ++x)
            if (reds[size_t(x)] > 0)
                columns.push_back(x);
        return columns;
    };
    // One pass moves the 4 columns of text over 8 + 4 window positions.
    EXPECT_EQ(lit(0), std::vector<int>{});
    EXPECT_EQ(lit(9), std::vector<int>{7});             // 0.09 * 12 = 1: enters at the right
    EXPECT_EQ(lit(50), (std::vector<int>{2, 3, 4, 5})); // half way
    EXPECT_EQ(lit(99), std::vector<int>{0});            // 0.99 * 12 = 11: leaving at the left
    EXPECT_EQ(lit(100), std::vector<int>{});            // the next pass starts blank

    // Seamless: the next pass follows at once, the text repeating every 4 columns.
    s.seamless = 1;
    EXPECT_EQ(lit(100), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(OpenClTextInternals, EdgeFadeOfBlendWidthThree)
{
    TextSetup s;
    s.W = 10;
    s.H = 1;
    s.B = 10;
    s.Bh = 1;
    s.blend = 3;
    ASSERT_TRUE(text->initialise(s.W, s.H));
    std::vector<quint8> full(10, 255);
    ASSERT_TRUE(text->updateBuffer(QSize(10, 1), full.data(), 0));
    // At half a pass the text fills the window exactly.
    const std::vector<int> reds = render(s, 50);
    const int want[10] = {64, 128, 191, 255, 255, 255, 255, 191, 128, 64};
    for (int x = 0; x < 10; ++x)
        EXPECT_NEAR(reds[size_t(x)], want[x], 1) << x;
    // Standing text does not fade.
    s.scroll = 4;
    for (int red : render(s, 50))
        EXPECT_EQ(red, 255);
}

TEST_F(OpenClTextInternals, EveryDirectionAndSettingMatchesTheHostSteps)
{
    TextSetup base;
    ASSERT_TRUE(text->initialise(base.W, base.H));
    std::vector<quint8> bytes = bitmap(base);
    ASSERT_TRUE(text->updateBuffer(QSize(base.B, base.Bh), bytes.data(), 0));
    const int times[] = {0, 13, 37, 50, 71, 99, 150, 333};
    int compared = 0;
    for (int scroll = 0; scroll <= 4; ++scroll)
        for (int seamless = 0; seamless <= 1; ++seamless)
            for (int alignment = 0; alignment <= 2; ++alignment)
                for (int orientation = 0; orientation <= 1; ++orientation)
                    for (int flipMirror = 0; flipMirror <= 3; ++flipMirror) {
                        TextSetup s = base;
                        s.scroll = scroll;
                        s.seamless = seamless;
                        s.alignment = alignment;
                        s.orientation = orientation;
                        s.flip = flipMirror & 1;
                        s.mirror = flipMirror >> 1;
                        s.blend = (scroll + alignment) % 3;
                        for (int time : times) {
                            const std::vector<int> want = hostText(s, float(time) / 100.0f);
                            const std::vector<int> got = render(s, time);
                            ASSERT_EQ(got.size(), want.size());
                            for (size_t i = 0; i < want.size(); ++i)
                                ASSERT_NEAR(got[i], want[i], 1)
                                    << "scroll " << scroll << " seamless " << seamless << " alignment " << alignment
                                    << " orientation " << orientation << " flip/mirror " << flipMirror << " time "
                                    << time << " pixel " << i;
                            ++compared;
                        }
                    }
    EXPECT_EQ(compared, 5 * 2 * 3 * 2 * 4 * 8);
}

TEST_F(OpenClTextInternals, BaselineOffsetMovesTheTextUp)
{
    TextSetup s;
    s.scroll = 4;
    s.baseline = 1;
    ASSERT_TRUE(text->initialise(s.W, s.H));
    std::vector<quint8> bytes = bitmap(s);
    ASSERT_TRUE(text->updateBuffer(QSize(s.B, s.Bh), bytes.data(), 1));
    const std::vector<int> got = render(s, 0);
    EXPECT_EQ(got, hostText(s, 0));
    // Row 0 of the window shows bitmap row 1.
    EXPECT_EQ(got[0], coverageAt(0, 1));
    EXPECT_EQ(got[size_t(2 * s.W)], 0); // below the bitmap's last row
}

} // namespace
