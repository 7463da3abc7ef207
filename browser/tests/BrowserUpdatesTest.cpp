// The browser tree following committed edits: per-row notices where they suffice, one reset
// after the commit where the shape changes and none during it, and the rows of fixtures,
// groups, controllers, timelines, DALI interfaces, pixture containers and colour tags.

#include "browser/tests/BrowserTestSupport.h"

#include "fixtures/PixtureContainer.h"
#include "model/ColourTag.h"
#include "model/Composition.h"
#include "model/dali/DaliInterface.h"
#include "output/Controller.h"
#include "output/Universe.h"
#include "programming/StaticScene.h"
#include "programming/Timeline.h"

#include <QtTest/QAbstractItemModelTester>

using namespace BrowserTest;

namespace {

constexpr quint32 ColourTagArray = 59;
constexpr quint32 StaticSceneArray = 6;

class BrowserUpdates : public BrowserProject {
protected:
    // Counts the signals of the model and whether each came during a commit.
    struct Notices {
        int resets = 0;
        int resetsDuringCommit = 0;
        int counts = 0;
        int layouts = 0;
        std::vector<FixOrGroupKey> data;
    };
    void listen()
    {
        QObject::connect(model, &BrowserModel::modelReset, &m_context, [this] {
            ++notices.resets;
            notices.resetsDuringCommit += Archive::isCallingTransponders(0);
        });
        QObject::connect(model, &BrowserModel::childCountChanged, &m_context, [this] { ++notices.counts; });
        QObject::connect(model, &BrowserModel::childLayoutChanged, &m_context, [this] { ++notices.layouts; });
        QObject::connect(model, &BrowserModel::dataChanged, &m_context,
                         [this](FixOrGroupKey k) { notices.data.push_back(k); });
    }
    Notices notices;

private:
    QObject m_context;
};

} // namespace

TEST_F(BrowserUpdates, TheFirstVideoControllerResetsOnceAfterTheCommit)
{
    activate();
    listen();
    TreeAdapter adapter(*model);
    QAbstractItemModelTester tester(&adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->node(groupKey(R::ControllersGroup)), nullptr);
    quint32 c = 0;
    commit([&] {
        Controller qmz(4);
        qmz.setUserNumber(1);
        c = insert(Controller::ArrayId, qmz);
    });
    EXPECT_EQ(notices.resets, 1);
    EXPECT_EQ(notices.resetsDuringCommit, 0);
    EXPECT_EQ(children(groupKey(R::ControllersGroup)), std::vector<FixOrGroupKey>{R::make(R::Controller, quint16(c))});
    EXPECT_EQ(children(groupKey(R::AudioGroup)), std::vector<FixOrGroupKey>{R::make(R::Audio, quint16(c))});
    EXPECT_EQ(model->root().children.at(4).get(), model->node(groupKey(R::ControllersGroup)));

    // A second one is told as a count change of the two groups, without a reset.
    commit([] {
        Controller qmz(5);
        qmz.setUserNumber(0);
        insert(Controller::ArrayId, qmz);
    });
    EXPECT_EQ(notices.resets, 1);
    EXPECT_EQ(notices.counts, 2);
    EXPECT_EQ(model->node(groupKey(R::ControllersGroup))->childCount, 2u);

    // Renaming tells both rows of the controller; renumbering a KVD X moves its audio row.
    quint32 kvd = 0;
    commit([&] {
        Controller k(2);
        k.setUserNumber(9);
        kvd = insert(Controller::ArrayId, k);
    });
    commit([&] { edit<Controller>(Controller::ArrayId, c)->setUserName(QStringLiteral("Wall")); });
    EXPECT_EQ(notices.data, (std::vector<FixOrGroupKey>{R::make(R::Controller, quint16(c)), R::make(R::Audio, quint16(c))}));
    commit([&] { edit<Controller>(Controller::ArrayId, kvd)->setUserNumber(-1); });
    EXPECT_EQ(model->childKey(groupKey(R::AudioGroup), 0), R::make(R::Audio, quint16(kvd)));
    commit([&] { edit<Controller>(Controller::ArrayId, kvd)->setUserName(QStringLiteral("Foyer")); });
    EXPECT_EQ(notices.data.back(), R::make(R::Audio, quint16(kvd)));
    EXPECT_EQ(notices.resets, 1);
}

