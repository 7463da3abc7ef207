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

LegacyStreamedData::OldAdjustmentRecord oldAdjustment(quint32 controller, quint32 index, qint32 rotation,
                                                      quint32 roundness, quint32 feather)
{
    LegacyStreamedData::OldAdjustmentRecord record;
    record.controller = controller;
    record.index = index;
    record.adjustment.name = QStringLiteral("Facade %1").arg(index);
    record.adjustment.position = QPointF(10.5, -4);
    record.adjustment.size = QSize(40, 20);
    record.adjustment.rotationCentre = QPointF(20, 10);
    record.adjustment.rotation = rotation;
    record.adjustment.oldMask[0] = roundness;
    record.adjustment.oldMask[1] = feather;
    record.adjustment.gains[0] = 0.5f;
    record.adjustment.gains[3] = 0.25f;
    return record;
}

TEST_F(LayoutViewFixupsTest, OldControllerAdjustmentsBecomeAdjustmentsBelow172)
{
    const auto legacy = std::make_shared<LegacyStreamedData>();
    legacy->oldAdjustments = {oldAdjustment(7, 0, 16777217, 0, 0), oldAdjustment(9, 3, -90 * 65536, 300, 4)};

    open(171, legacy);

    ASSERT_EQ(Archive::objectCount(43, m_db), 2u);
    Archive::ObjectIterator<Adjustment> it(Archive::getArray(43, m_db));
    ASSERT_TRUE(it.next());
    const Adjustment& first = *it.current();
    EXPECT_EQ(first.getControllerNumber(), 7u);
    EXPECT_EQ(first.userId().getUserNumber(), 1);
    EXPECT_EQ(first.getUserName(), "Facade 0");
    EXPECT_EQ(first.position, QPointF(10.5, -4));
    EXPECT_EQ(first.size, QSize(40, 20));
    EXPECT_EQ(first.getRotationCentre(), QPointF(20, 10));
    // Through single precision: 2^24 + 1 keeps 24 significant bits.
    EXPECT_EQ(first.rotation, 16777216);
    EXPECT_FLOAT_EQ(first.getRedGain(), 0.5f);
    EXPECT_FLOAT_EQ(first.getGreenGain(), 1.0f);
    EXPECT_FLOAT_EQ(first.getIntensityGain(), 0.25f);
    EXPECT_EQ(first.mask.kind, OutputMask::None); // both shape values 0: no mask

    ASSERT_TRUE(it.next());
    const Adjustment& second = *it.current();
    EXPECT_EQ(second.getControllerNumber(), 9u);
    EXPECT_EQ(second.userId().getUserNumber(), 4);
    EXPECT_EQ(second.rotation, -90 * 65536);
    EXPECT_EQ(second.mask.kind, OutputMask::Parameters);
    EXPECT_EQ(second.mask.firstParameter, 255); // a shape value is a byte
    EXPECT_EQ(second.mask.secondParameter, 4);
    ASSERT_EQ(second.mask.image.width(), 40);
    ASSERT_EQ(second.mask.image.height(), 20);

    // From 172 the records are not the adjustments' any more.
    legacy->oldAdjustments = {oldAdjustment(7, 5, 0, 0, 0)};
    open(172, legacy);
    EXPECT_EQ(Archive::objectCount(43, m_db), 2u);
}

TEST_F(LayoutViewFixupsTest, FlaggedAdjustmentsGetTheirShapeMasksRebuiltOnEveryLoad)
{
    auto* flagged = new Adjustment();
    flagged->size = QSize(8, 6);
    flagged->mask.firstParameter = 0;
    flagged->mask.secondParameter = 2;
    const quint32 id = add(43, flagged);
    auto* untouched = new Adjustment();
    untouched->size = QSize(8, 6);
    untouched->mask.secondParameter = 2;
    const quint32 other = add(43, untouched);
    const auto legacy = std::make_shared<LegacyStreamedData>();
    legacy->oldAdjustmentMasks.resize(id + 1);
    legacy->oldAdjustmentMasks.set(id);
    legacy->oldAdjustmentMasks.resize(1000); // a flag past the last adjustment is ignored
    legacy->oldAdjustmentMasks.set(999);

    open(CurrentStreamVersion, legacy);

    const auto rebuilt = get<Adjustment>(43, id);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->mask.kind, OutputMask::Parameters);
    ASSERT_EQ(rebuilt->mask.image.width(), 8);
    // Square corners, a two-pixel feather: the outer ring is half lit, the inside fully.
    const auto at = [&](int x, int y) { return int(rebuilt->mask.image.bits(0)[y * rebuilt->mask.image.bytesPerLine(0) + x]); };
    EXPECT_EQ(at(0, 3), 64);
    EXPECT_EQ(at(1, 3), 191);
    EXPECT_EQ(at(3, 3), 255);
    EXPECT_EQ(get<Adjustment>(43, other)->mask.kind, OutputMask::None);
}

TEST(AdjustmentMask, RoundnessRoundsTheCornersAndAnEmptySizeKeepsOnlyTheValues)
{
    OutputMask mask;
    buildAdjustmentMask(mask, QSize(10, 10), 0, 0);
    ASSERT_EQ(mask.image.width(), 10);
    const auto at = [&](int x, int y) { return int(mask.image.bits(0)[y * mask.image.bytesPerLine(0) + x]); };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(at(x, y), 255) << x << ", " << y;

    buildAdjustmentMask(mask, QSize(10, 10), 100, 0);
    EXPECT_EQ(at(0, 0), 0);   // outside the circle
    EXPECT_EQ(at(9, 9), 0);
    EXPECT_EQ(at(5, 0), 255); // the middle of an edge
    EXPECT_EQ(at(5, 5), 255);

    buildAdjustmentMask(mask, QSize(0, 10), 50, 3);
    EXPECT_EQ(mask.kind, OutputMask::Parameters);
    EXPECT_EQ(mask.firstParameter, 50);
    EXPECT_EQ(mask.secondParameter, 3);
    EXPECT_TRUE(mask.image.isNull());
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
