// What timeline elements target and play: filing a real timeline as the activation does, and
// the element edits of the timeline commands moving references, targets and counts.

#include "UsageTestSupport.h"

#include "programming/ContentRecords.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"

#include <gtest/gtest.h>

namespace {

const FixOrGroupKey Group12 = makeRowKey(RowKind::Group, 12);
const FixOrGroupKey Audio2 = makeRowKey(RowKind::AudioOutput, 2);
const FixOrGroupKey Secondary2 = makeRowKey(RowKind::ContentTarget, 2, 1);
const FixOrGroupKey Matrix4 = makeRowKey(RowKind::PixelMatrix, 4);

TimelineEl element(qint32 type, std::set<FixOrGroupKey> rows)
{
    TimelineEl e;
    e.setType(type);
    e.linkedRows = std::move(rows);
    return e;
}

TimelineEl media(quint32 clip, std::set<FixOrGroupKey> rows)
{
    TimelineEl e = element(200, std::move(rows));
    e.parameters.record<MediaParameters>()->mediaClip = clip;
    return e;
}

TimelineEl text(qint32 font, const QString& content)
{
    TimelineEl e = element(208, {Matrix4});
    auto* p = e.parameters.record<DynamicTextParameters>();
    p->properties.font = font;
    p->text.setText(content);
    return e;
}

class TimelineIndex : public UsageTest::UsageDatabase {
protected:
    // Adds a timeline with the elements and files it, as the activation does; its id.
    quint32 fileTimeline(const std::vector<TimelineEl>& elements)
    {
        Timeline timeline;
        timeline.setLength(100000);
        timeline.addRow();
        ChangeKeys keys;
        int start = 0;
        for (const TimelineEl& e : elements) {
            timeline.addElement(e, start, start + 1000, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, keys);
            start += 1000;
        }
        const quint32 id = add(Timeline::ArrayId, timeline);
        edit([id] {
            UsageTracker::fileTimelineElements(*Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, id)));
        });
        return id;
    }
    std::vector<quint32> elementIds(quint32 timelineId)
    {
        std::vector<quint32> ids;
        Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, timelineId))->forEachElement([&](quint32 e) {
            ids.push_back(e);
        });
        return ids;
    }
    static std::map<qint32, qint32> uses() { return UsageTracker::committedRecord<GuiFeatureUsage>()->useCounts; }
};

TEST_F(TimelineIndex, ClipChangeMovesTheElementAndItsOutputs)
{
    const TimelineEl old = media(7, {Audio2, Group12});
    const quint32 t = fileTimeline({old});
    const quint32 e = elementIds(t).front();
    EXPECT_EQ(UsageTracker::mediaClipTimelineUsers(7)->at(t), Usage::ElementSet({e}));
    EXPECT_EQ(UsageTracker::mediaClipsForController(2), (std::set<std::pair<quint32, quint32>>{{7, 1}}));
    EXPECT_EQ(UsageTracker::elementsTargeting(Audio2.value, t).get(), Usage::ElementSet({e}));
    EXPECT_EQ(uses(), (std::map<qint32, qint32>{{32, 1}}));

    const TimelineEl moved = media(9, {Audio2, Group12});
    edit([&] { UsageTracker::updateElementListUsage(t, e, &old, &moved); });
    EXPECT_FALSE(UsageTracker::mediaClipTimelineUsers(7)->contains(t));
    EXPECT_FALSE(UsageTracker::isUsedByTimelines(7, 7));
    EXPECT_TRUE(UsageTracker::isUsedByTimelines(7, 9));
    EXPECT_EQ(UsageTracker::mediaClipTimelineUsers(9)->at(t), Usage::ElementSet({e}));
    // The controller's media list follows the edit; the feature is counted once.
    EXPECT_EQ(UsageTracker::mediaClipsForController(2), (std::set<std::pair<quint32, quint32>>{{9, 1}}));
    EXPECT_EQ(uses(), (std::map<qint32, qint32>{{32, 1}}));

    // Changing only the targets leaves the reference index alone.
    const auto before = UsageTracker::committedRecord<TimelineUsage>()->mediaClips;
    const TimelineEl retargeted = media(9, {Group12, makeRowKey(10, 2)});
    edit([&] { UsageTracker::updateElementListUsage(t, e, &moved, &retargeted); });
    EXPECT_EQ(UsageTracker::committedRecord<TimelineUsage>()->mediaClips, before);
    EXPECT_EQ(UsageTracker::mediaClipsForController(2), (std::set<std::pair<quint32, quint32>>{{9, 2}}));
    EXPECT_TRUE(uses().empty());

    // Deleting the element empties the clip's entry.
    edit([&] { UsageTracker::updateElementListUsage(t, e, &retargeted, nullptr); });
    EXPECT_FALSE(UsageTracker::isUsedByTimelines(7, 9));
    EXPECT_TRUE(UsageTracker::mediaClipsForController(2).empty());
}

TEST_F(TimelineIndex, GroupCountsFollowTargetUses)
{
    const quint32 t = fileTimeline({element(1, {Group12}), element(1, {Group12})});
    const auto ids = elementIds(t);
    EXPECT_EQ(UsageTracker::timelineGroupCounts()->at(t).at(12), 2);
    EXPECT_EQ(UsageTracker::timelineUsers(Group12.value)->at(t).size(), 2u);
    edit([&] { UsageTracker::updateTargetUse(Group12.value, t, ids[0], false); });
    EXPECT_FALSE(UsageTracker::timelineLacksGroup(t, 12));
    EXPECT_EQ(UsageTracker::timelineGroupCounts()->at(t).at(12), 1);
    edit([&] { UsageTracker::updateTargetUse(Group12.value, t, ids[1], false); });
    EXPECT_TRUE(UsageTracker::timelineLacksGroup(t, 12));
    EXPECT_TRUE(UsageTracker::timelineGroupCounts().empty());
    EXPECT_TRUE(UsageTracker::timelineUsers(Group12.value).empty());
    // Removing what is not there changes nothing.
    edit([&] { UsageTracker::updateTargetUse(Group12.value, t, ids[1], false); });
    EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->targets.empty());
}

