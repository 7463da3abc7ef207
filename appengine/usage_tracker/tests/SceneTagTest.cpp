// Fixture-model groups, DMX recordings by identity, content folders, and the scene, station and
// tag indexes, in a real project database with committed and rolled-back edits.

#include "UsageTestSupport.h"

#include "model/Tags.h"
#include "model/fixtures/FixtureModel.h"
#include "programming/StaticScene.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;

class GroupIndex : public UsageDatabase {};

TEST_F(GroupIndex, FixtureModelGroupCountsFollowTheFiledEntries)
{
    FixtureModel dali = ModelTest::barModel(1);
    dali.spec.modelClass = FixModelClassDali;
    const quint32 m = add(FixtureModel::ArrayId, dali);
    edit([&] { UsageTracker::addFixtureModel(*get<FixtureModel>(FixtureModel::ArrayId, m)); });
    const quint32 key = get<FixtureModel>(FixtureModel::ArrayId, m)->key().word();

    edit([&] {
        UsageTracker::addFixtureModelGroup(key, 3);
        UsageTracker::addFixtureModelGroup(key, 4); // the key is filed: nothing, not even a count
        UsageTracker::addFixtureModelGroup(0x1234, 5); // no such model: class 0
    });
    auto r = UsageTracker::committedRecord<GroupUsage>();
    EXPECT_EQ(UsageTracker::fixtureModelGroup(key), 3);
    EXPECT_EQ(r->daliClassCount, 1);
    EXPECT_EQ(r->otherClassCount, 1);
    EXPECT_EQ(r->modelGroups.at(0x1234).second, 0);

    // Removing the group that was never filed leaves the first group's entry and count.
    edit([&] { UsageTracker::removeFixtureModelGroup(key, 4); });
    EXPECT_EQ(UsageTracker::fixtureModelGroup(key), 3);
    EXPECT_TRUE(UsageTracker::hasDaliFixtureModelGroups());

    // Inside the edit the committed answer holds until the commit.
    {
        Archive::EditTransaction t;
        UsageTracker::removeFixtureModelGroup(key, 3);
        EXPECT_EQ(UsageTracker::fixtureModelGroup(key), -1);
        EXPECT_TRUE(UsageTracker::hasDaliFixtureModelGroups());
        t.commit();
    }
    EXPECT_FALSE(UsageTracker::hasDaliFixtureModelGroups());
    EXPECT_TRUE(UsageTracker::hasOtherFixtureModelGroups());
    edit([] { UsageTracker::removeFixtureModelGroup(0x1234, -1); });
    r = UsageTracker::committedRecord<GroupUsage>();
    EXPECT_EQ(r->otherClassCount, 0);
    EXPECT_EQ(r->daliClassCount, 0);
}

TEST_F(GroupIndex, DmxRecordingsByIdentity)
{
    const QUuid uuid = QUuid::createUuid();
    edit([&] {
        UsageTracker::addDmxRecording(uuid, 2);
        UsageTracker::addDmxRecording(uuid, 3); // the first recording keeps the entry
    });
    EXPECT_TRUE(UsageTracker::hasDmxRecording(uuid));
    EXPECT_EQ(UsageTracker::dmxRecordingWithUuid(uuid), 2);
    {
        Archive::EditTransaction t;
        UsageTracker::removeDmxRecording(uuid);
        EXPECT_FALSE(UsageTracker::hasDmxRecording(uuid)); // the edit sees its own change
        EXPECT_EQ(UsageTracker::dmxRecordingWithUuid(uuid), 2); // committed until the commit
        t.commit();
    }
    EXPECT_EQ(UsageTracker::dmxRecordingWithUuid(uuid), -1);
    EXPECT_EQ(UsageTracker::dmxRecordingWithUuid(QUuid::createUuid()), -1);
}

TEST_F(GroupIndex, FoldersOfContentObjects)
{
    edit([] {
        UsageTracker::setMediaClipFolder(9, 3);
        UsageTracker::setMediaClipFolder(9, 5);
        UsageTracker::clearStaticSceneFolder(4); // no entry: nothing
        UsageTracker::fileFolderContent(14, 1, 2); // timelines are not foldered
        UsageTracker::setCustomPresetFolder(9, 7);
    });
    EXPECT_EQ(UsageTracker::mediaClipFolder(9), 5);
    EXPECT_EQ(UsageTracker::customPresetFolder(9), 7);
    EXPECT_EQ(UsageTracker::staticSceneFolder(4), -1);
    const auto r = UsageTracker::committedRecord<ObjectFolderUsage>();
    EXPECT_EQ(r->mediaClipFolders.size(), 1u);
    EXPECT_TRUE(r->staticSceneFolders.empty());
    edit([] { UsageTracker::clearMediaClipFolder(9); });
    EXPECT_EQ(UsageTracker::mediaClipFolder(9), -1);
}

