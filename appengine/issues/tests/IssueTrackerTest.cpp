// The issue tracker on a real project database: batching on the real 2000 ms timer, deletions and
// type changes that act at once, the "Project Features" issue, the titles, the node, patch and
// media reactions, the notices across closing, and checks that fail or mark more work.

#include "appengine/issues/IssueTracker.h"
#include "appengine/issues/NodeStatusSource.h"
#include "media/library/MediaMetaDataProvider.h"

#include "appengine/usage_tracker/tests/UsageTestSupport.h"
#include "interface/InterfaceConfiguration.h"
#include "interface/InterfaceControl.h"
#include "interface/InterfacePage.h"
#include "model/GuiFeatures.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "model/RemoteDevice.h"
#include "programming/FontData.h"
#include "programming/Trigger.h"
#include "util/TriggerTypeNames.h"

#include <QtGui/QAction>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records every publication of a tracker; wait() runs the event loop until the next one.
class Publications {
public:
    struct Entry {
        IssueIdSets added, changed, removed;
    };
    explicit Publications(AbstractIssueTracker* tracker)
        : m_tracker(tracker)
    {
        QObject::connect(tracker, &AbstractIssueTracker::issuesChanged, &m_loop,
                         [this](const IssueIdSets& a, const IssueIdSets& c, const IssueIdSets& r) {
                             entries.push_back({a, c, r});
                             m_loop.quit();
                         });
    }
    int count() const { return int(entries.size()); }
    void clear() { entries.clear(); }
    const Entry& last() const { return entries.back(); }
    // The timeout only guards against a hang; the loop ends on the signal.
    bool wait(int timeoutMs)
    {
        const int before = count();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(timeoutMs);
        m_loop.exec();
        return count() > before;
    }
    std::vector<Entry> entries;

private:
    AbstractIssueTracker* m_tracker;
    QEventLoop m_loop;
};

class IssueTrackerTest : public UsageTest::UsageDatabase {
protected:
    void SetUp() override
    {
        UsageDatabase::SetUp();
        GuiFeatures states;
        for (int f = 0; f < GuiFeatures::FeatureCount; ++f)
            states.setFeatureState(f, GuiFeatures::Auto);
        add(0, states, 2);
        features.connectToProject();
        services.features = &features;
        services.nodes = &nodes;
        services.media = &media;
    }
    void TearDown() override
    {
        tracker.reset();
        features.disconnectFromProject();
        UsageDatabase::TearDown();
    }

    IssueTracker& make()
    {
        tracker = std::make_unique<IssueTracker>(services);
        return *tracker;
    }

    quint32 addTrigger(qint32 number, int type = TriggerData::Soft)
    {
        Trigger t;
        t.setUserObjectId(UserObjectId(number, {}));
        TriggerData data;
        data.setType(type);
        t.setTriggerData(data);
        return add(Trigger::ArrayId, t);
    }
    quint32 addAction(quint32 triggerId, int type)
    {
        TriggerAction a;
        a.setTriggerId(triggerId);
        TriggerActionData data;
        data.setType(type);
        a.setActionData(data);
        return add(TriggerAction::ArrayId, a);
    }
    quint32 addCondition(quint32 triggerId, int type)
    {
        TriggerCondition c;
        c.setTriggerId(triggerId);
        TriggerConditionData data;
        data.setType(type);
        c.setConditionData(data);
        return add(TriggerCondition::ArrayId, c);
    }
    static void setFeature(int feature, GuiFeatures::State state)
    {
        edit([&] { Archive::editObject(0, 2).as<GuiFeatures>()->setFeatureState(feature, state); });
    }
    // A check that finds one problem in every object of the array that exists.
    void flagArray(quint32 arrayId, int* calls = nullptr)
    {
        tracker->setObjectCheck(arrayId, [arrayId, calls](quint32 id) {
            if (calls)
                ++*calls;
            ObjectIssues issues;
            if (Archive::getObject(arrayId, id))
                issues.messages << QStringLiteral("problem");
            return issues;
        });
    }

