#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/Layout.h"
#include "model/ObjectFolder.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"
#include "model/ViewStates.h"
#include "model/fixtures/Fixture.h"
#include "model/fixtures/FixtureElement.h"
#include "programming/Timeline.h"

using namespace FixupTest;

namespace {

constexpr quint32 SpaceArray = 45;
constexpr quint32 LayoutArray = 23;

class PlanFixupsTest : public ProjectFixture {
protected:
    quint32 addSpace(std::vector<QPointF> outline)
    {
        auto* space = new Space();
        space->setOutline(std::move(outline));
        return add(SpaceArray, space);
    }
};

TEST_F(PlanFixupsTest, OpenSpaceOutlinesAreClosedBelow431)
{
    const std::vector<QPointF> open4{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    const std::vector<QPointF> nearlyClosed{{1, 2}, {10, 0}, {10, 5}, {1 + 1e-13, 2}};
    const std::vector<QPointF> zeroSide{{0, 0}, {10, 0}, {10, 5}, {5e-13, 0}};
    const quint32 a = addSpace(open4), b = addSpace(nearlyClosed), z = addSpace(zeroSide), empty = addSpace({});
    const quint32 late = addSpace(open4);

    open(430);
    // The later version only sees the space added after the first open.
    const quint32 kept = addSpace(open4);
    open(431);

    std::vector<QPointF> closed = open4;
    closed.push_back(open4.front());
    EXPECT_EQ(get<Space>(SpaceArray, a)->outline(), closed);
    EXPECT_EQ(get<Space>(SpaceArray, late)->outline(), closed);
    EXPECT_EQ(get<Space>(SpaceArray, b)->outline(), nearlyClosed);
    EXPECT_EQ(get<Space>(SpaceArray, z)->outline(), zeroSide);
    EXPECT_TRUE(get<Space>(SpaceArray, empty)->outline().empty());
    EXPECT_EQ(get<Space>(SpaceArray, kept)->outline(), open4);
}

TEST_F(PlanFixupsTest, PixelMatrixItemsOfMissingFixturesAndForeignElementsGoBelow274)
{
    const quint32 f1 = add(Fixture::ArrayId, new Fixture());
    const quint32 f2 = add(Fixture::ArrayId, new Fixture());
    const quint32 own = add(FixtureElement::ArrayId, new FixtureElement(f1, 0));
    const quint32 foreign = add(FixtureElement::ArrayId, new FixtureElement(f2, 0));
    auto* matrix = new PixelMatrix();
    const auto item = [](quint32 fixture, quint32 element, qint32 x) {
        PixmatFixtureInfo info;
        info.fixtureId = fixture;
        info.elementId = element;
        info.position = {x, 0};
        return info;
    };
    matrix->addItem(item(f1, PixmatFixtureInfo::WholeFixture, 0));
    matrix->addItem(item(f1, own, 1));
    matrix->addItem(item(f1, foreign, 2));
    matrix->addItem(item(f1, 777, 3));
    matrix->addItem(item(555, PixmatFixtureInfo::WholeFixture, 4));
    const quint32 id = add(PixelMatrix::ArrayId, matrix);

    open(273);

    const auto stored = get<PixelMatrix>(PixelMatrix::ArrayId, id);
    std::vector<PixmatItemKey> keys;
    for (const auto& [key, info] : stored->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<PixmatItemKey>{{f1, own}, {f1, PixmatFixtureInfo::WholeFixture}}));
}

TEST_F(PlanFixupsTest, TabBarsDropDeletedObjectsAndMoveTheCurrentTab)
{
    const quint32 t1 = add(Timeline::ArrayId, new Timeline());
    const quint32 t2 = add(Timeline::ArrayId, new Timeline());
    auto* timelines = new TimelineViewState();
    timelines->tabKeys = {900, t2, 901, t1};
    timelines->currentTab = 901;
    timelines->timelineViews[t1] = TimelineTransformData{};
    timelines->timelineViews[900] = TimelineTransformData{};
    timelines->presetFilter = {1, 5, 7, 5};
    add(ViewStateIndex::ArrayId, timelines, ViewStateIndex::TimelineView);

    // The DALI view names only deleted interfaces.
    auto* dali = new DaliViewState();
    dali->tabKeys = {3, 4};
    dali->currentTab = 4;
    add(ViewStateIndex::ArrayId, dali, ViewStateIndex::DaliView);

    const quint32 layout = add(LayoutArray, new Layout());
    auto* layouts = new LayoutManagerState();
    layouts->tabKeys = {layout};
    layouts->currentTab = layout;
    layouts->planViews[layout] = PlanTransformData{};
    layouts->planViews[950] = PlanTransformData{};
    add(ViewStateIndex::ArrayId, layouts, ViewStateIndex::LayoutManager);

    open(199);

    const auto t = get<TimelineViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TimelineView);
    EXPECT_EQ(t->tabKeys, (std::vector<quint32>{t2, t1}));
    EXPECT_EQ(t->currentTab, t2);
    EXPECT_EQ(t->timelineViews.size(), 1u);
    EXPECT_EQ(t->timelineViews.count(t1), 1u);
    EXPECT_EQ(t->presetFilter, (std::vector<quint16>{1, 7}));
    const auto d = get<DaliViewState>(ViewStateIndex::ArrayId, ViewStateIndex::DaliView);
    EXPECT_TRUE(d->tabKeys.empty());
    EXPECT_EQ(d->currentTab, AbstractTabBarState::NoTab);
    const auto l = get<LayoutManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::LayoutManager);
    EXPECT_EQ(l->planViews.size(), 1u);
    EXPECT_EQ(l->currentTab, layout);
}