TEST_F(BrowserUpdates, SimulationAudioFlagMakesAndRemovesTheAudioRow)
{
    activate();
    listen();
    EXPECT_EQ(model->rowCount(groupKey(R::AudioGroup)), 0u);
    commit([] { edit<ProjectProperties>(0, 0)->setSimulationAudioEnabled(true); });
    EXPECT_EQ(notices.resets, 1);
    EXPECT_EQ(children(groupKey(R::AudioGroup)), std::vector<FixOrGroupKey>{R::make(R::Audio, R::SimulationAudio)});
    commit([] { edit<ProjectProperties>(0, 0)->setSimulationAudioEnabled(false); });
    EXPECT_EQ(notices.resets, 2);
    EXPECT_EQ(model->node(groupKey(R::AudioGroup)), nullptr);
    EXPECT_EQ(model->rowCount(groupKey(R::AudioGroup)), 0u);
}

TEST_F(BrowserUpdates, TimelinesWithEqualSceneTrackCountsSwitchSilently)
{
    const auto timeline = [&](int rows) {
        Timeline t;
        while (t.rows().size() < std::size_t(rows))
            t.addRow();
        while (t.rows().size() > std::size_t(rows))
            t.removeRow(t.rows().back());
        return add(Timeline::ArrayId, t);
    };
    const quint32 a = timeline(2), b = timeline(2), c = timeline(3);
    activate();
    listen();
    model->setCurrentTimeline(qint32(a));
    EXPECT_EQ(notices.resets, 0); // the Scenes group gained rows: the root was rebuilt
    ASSERT_TRUE(model->isResetPending());
    model->flushAfterCommit();
    EXPECT_EQ(notices.resets, 1);
    const auto rowsOfA = children(groupKey(R::ScenesGroup));
    ASSERT_EQ(rowsOfA.size(), 2u);
    EXPECT_EQ(R::kind(rowsOfA[0]), R::SceneTrack);

    model->setCurrentTimeline(qint32(b));
    EXPECT_EQ(notices.counts + notices.layouts + notices.resets, 1);
    EXPECT_FALSE(model->isResetPending());
    model->setCurrentTimeline(qint32(c));
    EXPECT_EQ(notices.counts, 1);
    EXPECT_EQ(model->node(groupKey(R::ScenesGroup))->childCount, 3u);
    // Deleting the current timeline empties the group.
    commit([&] { Archive::removeObject(Timeline::ArrayId, Archive::editObject(Timeline::ArrayId, c)); });
    EXPECT_EQ(notices.resets, 2);
    EXPECT_EQ(model->rowCount(groupKey(R::ScenesGroup)), 0u);
}

TEST_F(BrowserUpdates, RenameAndModelChangeInOneCommitTellBoth)
{
    const quint32 plain = addBarModel(1, 1);
    const quint32 three = addBarModel(1, 3);
    const quint32 two = addBarModel(1, 2);
    const quint32 f = addFixture(three);
    const quint32 g = addGroup({fixtureKey(f)});
    setMembers(0, {groupKey(g)});
    activate();
    listen();
    ASSERT_EQ(model->node(fixtureKey(f))->childCount, 3u);
    commit([&] {
        Fixture* fixture = edit<Fixture>(Fixture::ArrayId, f);
        fixture->setUserName(QStringLiteral("Spot"));
        fixture->setFixtureModelId(two);
    });
    EXPECT_EQ(notices.data, std::vector<FixOrGroupKey>{fixtureKey(f)});
    EXPECT_EQ(notices.counts, 1);
    EXPECT_EQ(model->rowCount(fixtureKey(f)), 2u);
    EXPECT_EQ(model->node(fixtureKey(f))->childCount, 2u);

    // Losing every row: the node leaves the group, one reset after the commit.
    commit([&] { edit<Fixture>(Fixture::ArrayId, f)->setFixtureModelId(plain); });
    EXPECT_EQ(notices.resets, 1);
    EXPECT_EQ(model->node(fixtureKey(f)), nullptr);
    EXPECT_TRUE(model->node(groupKey(g))->children.empty());
}

