// The records that start media players, built from real element parameters.

#include "playback/MediaPlayerInitParams.h"

#include "programming/ContentRecords.h"
#include "programming/StaticPresetRecords.h"
#include "programming/TimelineElParameters.h"
#include "programming/TwoDEffectRecords.h"

#include "archive/ArchiveAccess.h"
#include "archive/ArrayTable.h"
#include "archive/Database.h"
#include "archive/Stream.h"
#include "archive/project/BrevixProjectResourceManager.h"
#include "model/ObjectFolder.h"
#include "nimbet_core/HsiColour.h"
#include "testsupport/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

template <class R>
R& makeElement(TimelineElParameters& parameters, qint32 type)
{
    parameters.setType(type);
    R* record = parameters.record<R>();
    EXPECT_NE(record, nullptr);
    return *record;
}

template <class T>
std::unique_ptr<T> build(const TimelineElParameters& parameters, qint32 duration, quint16 width = 64,
                         quint16 height = 32, qint32 timelineId = -1, int db = -1)
{
    auto made = buildMediaInitParams({parameters.type(), duration, &parameters}, width, height, timelineId, db);
    if (!made || made->type() != T::TypeId) {
        ADD_FAILURE() << "type " << parameters.type() << " made " << (made ? int(made->type()) : -1);
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(made.release()));
}

TEST(MediaPlayerInitParams, PeriodRule)
{
    EXPECT_EQ(periodTicks(true, 2500, 999), 250u);  // a period in ms
    EXPECT_EQ(periodTicks(false, 4, 1000), 250u);   // cycles per duration
    EXPECT_EQ(periodTicks(true, 5, 1000), 1u);      // at least one tick
    EXPECT_EQ(periodTicks(false, 0, 1000), 1000u);  // no cycles count as one
    EXPECT_EQ(periodTicks(false, 3, -50), 1u);
}

TEST(MediaPlayerInitParams, ChaseStepsAndFade)
{
    TimelineElParameters p;
    auto& chase = makeElement<ColourChaseParameters>(p, 6);
    chase.steps = {RGBData(255, 0, 0), RGBData(0, 255, 0), RGBData(0, 0, 255), RGBData(9, 9, 9)};
    chase.loop = {true, 2000}; // 2 s a cycle
    chase.fade = 500;
    chase.offsetStyle = 2;
    chase.buddy = 3;
    chase.repeat = 2;
    chase.reverse = 1;
    chase.direction = 2; // bounce: 2 x 4 - 2 = 6 steps
    auto r = build<ColourChaseMediaPlayerInitParams>(p, 1000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 64);
    EXPECT_EQ(r->height, 32);
    EXPECT_EQ(r->period, 200u);
    EXPECT_FLOAT_EQ(r->fade, 6 * 500 / 2000.0f);
    EXPECT_EQ(r->colourOrder, 2u);
    EXPECT_EQ(r->offsetStyle, 2u);
    EXPECT_TRUE(r->reverseDirection);
    EXPECT_EQ(r->buddying, 3);
    EXPECT_EQ(r->repeat, 2);
    EXPECT_EQ(r->colours, chase.steps);

    chase.direction = 0; // forward: 4 steps; by cycles the cycle time is the period in ms
    chase.loop = {false, 4};
    r = build<ColourChaseMediaPlayerInitParams>(p, 1000);
    EXPECT_EQ(r->period, 250u);
    EXPECT_FLOAT_EQ(r->fade, 4 * 500 / 2500.0f);

    // A copy is a value of its own.
    const auto copy = r->clone();
    r->colours.clear();
    EXPECT_EQ(static_cast<const ColourChaseMediaPlayerInitParams&>(*copy).colours.size(), 4u);

    // Random colours: the record is 0 x 0; its nested chase has the size, no bounce doubling.
    TimelineElParameters q;
    auto& random = makeElement<RandomColourParameters>(q, 2);
    random.colours = {RGBData(1, 2, 3), RGBData(4, 5, 6)};
    random.loop = {true, 1000};
    random.fade = 250;
    random.offsetStyle = 1;
    auto rr = build<RandomColourMediaPlayerInitParams>(q, 500, 100, 50);
    ASSERT_TRUE(rr);
    EXPECT_EQ(rr->width, 0);
    EXPECT_EQ(rr->height, 0);
    EXPECT_EQ(rr->chase.width, 100);
    EXPECT_EQ(rr->chase.height, 50);
    EXPECT_EQ(rr->chase.colourOrder, 0u);
    EXPECT_FLOAT_EQ(rr->chase.fade, 2 * 250 / 1000.0f);
    EXPECT_EQ(rr->chase.offsetStyle, 1u);
}