TEST_F(PlanFixupsTest, SoundViewStatesAndSpacesStayOutOfTheEdit)
{
    const quint32 t1 = add(Timeline::ArrayId, new Timeline());
    auto* timelines = new TimelineViewState();
    timelines->tabKeys = {t1};
    timelines->currentTab = t1;
    timelines->presetFilter = {5};
    add(ViewStateIndex::ArrayId, timelines, ViewStateIndex::TimelineView);
    addSpace({{0, 0}, {1, 0}, {0, 0}});

    open(CurrentStreamVersion);
    EXPECT_EQ(editedObjectsOfAnotherOpen(CurrentStreamVersion), 0u);
    // Entry 5 is a row type of its own from version 200 on.
    EXPECT_EQ(get<TimelineViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TimelineView)->presetFilter,
              std::vector<quint16>{5});
}

} // namespace

namespace {

TEST_F(PlanFixupsTest, ANestedRecordingFolderIsCopiedInPlaceAndBecomesARoot)
{
    const quint32 timeline = add(Timeline::ArrayId, new Timeline());
    const auto folder = [](const QString& name, quint32 parent) {
        auto* f = new ObjectFolder();
        f->setUserName(name);
        f->setParentFolderId(parent);
        return f;
    };
    auto* top = folder(QStringLiteral("Top"), ObjectFolder::TopLevel);
    top->insertSubfolder(3, 0);
    top->insertSubfolder(5, 1);
    add(ObjectFolder::ArrayId, top, 1);
    auto* mine = folder(QStringLiteral("Mine"), 1);
    mine->insertObject(Archive::ObjectTag(0, Timeline::ArrayId, timeline), 0);
    mine->insertObject(Archive::ObjectTag(0, 55, 9), 1);
    mine->insertSubfolder(4, 0);
    add(ObjectFolder::ArrayId, mine, 3);
    auto* sub = folder(QStringLiteral("Sub"), 3);
    sub->insertObject(Archive::ObjectTag(0, 55, 2), 0);
    sub->insertObject(Archive::ObjectTag(0, Timeline::ArrayId, 999), 1);
    add(ObjectFolder::ArrayId, sub, 4);
    add(ObjectFolder::ArrayId, folder(QStringLiteral("Other"), 1), 5);

    open(390);

    const auto parent = get<ObjectFolder>(ObjectFolder::ArrayId, 1);
    ASSERT_EQ(parent->subfolderIds().size(), 2);
    EXPECT_EQ(parent->subfolderIds()[0], 5u);
    const quint32 copyId = parent->subfolderIds()[1];
    const auto copy = get<ObjectFolder>(ObjectFolder::ArrayId, copyId);
    EXPECT_EQ(copy->getUserName(), QStringLiteral("Mine"));
    EXPECT_EQ(copy->parentFolderId(), 1u);
    EXPECT_EQ(copy->objects(), (QList<Archive::ObjectTag>{Archive::ObjectTag(0, Timeline::ArrayId, timeline)}));
    EXPECT_EQ(copy->subfolderIds(), QList<quint32>{4});
    const auto moved = get<ObjectFolder>(ObjectFolder::ArrayId, 4);
    EXPECT_EQ(moved->parentFolderId(), copyId);
    EXPECT_TRUE(moved->objects().isEmpty()); // the recording and the deleted timeline went
    const auto recordings = get<ObjectFolder>(ObjectFolder::ArrayId, 3);
    EXPECT_EQ(recordings->parentFolderId(), ObjectFolder::TopLevel);
    EXPECT_TRUE(recordings->getUserName().isEmpty());
    EXPECT_TRUE(recordings->subfolderIds().isEmpty());
}

} // namespace
