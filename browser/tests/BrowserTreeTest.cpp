// The browser tree over real projects: child counts and keys of the row kinds, nodes shared per
// key, walks that end on group cycles, "Expand All" and "Expand Groups", ids from damaged files,
// and the model's life with the project.

#include "browser/tests/BrowserTestSupport.h"

#include "fixtures/PixtureContainer.h"
#include "fixtures/PixtureGroup.h"
#include "model/Composition.h"
#include "model/PixelMatrix.h"
#include "output/Controller.h"

#include <QtGui/QAction>
#include <QtTest/QAbstractItemModelTester>

using namespace BrowserTest;

namespace {

constexpr quint32 CompositionArray = 36;
constexpr quint32 AdjustmentArray = 43;

class BrowserTree : public BrowserProject {};

} // namespace

TEST_F(BrowserTree, ChildCountsOfFixturesFollowElementsAndPatchPoints)
{
    struct Case {
        quint16 elements;
        quint16 patchPoints;
        quint32 rows;
    };
    const Case cases[] = {{1, 1, 0}, {2, 1, 2}, {1, 3, 3}, {2, 3, 5}};
    std::vector<quint32> fixtures;
    for (const Case& c : cases)
        fixtures.push_back(addFixture(addBarModel(c.elements, c.patchPoints)));
    activate();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(model->rowCount(fixtureKey(fixtures[i])), cases[i].rows) << i;

    // Elements first, then patch points, each with the fixture's id in bytes 1-2.
    const quint32 both = fixtures[3];
    const auto rows = children(fixtureKey(both));
    const auto elements = Archive::ConstObjectPtr<Fixture>(Archive::getObject(Fixture::ArrayId, both))->getElementIds();
    EXPECT_EQ(rows[0], R::element(quint16(both), quint16(elements[0])));
    EXPECT_EQ(rows[1], R::element(quint16(both), quint16(elements[1])));
    EXPECT_EQ(rows[2], R::make(R::FixturePatchPoint, quint16(both), 0));
    EXPECT_EQ(rows[4], R::make(R::FixturePatchPoint, quint16(both), 2));
    EXPECT_TRUE(R::isEmpty(model->childKey(fixtureKey(both), 5)));
    // A fixture that does not exist has no rows; a kind past 21 names no row.
    EXPECT_EQ(model->rowCount(fixtureKey(999)), 0u);
    EXPECT_EQ(model->rowCount(FixOrGroupKey(22 | 0x0100)), 0u);
    EXPECT_TRUE(R::isEmpty(model->childKey(FixOrGroupKey(), 6)));
}

TEST_F(BrowserTree, TopLevelRowsAndTheAudioGroup)
{
    commit([] {
        ProjectProperties* p = edit<ProjectProperties>(0, 0);
        p->setSimulationAudioEnabled(true);
    });
    activate();
    EXPECT_EQ(children(FixOrGroupKey()),
              (std::vector<FixOrGroupKey>{groupKey(0), groupKey(2), groupKey(R::ScenesGroup), groupKey(R::DaliGroupId),
                                          groupKey(R::ControllersGroup), groupKey(R::AudioGroup)}));
    // Only the simulation flag: one row.
    EXPECT_EQ(children(groupKey(R::AudioGroup)), std::vector<FixOrGroupKey>{R::make(R::Audio, R::SimulationAudio)});
    // The Scenes group is empty until a timeline is current.
    EXPECT_EQ(model->rowCount(groupKey(R::ScenesGroup)), 0u);

    // Audio controllers follow by user number; a KVD X is an audio row but no controller row.
    quint32 kvd = 0, qmz = 0;
    commit([&] {
        Controller a(2);
        a.setUserNumber(5);
        kvd = insert(Controller::ArrayId, a);
        Controller b(4);
        b.setUserNumber(3);
        qmz = insert(Controller::ArrayId, b);
    });
    EXPECT_EQ(children(groupKey(R::AudioGroup)),
              (std::vector<FixOrGroupKey>{R::make(R::Audio, R::SimulationAudio), R::make(R::Audio, quint16(qmz)),
                                          R::make(R::Audio, quint16(kvd))}));
    EXPECT_EQ(children(groupKey(R::ControllersGroup)), std::vector<FixOrGroupKey>{R::make(R::Controller, quint16(qmz))});
}

