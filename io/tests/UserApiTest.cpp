// The user API on a real project database and the process's playback engine (not running, so
// every request acts at once): what reaches the engine and the audit line a user reads.

#include "io/TextGenerator.h"
#include "io/UserApi.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"

#include "model/fixtures/tests/ProjectTestSupport.h"
#include "programming/Curves.h"
#include "programming/DynamicText.h"
#include "playback/EngineActivation.h"

#include <gtest/gtest.h>

#include <climits>

using namespace EngineTest;
using namespace UserApi;

namespace {

const Caller Script = ScriptApiCaller{};

TEST(UserApiText, CallerPrefixes)
{
    EXPECT_EQ(callerPrefix(Script), "Script API: ");
    EXPECT_EQ(markedCallerPrefix(Script), "Script API*: ");
    EXPECT_EQ(callerPrefix(WebApiCaller{}), "Web API: ");
    EXPECT_EQ(callerPrefix(WebApiCaller{"kiosk1"}), "Web API (kiosk1): ");
    EXPECT_EQ(markedCallerPrefix(WebApiCaller{"kiosk1"}), "Web API* (kiosk1): ");
    EXPECT_EQ(callerPrefix(RemoteSiteCaller{}), "ACTION Remote Site: ");
    EXPECT_EQ(callerPrefix(TouchscreenCaller{}), "Touch: ");
    EXPECT_EQ(callerPrefix(SimpleEthernetApiCaller{}), "Ethernet API: ");
    EXPECT_EQ(callerPrefix(MobileAppCaller{}), "Mobile: ");
    EXPECT_EQ(markedCallerPrefix(MobileAppCaller{}), "");
}

TEST(UserApiText, FadeAndDelaySuffixes)
{
    const struct {
        qint32 fade, delay;
        const char* text;
    } cases[] = {
        {0, 0, ""},
        {0, 150, " after 1.50s delay"},
        {INT_MAX, 0, " in default time"},
        {250, 0, " in 2.50s"},
        {INT_MAX, 5, " in default time after 0.05s delay"},
        {100, 200, " in 1.00s after 2.00s delay"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFadeDelay(c.fade, c.delay), QByteArray(c.text)) << c.fade << " " << c.delay;
}

TEST(UserApiText, EncodedLevels)
{
    EXPECT_EQ(decodeLevel(OverrideRequest::Unset), -1);
    EXPECT_EQ(decodeLevel(255), 65536);
    EXPECT_EQ(decodeLevel(1), 257);
    EXPECT_EQ(decodeLevel(0), 0);
    EXPECT_EQ(decodeLevel(OverrideRequest::SixteenBitFlag | 32768), 32769);
    EXPECT_EQ(decodeLevel(OverrideRequest::SixteenBitFlag | 65535), 65536);
    EXPECT_EQ(decodeLevel(OverrideRequest::ReleaseFlag), -2);
    // Negative wins over the flags; bits above those read are ignored.
    EXPECT_EQ(decodeLevel(qint32(0x80000000u | OverrideRequest::ReleaseFlag)), -1);
    EXPECT_EQ(decodeLevel(0x1000 | 10), decodeLevel(10));
}

TEST(UserApiText, OverrideTargetsAndOutcomes)
{
    EXPECT_EQ(describeOverrideTarget(OverrideKind::Fixture, 12), "fixture 12");
    EXPECT_EQ(describeOverrideTarget(OverrideKind::Group, 3), "group 3");
    EXPECT_EQ(describeOverrideTarget(OverrideKind::Fixture, 0), "fixtures");
    EXPECT_EQ(describeOverrideTarget(OverrideKind::Space, 0), "spaces");

    OverrideData rgb;
    rgb.red = decodeLevel(255);
    rgb.green = decodeLevel(0);
    rgb.blue = decodeLevel(128);
    rgb.fade = 100;
    EXPECT_EQ(describeOverride(OverrideKind::Fixture, 12, rgb), "Set RGB override on fixture 12 to 255, 0, 128 in 1.00s");

    OverrideData ir;
    ir.intensity = decodeLevel(OverrideRequest::ReleaseFlag);
    ir.red = decodeLevel(10);
    EXPECT_EQ(describeOverride(OverrideKind::Group, 2, ir), "Set IR override on group 2 to x, 10 in default time");

    OverrideData green;
    green.green = decodeLevel(OverrideRequest::SixteenBitFlag | 32768);
    green.fade = 0;
    EXPECT_EQ(describeOverride(OverrideKind::Fixture, 1, green), "Set Green override on fixture 1 to 128 in 0.00s");

    OverrideData none;
    EXPECT_EQ(describeOverride(OverrideKind::Fixture, 1, none), "Set - override on fixture 1 to - in default time");
}

class UserApiTest : public EngineProjectTest {
protected:
    UserApiTest() : EngineProjectTest(true) {}

    void TearDown() override
    {
        TextGenerator::instance().clearSlots();
        EngineProjectTest::TearDown();
    }

    EngineHooks hooks() override
    {
        EngineHooks h = EngineProjectTest::hooks();
        h.applyOverride = [this](PlaybackBase&, const std::vector<quint32>& elements, OverrideData& data) {
            std::lock_guard<std::mutex> lock(recordMutex);
            records.push_back({elements, data});
        };
        return h;
    }

    quint32 addBarFixture(quint32 number)
    {
        if (model == Archive::INVALID_OBJECT)
            model = addModel(ModelTest::barModel(1));
        const quint32 f = addFixture(model);
        edit<Fixture>(Fixture::ArrayId, f, [number](Fixture& x) { x.setUserNumber(qint32(number)); });
        return f;
    }

    LogCapture log;
    quint32 model = Archive::INVALID_OBJECT;
    std::mutex recordMutex;
    std::vector<std::pair<std::vector<quint32>, OverrideData>> records;
};

TEST_F(UserApiTest, TimelineLinesNameTheTimelineAsItStands)
{
    const quint32 t = addTimeline(1, QStringLiteral("100% white"));
    engine.activate(QStringLiteral("/p"));
    startTimeline(qint32(t), 0, Script);
    EXPECT_TRUE(log.has("Script API: Start timeline 100% white")) << log.all();
    setTimelineRate(qint32(t), 98303, 0, Script);
    EXPECT_TRUE(log.has("Script API: Set timeline 100% white rate to 149%")) << log.all();
    setTimelineRate(qint32(t), 32768, 0, Script);
    EXPECT_TRUE(log.has("rate to 50%")) << log.all();
    setTimelinePosition(qint32(t), 0xFFFFFFFFu, 0, WebApiCaller{"kiosk1"});
    EXPECT_TRUE(log.has("Web API (kiosk1): Set timeline 100% white position to 42949672950 milliseconds")) << log.all();

    releaseTimeline(qint32(t), INT_MAX, 0, Script);
    releaseTimeline(qint32(t), 250, 0, Script);
    releaseTimeline(qint32(t), 0, 0, Script);
    EXPECT_TRUE(log.has("Script API: Release timeline 100% white in default time")) << log.all();
    EXPECT_TRUE(log.has("Script API: Release timeline 100% white in 2.50s")) << log.all();
    EXPECT_TRUE(log.has("Script API: Release timeline 100% white in 0.00s")) << log.all();

    setGroupFaderLevel(GroupFaderKey::group(1), 0, 98303, 0, 0, Script);
    EXPECT_TRUE(log.has("to 150%")) << log.all();
}

TEST_F(UserApiTest, ReleaseAllAndGroupNames)
{
    PlaybackGroup group;
    group.userObjectId = UserObjectId(3, QStringLiteral("Foyer"));
    const quint32 groupId = add(PlaybackGroup::ArrayId, group);
    addTimeline(1, QString(), groupId);
    engine.activate(QStringLiteral("/p"));

    const std::optional<GroupSelection> foyer = parseGroupName("!Foyer", Script);
    ASSERT_TRUE(foyer.has_value());
    EXPECT_EQ(foyer->group, qint32(groupId));
    EXPECT_TRUE(foyer->notInGroup);
    EXPECT_FALSE(parseGroupName("!Nowhere", Script).has_value());
    EXPECT_TRUE(log.has("Script API: Invalid group name specified [Nowhere]")) << log.all();
    EXPECT_FALSE(parseGroupName("!", Script).has_value());
    const std::optional<GroupSelection> none = parseGroupName(nullptr, Script);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->group, -1);

    releaseAll(0, 250, true, true, -1, false, Script);
    EXPECT_TRUE(log.has("Script API: Release all in 2.50s")) << log.all();
    releaseAll(0, INT_MAX, true, false, foyer->group, true, Script);
    EXPECT_TRUE(log.has("Script API: Release all timelines not in group Foyer in default time")) << log.all();
    releaseAll(0, 0, false, false, -1, false, Script);
    EXPECT_TRUE(log.has("Script API: Release all scenes in 0.00s")) << log.all();
}

TEST_F(UserApiTest, TimeSourcesAndBuses)
{
    const quint32 t = addTimeline(1, QStringLiteral("Show"));
    engine.activate(QStringLiteral("/p"));
    setTimelineTimeSource(qint32(t), 42, Script);
    EXPECT_TRUE(log.has("Script API: Set timeline Show to realtime source")) << log.all();
    log.clear();
    setTimelineTimeSource(qint32(t), 100, Script);
    EXPECT_TRUE(log.lines().empty()) << log.all();

    EXPECT_FALSE(setTimecodeBusEnabled(112, true, Script));
    EXPECT_TRUE(log.has("Script API: Unable to enable timecode bus - invalid bus 112")) << log.all();
    EXPECT_TRUE(setTimecodeBusEnabled(203, std::nullopt, Script));
    EXPECT_TRUE(log.has("Script API: Enable timecode bus 203")) << log.all();
    EXPECT_TRUE(engine.timeSources().isSourceEnabled(203));
}

TEST_F(UserApiTest, OverridesReachTheEngineAndTheLog)
{
    const quint32 f12 = addBarFixture(12);
    CrossfadePath path;
    path.name = QStringLiteral("Swoosh");
    const quint32 pathId = add(CurveArrays::CrossfadePaths, path);
    const quint32 emptyGroup = addGroupOf(3, {});
    engine.activate(QStringLiteral("/p"));
    run();

    OverrideRequest rgb;
    rgb.red = 255;
    rgb.green = 0;
    rgb.blue = 128;
    EXPECT_EQ(setOverride(f12, OverrideKind::Fixture, 12, rgb, 100, "sWOOSH", Script), Applied);
    EXPECT_TRUE(log.has("Script API: Set RGB override on fixture 12 to 255, 0, 128 in 1.00s")) << log.all();
    PlaybackAPI::sync();
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].second.red, 65536);
        EXPECT_EQ(records[0].second.blue, (128 * 65536 + 127) / 255);
        EXPECT_EQ(records[0].second.intensity, -1);
        EXPECT_EQ(records[0].second.path, qint32(pathId));
    }

    OverrideRequest red16;
    red16.red = OverrideRequest::SixteenBitFlag | 32768;
    EXPECT_EQ(setOverride(f12, OverrideKind::Fixture, 12, red16, INT_MAX, "Nothing", Script), Applied);
    EXPECT_TRUE(log.has("Script API: Set Red override on fixture 12 to 128 in default time")) << log.all();
    PlaybackAPI::sync();
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].second.red, 32769);
        EXPECT_EQ(records[1].second.path, -1);
    }

    EXPECT_EQ(setOverride(emptyGroup, OverrideKind::Group, 3, rgb, 0, nullptr, Script), NoFixturesLocallyPatched);
    EXPECT_TRUE(log.has("Script API: No fixtures locally patched while setting override for group 3")) << log.all();

    log.clear();
    boost::dynamic_bitset<> set(f12 + 1);
    set.set(f12);
    EXPECT_EQ(setOverride(set, OverrideKind::Group, 0, rgb, 0, nullptr, Script), UnsupportedTargetKind);
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(setOverride(set, OverrideKind::Fixture, 0, rgb, 0, nullptr, Script), Applied);
    EXPECT_TRUE(log.has("Script API: Set RGB override on fixtures to 255, 0, 128 in 0.00s")) << log.all();
}

