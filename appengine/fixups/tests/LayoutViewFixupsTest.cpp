#include "appengine/fixups/tests/FixupTestSupport.h"
#include "model/Composition.h"
#include "model/Group.h"
#include "model/InterfaceManagerState.h"
#include "model/Layout.h"
#include "model/PanelStates.h"
#include "model/PixelMatrix.h"
#include "model/ProjectSettings.h"
#include "model/UserInterfaceState.h"
#include "model/ViewStates.h"
#include "output/Controller.h"

using namespace FixupTest;

namespace {

constexpr quint32 LayoutArray = 23;
constexpr quint32 SpaceArray = 45;

class LayoutViewFixupsTest : public ProjectFixture {
protected:
    quint32 addLayout(qint32 number)
    {
        auto* layout = new Layout();
        layout->setUserNumber(number);
        layout->properties().size = QSize(800, 600);
        layout->properties().gridSpacing = QPoint(24, 30);
        return add(LayoutArray, layout);
    }
};

TEST_F(LayoutViewFixupsTest, Version299ScalesEveryLayoutButTheDviOnesAndGivesEachASpace)
{
    const quint32 dvi = addLayout(1), plain = addLayout(2);
    auto* qmz = new Controller(4);
    qmz->setDviLayoutId(dvi);
    add(Controller::ArrayId, qmz);
    auto* layouts = new LayoutManagerState();
    layouts->tabKeys = {dvi, plain};
    layouts->currentTab = plain;
    layouts->planViews[dvi] = PlanTransformData{150, QPointF(12.5, 3), true};
    layouts->planViews[plain] = PlanTransformData{150, QPointF(12.5, 3), false};
    add(ViewStateIndex::ArrayId, layouts, ViewStateIndex::LayoutManager);

    open(299);

    const auto kept = get<Layout>(LayoutArray, dvi);
    EXPECT_EQ(kept->properties().size, QSize(800, 600));
    EXPECT_EQ(kept->properties().gridSpacing, QPoint(24, 30));
    const auto grown = get<Layout>(LayoutArray, plain);
    EXPECT_EQ(grown->properties().size, QSize(8000, 6000));
    EXPECT_EQ(grown->properties().gridSpacing, QPoint(240, 300));
    const auto space = get<Space>(SpaceArray, grown->getSpaceNumber());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->getUserNumber(), 2);
    EXPECT_EQ(space->outline(), (std::vector<QPointF>{{0, 0}, {8000, 0}, {8000, 6000}, {0, 6000}, {0, 0}}));
    EXPECT_EQ(Archive::objectCount(SpaceArray, m_db), 1u);

    const auto views = get<LayoutManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::LayoutManager)->planViews;
    EXPECT_EQ(views.at(dvi), (PlanTransformData{150, QPointF(12.5, 3), true}));
    EXPECT_EQ(views.at(plain), (PlanTransformData{150, QPointF(125, 30), true}));

    // From 300 nothing grows again.
    open(300);
    EXPECT_EQ(get<Layout>(LayoutArray, plain)->properties().size, QSize(8000, 6000));
    EXPECT_EQ(Archive::objectCount(SpaceArray, m_db), 1u);
}

TEST_F(LayoutViewFixupsTest, PixelMatricesOutsideTheirGroupGoFrom300To308)
{
    struct Case {
        quint16 version;
        bool strayKept;
    };
    for (const Case& c : std::vector<Case>{{300, false}, {308, false}, {309, true}, {299, true}}) {
        const quint32 listed = add(PixelMatrix::ArrayId, new PixelMatrix());
        const quint32 stray = add(PixelMatrix::ArrayId, new PixelMatrix());
        open(0); // the built-in groups
        {
            Archive::EditTransaction t(m_db);
            Archive::editObject(Group::ArrayId, 2, m_db).as<Group>()->insertKey(FixOrGroupKey::internalEntry(quint16(listed)));
            t.commit();
        }
        auto* onStray = new Space();
        onStray->setSpaceReference(stray);
        const quint32 strayRoom = add(SpaceArray, onStray);
        auto* onListed = new Space();
        onListed->setSpaceReference(listed);
        const quint32 listedRoom = add(SpaceArray, onListed);

        open(c.version);

        EXPECT_TRUE(get<PixelMatrix>(PixelMatrix::ArrayId, listed)) << c.version;
        EXPECT_EQ(bool(get<PixelMatrix>(PixelMatrix::ArrayId, stray)), c.strayKept) << c.version;
        EXPECT_EQ(get<Space>(SpaceArray, strayRoom)->spaceReference(), c.strayKept ? stray : 0xFFFFFFFFu) << c.version;
        EXPECT_EQ(get<Space>(SpaceArray, listedRoom)->spaceReference(), listed) << c.version;
    }
}