TEST_F(TimelineIndex, FontlessTextIsFiledUnderNoFont)
{
    const TimelineEl fontless = text(-1, QStringLiteral("<Name> and <Name>"));
    const quint32 t = fileTimeline({fontless});
    const quint32 e = elementIds(t).front();
    EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->fonts.empty());
    EXPECT_EQ(UsageTracker::textSlotUses()->at(QStringLiteral("Name")), 2);

    const TimelineEl withFont = text(4, QStringLiteral("<Name>"));
    edit([&] { UsageTracker::updateElementListUsage(t, e, &fontless, &withFont); });
    EXPECT_TRUE(UsageTracker::isFontUsedByTimelines(4));
    EXPECT_EQ(UsageTracker::textSlotUses()->at(QStringLiteral("Name")), 1);
    edit([&] { UsageTracker::updateElementListUsage(t, e, &withFont, &fontless); });
    EXPECT_FALSE(UsageTracker::isFontUsedByTimelines(4));
    EXPECT_TRUE(UsageTracker::fontTimelineUsers(4).empty());
}

TEST_F(TimelineIndex, ElementFeaturesAreCountedOnceAndRemovedExactly)
{
    const TimelineEl e = media(3, {Audio2, Secondary2});
    const quint32 t = fileTimeline({e, element(14, {Group12}), element(205, {Matrix4})});
    EXPECT_EQ(uses(), (std::map<qint32, qint32>{{25, 1}, {26, 1}, {29, 1}, {32, 1}, {38, 1}}));
    EXPECT_EQ(UsageTracker::pixelMatrixLiveVideoUses().get(), (std::map<quint32, qint32>{{4, 1}}));
    const auto ids = elementIds(t);
    const TimelineEl liveVideo = element(205, {Matrix4});
    edit([&] {
        UsageTracker::updateElementListUsage(t, ids[0], &e, nullptr);
        UsageTracker::updateElementListUsage(t, ids[2], &liveVideo, nullptr);
    });
    // The element-type features belong to the commands' own steps.
    EXPECT_EQ(uses(), (std::map<qint32, qint32>{{29, 1}, {38, 1}}));
    EXPECT_TRUE(UsageTracker::pixelMatrixLiveVideoUses().empty());
}

TEST_F(TimelineIndex, ReferenceIndexesAndTheirQueries)
{
    TimelineEl dali = element(301, {});
    dali.parameters.record<DaliSceneParameters>()->scene = 3;
    TimelineEl scene = element(100, {Group12});
    scene.parameters.record<SceneParameters>()->scene = 6;
    scene.controllerTarget = 8; // placed on composition 8
    const quint32 t = fileTimeline({dali, scene});
    EXPECT_FALSE(UsageTracker::daliSceneTimelineUsers(3).empty());
    EXPECT_FALSE(UsageTracker::isUsedByTimelines(13, 3)); // DALI scenes and compositions have their own
    EXPECT_FALSE(UsageTracker::compositionTimelineUsers(8).empty());
    EXPECT_FALSE(UsageTracker::isUsedByTimelines(36, 8));
    EXPECT_TRUE(UsageTracker::isUsedByTimelines(6, 6));

    edit([&] {
        UsageTracker::updateElementReference(10, 2, t, 5, true);
        UsageTracker::updateElementReference(10, 2, t, 6, true);
        UsageTracker::updateElementReference(10, 2, t, 5, false);
    });
    EXPECT_EQ(UsageTracker::customPresetTimelineUsers(2)->at(t), Usage::ElementSet({6}));
    edit([&] { UsageTracker::updateElementReference(10, 2, t, 6, false); });
    EXPECT_FALSE(UsageTracker::isUsedByTimelines(10, 2));
    // The emptied entry stays but counts as unused.
    EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->customPresets.contains(2));

    // An array without a reference index is reported and changes nothing.
    const auto before = UsageTracker::committedRecord<TimelineUsage>();
    testing::internal::CaptureStderr();
    edit([&] { UsageTracker::updateElementReference(36, 8, t, 1, true); });
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("Trap: 'true' is TRUE"), std::string::npos) << reported;
    EXPECT_EQ(UsageTracker::committedRecord<TimelineUsage>().get(), before.get());
}

TEST_F(TimelineIndex, TimeSources)
{
    edit([] {
        UsageTracker::setTimelineTimeSource(100, 3, true);
        UsageTracker::setTimelineTimeSource(100, 999, true);
        UsageTracker::setTimelineTimeSource(100, 1000, true); // past the set: ignored
        UsageTracker::setTimelineTimeSource(201, 1000, false);
    });
    const Usage::Bits bits = UsageTracker::timelinesOfTimeSource(100);
    EXPECT_EQ(bits.size(), 1000u);
    EXPECT_EQ(bits.count(), 2u);
    EXPECT_TRUE(bits.test(999));
    EXPECT_TRUE(UsageTracker::timelinesOfTimeSource(201).empty());
    edit([] { UsageTracker::setTimelineTimeSource(100, 3, false); });
    EXPECT_EQ(UsageTracker::timelinesOfTimeSource(100).count(), 1u);
}

} // namespace