class TagIndex : public UsageDatabase {};

TEST_F(TagIndex, TagSetsTagsAndWeekdays)
{
    TagSet a;
    a.id.setUserNumber(4);
    a.objectId = 1;
    TagSet b;
    b.id.setUserNumber(5);
    b.objectId = 2;
    DaysOfWeekTag workdays;
    workdays.objectId = 10;
    workdays.setUserNumber(1);
    workdays.setDay(1, true);
    workdays.setDay(5, true);
    DaysOfWeekTag friday;
    friday.objectId = 11;
    friday.setUserNumber(2);
    friday.setDay(5, true);
    edit([&] {
        UsageTracker::addTagSet(a);
        UsageTracker::addTagSet(b);
        UsageTracker::addTag(workdays, 1);
        UsageTracker::addTag(friday, 1);
    });
    EXPECT_EQ(UsageTracker::tagSetTypeCount(TagSet::Base), 2);
    EXPECT_FALSE(UsageTracker::isNumberFree(46, 4, 0xFFFFFFFFu));
    EXPECT_FALSE(UsageTracker::isNumberFree(47, 2, 1));
    EXPECT_TRUE(UsageTracker::isNumberFree(47, 2, 2));
    EXPECT_EQ(UsageTracker::weekdayTag(1), 10);
    EXPECT_EQ(UsageTracker::weekdayTag(5), 11); // filed later: overwrites
    EXPECT_EQ(UsageTracker::weekdayTag(0), -1);
    EXPECT_EQ(UsageTracker::tagSetOfTag(11), 1);

    // Removing sets counts down to nothing and never below.
    edit([&] {
        UsageTracker::removeTagSet(a);
        UsageTracker::removeTagSet(b);
        UsageTracker::removeTagSet(b);
    });
    EXPECT_EQ(UsageTracker::tagSetTypeCount(TagSet::Base), 0);
    EXPECT_TRUE(UsageTracker::committedRecord<TagUsage>()->tagSetTypeCounts.empty());
    EXPECT_TRUE(UsageTracker::isNumberFree(46, 4, 0xFFFFFFFFu));

    edit([&] { UsageTracker::removeTag(friday); });
    EXPECT_EQ(UsageTracker::weekdayTag(5), -1);
    EXPECT_EQ(UsageTracker::tagSetOfTag(11), -1);
}

TEST_F(TagIndex, ScenesTheirTagsSpacesAndEvents)
{
    Scene scene;
    scene.objectId = 6;
    scene.setTag(3, true);
    scene.setTag(9, true);
    scene.location.reference = 2;
    edit([&] { UsageTracker::addScene(scene); });
    EXPECT_TRUE(UsageTracker::taggedObjects(3, 48)->test(6));
    EXPECT_TRUE(UsageTracker::taggedObjects(9, 48)->test(6));
    EXPECT_TRUE(UsageTracker::scenesInSpace(2)->test(6));
    EXPECT_TRUE(UsageTracker::eventsOfScene(6)->empty());

    edit([] {
        UsageTracker::addSceneEvent(70, 6);
        UsageTracker::addSceneEvent(3, 8); // not filed: nothing
    });
    EXPECT_TRUE(UsageTracker::eventsOfScene(6)->test(70));
    EXPECT_TRUE(UsageTracker::eventsOfScene(8)->empty());
    // Event -1 reports its assertion and changes nothing.
    const auto before = UsageTracker::committedRecord<SceneUsage>()->sceneEvents;
    edit([] { UsageTracker::addSceneEvent(-1, 6); });
    EXPECT_EQ(UsageTracker::committedRecord<SceneUsage>()->sceneEvents, before);

    edit([&] { UsageTracker::removeScene(scene); });
    EXPECT_FALSE(UsageTracker::taggedObjects(3, 48)->test(6));
    EXPECT_FALSE(UsageTracker::scenesInSpace(2)->test(6));
    EXPECT_TRUE(UsageTracker::committedRecord<SceneUsage>()->sceneEvents.empty());
}

TEST_F(TagIndex, StationPoolHoldsTwoHundredNumbers)
{
    edit([] {
        for (quint32 n = 1; n <= 200; ++n)
            UsageTracker::claimNumber(50, n, true, n + 1000);
        EXPECT_EQ(UsageTracker::allocateNumber(50, 5000), 0u);
    });
    EXPECT_EQ(UsageTracker::numberIndex(50)->numberOf(1200), 200u);
}

} // namespace
