// Video, DMX-recording and live-video play elements over real frame-array files and the live
// video input, on small in-memory fixture models with playbacks whose time the tests set.

#include "PlayElTestSupport.h"

#include "playback/AddLook.h"
#include "playback/LiveVideoInput.h"
#include "playback/VideoPlayEl.h"

#include "programming/Lkel.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace playtest;

namespace {

struct VideoFixture : ::testing::Test {
    void SetUp() override
    {
        FrameArrayStore::clear();
        folder = dir.mkdir(QStringLiteral("framearrays")) + "/";
    }
    void TearDown() override { FrameArrayStore::clear(); }

    // An array of frames frames; frame f, byte b holds value(f, b).
    FrameArrayStore::Reference frames(quint32 width, quint32 count, const std::function<quint8(quint32, quint32)>& value)
    {
        const quint32 number = nextNumber++;
        FrameArrayStore::Reference writer;
        EXPECT_EQ(FrameArrayStore::create(number, folder, QUuid::createUuid(), width, count, writer), 1);
        for (quint32 f = 0; f < count; ++f)
            for (quint32 b = 0; b < width; ++b) {
                const quint8 v = value(f, b);
                FrameArrayStore::writeBytes(writer, f, b, 1, &v);
            }
        FrameArrayStore::completeWrite(writer);
        writer.reset();
        return FrameArrayStore::openForPlayback(number, folder, -1, -1);
    }

    PlayParam& makeParam(std::initializer_list<FunctionSpec> functions)
    {
        element.initialise(5, model(functions), 0, {});
        element.setCurves(engine.curves());
        return *element.params().begin()->second;
    }
    void refresh(qint32 time)
    {
        for (TestPlayback* p : {&a, &b})
            p->time = time;
        timer.time = time;
        element.refresh();
    }
    static Lkel videoLkel(int period, quint8 flags = 0)
    {
        Lkel l;
        l.setType(LKEL_FRAME_REF);
        l.setValues(period, 0, period);
        l.setFlags(flags);
        return l;
    }

