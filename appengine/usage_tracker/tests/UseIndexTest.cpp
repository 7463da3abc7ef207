// Object uses, fixture and pixture filing, pixture numbers and groups, and the trigger, script
// and IO module indexes, in a real project database.

#include "UsageTestSupport.h"

#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"

#include <gtest/gtest.h>

namespace {

using UsageTest::UsageDatabase;

qint32 featureUses(qint32 feature)
{
    return UsageTracker::committedRecord<GuiFeatureUsage>()->useCount(feature);
}

class UseIndex : public UsageDatabase {};

TEST_F(UseIndex, UsersAreFiledOncePerEntryAndKeptApartByArray)
{
    edit([] {
        UsageTracker::addUse(14, 3, 18, 9);
        UsageTracker::addUse(14, 3, 18, 9); // the same user again
        UsageTracker::addUse(5, 2, 18, 4);   // an action uses group 2
        UsageTracker::addUse(5, 2, 5, 6);    // group 6 holds group 2
        UsageTracker::addUse(14, 0xFFFFFFFF, 18, 1); // an action without a timeline
        UsageTracker::addUse(30, 1, 18, 1);  // not an array whose users are filed
        UsageTracker::removeUse(6, 8, 16, 1); // never filed
    });
    EXPECT_EQ(*UsageTracker::usersOf(14, 3, 18), Usage::IdSet{9});
    EXPECT_EQ(*UsageTracker::usersOf(5, 2, 18), Usage::IdSet{4});
    EXPECT_EQ(*UsageTracker::usersOf(5, 2, 5), Usage::IdSet{6});
    EXPECT_TRUE(UsageTracker::usersOf(30, 1, 18).empty());
    EXPECT_TRUE(UsageTracker::isUsed(5, 2));
    EXPECT_FALSE(UsageTracker::isUsed(30, 1));
    EXPECT_TRUE(UsageTracker::committedRecord<StaticSceneUsage>()->users.entries().empty());

    edit([] { UsageTracker::removeUse(14, 3, 18, 9); });
    EXPECT_TRUE(UsageTracker::usersOf(14, 3, 18).empty());
    EXPECT_FALSE(UsageTracker::isUsed(14, 3));
    EXPECT_TRUE(UsageTracker::committedRecord<TimelineUsage>()->users.entries().empty());
    edit([] { UsageTracker::removeUse(5, 2, 18, 4); });
    EXPECT_TRUE(UsageTracker::isUsed(5, 2)); // the group user remains
}

TEST_F(UseIndex, AnEditSeesItsOwnRemovalsAndARollbackUndoesThem)
{
    edit([] {
        UsageTracker::addUse(14, 3, 16, 1);
        UsageTracker::addUse(54, 2, 16, 1);
    });
    const auto held = UsageTracker::usersOf(54, 2, 16);
    {
        Archive::EditTransaction t;
        UsageTracker::removeUse(14, 3, 16, 1);
        UsageTracker::removeUse(54, 2, 16, 1);
        EXPECT_TRUE(UsageTracker::usersOf(14, 3, 16).empty());
        // Playback groups are read in context like every other kind.
        EXPECT_TRUE(UsageTracker::usersOf(54, 2, 16).empty());
        EXPECT_FALSE(UsageTracker::isUsed(54, 2));
    } // rolled back
    EXPECT_EQ(*UsageTracker::usersOf(14, 3, 16), Usage::IdSet{1});
    EXPECT_TRUE(UsageTracker::isUsed(54, 2));
    EXPECT_EQ(*held, Usage::IdSet{1});
}

TEST_F(UseIndex, FixturesAndPixturesFileAsUsersOfTheirModels)
{
    const quint32 model = addModel(ModelTest::barModel(2));
    const quint32 f = addFixture(model);
    Fixture fx = *fixture(f); // a copy has no object id of its own
    fx.objectId = f;
    fx.setUserNumber(12);
    fx.addRdmUid(0x1234);
    fx.setDaliDeviceKind(0);
    edit([&] { UsageTracker::addFixture(fx); });
    EXPECT_EQ(*UsageTracker::usersOf(34, model, 2), Usage::IdSet{f});
    EXPECT_EQ(UsageTracker::fixtureWithNumber(12), qint32(f));
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(0x1234), qint32(f));
    EXPECT_EQ(featureUses(5), 1);