TEST_F(BrowserUpdates, AFixtureGainingRowsGetsItsNodeInEveryGroupThatShowsIt)
{
    const quint32 plain = addBarModel(1, 1);
    const quint32 three = addBarModel(1, 3);
    const quint32 other = addFixture(plain);
    const quint32 f = addFixture(plain);
    const quint32 a = addGroup({fixtureKey(f)}, 1);
    const quint32 b = addGroup({fixtureKey(other), fixtureKey(f)}, 2);
    setMembers(0, {groupKey(a), groupKey(b)});
    activate();
    listen();
    EXPECT_EQ(model->node(fixtureKey(f)), nullptr);
    commit([&] { edit<Fixture>(Fixture::ArrayId, f)->setFixtureModelId(three); });
    const BrowserModelNode* node = model->node(fixtureKey(f));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->childCount, 3u);
    EXPECT_EQ(model->node(groupKey(a))->children.at(0).get(), node);
    EXPECT_EQ(model->node(groupKey(b))->children.at(1).get(), node);
    EXPECT_EQ(notices.resets, 1);
    EXPECT_EQ(notices.resetsDuringCommit, 0);
}

TEST_F(BrowserUpdates, GroupNodesAreMadeAndPlacedWhereTheGroupIsAMember)
{
    const quint32 f = addFixture(addBarModel(1, 1));
    const quint32 inner = addGroup({}, 1);
    const quint32 outer = addGroup({fixtureKey(f), groupKey(inner)}, 2);
    activate(); // group 0 holds no group yet: no node
    listen();
    // Only rows reached from the top have nodes.
    EXPECT_EQ(model->node(groupKey(0)), nullptr);
    EXPECT_EQ(model->node(groupKey(outer)), nullptr);

    commit([&] {
        edit<Group>(Group::ArrayId, inner)->insertKey(fixtureKey(f));
        Group* all = edit<Group>(Group::ArrayId, 0);
        all->insertKey(groupKey(outer));
        all->insertKey(groupKey(inner));
    });
    EXPECT_EQ(notices.resets, 1);
    const BrowserModelNode* innerNode = model->node(groupKey(inner));
    ASSERT_NE(innerNode, nullptr);
    EXPECT_EQ(model->node(groupKey(outer))->children.at(1).get(), innerNode);
    // The All Groups group gained its node at its top-level row.
    ASSERT_NE(model->node(groupKey(0)), nullptr);
    EXPECT_EQ(model->root().children.at(0).get(), model->node(groupKey(0)));
    EXPECT_EQ(model->node(groupKey(0))->children.at(1).get(), innerNode);

    // Renaming tells the group's key; deleting it removes its node everywhere.
    commit([&] { edit<Group>(Group::ArrayId, inner)->setUserName(QStringLiteral("Inner")); });
    EXPECT_EQ(notices.data, std::vector<FixOrGroupKey>{groupKey(inner)});
    commit([&] {
        Archive::removeObject(Group::ArrayId, Archive::editObject(Group::ArrayId, inner));
        edit<Group>(Group::ArrayId, outer)->removeKey(groupKey(inner));
        edit<Group>(Group::ArrayId, 0)->removeKey(groupKey(inner));
    });
    EXPECT_EQ(model->node(groupKey(inner)), nullptr);
    EXPECT_EQ(model->node(groupKey(outer))->childCount, 1u);
    EXPECT_EQ(notices.resets, 2);
}