TEST(MediaPlayerInitParams, HueFade)
{
    TimelineElParameters p;
    auto& fade = makeElement<HueFadeParameters>(p, 10);
    fade.startColour = RGBData(255, 0, 0);
    fade.endColour = RGBData(128, 0, 0); // the same hue
    auto fixed = build<FixedColourMediaPlayerInitParams>(p, 3000);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->period, 100u);
    EXPECT_EQ(fixed->colour, fade.startColour);
    EXPECT_EQ(fixed->fxTable, 0);

    // Red to green the short way, over more than 65535 ticks: no 32-bit overflow.
    fade.endColour = RGBData(0, 255, 0);
    unsigned int hA = 0, hB = 0, s = 0, i = 0;
    rgbToHsi(255, 0, 0, hA, s, i);
    rgbToHsi(0, 255, 0, hB, s, i);
    const quint64 span = (hB & 0xFFFF) - (hA & 0xFFFF);
    auto rainbow = build<RainbowMediaPlayerInitParams>(p, 100000);
    ASSERT_TRUE(rainbow);
    EXPECT_EQ(rainbow->period, quint32(100000ull * 65536 / span));
    EXPECT_FALSE(rainbow->hueReverse); // hB > hA, direction byte 0
    EXPECT_EQ(rainbow->scale, 0.0f);
    fade.reverse = 1; // the other way round the circle
    rainbow = build<RainbowMediaPlayerInitParams>(p, 100000);
    EXPECT_EQ(rainbow->period, quint32(100000ull * 65536 / (65536 - span)));
    EXPECT_TRUE(rainbow->hueReverse);
}

TEST(MediaPlayerInitParams, PerlinSizesAndBounds)
{
    TimelineElParameters p;
    auto& noise = makeElement<PerlinNoiseParameters>(p, 207);
    noise.xScale = 12.9f;
    noise.yScale = std::numeric_limits<float>::quiet_NaN();
    noise.rate = 1e9f;
    noise.seed = 4;
    auto r = build<PerlinNoiseMediaPlayerInitParams>(p, 100, 1920, 1080);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 960);
    EXPECT_EQ(r->height, 540);
    EXPECT_EQ(r->xScale, 12);
    EXPECT_EQ(r->yScale, 0);
    EXPECT_EQ(r->tMax, 65535);
    r = build<PerlinNoiseMediaPlayerInitParams>(p, 100, 1280, 720); // exactly 921600 pixels
    EXPECT_EQ(r->width, 1280);
    EXPECT_EQ(r->height, 720);
    r = build<PerlinNoiseMediaPlayerInitParams>(p, 100, 1281, 721);
    EXPECT_EQ(r->width, 641);
    EXPECT_EQ(r->height, 361);
}