TEST_F(UserApiTest, TextSlotsAreSetOnlyWhenTheyExist)
{
    TextGenerator::instance().setSlots({{QStringLiteral("Welcome"), QStringLiteral("Hi")},
                                        {QStringLiteral("time"), QStringLiteral("never")}});
    QString error;
    EXPECT_EQ(getTextSlot(QStringLiteral("Welcome"), error), QStringLiteral("Hi"));
    EXPECT_FALSE(getTextSlot(QStringLiteral("time"), error).has_value());
    EXPECT_EQ(error, QStringLiteral("Invalid text slot"));

    EXPECT_FALSE(setTextSlot(QStringLiteral("date"), QStringLiteral("x"), Script));
    EXPECT_TRUE(log.has("Script API: Unable to set read-only text slot")) << log.all();
    EXPECT_FALSE(setTextSlot(QStringLiteral("Gone %s"), QStringLiteral("x"), Script));
    EXPECT_TRUE(log.has("Script API: Unable to set invalid text slot Gone %s")) << log.all();
    EXPECT_FALSE(TextGenerator::instance().hasSlot(QStringLiteral("Gone %s")));

    EXPECT_TRUE(setTextSlot(QStringLiteral("Welcome"), QStringLiteral("100% %n"), WebApiCaller{"k%s"}));
    EXPECT_TRUE(log.has("Web API (k%s): Set text slot Welcome to '100% %n'")) << log.all();
    EXPECT_EQ(getTextSlot(QStringLiteral("Welcome"), error), QStringLiteral("100% %n"));
}

} // namespace

namespace {

class ProjectSlots : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        TextGenerator::instance().clearSlots();
        ModelTest::ProjectDatabase::TearDown();
    }
};

TEST_F(ProjectSlots, SlotsComeFromTheProjectsValues)
{
    TextGenerator::instance().setSlots({{QStringLiteral("Stale"), QStringLiteral("x")}});
    TextGenerator::instance().loadProjectSlots();
    EXPECT_FALSE(TextGenerator::instance().hasSlot(QStringLiteral("Stale")));

    TextSlotValues values;
    values.setValue(QStringLiteral("Menu"), QStringLiteral("Soup"));
    values.setValue(QStringLiteral("date"), QStringLiteral("never"));
    add(EngineArrays::Misc, values, EngineArrays::TextSlotValuesObject);
    TextGenerator::instance().loadProjectSlots();
    EXPECT_EQ(TextGenerator::instance().getSlotValue(QStringLiteral("Menu")), QStringLiteral("Soup"));
    EXPECT_FALSE(TextGenerator::instance().hasSlot(QStringLiteral("date")));
}

} // namespace