    PixtureContainer container(1000);
    Pixture p;
    p.modelIndex = quint16(model);
    p.setNumber(4);
    const FixtureModel* m = get<FixtureModel>(FixtureModel::ArrayId, model).get();
    container.addPixture(0, p, m);
    p.setNumber(9);
    container.addPixture(3, p, m);
    container.objectId = 2;
    edit([&] { UsageTracker::addPixtureContainer(container); });
    EXPECT_EQ(*UsageTracker::usersOf(34, model, 98), (Usage::IdSet{2, 770}));
    EXPECT_EQ(UsageTracker::pixtureWithNumber(9, 2), 770);
    EXPECT_EQ(UsageTracker::numberOfPixture(2), 4);
    EXPECT_EQ(UsageTracker::nextPixtureByNumber(770), 0);
    EXPECT_EQ(UsageTracker::previousPixtureByNumber(2), 3);
    EXPECT_EQ(UsageTracker::numberPool(98, 2)->capacity(), 512001u);
    EXPECT_FALSE(UsageTracker::isNumberFree(98, 9, 2));

    // A second pixture with a taken number is not indexed, and removing it leaves the number
    // taken by the first.
    edit([] {
        UsageTracker::addPixtureNumber(9, (5 << 8) | 2);
        UsageTracker::removePixtureNumber(9, (5 << 8) | 2);
    });
    EXPECT_EQ(UsageTracker::pixtureWithNumber(9, 2), 770);
    EXPECT_FALSE(UsageTracker::isNumberFree(98, 9, 2));

    // A container id of 300 files its pixtures with 255 in the key's low byte.
    container.objectId = 300;
    edit([&] { UsageTracker::addPixtureContainer(container); });
    EXPECT_TRUE(UsageTracker::usersOf(34, model, 98)->contains(255));

    edit([&] {
        container.objectId = 2;
        UsageTracker::removePixtureContainer(container);
        container.objectId = 300;
        UsageTracker::removePixtureContainer(container);
        UsageTracker::removeFixture(fx);
    });
    EXPECT_FALSE(UsageTracker::isUsed(34, model));
    EXPECT_EQ(UsageTracker::fixtureWithNumber(12), -1);
    EXPECT_EQ(UsageTracker::fixtureWithRdmUid(0x1234), -1);
    EXPECT_FALSE(UsageTracker::numberPool(98, 2));
    EXPECT_EQ(featureUses(5), 0);
}

TEST_F(UseIndex, NumberNavigationWraps)
{
    edit([] {
        UsageTracker::claimNumber(2, 7, true, 20);
        UsageTracker::claimNumber(2, 3, true, 21);
        UsageTracker::claimNumber(2, 9, true, 22);
    });
    EXPECT_EQ(UsageTracker::nextByNumber(2, 22), 21);
    EXPECT_EQ(UsageTracker::nextByNumber(2, 21), 20);
    EXPECT_EQ(UsageTracker::nextByNumber(2, 0xFFFFFFFF), 21);
    EXPECT_EQ(UsageTracker::previousByNumber(2, 0xFFFFFFFF), 22);
    EXPECT_EQ(UsageTracker::previousByNumber(2, 21), 22);
    EXPECT_EQ(UsageTracker::nextByNumber(2, 99), -1);
    EXPECT_EQ(UsageTracker::nextByNumber(5, 22), -1);
    EXPECT_EQ(UsageTracker::nextByNumber(48, 0xFFFFFFFF), -1);
}

TEST_F(UseIndex, PixtureGroupMemberships)
{
    PixtureGroup group;
    group.objectId = 4;
    group.containerId = 3;
    group.id.setUserNumber(5);
    group.members = {1, 2, 2};
    edit([&] { UsageTracker::addPixtureGroup(group); });
    EXPECT_FALSE(UsageTracker::isNumberFree(44, 5, 3));
    EXPECT_TRUE(UsageTracker::pixtureGroupsOf(3)->test(4));
    EXPECT_TRUE(UsageTracker::groupsOfPixture(UsageTracker::makePixtureKey(2, 3))->test(4));

    const quint32 key = UsageTracker::makePixtureKey(7, 3);
    edit([&] { UsageTracker::setPixtureGroupMembership(key, 4500, true); });
    EXPECT_EQ(UsageTracker::groupsOfPixture(key)->size(), 4501u);
    edit([&] {
        UsageTracker::setPixtureGroupMembership(key, 4500, false);
        UsageTracker::removePixtureGroup(group);
    });
    EXPECT_TRUE(UsageTracker::groupsOfPixture(key).empty());
    EXPECT_TRUE(UsageTracker::groupsOfPixture(UsageTracker::makePixtureKey(1, 3)).empty());
    EXPECT_TRUE(UsageTracker::isNumberFree(44, 5, 3));
    EXPECT_EQ(UsageTracker::makePixtureKey(0x1000000, 300), 0xFFFFFFFFu);
}