    GuiFeaturesManager features;
    NodeStatusSource nodes;
    MediaMetaDataProvider media;
    IssueTrackerServices services;
    std::unique_ptr<IssueTracker> tracker;
};

TEST_F(IssueTrackerTest, EditsWithinTheDelayCostOneBatchAndDeletionsActAtOnce)
{
    std::vector<quint32> triggers;
    for (int i = 1; i <= 10; ++i)
        triggers.push_back(addTrigger(i));
    make();
    int calls = 0;
    flagArray(Trigger::ArrayId, &calls);
    Publications spy(tracker.get());
    tracker->activateProject();
    ASSERT_EQ(spy.count(), 1); // the first list comes with one publication
    EXPECT_EQ(tracker->issues().size(), 10u);
    EXPECT_EQ(tracker->model()->rowCount(), 10);
    spy.clear();
    calls = 0;

    for (quint32 id : triggers)
        edit([&] { Archive::editObject(Trigger::ArrayId, id).as<Trigger>()->setDescription(QStringLiteral("x")); });
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(tracker->isBatchTimerRunning());
    EXPECT_TRUE(tracker->pendingTags().empty());
    const auto changed = spy.entries.at(0).changed;
    EXPECT_EQ(changed.at(Trigger::ArrayId).size(), 10u);

    // A deleted object loses its issue before any batch.
    edit([&] {
        auto p = Archive::editObject(Trigger::ArrayId, triggers[3]);
        Archive::removeObject(Trigger::ArrayId, p);
    });
    EXPECT_FALSE(tracker->hasIssues(Trigger::ArrayId, triggers[3]));
    EXPECT_TRUE(tracker->pendingTags().empty());
    tracker->publishChanges();
    const auto removed = spy.last().removed;
    EXPECT_EQ(removed.at(Trigger::ArrayId), std::set<quint32>{triggers[3]});
}

TEST_F(IssueTrackerTest, AdditionalTargetsFeaturePublishesAtOnce)
{
    const quint32 controller = add(Controller::ArrayId, Controller{});
    make();
    tracker->activateProject();
    Publications spy(tracker.get());

    setFeature(IssueTracker::AdditionalTargetsFeature, GuiFeatures::Enabled);
    ASSERT_EQ(spy.count(), 1);
    const ObjectIssues issues = tracker->objectIssues(0, IssueTracker::ProjectFeaturesObject);
    EXPECT_EQ(issues.title, QStringLiteral("Project Features"));
    ASSERT_EQ(issues.messages.size(), 1);
    EXPECT_TRUE(issues.messages[0].contains(QStringLiteral("is configured to allow additional targets. Playback might be affected.\nContact support for more details.")));
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible());
    // Controllers depend on the feature too: they wait for the batch.
    EXPECT_EQ(tracker->pendingTags(), (PendingIssueTags{issueTag(Controller::ArrayId, controller)}));
    EXPECT_TRUE(tracker->isBatchTimerRunning());

    setFeature(IssueTracker::AdditionalTargetsFeature, GuiFeatures::Disabled);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(tracker->hasIssues(0, IssueTracker::ProjectFeaturesObject));
    EXPECT_FALSE(tracker->showIssuesAction()->isVisible());
}

TEST_F(IssueTrackerTest, TypeChangeDropsTheIssueAndTheNextBatchBringsTheNewTitle)
{
    const quint32 trigger = addTrigger(7);
    const quint32 action = addAction(trigger, TriggerActionData::StartTimeline);
    const quint32 condition = addCondition(trigger, TriggerConditionData::TimelineRunning);
    make();
    flagArray(TriggerAction::ArrayId);
    flagArray(TriggerCondition::ArrayId);
    tracker->activateProject();
    EXPECT_EQ(tracker->objectIssues(18, action).title, QStringLiteral("Start Timeline"));
    EXPECT_EQ(tracker->objectIssues(17, condition).title, QStringLiteral("Timeline Running"));

    // A change that keeps the type keeps the issue until the batch.
    edit([&] {
        auto a = Archive::editObject(18, action).as<TriggerAction>();
        TriggerActionData data = a->actionData();
        data.setType(TriggerActionData::RunScript);
        a->setActionData(data);
        auto c = Archive::editObject(17, condition).as<TriggerCondition>();
        TriggerConditionData cd = c->conditionData();
        cd.setType(TriggerConditionData::Script);
        c->setConditionData(cd);
    });
    EXPECT_FALSE(tracker->hasIssues(18, action));
    EXPECT_FALSE(tracker->hasIssues(17, condition));
    EXPECT_TRUE(tracker->isBatchTimerRunning());

    tracker->runBatch();
    EXPECT_EQ(tracker->objectIssues(18, action).title, QStringLiteral("Quick Script Action for Trigger 7"));
    EXPECT_EQ(tracker->objectIssues(17, condition).title, QStringLiteral("Quick Script Condition for Trigger 7"));
    EXPECT_EQ(tracker->issueText(18, action), QStringLiteral("problem"));
}