TEST(MediaPlayerInitParams, ParticlePresetsAndTypesWithoutPlayers)
{
    struct Seen {
        float speed = -1;
        qint32 lifetime = -1;
        RGBData background;
    } seen;
    ParticlePresets presets;
    presets.starfield = [&](const QSize&, quint16, quint16, float speed, float, const RGBData&, bool,
                            const RGBData& background, ParticleSystem::SysParams&) {
        seen.speed = speed;
        seen.background = background;
    };
    presets.fireflies = [&](const QSize&, quint16, qint32 lifetime, quint16, quint32, float, float, bool,
                            const RGBData& background, const RGBData&, const RGBData&, ParticleSystem::SysParams& out) {
        seen.lifetime = lifetime;
        seen.background = background;
        out.velocity = 5;
    };
    setParticlePresets(presets);

    TimelineElParameters p;
    auto& star = makeElement<StarfieldParameters>(p, 203);
    star.speed = 1;
    star.spaceColour = RGBData(1, 1, 1);
    ASSERT_TRUE(build<ParticleMediaPlayerInitParams>(p, 100));
    EXPECT_EQ(seen.speed, 200000.0f);
    EXPECT_EQ(seen.background, star.spaceColour);
    star.speed = 0; // taken as 1
    ASSERT_TRUE(build<ParticleMediaPlayerInitParams>(p, 100));
    EXPECT_EQ(seen.speed, 200000.0f);

    TimelineElParameters f;
    auto& flies = makeElement<FirefliesParameters>(f, 211);
    flies.loop = {false, 1};
    flies.endColour = RGBData(7, 7, 7); // colour C
    const auto r = build<ParticleMediaPlayerInitParams>(f, 1234);
    ASSERT_TRUE(r);
    EXPECT_EQ(seen.lifetime, 12340);
    EXPECT_EQ(seen.background, flies.endColour);
    EXPECT_EQ(r->sysParams.velocity, 5.0f);
    flies.loop = {false, 0}; // no cycles: one
    build<ParticleMediaPlayerInitParams>(f, 1234);
    EXPECT_EQ(seen.lifetime, 12340);
    setParticlePresets({});

    for (qint32 type : {206, 215, 216, 1, 9, 12, 14, 15, 100, 300}) {
        TimelineElParameters none;
        none.setType(type);
        EXPECT_EQ(buildMediaInitParams({type, 100, &none}, 10, 10, -1, -1), nullptr) << type;
    }
}

TEST(MediaPlayerInitParams, BurstWidthInPixels)
{
    TimelineElParameters p;
    auto& burst = makeElement<Burst2DParameters>(p, 218);
    burst.contour.kind = ContourParameters::Radial;
    burst.pulseMode = 1;
    burst.pulseWidth = 25;
    burst.pulseSpeed = 50; // below 1.0 becomes 1.0
    auto r = build<Burst2DMediaPlayerInitParams>(p, 100, 60, 80);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contour.option, 1); // radial to the corners: half the diagonal, 50 pixels
    EXPECT_FLOAT_EQ(r->pulseWidth, 0.5f);
    EXPECT_EQ(r->pulseSpeed, 1.0f);
    // A target without size: the contour has no length.
    r = build<Burst2DMediaPlayerInitParams>(p, 100, 0, 0);
    EXPECT_EQ(r->pulseWidth, 1.0f);
    burst.pulseMode = 0;
    r = build<Burst2DMediaPlayerInitParams>(p, 100, 60, 80);
    EXPECT_FLOAT_EQ(r->pulseWidth, 0.25f);

    ContourParameters linear;
    linear.angle = 90;
    EXPECT_NEAR(contourLength(linear, 60, 80), 80.0, 1e-9);
    ContourParameters square;
    square.kind = ContourParameters::Square;
    EXPECT_EQ(contourLength(square, 60, 80), 30.0);
}

class MediaClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<Archive::ArrayDefinition> table;
        for (const Archive::ArrayDefinition* d = Archive::projectArrayTable(); d->arrayId != -1; ++d)
            table.push_back(*d);
        table.push_back({-1, 0, QString(), 0});
        Archive::DatabaseConfig config;
        config.applicationName = QStringLiteral("Orchelin tests");
        config.singleFile = false;
        config.binaryStreams = true;
        config.binaryFileExtension = QStringLiteral("molt");
        config.textFileExtension = QStringLiteral("moltt");
        config.headerFileName = QStringLiteral(".brevix_project");
        config.streamVersion = CurrentStreamVersion;
        db = Archive::createDatabase(config, table.data());
        project = dir.mkdir(QStringLiteral("project"));
        Archive::EditTransaction edit(db);
        ensureProjectResourceManager(db);
        editProjectResourceManager(db)->activateProject(project, db);
        edit.commit();
    }
    void TearDown() override { Archive::deleteDatabase(db); }

    quint32 addClip(const QString& file, bool userChosen)
    {
        Archive::EditTransaction edit(db);
        BrevixProjectResourceManager* manager = editProjectResourceManager(db);
        const QUuid key = userChosen ? manager->addFile(file) : manager->addProjectFile(file);
        auto* clip = new MediaClip();
        clip->setResourceUuid(key);
        quint32 id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr p(clip);
        Archive::addObject(7, id, p, db);
        edit.commit();
        return id;
    }
    QString videoPath(quint32 clip)
    {
        TimelineElParameters p;
        p.setType(200);
        auto* media = p.record<MediaParameters>();
        media->mediaClip = clip;
        media->cropLeft = 3;
        media->blackLevel = 51;
        media->loop = {false, 2};
        auto made = buildMediaInitParams({200, 700, &p}, 10, 10, -1, db);
        EXPECT_TRUE(made);
        const auto& video = static_cast<const VideoMediaPlayerInitParams&>(*made);
        EXPECT_EQ(video.crop[0], 3);
        EXPECT_FLOAT_EQ(video.level, 0.2f);
        EXPECT_EQ(video.playLength, 3500u);
        return video.filePath;
    }

    TestSupport::TempDir dir;
    QString project;
    int db = -1;
};

TEST_F(MediaClipTest, PathsOnlyInsideTheProjectOrChosenByTheUser)
{
    const QString inside = dir.write(QStringLiteral("project/resources/clip.mp4"), "inside");
    const QString outside = dir.write(QStringLiteral("elsewhere/clip.mp4"), "outside");
    const QString chosen = dir.write(QStringLiteral("elsewhere/chosen.mp4"), "chosen");
    const QString sneaky = project + QStringLiteral("/../elsewhere/clip.mp4");
    EXPECT_EQ(videoPath(addClip(inside, false)), inside);
    EXPECT_EQ(videoPath(addClip(outside, false)), QString());
    EXPECT_EQ(videoPath(addClip(sneaky, false)), QString());
    EXPECT_EQ(videoPath(addClip(chosen, true)), chosen);
    // A deleted clip still starts, with an empty path.
    EXPECT_EQ(videoPath(999), QString());
}

TEST_F(MediaClipTest, LinksInsideTheProjectToFilesOutsideAreRefused)
{
    const QString outside = dir.write(QStringLiteral("elsewhere/secret.mp4"), "outside");
    const QString link = project + QStringLiteral("/resources/link.mp4");
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/resources")));
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_EQ(videoPath(addClip(link, false)), QString());
    // A link to a file inside the project is that file.
    const QString inside = dir.write(QStringLiteral("project/resources/clip.mp4"), "inside");
    const QString innerLink = project + QStringLiteral("/resources/inner.mp4");
    ASSERT_TRUE(QFile::link(inside, innerLink));
    EXPECT_FALSE(videoPath(addClip(innerLink, false)).isEmpty());
}

TEST(MediaPlayerInitParams, TextTimeline)
{
    TimelineElParameters p;
    auto& text = makeElement<DynamicTextParameters>(p, 208);
    text.textSlot = 7;
    text.baseColour = RGBData(1, 1, 1);
    text.textColour = RGBData(2, 2, 2);
    auto r = build<TextMediaPlayerInitParams>(p, 100, 64, 32, 42);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timelineId, 42);
    EXPECT_EQ(r->textSelector, 7);
    EXPECT_EQ(r->textColour, text.baseColour);      // colour A
    EXPECT_EQ(r->backgroundColour, text.textColour); // colour B
    // Played by something other than a timeline (a static scene): no timeline.
    auto scene = buildMediaInitParams({208, 100, &p}, 64, 32, static_cast<const PlaybackBase*>(nullptr), -1);
    EXPECT_EQ(static_cast<const TextMediaPlayerInitParams&>(*scene).timelineId, -1);
}

} // namespace
