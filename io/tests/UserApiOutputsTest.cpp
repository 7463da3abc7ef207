// The user API's output switch, flag jumps and group fader names on a real project database and
// the process's playback engine (not running, so requests act at once).

#include "io/UserApi.h"
#include "io/tests/LogCapture.h"

#include "playback/tests/EngineProjectSupport.h"

#include "model/ProjectSettings.h"

#include <gtest/gtest.h>

using namespace EngineTest;
using namespace UserApi;

namespace {

const Caller Script = ScriptApiCaller{};

class UserApiOutputsTest : public EngineProjectTest {
protected:
    UserApiOutputsTest() : EngineProjectTest(true) {}
    LogCapture log;
};

TEST_F(UserApiOutputsTest, OutputSwitchLogsTheProtocol)
{
    setOutputEnabled(Patch::ProtocolDmx, true, Script);
    setOutputEnabled(Patch::ProtocolSacn, false, WebApiCaller{"kiosk1"});
    setOutputEnabled(3, true, Script);
    EXPECT_TRUE(log.has("Script API: Disable DMX")) << log.all();
    EXPECT_TRUE(log.has("Web API (kiosk1): Enable sACN")) << log.all();
    EXPECT_TRUE(log.has("Script API: Disable Unknown")) << log.all();
    EXPECT_EQ(outputProtocolName(Patch::ProtocolKinet), QStringLiteral("KiNET"));
}

TEST_F(UserApiOutputsTest, FlagJumpGoesToTheEarliestFlagOfTheName)
{
    const quint32 t = addTimeline(1, QStringLiteral("50% show"));
    edit<Timeline>(Timeline::ArrayId, t, [](Timeline& timeline) {
        ChangeKeys keys;
        timeline.setLength(60000);
        const quint32 late = timeline.addFlag(12000, 1, keys);
        timeline.setFlagName(late, QStringLiteral("Chorus"));
        const quint32 early = timeline.addFlag(8000, 2, keys);
        timeline.setFlagName(early, QStringLiteral("Chorus"));
        const quint32 other = timeline.addFlag(1000, 3, keys);
        timeline.setFlagName(other, QStringLiteral("chorus"));
    });
    engine.activate(QStringLiteral("/p"));
    jumpToTimelineFlag(qint32(t), QStringLiteral("Chorus"), 0, Script);
    EXPECT_TRUE(log.has("Script API: Set timeline 50% show position to 8000 milliseconds")) << log.all();

    jumpToTimelineFlag(qint32(t), QStringLiteral("Verse %s"), 0, Script);
    EXPECT_TRUE(log.has("Script API: Failed to find flag \"Verse %s\" in timeline 50% show")) << log.all();

    log.clear();
    jumpToTimelineFlag(9999, QStringLiteral("Chorus"), 0, Script);
    jumpToTimelineFlag(-1, QStringLiteral("Chorus"), 0, Script);
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST_F(UserApiOutputsTest, GroupFaderKeysOfEveryKindHaveNames)
{
    Space foyer;
    foyer.setUserName(QStringLiteral("Foyer"));
    foyer.setUserNumber(4);
    const quint32 named = add(45, foyer);
    Space plain;
    plain.setUserNumber(9);
    const quint32 unnamed = add(45, plain);
    engine.activate(QStringLiteral("/p"));

    EXPECT_EQ(groupFaderKeyDisplayName(GroupFaderKey::contentTarget(0, 1)), QStringLiteral("Secondary"));
    EXPECT_EQ(groupFaderKeyDisplayName(GroupFaderKey::contentTarget(0, 255)), QStringLiteral("All Content Targets"));
    EXPECT_EQ(groupFaderKeyDisplayName(GroupFaderKey::space(quint8(named))), QStringLiteral("Foyer"));
    EXPECT_EQ(groupFaderKeyDisplayName(GroupFaderKey::space(quint8(unnamed))), QStringLiteral("Space 9"));
    EXPECT_EQ(groupFaderKeyDisplayName(GroupFaderKey{7}), QStringLiteral("Invalid GroupFaderKey"));

    setGroupFaderLevel(GroupFaderKey::contentTarget(0, 0), 0, 32768, 250, 0, Script);
    EXPECT_TRUE(log.has("Script API: Set content target Primary to 50% in 2.50s")) << log.all();
    setGroupFaderLevel(GroupFaderKey::space(quint8(named)), 0, 65536, 0, 0, Script);
    EXPECT_TRUE(log.has("Script API: Set space Foyer to 100%")) << log.all();
}

} // namespace
