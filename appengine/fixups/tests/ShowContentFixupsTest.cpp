#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "programming/Timeline.h"
#include "programming/StaticScene.h"
#include "programming/Trigger.h"

using namespace FixupTest;

namespace {

class ShowContentFixupsTest : public ProjectFixture {
protected:
    quint32 addFixture(quint8 subUnit)
    {
        auto* fixture = new Fixture();
        fixture->setDaliDeviceKind(subUnit);
        return add(Fixture::ArrayId, fixture);
    }
    static FixOrGroupKey oldSubUnitKey(quint16 fixture, quint8 subUnit, quint8 junk)
    {
        return FixOrGroupKey(FixOrGroupKey::daliFixture(fixture, subUnit).value | quint64(junk) << 40);
    }
    quint32 addTimeline(std::vector<FixOrGroupKey> rows)
    {
        auto* timeline = new Timeline();
        timeline->setLength(60000);
        TimelineEl element;
        for (FixOrGroupKey key : rows)
            element.linkedRows.insert(key);
        ChangeKeys keys;
        timeline->addElement(element, 0, 1000, 0, 0, 0xFFFFFFFFu, TimelineFragment::NoFrameArray, keys);
        return add(Timeline::ArrayId, timeline);
    }
};

TEST_F(ShowContentFixupsTest, GroupSubUnitKeysTakeTheirCurrentFormInPlaceBelow150)
{
    const quint32 dali = addFixture(2);
    const FixOrGroupKey deleted = FixOrGroupKey::daliFixture(700, 4);
    const FixOrGroupKey wrongByte = oldSubUnitKey(quint16(dali), 9, 0x33);
    const FixOrGroupKey sound = FixOrGroupKey::daliFixture(quint16(dali), 2);
    const auto makeGroup = [&](quint32 wanted) {
        auto* group = new Group();
        for (FixOrGroupKey key : {FixOrGroupKey::group(0), deleted, wrongByte, sound})
            group->insertKey(key);
        return add(Group::ArrayId, group, wanted);
    };
    const quint32 early = makeGroup(10);
    open(149);
    const quint32 late = makeGroup(11);
    open(150);

    const std::vector<FixOrGroupKey> upgraded{FixOrGroupKey::group(0), FixOrGroupKey::daliFixture(700, 255), sound, sound};
    EXPECT_EQ(get<Group>(Group::ArrayId, early)->members(), upgraded);
    const std::vector<FixOrGroupKey> untouched{FixOrGroupKey::group(0), deleted, wrongByte, sound};
    EXPECT_EQ(get<Group>(Group::ArrayId, late)->members(), untouched);
}

TEST_F(ShowContentFixupsTest, OnlyTimelinesWhoseRowKeysChangeEnterTheRepairLog)
{
    const quint32 dali = addFixture(3);
    const quint32 changed = addTimeline({FixOrGroupKey::fixture(1), oldSubUnitKey(quint16(dali), 3, 0x7F)});
    const quint32 sound = addTimeline({FixOrGroupKey::daliFixture(quint16(dali), 3)});

    const LoadRepairLog log = open(149);

    EXPECT_EQ(log.linkedRowChanges.count(changed), 1u);
    EXPECT_FALSE(log.linkedRowChanges.at(changed).empty());
    EXPECT_EQ(log.linkedRowChanges.count(sound), 0u);
    const auto timeline = get<Timeline>(Timeline::ArrayId, changed);
    ASSERT_FALSE(timeline->elements().empty());
    const auto& rows = timeline->elements().begin()->getTimelineEl().linkedRows;
    EXPECT_EQ(rows, (std::set<FixOrGroupKey>{FixOrGroupKey::fixture(1), FixOrGroupKey::daliFixture(quint16(dali), 3)}));
}

TEST_F(ShowContentFixupsTest, TriggersOwnTheirConditionsAndLoseMissingOnesBelow154)
{
    auto* condition = new TriggerCondition();
    condition->setTriggerId(77);
    const quint32 foreign = add(TriggerCondition::ArrayId, condition);
    auto* action = new TriggerAction();
    const quint32 orphan = add(TriggerAction::ArrayId, action);
    auto* trigger = new Trigger();
    for (quint32 id : {888u, foreign, 889u})
        trigger->insertConditionId(id, -1);
    for (quint32 id : {orphan, 890u})
        trigger->insertActionId(id, -1);
    const quint32 id = add(Trigger::ArrayId, trigger);

    open(153);

    const auto stored = get<Trigger>(Trigger::ArrayId, id);
    EXPECT_EQ(stored->getConditionIds(), std::vector<quint32>{foreign});
    EXPECT_EQ(stored->getActionIds(), std::vector<quint32>{orphan});
    EXPECT_EQ(get<TriggerCondition>(TriggerCondition::ArrayId, foreign)->triggerId(), id);
    EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, orphan)->triggerId(), id);
}

TEST_F(ShowContentFixupsTest, ReleaseActionsGetAModeAKnownKindAndAnExistingGroupOnEveryLoad)
{
    open(CurrentStreamVersion);
    auto* playback = new PlaybackGroup();
    const quint32 kept = add(PlaybackGroup::ArrayId, playback);
    struct Case {
        qint32 type;
        quint8 flags;
        qint32 group;
        quint8 wantFlags;
        qint32 wantGroup;
    };
    const std::vector<Case> cases = {
        {0, 0x00, -1, 0x01, -1},
        {41, 0x00, -1, 0x02, -1},
        {0, 0x14, -1, 0x11, -1},
        {0, 0xE8, -1, 0x09, -1}, // kind 2, mode 0: bits 5-7 cleared
        {0, 0x11, 4000, 0x11, -1},
        {41, 0x12, qint32(kept), 0x12, qint32(kept)},
    };
    std::vector<quint32> ids;
    for (const Case& c : cases)
    {
        TriggerActionData data;
        data.setType(c.type);
        data.getReleaseParameters()->flags = c.flags;
        data.getReleaseParameters()->group = c.group;
        auto* action = new TriggerAction();
        action->setActionData(data);
        ids.push_back(add(TriggerAction::ArrayId, action));
    }

    open(CurrentStreamVersion);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto* release = get<TriggerAction>(TriggerAction::ArrayId, ids[i])->actionData().getReleaseParameters();
        EXPECT_EQ(release->flags, cases[i].wantFlags) << i;
        EXPECT_EQ(release->group, cases[i].wantGroup) << i;
    }
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
}

TEST_F(ShowContentFixupsTest, RemoteDeviceActionsLoseTheirDeviceNumberOnTheAffectedVersions)
{
    struct Case {
        quint16 version;
        quint8 deviceType;
        quint16 want;
    };
    const std::vector<Case> cases = {
        {622, 106, 0xFFFF}, {650, 106, 0xFFFF}, {686, 106, 0xFFFF},
        {623, 106, 7},      {660, 106, 7},      {622, 116, 7},
    };
    for (const Case& c : cases) {
        TriggerActionData data;
        data.setType(TriggerActionData::SetTouchPage);
        data.device = RDKey{c.deviceType, 1};
        *data.remoteDeviceNumberVariable() = 7;
        auto* action = new TriggerAction();
        action->setActionData(data);
        const quint32 id = add(TriggerAction::ArrayId, action);
        open(c.version);
        EXPECT_EQ(get<TriggerAction>(TriggerAction::ArrayId, id)->actionData().getRemoteDeviceRef(), c.want)
            << c.version << " " << int(c.deviceType);
    }
}

} // namespace
