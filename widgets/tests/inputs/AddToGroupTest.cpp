// The "Add to group" menu and the group insertion command over a real project: fixtures made
// from a fixture model, groups listed under the root group, the application's selection, the
// usage index built by the activation, the undo controller's stack and the real build queue
// with a recording worker.

#include "widgets/AddToGroupMenu.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/BrevixSelectionManager.h"
#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "commands/GroupCommands.h"
#include "commands/operations/GroupUsers.h"
#include "fixtures/PixtureGroup.h"
#include "model/Group.h"
#include "programming/Timeline.h"
#include "programming/TimelineEl.h"
#include "testsupport/TempDir.h"

#include <QtGui/QAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using M = BrevixSelectionManager;
using Keys = std::vector<FixOrGroupKey>;

IdBitset bitsOf(std::initializer_list<quint32> ids, std::size_t size = 60000)
{
    IdBitset b(size);
    for (quint32 id : ids)
        b.set(id);
    return b;
}

class AddToGroup : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        UndoController::instance().clear();
        M::instance().reset();
        model = addModel(ModelTest::barModel(4));
    }
    void TearDown() override
    {
        M::instance().reset();
        UndoController::instance().clear();
        UsageDatabase::TearDown();
    }

    // A group with the number and members, listed under the root group when topLevel.
    quint32 addGroup(quint32 id, const Keys& members, bool topLevel = true, bool manual = true)
    {
        Group g;
        g.setUserNumber(qint32(id));
        if (!manual)
            g.setFixtureModelKey(FixtureModelKey());
        for (FixOrGroupKey k : members)
            g.insertKey(k);
        add(Group::ArrayId, g, id);
        if (topLevel)
            rootMembers.push_back(FixOrGroupKey::group(quint16(id)));
        return id;
    }
    // The root group, then the usage index as the activation builds it.
    void activate()
    {
        Group root;
        root.setInternal();
        for (FixOrGroupKey k : rootMembers)
            root.insertKey(k);
        add(Group::ArrayId, root, 0);
        edit([] { UsageTracker::activateProject(); });
    }
    Keys members(quint32 groupId) { return getGroupObject(groupId)->members(); }
    std::vector<quint32> elementsOf(quint32 fixtureId) { return fixture(fixtureId)->getElementIds(); }

    struct Entry {
        QString text;
        bool enabled;
    };
    static std::vector<Entry> entries(const QMenu& menu)
    {
        std::vector<Entry> out;
        for (QAction* a : menu.actions())
            out.push_back({a->text(), a->isEnabled()});
        return out;
    }
    static QAction* entry(const QMenu& menu, const QString& text)
    {
        for (QAction* a : menu.actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    static QUndoStack& stack() { return UndoController::instance().stack(); }

    quint32 model = 0;
    Keys rootMembers;
};

TEST_F(AddToGroup, DaliFixtureInTheSelectionDisablesTheMenu)
{
    FixtureModel dali = ModelTest::barModel(1);
    dali.spec.modelClass = FixModelClassDali;
    const quint32 daliFixture = addFixture(addModel(dali));
    const quint32 plain = addFixture(model);
    addGroup(1, {});
    activate();

    M::instance().selectFixtures(bitsOf({daliFixture, plain}), M::Select);
    AddToGroupMenu mixed(1);
    EXPECT_FALSE(mixed.isEnabled());
    EXPECT_TRUE(mixed.actions().isEmpty());
    EXPECT_EQ(mixed.title(), QStringLiteral("Add to group"));

    M::instance().selectFixtures(bitsOf({plain}), M::Select | M::ClearFirst);
    AddToGroupMenu ordinary(1);
    EXPECT_TRUE(ordinary.isEnabled());
    EXPECT_EQ(ordinary.actions().size(), 1);
}

TEST_F(AddToGroup, WhichGroupsAreListedAndEnabled)
{
    const quint32 a = addFixture(model);
    const quint32 b = addFixture(model);
    addGroup(3, {FixOrGroupKey::fixture(quint16(a))});                       // holds the selection
    addGroup(4, {});                                                         // empty
    addGroup(5, {FixOrGroupKey::fixture(quint16(b))}, true, false);          // rule-based: not listed
    addGroup(6, {fixtureElementMemberKey(quint16(a), quint16(elementsOf(a)[0]))}); // one element only
    addGroup(7, {FixOrGroupKey::fixture(quint16(b))}, false);                // not top-level
    activate();

    M::instance().selectFixture(a, M::Select);
    AddToGroupMenu menu(1);
    const auto listed = entries(menu);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].text, QStringLiteral("3: Group 3"));
    EXPECT_FALSE(listed[0].enabled);
    EXPECT_TRUE(listed[1].enabled);
    EXPECT_TRUE(listed[2].enabled); // three of the fixture's elements lie outside group 6
    EXPECT_TRUE(menu.isEnabled());

    // The empty group with nothing selected: listed, enabled, and choosing it pushes nothing.
    M::instance().reset();
    AddToGroupMenu empty(1);
    ASSERT_TRUE(entry(empty, QStringLiteral("4: Group 4")));
    EXPECT_TRUE(entry(empty, QStringLiteral("4: Group 4"))->isEnabled());
    entry(empty, QStringLiteral("4: Group 4"))->trigger();
    EXPECT_EQ(stack().count(), 0);
}