    TestSupport::TempDir dir;
    QString folder;
    quint32 nextNumber = 1;
    PlaybackEngine engine;
    TestPlayback a{engine, 1, 0};
    TestPlayback b{engine, 2, 0};
    PlayFixElement element;
    VideoTimer timer;
};

TEST_F(VideoFixture, PositionFollowsTheVideoClock)
{
    // Eleven frames; pixel 1's green (channel 4) holds 10 x the frame number.
    const auto ref = frames(6, 11, [](quint32 f, quint32 b) { return quint8(b == 4 ? f * 10 : 0); });
    PlayParam& p = makeParam({{FunctionKind::Magenta}});
    struct Case {
        const char* name;
        quint8 flags;
        std::vector<std::pair<qint32, quint16>> expected; // clock -> value
    };
    const Case cases[] = {
        {"forward", 0, {{0, 0}, {500, 50}, {999, 100}, {1000, 0}, {1500, 50}}},
        {"bounce", 0x04, {{0, 0}, {500, 50}, {1250, 80}, {1500, 50}, {2000, 0}}},
        {"reverse", 0x02, {{0, 100}, {300, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoPlayEl el(a, 1, false, &timer, ref);
        EXPECT_EQ(timer.userCount, 1);
        AddLookData data;
        el.initialise(videoLkel(1000, c.flags), p, data, 1 * 3 + FunctionKind::Magenta - 1, -1);
        EXPECT_EQ(el.channel, 4u);
        for (auto [clock, value] : c.expected) {
            timer.time = clock;
            a.time = clock;
            EXPECT_EQ(el.contentValue(), value) << "at " << clock;
        }
    }
    EXPECT_EQ(timer.userCount, 0);
    // A period given by the caller overrides the look's, without its direction flags.
    VideoPlayEl el(a, 1, false, &timer, ref);
    AddLookData data;
    el.initialise(videoLkel(1000, 0x02), p, data, 4, 200);
    timer.time = 100;
    EXPECT_EQ(el.contentValue(), 50);
}

TEST_F(VideoFixture, WideValues)
{
    const auto video = frames(3, 1, [](quint32, quint32) { return quint8(0x80); });
    const auto recording = frames(4, 1, [](quint32, quint32 b) { return quint8(b == 1 ? 0x12 : (b == 2 ? 0x34 : 0)); });
    PlayParam& p = makeParam({{FunctionKind::Pan, Parameter::Ltp16}});
    AddLookData data;
    VideoPlayEl el(a, 1, true, &timer, video);
    el.initialise(videoLkel(100), p, data, 0, -1);
    EXPECT_EQ(el.contentValue(), 0x8080);
    DmxRecordPlayEl rec(a, 1, true, &timer, recording);
    rec.initialise(videoLkel(100), p, data, 1, -1);
    EXPECT_EQ(rec.contentValue(), 0x1234);
    DmxRecordPlayEl narrow(a, 1, false, &timer, recording);
    narrow.initialise(videoLkel(100), p, data, 2, -1);
    EXPECT_EQ(narrow.contentValue(), 0x34);
    // The last channel's fine byte lies past the frame: 0.
    DmxRecordPlayEl edge(a, 1, true, &timer, recording);
    edge.initialise(videoLkel(100), p, data, 3, -1);
    EXPECT_EQ(edge.contentValue(), 0x0000);
}

TEST_F(VideoFixture, FadesInFromThePreviousLevelAndWithoutFramesShowsIt)
{
    const auto ref = frames(3, 1, [](quint32, quint32) { return quint8(200); });
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    add(p, level(a, p, 100, 0, 0));
    refresh(0);
    ASSERT_EQ(p.output, 100);

    auto video = std::make_unique<VideoPlayEl>(b, 2, false, &timer, ref);
    AddLookData data;
    data.startTime = 10;
    data.elementFade = 100;
    Lkel l = videoLkel(100);
    l.setPath(1);
    video->initialise(l, p, data, 0, -1);
    VideoPlayEl* el = video.get();
    add(p, std::move(video));
    refresh(10);
    EXPECT_EQ(p.output, 100);
    refresh(60);
    EXPECT_EQ(p.output, 150);
    EXPECT_EQ(el->fadeShareHalf, 0x4000);
    refresh(110);
    EXPECT_EQ(p.output, 200);
    EXPECT_EQ(el->fadeShareHalf, 0x8000);

    // No frame array: the element shows its start value.
    PlayParam& q = makeParam({{FunctionKind::Pan}});
    add(q, level(a, q, 70, 0, 0));
    refresh(0);
    auto empty = std::make_unique<VideoPlayEl>(b, 2, false, &timer, FrameArrayStore::Reference());
    empty->initialise(videoLkel(100), q, data, 0, -1);
    EXPECT_TRUE(empty->isInactive());
    add(q, std::move(empty));
    refresh(200);
    EXPECT_EQ(q.output, 70);
}

TEST_F(VideoFixture, LiveVideoSamplesThePicture)
{
    LiveVideoInput& input = LiveVideoInput::instance();
    // 2 x 1 picture: a black pixel and a grey one.
    input.setPicture(2, 1, LiveVideoInput::Rgb24, QByteArray("\x00\x00\x00\x40\x80\xC0", 6));
    PlayParam& p = makeParam({{FunctionKind::Cyan, Parameter::Ltp8, 0, false, false, 10, 110}});
    const int usersBefore = input.userCount();
    {
        LiveVideoPlayEl el(a, 1, false);
        EXPECT_EQ(input.userCount(), usersBefore + 1);
        Lkel l;
        l.setType(LKEL_LIVE_VIDEO);
        l.setWord2(0); // pixel (0, 0)
        AddLookData data;
        el.initialise(l, p, data, 0);
        LiveVideoLock hold(input);
        // Without the mirror flag the sample is inverted: black gives the top of the range.
        EXPECT_EQ(el.contentValue(), 110);
        l.setWord2(1); // pixel (1, 0), blue 0xC0
        l.setFlags(0x01);
        el.initialise(l, p, data, 2);
        EXPECT_EQ(el.contentValue(), 10 + 0xC0 * 100 / 255);
        // A keyed sample below the threshold reads 0.
        l.setFxTable(0x1F);
        l.setFxStyle(0x7); // threshold 0xFF
        el.initialise(l, p, data, 2);
        EXPECT_EQ(el.threshold, 0xFF);
        EXPECT_EQ(el.contentValue(), 10);
        // Outside the picture: 0.
        l.setFxTable(0);
        l.setFxStyle(0);
        l.setWord2(5);
        el.initialise(l, p, data, 0);
        EXPECT_EQ(el.contentValue(), 10);
    }
    EXPECT_EQ(input.userCount(), usersBefore);
}

TEST(LiveVideoInput, FormatsAndLock)
{
    LiveVideoInput& input = LiveVideoInput::instance();
    // 4:2:2: Y0 U Y1 V; grey (Y 126, U = V = 128) gives equal components.
    input.setPicture(2, 1, LiveVideoInput::Yuv422, QByteArray("\x7E\x80\xFF\x80", 4));
    {
        LiveVideoLock hold(input);
        EXPECT_EQ(input.samplePixel(0, 0, 0), quint8(1.164 * (126 - 16)));
        EXPECT_EQ(input.samplePixel(1, 0, 2), 255); // bright white, limited to 255
        EXPECT_EQ(input.samplePixel(2, 0, 0), 0);
        EXPECT_EQ(input.samplePixel(0, 0, 3), 0);
    }
    // Without the frame lock nothing is sampled.
    EXPECT_EQ(input.samplePixel(0, 0, 0), 0);
    // Pictures whose bytes do not cover them, or 4:2:2 of odd width, are no picture.
    input.setPicture(3, 1, LiveVideoInput::Yuv422, QByteArray(6, '\x50'));
    input.setPicture(2, 2, LiveVideoInput::Rgb24, QByteArray(5, '\x50'));
    LiveVideoLock hold(input);
    EXPECT_EQ(input.samplePixel(0, 0, 0), 0);
}

TEST_F(VideoFixture, ReleasingHoldsOnAWrapOnlyOverStackedElements)
{
    const auto ref = frames(3, 1, [](quint32, quint32) { return quint8(90); });
    PlayParam& p = makeParam({{FunctionKind::Pan}});
    auto video = std::make_unique<VideoPlayEl>(a, 1, false, &timer, ref);
    AddLookData data;
    video->initialise(videoLkel(100), p, data, 0, -1);
    VideoPlayEl* el = video.get();
    add(p, std::move(video));
    refresh(0);
    ASSERT_EQ(p.output, 90);

    // Released with a fade; a delayed element of the same playback is pending.
    ASSERT_TRUE(el->release(p, 0, 50, false));
    p.pendingPlayEl = el;
    p.winnerPlayback = nullptr;
    p.stackCount = 0;
    a.time = 10;
    // Nothing stacked below: no hold, the element goes on fading.
    EXPECT_TRUE(el->refreshReleasing(p));
    EXPECT_EQ(p.winnerPlayback, nullptr);
    EXPECT_EQ(p.stackCount, 1);
    // Something stacked: it holds its content and wins.
    p.winnerPlayback = nullptr;
    EXPECT_FALSE(el->refreshReleasing(p));
    EXPECT_EQ(p.winnerPlayback, &a);
    EXPECT_EQ(p.workLevel, 90);
    EXPECT_EQ(el->fadeTime(), 0);
}

} // namespace