TEST_F(IssueTrackerTest, ControlTitleNamesControlPageAndConfiguration)
{
    InterfaceConfiguration configuration;
    configuration.setUserName(QStringLiteral("Lobby"));
    const quint32 configurationId = add(InterfaceConfigurationArrayId, configuration);
    InterfacePage page;
    page.setUserName(QStringLiteral("Main"));
    page.setConfigurationId(configurationId);
    const quint32 pageId = add(InterfacePageArrayId, page);
    InterfaceButton button;
    button.setCaption(QStringLiteral("Lights"));
    button.setPageId(pageId);
    const quint32 controlId = add(InterfaceControlArrayId, button);
    InterfaceButton unnamed;
    unnamed.setPageId(pageId);
    const quint32 unnamedId = add(InterfaceControlArrayId, unnamed);

    make();
    flagArray(InterfaceControlArrayId);
    flagArray(InterfacePageArrayId);
    tracker->activateProject();
    EXPECT_EQ(tracker->objectIssues(26, controlId).title, QStringLiteral("Lights on Main of Lobby"));
    EXPECT_EQ(tracker->objectIssues(26, unnamedId).title, QStringLiteral("Control %1 on Main of Lobby").arg(unnamedId));
    EXPECT_EQ(tracker->objectIssues(24, pageId).title, QStringLiteral("Main of Lobby"));
}

TEST_F(IssueTrackerTest, PatchAndNodeEventsOnlyQueueWhatExists)
{
    Universe universe;
    const quint32 universeId = add(30, universe);
    make();
    tracker->activateProject();
    edit([&] {
        auto p = Archive::editObject(30, universeId);
        Archive::removeObject(30, p);
    });
    tracker->runBatch();

    tracker->onPatchChanged({universeId});
    EXPECT_FALSE(tracker->isBatchTimerRunning());
    EXPECT_TRUE(tracker->pendingTags().empty());

    // A unit the project does not hold only starts the timer, however many times it reports.
    Publications spy(tracker.get());
    for (int i = 0; i < 500; ++i) {
        NodeStatus status;
        status.present = (i % 2) == 0;
        nodes.setNodeStatus(NodeKey::controller(3, QStringLiteral("SN%1").arg(i % 7)), status);
    }
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    EXPECT_TRUE(tracker->pendingTags().empty());
    tracker->runBatch();
    EXPECT_FALSE(tracker->isBatchTimerRunning());
}

TEST_F(IssueTrackerTest, MediaDetailsQueueTheClip)
{
    make();
    tracker->activateProject();
    media.setClipInfo(12, {25.0, 8000.0, 1920, 1080});
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    EXPECT_EQ(tracker->pendingTags().count(issueTag(7, 12)), 1u);
    ASSERT_TRUE(media.clipInfo(12).has_value());
    EXPECT_EQ(media.clipInfo(12)->width, 1920);
    EXPECT_FALSE(media.clipInfo(13).has_value());
}