TEST_F(BrowserTree, VideoControllerRows)
{
    constexpr quint32 Layout = 7;
    Controller plus(5);
    plus.setUserNumber(1);
    plus.setDviLayoutId(Layout);
    const quint32 c = add(Controller::ArrayId, plus);
    Controller qmz(4);
    qmz.setUserNumber(2);
    const quint32 q = add(Controller::ArrayId, qmz);
    PixtureContainer container(100);
    const quint32 modelId = addBarModel(1, 1);
    const auto* fm = Archive::ConstObjectPtr<FixtureModel>(Archive::getObject(FixtureModel::ArrayId, modelId)).get();
    for (quint32 n = 1; n <= 3; ++n) {
        Pixture p;
        p.modelIndex = quint16(modelId);
        p.setNumber(4 - n); // numbered backwards: the rows follow the numbers
        container.addPixture(-1, p, fm);
    }
    add(PixtureContainer::ArrayId, container, Layout);
    PixtureGroup pg;
    pg.containerId = Layout;
    pg.id.setUserNumber(1);
    pg.members = {2, 0};
    const quint32 pgId = add(PixtureGroup::ArrayId, pg);
    std::vector<quint32> compositions;
    for (qint32 n : {2, 1}) {
        Composition comp;
        UserObjectId uid;
        uid.setUserNumber(n);
        comp.setUserId(uid);
        comp.setControllerNumber(c);
        comp.addContentTarget(1, QSize(10, 10), QPointF());
        compositions.push_back(add(CompositionArray, comp));
    }
    activate();

    // 1 pixtures row + 1 pixture group + 2 compositions + 7 content targets.
    const FixOrGroupKey plusKey = R::make(R::Controller, quint16(c));
    ASSERT_EQ(model->rowCount(plusKey), 1u + 1u + 2u + 7u);
    const auto rows = children(plusKey);
    EXPECT_EQ(rows[0], R::make(R::Pixtures, Layout));
    EXPECT_EQ(rows[1], R::make(R::PixtureGroup, quint16(pgId)));
    EXPECT_EQ(rows[2], R::make(R::Composition, quint16(compositions[1]))); // user number 1 first
    EXPECT_EQ(rows[3], R::make(R::Composition, quint16(compositions[0])));
    EXPECT_EQ(rows[4], R::make(R::ContentTarget, quint16(c), 1));
    EXPECT_EQ(rows[10], R::make(R::ContentTarget, quint16(c), 7));
    // A QMZ has no content target rows; its pixtures row names no container.
    EXPECT_EQ(model->rowCount(R::make(R::Controller, quint16(q))), 1u);

    // Pixtures in number order; pixture group members in their order with the group's container.
    EXPECT_EQ(children(R::make(R::Pixtures, Layout)),
              (std::vector<FixOrGroupKey>{R::pixture(Layout, 2), R::pixture(Layout, 1), R::pixture(Layout, 0)}));
    EXPECT_EQ(model->childKey(R::make(R::Pixtures, Layout), 1), R::pixture(Layout, 1)); // cursor back
    EXPECT_EQ(children(R::make(R::PixtureGroup, quint16(pgId))),
              (std::vector<FixOrGroupKey>{R::pixture(Layout, 2), R::pixture(Layout, 0)}));
    // A composition's instance rows carry its controller and the low byte of its id.
    EXPECT_EQ(children(R::make(R::Composition, quint16(compositions[0]))),
              std::vector<FixOrGroupKey>{R::contentTargetInstance(quint16(c), compositions[0], Composition::packedId(1, 0))});

    // One adjustment adds the adjustments row before the content targets, with one reset after
    // the commit; deleting the last one takes the row away again.
    QSignalSpy resets(model, &BrowserModel::modelReset);
    quint32 a = 0;
    commit([&] {
        Adjustment adjustment;
        adjustment.setControllerNumber(c);
        a = insert(AdjustmentArray, adjustment);
        UsageTracker::setControllerAdjustment(a, c, true);
    });
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model->rowCount(plusKey), 1u + 1u + 2u + 7u + 1u);
    EXPECT_EQ(model->childKey(plusKey, 4), R::make(R::Adjustments, quint16(c)));
    EXPECT_EQ(children(R::make(R::Adjustments, quint16(c))), std::vector<FixOrGroupKey>{R::make(R::Adjustment, quint16(a))});
    EXPECT_NE(model->node(R::make(R::Adjustments, quint16(c))), nullptr);
    commit([&] {
        Archive::removeObject(AdjustmentArray, Archive::editObject(AdjustmentArray, a));
        UsageTracker::setControllerAdjustment(a, c, false);
    });
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model->rowCount(plusKey), 1u + 1u + 2u + 7u);
    EXPECT_EQ(model->node(R::make(R::Adjustments, quint16(c))), nullptr);
    EXPECT_EQ(model->node(plusKey)->childCount, 1u + 1u + 2u + 7u);
}