TEST_F(AddToGroup, OnlyRuleBasedGroupsLeaveTheMenuDisabled)
{
    addGroup(2, {}, true, false);
    activate();
    AddToGroupMenu menu(1);
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(AddToGroup, PartialFixturesBecomeElementKeysWholeFixturesOneKey)
{
    const quint32 f = addFixture(model);
    const auto elements = elementsOf(f);
    ASSERT_EQ(elements.size(), 4u);
    addGroup(1, {});
    addGroup(2, {});
    activate();

    M::instance().selectFixtureElement(elements[2], M::Select);
    M::instance().selectFixtureElement(elements[0], M::Select);
    AddToGroupMenu partial(1);
    entry(partial, QStringLiteral("1: Group 1"))->trigger();
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit Group Contents"));
    // In selection order, each naming its fixture and element.
    EXPECT_EQ(members(1), (Keys{fixtureElementMemberKey(quint16(f), quint16(elements[2])),
                                fixtureElementMemberKey(quint16(f), quint16(elements[0]))}));

    M::instance().selectFixture(f, M::Select | M::ClearFirst);
    AddToGroupMenu whole(1);
    entry(whole, QStringLiteral("2: Group 2"))->trigger();
    EXPECT_EQ(members(2), Keys{FixOrGroupKey::fixture(quint16(f))});
    // Group 2 now holds the whole selection.
    AddToGroupMenu again(1);
    EXPECT_FALSE(entry(again, QStringLiteral("2: Group 2"))->isEnabled());
}

TEST_F(AddToGroup, CommandRefusesCyclesAndGroupsItCannotEdit)
{
    addGroup(10, {});
    addGroup(11, {}, false);
    addGroup(12, {FixOrGroupKey::group(10)}); // 12 holds 10
    addGroup(13, {}, true, false);            // fixture-model group
    activate();

    struct Case {
        quint32 group;
        Keys keys;
        bool accepted;
    };
    for (const Case& c : {Case{10, {FixOrGroupKey::group(10)}, false},   // itself
                          Case{10, {FixOrGroupKey::group(12)}, false},   // a group that holds it
                          Case{12, {FixOrGroupKey::group(10)}, false},   // already a member
                          Case{13, {FixOrGroupKey::fixture(1)}, false},  // not a member-list group
                          Case{99, {FixOrGroupKey::fixture(1)}, false},  // no such group
                          Case{10, {FixOrGroupKey(quint64(9))}, false},  // a kind groups never hold
                          Case{10, {FixOrGroupKey::group(11), FixOrGroupKey::group(12)}, true}}) {
        InsertKeysIntoGroupCommand command(c.group, c.keys, -1);
        EXPECT_EQ(command.prepare(), c.accepted) << "group " << c.group;
        if (c.accepted) {
            EXPECT_EQ(command.keys(), Keys{FixOrGroupKey::group(11)});
        }
    }

    // A sub-group added through the command is recorded as used by its new parent, and undo
    // takes that back.
    auto* command = new InsertKeysIntoGroupCommand(11, {FixOrGroupKey::group(12)}, -1);
    ASSERT_TRUE(command->prepare());
    stack().push(command);
    EXPECT_TRUE(UsageTracker::usersOf(Group::ArrayId, 12, Group::ArrayId)->contains(11));
    // Now 10 lies inside 11 through 12: 11 cannot go into 10.
    EXPECT_FALSE(InsertKeysIntoGroupCommand(10, {FixOrGroupKey::group(11)}, -1).prepare());
    stack().undo();
    EXPECT_FALSE(UsageTracker::usersOf(Group::ArrayId, 12, Group::ArrayId)->contains(11));
}

TEST_F(AddToGroup, UndoRemovesExactlyTheAddedKeysRedoPutsThemBackInPlace)
{
    const Keys earlier{FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(2), FixOrGroupKey::fixture(3)};
    addGroup(1, earlier);
    activate();
    // Fixture 2 is a member already: it is dropped, the others land consecutively at 1.
    auto* command = new InsertKeysIntoGroupCommand(
        1, {FixOrGroupKey::fixture(7), FixOrGroupKey::fixture(2), FixOrGroupKey::fixture(8)}, 1);
    ASSERT_TRUE(command->prepare());
    stack().push(command);
    const Keys inserted{FixOrGroupKey::fixture(1), FixOrGroupKey::fixture(7), FixOrGroupKey::fixture(8),
                        FixOrGroupKey::fixture(2), FixOrGroupKey::fixture(3)};
    EXPECT_EQ(members(1), inserted);
    stack().undo();
    EXPECT_EQ(members(1), earlier);
    stack().redo();
    EXPECT_EQ(members(1), inserted);

    // A position beyond the end appends.
    auto* beyond = new InsertKeysIntoGroupCommand(1, {FixOrGroupKey::fixture(9)}, 40);
    ASSERT_TRUE(beyond->prepare());
    stack().push(beyond);
    EXPECT_EQ(members(1).back(), FixOrGroupKey::fixture(9));
}

class GroupRebuilds : public AddToGroup {
protected:
    void SetUp() override
    {
        AddToGroup::SetUp();
        TimelineBuilder::initialise(dir.path(), 1);
        TimelineBuilder::setEntryHandler([this](quint32 target, const TimelineBuilder::QueueEntry& e,
                                                const TimelineBuilder::CancelFlag&) {
            std::lock_guard lock(mutex);
            worked.emplace_back(target, e.operation);
            return std::optional<TimelineBuilder::QueueEntry>();
        });
        TimelineBuilder::resume();
    }
    void TearDown() override
    {
        TimelineBuilder::shutdown();
        TimelineBuilder::setEntryHandler({});
        AddToGroup::TearDown();
    }
    // A timeline with one linkable element on the row, filed in the usage index.
    quint32 addTimeline(FixOrGroupKey row, quint32 frameArray)
    {
        Timeline timeline;
        timeline.setLength(100000);
        timeline.addRow();
        TimelineEl e;
        e.setType(15);
        e.linkedRows = {row};
        ChangeKeys keys;
        timeline.addElement(e, 1000, 3000, 0, 0, 0xFFFFFFFF, frameArray, keys);
        const quint32 id = add(Timeline::ArrayId, timeline);
        edit([id] {
            UsageTracker::fileTimelineElements(*Archive::ConstObjectPtr<Timeline>(Archive::getObject(Timeline::ArrayId, id)));
        });
        return id;
    }
    std::vector<std::pair<quint32, qint32>> takeWorked()
    {
        TimelineBuilder::waitUntilIdle();
        std::lock_guard lock(mutex);
        return std::exchange(worked, {});
    }

    TestSupport::TempDir dir;
    std::mutex mutex;
    std::vector<std::pair<quint32, qint32>> worked;
};

TEST_F(GroupRebuilds, TimelinesOfTheGroupAndOfGroupsHoldingItAreRebuiltOncePerCommit)
{
    addGroup(20, {});
    addGroup(21, {FixOrGroupKey::group(20)}); // holds 20
    addGroup(22, {});                        // unrelated
    const quint32 direct = addTimeline(FixOrGroupKey::group(20), 5);
    const quint32 outer = addTimeline(FixOrGroupKey::group(21), 6);
    const quint32 other = addTimeline(FixOrGroupKey::group(22), 7);
    activate();

    TimelineBuilder::OperationsMap marked;
    BrevixOperations::markGroupUsers(20, marked);
    EXPECT_EQ(marked.size(), 2u);
    EXPECT_TRUE(marked.count(direct) && marked.count(outer));
    EXPECT_FALSE(marked.count(other));
    EXPECT_TRUE(marked[direct].count(0x30000000u | 5u << 16)); // frame array 5, element 0

    auto* command = new InsertKeysIntoGroupCommand(20, {FixOrGroupKey::fixture(1)}, -1);
    ASSERT_TRUE(command->prepare());
    EXPECT_TRUE(takeWorked().empty()); // preparing queues nothing
    stack().push(command);
    const auto first = takeWorked();
    const auto targets = [](const std::vector<std::pair<quint32, qint32>>& w) {
        std::set<quint32> t;
        for (const auto& [target, op] : w)
            t.insert(target);
        return t;
    };
    const std::set<quint32> expected{TimelineBuilder::targetKey(direct, TimelineBuilder::TimelineTarget),
                                     TimelineBuilder::targetKey(outer, TimelineBuilder::TimelineTarget),
                                     TimelineBuilder::targetKey(5, TimelineBuilder::FrameArrayTarget),
                                     TimelineBuilder::targetKey(6, TimelineBuilder::FrameArrayTarget)};
    EXPECT_EQ(targets(first), expected);
    // One request per commit: undo and redo each queue the same work once more.
    stack().undo();
    EXPECT_EQ(targets(takeWorked()), expected);
    stack().redo();
    const auto third = takeWorked();
    EXPECT_EQ(third.size(), first.size());
    EXPECT_EQ(targets(third), expected);
}

} // namespace