TEST_F(IssueTrackerTest, ClosingKeepsLibraryMessagesAndDropsProjectNotices)
{
    add(11, FontData{});
    make();
    tracker->setFixtureLibraryMessages({{QStringLiteral("bad model"), {}}});
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible()); // messages alone show the action
    tracker->activateProject();
    EXPECT_EQ(tracker->unusedFonts().size(), 1u);
    tracker->loadCorrections[3].push_back({});
    EXPECT_TRUE(tracker->hasNotices());

    tracker->deactivateProject();
    EXPECT_TRUE(tracker->unusedFonts().empty());
    EXPECT_TRUE(tracker->loadCorrections.empty());
    ASSERT_EQ(tracker->fixtureLibraryMessages().size(), 1u);
    EXPECT_TRUE(tracker->showIssuesAction()->isVisible());
    tracker->setFixtureLibraryMessages({});
    EXPECT_FALSE(tracker->showIssuesAction()->isVisible());
}

TEST_F(IssueTrackerTest, FailingChecksFileEmptyRecordsAndLateMarksWaitForTheNextBatch)
{
    const quint32 a = addTrigger(1);
    const quint32 b = addTrigger(2);
    make();
    flagArray(Trigger::ArrayId);
    tracker->activateProject();
    ASSERT_TRUE(tracker->hasIssues(16, a));

    // A check that throws on a damaged object leaves no issue and stops nothing.
    int calls = 0;
    tracker->setObjectCheck(Trigger::ArrayId, [&](quint32 id) -> ObjectIssues {
        ++calls;
        if (id == a)
            throw std::runtime_error("damaged reference");
        // Marking during a check (as a check's commit or a signal would) goes to the next batch.
        tracker->markPending(issueTag(16, a));
        ObjectIssues issues;
        if (Archive::getObject(16, id))
            issues.messages << QStringLiteral("still wrong");
        return issues;
    });
    tracker->markPending(issueTag(16, a));
    tracker->markPending(issueTag(16, b));
    tracker->markPending(issueTag(16, 999)); // no such object
    tracker->markPending(issueTag(3, 1));    // an array nobody checks
    tracker->runBatch();
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(tracker->hasIssues(16, a));
    EXPECT_TRUE(tracker->hasIssues(16, b));
    EXPECT_FALSE(tracker->hasIssues(16, 999));
    EXPECT_EQ(tracker->pendingTags(), (PendingIssueTags{issueTag(16, a)}));
    EXPECT_TRUE(tracker->isBatchTimerRunning());
}