TEST_F(LayoutViewFixupsTest, Version66SplitsTheCombinedViewStateAndRemovesIt)
{
    const quint32 layout = addLayout(1);
    auto* combined = new UserInterfaceState();
    combined->swatchColours = {0xFF112233};
    combined->layoutTabs = {layout, 4242};
    combined->layoutCurrentTab = 4242;
    combined->daliTabs = {77};
    combined->daliCurrentTab = 77;
    combined->triggerColumnWidths = {11, 12, 13, 14, 15, 16};
    combined->reportStates.resize(2);
    add(0, combined, 1);
    libraries.defaultTriggerColumnWidths = [](std::vector<qint32>& widths) {
        widths = {widths.empty() ? 0 : widths.front(), 90, 80, 80, 80, 80};
    };

    open(66);

    EXPECT_FALSE(get<UserInterfaceState>(0, 1));
    EXPECT_EQ(get<ColourDataState>(ViewStateIndex::ArrayId, ViewStateIndex::ColourData)->swatchColours,
              std::vector<quint32>{0xFF112233});
    // The split states are checked like every other: deleted objects leave the tab bars.
    const auto layouts = get<LayoutManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::LayoutManager);
    EXPECT_EQ(layouts->tabKeys, std::vector<quint32>{layout});
    EXPECT_EQ(layouts->currentTab, layout);
    const auto dali = get<DaliViewState>(ViewStateIndex::ArrayId, ViewStateIndex::DaliView);
    EXPECT_TRUE(dali->tabKeys.empty());
    EXPECT_EQ(dali->currentTab, AbstractTabBarState::NoTab);
    EXPECT_EQ(get<ReportWidgetState>(ViewStateIndex::ArrayId, ViewStateIndex::ReportWidget)->spreadsheetStates.size(), 2u);
    EXPECT_EQ(get<TriggerViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView)->columnWidths,
              (std::vector<qint32>{0, 11, 12, 13, 14, 15}));
}

TEST_F(LayoutViewFixupsTest, TriggerColumnsGetTheirDefaultsWhenEmptyFrom67)
{
    auto* withWidths = new TriggerViewState();
    add(ViewStateIndex::ArrayId, withWidths, ViewStateIndex::TriggerView);
    auto* combined = new UserInterfaceState();
    combined->triggerColumnWidths = {1, 2}; // fewer than five: the defaults stay
    add(0, combined, 1);

    open(67);
    // The combined state is left alone from 67.
    EXPECT_TRUE(get<UserInterfaceState>(0, 1));
    EXPECT_EQ(get<TriggerViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView)->columnWidths.size(), 6u);

    {
        Archive::EditTransaction t(m_db);
        Archive::editObject(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView, m_db).as<TriggerViewState>()->columnWidths = {5, 6};
        t.commit();
    }
    open(CurrentStreamVersion);
    EXPECT_EQ(get<TriggerViewState>(ViewStateIndex::ArrayId, ViewStateIndex::TriggerView)->columnWidths,
              (std::vector<qint32>{5, 6}));
}

} // namespace

namespace {

TEST_F(LayoutViewFixupsTest, QmzDviLayoutsGetACompositionOfTheirSizeCappedBelow82)
{
    auto* large = new Layout();
    large->properties().size = QSize(4000, 900);
    const quint32 layout = add(LayoutArray, large);
    auto* qmz = new Controller(4);
    qmz->setDviLayoutId(layout);
    const quint32 controller = add(Controller::ArrayId, qmz);
    auto* qmzPlus = new Controller(5);
    qmzPlus->setDviLayoutId(layout);
    add(Controller::ArrayId, qmzPlus);

    open(81);

    ASSERT_EQ(Archive::objectCount(36, m_db), 1u);
    Archive::ObjectIterator<Composition> it(Archive::getArray(36, m_db));
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.current()->getControllerNumber(), controller);
    ASSERT_EQ(it.current()->contentTargets().size(), 1u);
    EXPECT_EQ(it.current()->contentTargets().begin()->second.size, QSize(1920, 900));

    open(82);
    EXPECT_EQ(Archive::objectCount(36, m_db), 1u);
}

} // namespace

namespace {

TEST_F(LayoutViewFixupsTest, OldNewInterfaceSettingsStartFromOneDefaultPageBelow268)
{
    for (const quint16 version : {quint16(267), quint16(268)}) {
        {
            Archive::EditTransaction t(m_db);
            if (const auto old = Archive::getObjectInContext(ViewStateIndex::ArrayId, ViewStateIndex::InterfaceManager, m_db))
                Archive::removeObject(ViewStateIndex::ArrayId, old, m_db);
            t.commit();
        }
        auto* state = new InterfaceManagerState();
        NewInterfaceData& data = state->newInterfaceData();
        data.name = QStringLiteral("Lobby");
        data.pages.resize(3);
        data.pages[1].name = QStringLiteral("Second");
        data.idSet = {4, 5};
        add(ViewStateIndex::ArrayId, state, ViewStateIndex::InterfaceManager);

        open(version);

        const NewInterfaceData& now =
            get<InterfaceManagerState>(ViewStateIndex::ArrayId, ViewStateIndex::InterfaceManager)->newInterfaceData();
        EXPECT_EQ(now.name, QStringLiteral("Lobby")) << version;
        EXPECT_EQ(now.pages.size(), version < 268 ? 1u : 3u) << version;
        EXPECT_EQ(now.idSet.empty(), version < 268) << version;
    }
}

} // namespace