namespace {

TEST_F(AddToGroup, PixtureKeysGoIntoTheirContainersGroupOnce)
{
    using Cmd = InsertPixturesIntoGroupCommand;
    // Byte layout: kind 11, container high byte first, the index in 24 bits high byte first.
    EXPECT_EQ(Cmd::pixtureMemberKey(3, 0x010203).value, 0x03020103000Bull);
    EXPECT_EQ(Cmd::containerOf(Cmd::pixtureMemberKey(255, 1)), 0xFFFFu); // above 254: none
    EXPECT_EQ(Cmd::indexOf(Cmd::pixtureMemberKey(3, 0x7FFFFFFF)), 0xFFFFFFu); // clamped

    PixtureGroup group;
    group.containerId = 3;
    group.members = {5};
    const quint32 id = add(PixtureGroup::ArrayId, group);
    activate();
    auto* command = new Cmd(id,
                            {Cmd::pixtureMemberKey(3, 5), Cmd::pixtureMemberKey(3, 7), Cmd::pixtureMemberKey(4, 8),
                             Cmd::pixtureMemberKey(3, 7), Cmd::pixtureMemberKey(3, 9)},
                            -1);
    ASSERT_TRUE(command->prepare());
    EXPECT_EQ(command->keys(), (Keys{Cmd::pixtureMemberKey(3, 7), Cmd::pixtureMemberKey(3, 9)}));
    stack().push(command);
    EXPECT_EQ(stack().text(0), QStringLiteral("Edit Group Contents"));
    const auto members = [id] {
        return Archive::ConstObjectPtr<PixtureGroup>(Archive::getObject(PixtureGroup::ArrayId, id))->members;
    };
    EXPECT_EQ(members(), (std::vector<quint32>{5, 7, 9}));
    stack().undo();
    EXPECT_EQ(members(), std::vector<quint32>{5});
    stack().redo();
    EXPECT_EQ(members(), (std::vector<quint32>{5, 7, 9}));
    EXPECT_FALSE(Cmd(id, {Cmd::pixtureMemberKey(3, 5)}, -1).prepare()); // nothing new
    EXPECT_FALSE(Cmd(999, {Cmd::pixtureMemberKey(3, 1)}, -1).prepare()); // no such group
}

} // namespace