TEST_F(IssueTrackerTest, ControllerNodesPatchAndProxyChangesQueueTheirObjects)
{
    Controller plain;
    plain.setType(3);
    const quint32 first = add(Controller::ArrayId, plain);
    const quint32 second = add(Controller::ArrayId, plain);
    Controller kvd;
    kvd.setType(ControllerTypes::Kvd);
    kvd.setProxyWnf(first);
    const quint32 proxy = add(Controller::ArrayId, kvd);
    const quint32 device = add(20, RemoteDevice{});
    edit([&] { UsageTracker::recordControllerSerial(qint32(first), 0, 3, QStringLiteral("ABC")); });
    Universe universe;
    universe.setControllerId(qint32(second));
    Patch::UniverseKey key;
    key.type = 64;
    key.number = 5;
    universe.setKey(key);
    const quint32 universeId = add(30, universe);
    make();
    tracker->activateProject();
    ASSERT_FALSE(tracker->isBatchTimerRunning());

    // A known serial of another controller type queues nothing.
    nodes.setNodeStatus(NodeKey::controller(4, QStringLiteral("ABC")), NodeStatus{});
    EXPECT_TRUE(tracker->pendingTags().empty());
    nodes.setNodeStatus(NodeKey::controller(3, QStringLiteral("ABC")), NodeStatus{true, {}, {}, 0, 0, 0});
    EXPECT_EQ(tracker->pendingTags(), (PendingIssueTags{issueTag(19, first)}));
    tracker->runBatch();

    nodes.setNodeStatus(NodeKey::device(110, QStringLiteral("R1")), NodeStatus{});
    EXPECT_EQ(tracker->pendingTags(), (PendingIssueTags{issueTag(20, device)}));
    tracker->runBatch();

    tracker->onPatchChanged({universeId, 4000});
    EXPECT_EQ(tracker->pendingTags(), (PendingIssueTags{issueTag(19, second), issueTag(20, 5)}));
    EXPECT_TRUE(tracker->isBatchTimerRunning());
    tracker->runBatch();

    // The proxy moves from the first controller to the second: both are looked at again, and
    // so are the triggers (with their conditions) and actions that use the changed controller.
    Trigger user;
    user.insertConditionId(0, -1);
    const quint32 userTrigger = add(Trigger::ArrayId, user);
    const quint32 userAction = addAction(userTrigger, TriggerActionData::HardwareReset);
    edit([&] {
        UsageTracker::assignController(qint32(proxy), Trigger::ArrayId, userTrigger);
        UsageTracker::assignController(qint32(proxy), TriggerAction::ArrayId, userAction);
    });
    tracker->runBatch();
    edit([&] { Archive::editObject(Controller::ArrayId, proxy).as<Controller>()->setProxyWnf(second); });
    EXPECT_EQ(tracker->pendingTags(),
              (PendingIssueTags{issueTag(16, userTrigger), issueTag(17, 0), issueTag(18, userAction),
                                issueTag(19, first), issueTag(19, second), issueTag(19, proxy)}));
    tracker->runBatch();
    // Triggers and actions come out clean; the remote devices, which the project has no
    // replication for, keep their issues, and the two touch-panel controllers have no interface.
    for (const auto& [tag, issues] : tracker->issues()) {
        if (tag.arrayId == 19 && (tag.objectId == first || tag.objectId == second))
            EXPECT_EQ(issues.messages, QStringList{QStringLiteral("No interface has been chosen")});
        else
            EXPECT_EQ(tag.arrayId, 20u) << tag.objectId << ": " << issues.messages.join(QLatin1Char('|')).toStdString();
    }

    EXPECT_TRUE(tracker->resourceConflictMessages(19, first).isEmpty());
    EXPECT_EQ(nodes.getNodeState(NodeKey::controller(3, QStringLiteral("ABC"))).present, true);
    EXPECT_FALSE(nodes.getNodeState(NodeKey::controller(9, QStringLiteral("none"))).present);
}

TEST_F(IssueTrackerTest, UnpatchedFixtureRaisesTheFlagWithoutShowingTheAction)
{
    make();
    tracker->activateProject();
    EXPECT_FALSE(tracker->unpatchedFixtures());
    tracker->deactivateProject();

    addFixture(addModel(ModelTest::barModel(2)));
    tracker->activateProject();
    EXPECT_TRUE(tracker->unpatchedFixtures());
    EXPECT_FALSE(tracker->showIssuesAction()->isVisible());

    edit([&] {
        for (Archive::ArrayPtr array = Archive::getArray(Fixture::ArrayId); array.next();) {
            auto p = Archive::editObject(Fixture::ArrayId, array.currentId());
            Archive::removeObject(Fixture::ArrayId, p);
        }
    });
    tracker->markUnpatched();
    tracker->runBatch();
    EXPECT_FALSE(tracker->unpatchedFixtures());
}

TEST(TriggerTypeNames, CodesPastTheTablesReadUnknown)
{
    EXPECT_EQ(triggerTypeName(0), QStringLiteral("Startup"));
    EXPECT_EQ(triggerTypeName(42), QStringLiteral("RDM Poll Finished"));
    EXPECT_EQ(triggerTypeName(43), QStringLiteral("Unknown"));
    EXPECT_EQ(conditionTypeName(22), QStringLiteral("Controller Online"));
    EXPECT_EQ(conditionTypeName(-1), QStringLiteral("Unknown"));
    EXPECT_EQ(actionTypeName(0), QStringLiteral("Start Timeline"));
    EXPECT_TRUE(actionTypeName(48).isEmpty());
    EXPECT_EQ(actionTypeName(58), QStringLiteral("Set sACN Universe Priority"));
    EXPECT_EQ(contentTargetName(-1), QStringLiteral("All Content Targets"));
    EXPECT_EQ(contentTargetName(2), QStringLiteral("Target 3"));
    EXPECT_EQ(contentTargetName(8), QStringLiteral("Unknown"));
}

} // namespace