TEST_F(BrowserTree, OneNodePerKeyAndOneDataChangeForARename)
{
    const quint32 f = addFixture(addBarModel(2, 1));
    std::vector<quint32> groups;
    for (int i = 0; i < 3; ++i)
        groups.push_back(addGroup({fixtureKey(f)}, i + 1));
    setMembers(0, {groupKey(groups[0]), groupKey(groups[1]), groupKey(groups[2])});
    activate();

    const BrowserModelNode* node = model->node(fixtureKey(f));
    ASSERT_NE(node, nullptr);
    for (quint32 g : groups)
        EXPECT_EQ(model->node(groupKey(g))->children.at(0).get(), node);
    // A walk reaches it once per place.
    int places = 0;
    model->walkTree([&](unsigned, const BrowserModelNode* parent, unsigned row, unsigned) {
        const auto it = parent->children.find(row);
        places += it != parent->children.end() && it->second.get() == node;
        return true;
    });
    EXPECT_EQ(places, 3);

    TreeAdapter adapter(*model);
    QAbstractItemModelTester tester(&adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy data(model, &BrowserModel::dataChanged);
    QSignalSpy resets(model, &BrowserModel::modelReset);
    commit([&] { edit<Fixture>(Fixture::ArrayId, f)->setUserName(QStringLiteral("Renamed")); });
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.at(0).at(0).value<FixOrGroupKey>(), fixtureKey(f));
    EXPECT_EQ(resets.count(), 0);

    // A visitor that never descends sees the six top-level rows only.
    int calls = 0;
    model->walkTree([&](unsigned depth, const BrowserModelNode*, unsigned, unsigned) {
        EXPECT_EQ(depth, 0u);
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 6);
}

TEST_F(BrowserTree, GroupCyclesEndActivationWalksAndExpansion)
{
    const quint32 f = addFixture(addBarModel(2, 1));
    // a holds b, b holds a and the fixture; the All Groups group holds both.
    const quint32 a = addGroup({}, 1);
    const quint32 b = addGroup({groupKey(a), fixtureKey(f)}, 2);
    setMembers(a, {groupKey(b)});
    setMembers(0, {groupKey(a), groupKey(b)});
    activate();

    const BrowserModelNode* nodeA = model->node(groupKey(a));
    const BrowserModelNode* nodeB = model->node(groupKey(b));
    ASSERT_TRUE(nodeA && nodeB);
    EXPECT_EQ(nodeA->children.at(0).get(), nodeB);
    EXPECT_EQ(nodeB->children.at(0).get(), nodeA); // the inner place shares the outer node

    TreeAdapter adapter(*model);
    QAbstractItemModelTester tester(&adapter, QAbstractItemModelTester::FailureReportingMode::Fatal);

    model->expandAllAction()->trigger();
    const auto& all = model->expansion().paths();
    EXPECT_TRUE(all.count(path({groupKey(0), groupKey(a)})));
    EXPECT_TRUE(all.count(path({groupKey(0), groupKey(a), groupKey(b)})));
    EXPECT_TRUE(all.count(path({groupKey(0), groupKey(a), groupKey(b), fixtureKey(f)})));
    // The walk stopped where a would hold itself again.
    EXPECT_FALSE(all.count(path({groupKey(0), groupKey(a), groupKey(b), groupKey(a)})));

    model->expandGroupsAction()->trigger();
    const auto& groupsOnly = model->expansion().paths();
    EXPECT_TRUE(groupsOnly.count(path({groupKey(0), groupKey(b)})));
    EXPECT_FALSE(groupsOnly.count(path({groupKey(0), groupKey(b), fixtureKey(f)})));
    EXPECT_FALSE(groupsOnly.empty());
}

TEST_F(BrowserTree, ExpandGroupsCollapsesPixelMatricesAndCollapseAllEmpties)
{
    const quint32 f = addFixture(addBarModel(1, 1));
    PixelMatrix matrix;
    PixmatFixtureInfo item;
    item.fixtureId = f;
    matrix.addItem(item);
    const quint32 m = add(PixelMatrix::ArrayId, matrix);
    setMembers(2, {R::make(R::PixelMatrix, quint16(m))});
    activate();

    const BrowserModelPath matrixPath = path({groupKey(2), R::make(R::PixelMatrix, quint16(m))});
    model->expandAllAction()->trigger();
    EXPECT_TRUE(model->expansion().isExpanded(matrixPath));
    QSignalSpy changed(&model->expansion(), &BrowserModelExpansion::changed);
    model->expandGroupsAction()->trigger();
    EXPECT_FALSE(model->expansion().isExpanded(matrixPath));
    EXPECT_EQ(changed.count(), 1);
    model->collapseAllAction()->trigger();
    EXPECT_TRUE(model->expansion().paths().empty());
    model->collapseAllAction()->trigger(); // nothing to collapse: nothing told
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(BrowserTree, PixelMatrixItemsByPositionAndDamagedIdsSkipped)
{
    const quint32 f = addFixture(addBarModel(3, 1));
    const auto elements = Archive::ConstObjectPtr<Fixture>(Archive::getObject(Fixture::ArrayId, f))->getElementIds();
    PixelMatrix matrix;
    const auto place = [&](quint32 fixture, quint32 element, int x, int y) {
        PixmatFixtureInfo item;
        item.fixtureId = fixture;
        item.elementId = element;
        item.position = {x, y};
        matrix.addItem(item);
    };
    place(f, elements[0], 5, 1);
    place(f, elements[1], 0, 2);
    place(f, elements[2], 9, 0);
    place(f, PixmatFixtureInfo::WholeFixture, 5, 1); // same place as element 0: key order
    place(70000, PixmatFixtureInfo::WholeFixture, 0, 0); // past the fixture array
    const quint32 m = add(PixelMatrix::ArrayId, matrix);
    activate();
    EXPECT_EQ(children(R::make(R::PixelMatrix, quint16(m))),
              (std::vector<FixOrGroupKey>{R::element(quint16(f), quint16(elements[2])),
                                          R::element(quint16(f), quint16(elements[0])), fixtureKey(f),
                                          R::element(quint16(f), quint16(elements[1]))}));
}

TEST_F(BrowserTree, DeactivationEmptiesAndActivationReadsTheStoredState)
{
    const quint32 f = addFixture(addBarModel(2, 1));
    const quint32 g = addGroup({fixtureKey(f)});
    setMembers(0, {groupKey(g)});
    const BrowserModelPath stored = path({groupKey(0), groupKey(g)});
    commit([&] {
        BrowserState* s = edit<BrowserState>(ViewStateIndex::ArrayId, ViewStateIndex::Browser);
        s->expandedRows = {stored};
        s->audioRowsFrozen = false;
    });
    m_features.recompute();
    QSignalSpy resets(model, &BrowserModel::modelReset);
    activate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(model->expansion().isExpanded(stored));
    EXPECT_FALSE(model->pinAudioRowsAction()->isChecked());
    EXPECT_FALSE(model->pinAudioRowsAction()->isVisible()); // "Timeline audio" is off

    // Pinning stores the flag and resets the model; the stored state again stores nothing.
    model->pinAudioRowsAction()->setChecked(true);
    EXPECT_EQ(resets.count(), 2);
    EXPECT_TRUE(storedState().audioRowsFrozen);
    const int modified = modifiedCount;
    QCoreApplication::processEvents();
    EXPECT_EQ(modifiedCount, modified); // the expansion was loaded, not changed

    model->hideUnusedRowsAction()->setChecked(true);
    model->setCurrentTimeline(3);
    model->deactivate();
    EXPECT_EQ(resets.count(), 3);
    EXPECT_EQ(model->root().childCount, 0u);
    EXPECT_EQ(model->nodeCount(), 0u);
    EXPECT_TRUE(model->expansion().paths().empty());
    EXPECT_FALSE(model->hideUnusedRowsAction()->isChecked());
    EXPECT_EQ(model->currentTimeline(), -1);
    // Nothing of the closed project is written afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(storedState().expandedRows, (std::set<BrowserModelPath>{stored}));
}