TEST_F(BrowserUpdates, RemovedRowsLeaveTheExpansionOnceAfterTheCommit)
{
    const quint32 f = addFixture(addBarModel(2, 1));
    const quint32 g = addGroup({fixtureKey(f)}, 1);
    const quint32 h = addGroup({fixtureKey(f)}, 2);
    setMembers(0, {groupKey(g), groupKey(h)});
    activate();
    model->expandAllAction()->trigger();
    ASSERT_TRUE(model->expansion().isExpanded(path({groupKey(0), groupKey(g), fixtureKey(f)})));
    int told = 0, toldDuringCommit = 0;
    QObject context;
    QObject::connect(&model->expansion(), &BrowserModelExpansion::changed, &context, [&] {
        ++told;
        toldDuringCommit += Archive::isCallingTransponders(0);
    });
    commit([&] {
        Archive::removeObject(Group::ArrayId, Archive::editObject(Group::ArrayId, g));
        edit<Group>(Group::ArrayId, 0)->removeKey(groupKey(g));
    });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(toldDuringCommit, 0);
    // Every path through the group went, the rows below it too.
    for (const BrowserModelPath& p : model->expansion().paths())
        EXPECT_FALSE(p.contains(groupKey(g).value));
    EXPECT_TRUE(model->expansion().isExpanded(path({groupKey(0), groupKey(h), fixtureKey(f)})));
    // The save runs from the event loop and stores the smaller set once.
    const int modified = modifiedCount;
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, modified + 1);
    EXPECT_EQ(storedState().expandedRows, model->expansion().paths());
}

TEST_F(BrowserUpdates, DaliInterfacesGainRowsAndReorderByNumber)
{
    DaliInterface first;
    first.setUserNumber(2);
    const quint32 a = add(DaliInterface::ArrayId, first);
    DaliInterface second;
    second.setUserNumber(3);
    const quint32 b = add(DaliInterface::ArrayId, second);
    activate();
    listen();
    EXPECT_EQ(children(groupKey(R::DaliGroupId)),
              (std::vector<FixOrGroupKey>{R::make(R::DaliInterface, quint16(a)), R::make(R::DaliInterface, quint16(b))}));
    commit([&] {
        DaliInterface* i = edit<DaliInterface>(DaliInterface::ArrayId, a);
        i->createGroup(DaliInterface::ControlGear, 4);
        i->createGroup(DaliInterface::ControlGear, 1);
    });
    EXPECT_EQ(children(R::make(R::DaliInterface, quint16(a))),
              (std::vector<FixOrGroupKey>{R::make(R::DaliGroup, quint16(a), 1), R::make(R::DaliGroup, quint16(a), 4)}));
    ASSERT_NE(model->node(R::make(R::DaliInterface, quint16(a))), nullptr);
    // A new number moves the interface among the others.
    commit([&] { edit<DaliInterface>(DaliInterface::ArrayId, b)->setUserNumber(1); });
    EXPECT_EQ(model->childKey(groupKey(R::DaliGroupId), 0), R::make(R::DaliInterface, quint16(b)));
    EXPECT_EQ(notices.counts + notices.layouts, 2);
    // A patch change of a universe that is no DALI universe, or of none, changes nothing.
    Patch::UniverseKey artNet;
    artNet.type = Patch::ProtocolArtNet;
    artNet.number = a;
    const quint32 universe = add(Universe::ArrayId, Universe(1, artNet));
    model->onPatchChanged({universe, 12345}, {});
    EXPECT_EQ(notices.counts + notices.layouts, 2);
    EXPECT_FALSE(model->isResetPending());
}