// ---- Triggers, scripts and IO modules

TEST_F(UseIndex, ControllerAssignments)
{
    edit([] {
        UsageTracker::assignController(-2, 16, 1); // all controllers: nothing
        UsageTracker::assignController(-4, 16, 2); // the network primary: filed, not counted
        UsageTracker::assignController(7, 16, 3);
        UsageTracker::assignController(7, 16, 3); // counted twice, filed once
        UsageTracker::assignController(7, 18, 4);
        UsageTracker::assignConditionController(7, 3);
    });
    EXPECT_EQ(featureUses(31), 4);
    EXPECT_TRUE(UsageTracker::triggersUsing(-2, 16).empty());
    EXPECT_EQ(UsageTracker::triggersUsing(-4, 16), Usage::IdSet{2});
    EXPECT_EQ(UsageTracker::triggersUsing(7, 16), Usage::IdSet{3});
    EXPECT_EQ(UsageTracker::triggersUsing(7, 18), Usage::IdSet{4});
    EXPECT_TRUE(UsageTracker::triggersUsing(7, 17).empty());
    EXPECT_EQ(UsageTracker::triggersWithConditionsOn(7), Usage::IdSet{3});
    EXPECT_TRUE(UsageTracker::committedRecord<TriggerUsage>()->triggerControllers.size() == 2);

    edit([] {
        UsageTracker::unassignController(7, 16, 3);
        UsageTracker::unassignController(7, 16, 3);
        UsageTracker::unassignController(7, 18, 4);
        UsageTracker::unassignConditionController(7, 3);
    });
    EXPECT_EQ(featureUses(31), 0);
    EXPECT_TRUE(UsageTracker::triggersUsing(7, 16).empty());
    EXPECT_TRUE(UsageTracker::committedRecord<TriggerUsage>()->triggerControllers.contains(7));
}

TEST_F(UseIndex, ScriptNumbersAndIoModules)
{
    edit([] {
        UsageTracker::editRecord<TriggerScriptUsage>()->nextNumber.set(5);
        EXPECT_EQ(UsageTracker::nextTriggerScriptNumber(), 5u);
        EXPECT_EQ(UsageTracker::nextTriggerScriptNumber(), 6u);
    });
    {
        Archive::EditTransaction t;
        EXPECT_EQ(UsageTracker::nextTriggerScriptNumber(), 7u);
    } // rolled back with its edit
    edit([] { EXPECT_EQ(UsageTracker::nextTriggerScriptNumber(), 7u); });

    const QUuid uuid = QUuid::createUuid();
    edit([&] {
        UsageTracker::addIoModule(1, uuid);
        UsageTracker::addIoModule(2, uuid); // the second overwrites
        UsageTracker::addIoModule(3, UsageTracker::advatekPixLiteModule());
    });
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(uuid), 2);
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(QUuid::createUuid()), -1);
    EXPECT_EQ(featureUses(51), 1);
    edit([&] {
        UsageTracker::removeIoModule(uuid);
        UsageTracker::removeIoModule(UsageTracker::advatekPixLiteModule());
    });
    EXPECT_EQ(UsageTracker::ioModuleWithUuid(uuid), -1);
    EXPECT_EQ(featureUses(51), 0);

    EXPECT_FALSE(UsageTracker::canAddIoModuleInstance(2)); // no pool
    edit([] {
        for (int i = 0; i < 256; ++i)
            UsageTracker::allocateNumber(41, 2);
    });
    EXPECT_FALSE(UsageTracker::canAddIoModuleInstance(2));
    edit([] { UsageTracker::releaseNumber(41, 100, 2); });
    EXPECT_TRUE(UsageTracker::canAddIoModuleInstance(2));
}

} // namespace
