#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/Group.h"
#include "model/fixtures/Fixture.h"
#include "programming/Timeline.h"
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

} // namespace