TEST_F(BrowserUpdates, PixtureContainersChangeRowsOnlyWithARecordedChange)
{
    constexpr quint32 Layout = 3;
    Controller plus(5);
    plus.setDviLayoutId(Layout);
    add(Controller::ArrayId, plus);
    const quint32 modelId = addBarModel(1, 1);
    const auto* fm = Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(FixtureModel::ArrayId, modelId)).get();
    PixtureContainer container(100);
    Pixture p;
    p.modelIndex = quint16(modelId);
    p.setNumber(1);
    container.addPixture(-1, p, fm);
    add(PixtureContainer::ArrayId, container, Layout);
    activate();
    listen();
    const FixOrGroupKey row = R::make(R::Pixtures, Layout);
    ASSERT_EQ(model->node(row)->childCount, 1u);

    const auto addPixture = [&] {
        PixtureContainer* c = edit<PixtureContainer>(PixtureContainer::ArrayId, Layout);
        Pixture q = p;
        q.setNumber(2);
        const quint32 index = c->addPixture(-1, q, fm);
        UsageTracker::addPixture(UsageTracker::makePixtureKey(index, Layout), q);
        return index;
    };
    // Without a record (or with moves only) the tree stays as it is.
    commit([&] { addPixture(); });
    EXPECT_EQ(model->node(row)->childCount, 1u);
    commit([&] {
        addPixture();
        m_pixtureChanges.entry(Layout).record(PixtureGeometryChanged, 0);
    });
    EXPECT_EQ(model->node(row)->childCount, 1u);
    // With a recorded addition the row is refreshed.
    commit([&] { m_pixtureChanges.entry(Layout).record(PixtureAdded, addPixture()); });
    EXPECT_EQ(model->node(row)->childCount, 4u);
    EXPECT_EQ(notices.counts, 1);
    EXPECT_EQ(model->rowCount(row), 4u);
}

TEST_F(BrowserUpdates, ColourTagsAndScenes)
{
    const quint32 tag = add(ColourTagArray, ColourTag(0xff0000));
    Group tagged;
    tagged.setColourTagId(tag);
    const quint32 g = add(Group::ArrayId, tagged);
    addGroup({}, 2);
    activate();
    listen();
    commit([&] { edit<ColourTag>(ColourTagArray, tag)->setColour(0x00ff00); });
    EXPECT_EQ(notices.data, std::vector<FixOrGroupKey>{groupKey(g)});

    // The first static scene and the last one's deletion reset the model.
    quint32 scene = 0;
    commit([&] { scene = insert(StaticSceneArray, StaticScene()); });
    EXPECT_EQ(notices.resets, 1);
    commit([&] { insert(StaticSceneArray, StaticScene()); });
    EXPECT_EQ(notices.resets, 1);
    commit([&] { Archive::removeObject(StaticSceneArray, Archive::editObject(StaticSceneArray, scene)); });
    EXPECT_EQ(notices.resets, 1);
}

TEST_F(BrowserUpdates, IdsOfDamagedFilesAreSkipped)
{
    constexpr quint32 CompositionArray = 36;
    constexpr quint32 AdjustmentArray = 43;
    Group tagged;
    tagged.setColourTagId(150); // past the 100 colour tags
    add(Group::ArrayId, tagged);
    activate();
    listen();
    // Compositions and adjustments naming controllers past the 40 the project can hold, and a
    // colour tag change, leave the tree and its signals alone.
    commit([] {
        Composition composition;
        composition.setControllerNumber(45);
        composition.addContentTarget(1, QSize(4, 4), QPointF());
        insert(CompositionArray, composition);
        Adjustment adjustment;
        adjustment.setControllerNumber(0xfffffff0u);
        insert(AdjustmentArray, adjustment);
        insert(59u, ColourTag(0x123456));
    });
    commit([] { edit<ColourTag>(59, 0)->setColour(0x654321); });
    EXPECT_EQ(notices.resets, 0);
    EXPECT_TRUE(notices.data.empty());
    EXPECT_EQ(model->rowCount(groupKey(R::ControllersGroup)), 0u);
}
