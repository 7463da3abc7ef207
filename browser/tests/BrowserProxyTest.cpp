// The per-mode row lists over the real browser tree of real projects: which rows each mode
// shows (current controller and layout, GUI features, "Hide Unused Rows"), sections and
// segments, row lookups, expansion through rows, pinned audio rows and row colours.

#include "browser/BrowserModelProxy.h"
#include "browser/tests/BrowserTestSupport.h"

#include "model/ColourTag.h"
#include "model/GuiFeatures.h"
#include "model/PixelMatrix.h"
#include "output/Controller.h"

using namespace BrowserTest;

namespace {

class BrowserProxy : public BrowserProject {
protected:
    std::unique_ptr<BrowserModelProxy> makeProxy(int mode)
    {
        auto proxy = std::make_unique<BrowserModelProxy>(mode, m_features);
        proxy->attach();
        return proxy;
    }

    static std::vector<FixOrGroupKey> rows(const BrowserModelProxy& proxy)
    {
        std::vector<FixOrGroupKey> out;
        for (quint32 r = 0; r < proxy.rowCount(); ++r)
            out.push_back(proxy.rowKey(r));
        return out;
    }

    static std::vector<qint32> sectionGroups(const BrowserModelProxy& proxy)
    {
        std::vector<qint32> out;
        for (const auto& s : proxy.sections())
            out.push_back(s.groupId);
        return out;
    }

    void setFeatures(std::initializer_list<std::pair<int, GuiFeatures::State>> states)
    {
        GuiFeatures features;
        for (const auto& [feature, state] : states)
            features.setFeatureState(feature, state);
        m_features.recompute(features);
    }

    quint32 addController(quint8 type, qint32 number, quint32 wanted = Archive::INVALID_OBJECT, qint32 layout = -1)
    {
        Controller c(type);
        c.setUserNumber(number);
        if (layout >= 0)
            c.setDviLayoutId(quint32(layout));
        return add(Controller::ArrayId, c, wanted);
    }

    static FixOrGroupKey controllerKey(quint32 id) { return R::make(R::Controller, quint16(id)); }
};

} // namespace

TEST_F(BrowserProxy, PatchModeFollowsTheCurrentController)
{
    const quint32 f = addFixture(addBarModel(1, 1));
    const quint32 g = addGroup({fixtureKey(f)});
    setMembers(0, {groupKey(g)});
    addController(4, 1, 12);
    addController(4, 2, 3);
    addController(1, 3, 5); // no video controller: no row of its own
    activate();
    auto patch = makeProxy(3);

    // Without a controller: the groups, and no controller row.
    EXPECT_EQ(rows(*patch), std::vector<FixOrGroupKey>{groupKey(g)});
    EXPECT_EQ(sectionGroups(*patch), std::vector<qint32>{R::AllGroups});

    // Controller 12 (a QMZ): only its row under Controllers, and no groups.
    QSignalSpy rebuilt(patch.get(), &BrowserModelProxy::rowCountChanged);
    patch->setCurrentController(12);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_TRUE(patch->isVideoController());
    EXPECT_EQ(rows(*patch), std::vector<FixOrGroupKey>{controllerKey(12)});
    EXPECT_EQ(sectionGroups(*patch), std::vector<qint32>{R::ControllersGroup});
    patch->setCurrentController(12); // the same id does nothing
    EXPECT_EQ(rebuilt.count(), 1);

    // A controller of another kind: the groups again; an id without controller likewise.
    patch->setCurrentController(5);
    EXPECT_FALSE(patch->isVideoController());
    EXPECT_EQ(rows(*patch), std::vector<FixOrGroupKey>{groupKey(g)});
    patch->setCurrentController(33);
    EXPECT_FALSE(patch->isVideoController());

    // Modes whose flags do not test the controller store it without rebuilding.
    auto scene = makeProxy(6);
    QSignalSpy sceneRebuilt(scene.get(), &BrowserModelProxy::rowCountChanged);
    scene->setCurrentController(12);
    EXPECT_EQ(scene->currentController(), 12);
    EXPECT_EQ(sceneRebuilt.count(), 0);
}

TEST_F(BrowserProxy, LayoutOfAVideoControllerKeepsThePixelMatrices)
{
    constexpr qint32 Layout = 7;
    const quint32 f = addFixture(addBarModel(1, 1));
    const quint32 g = addGroup({fixtureKey(f)});
    setMembers(0, {groupKey(g)});
    PixelMatrix matrix;
    PixmatFixtureInfo item;
    item.fixtureId = f;
    matrix.addItem(item);
    const quint32 m = add(PixelMatrix::ArrayId, matrix);
    setMembers(2, {R::make(R::PixelMatrix, quint16(m))});
    const quint32 plus = addController(5, 1, Archive::INVALID_OBJECT, Layout);
    activate();

    auto layout = makeProxy(0);
    EXPECT_EQ(sectionGroups(*layout), (std::vector<qint32>{R::AllGroups, R::AllPixelMatrices}));
    layout->setCurrentLayout(Layout);
    EXPECT_EQ(layout->currentController(), qint32(plus));
    // The groups go, the pixel matrices stay, and the layout's controller shows.
    EXPECT_EQ(sectionGroups(*layout), (std::vector<qint32>{R::AllPixelMatrices, R::ControllersGroup}));
    EXPECT_EQ(rows(*layout), (std::vector<FixOrGroupKey>{R::make(R::PixelMatrix, quint16(m)), controllerKey(plus)}));

    // The composition mode shows that controller only; a layout without controller none.
    auto compositions = makeProxy(2);
    compositions->setCurrentLayout(Layout);
    EXPECT_EQ(rows(*compositions), std::vector<FixOrGroupKey>{controllerKey(plus)});
    compositions->setCurrentLayout(8);
    EXPECT_EQ(compositions->currentController(), -1);
    EXPECT_EQ(compositions->rowCount(), 0u);
    EXPECT_TRUE(compositions->sections().empty());
}

TEST_F(BrowserProxy, ContentTargetsAndAudioRowsFollowTheirFeatures)
{
    // No simulation audio: nothing uses "Timeline audio", so its state alone decides.
    const quint32 plus = addController(5, 1);
    setFeatures({{BrowserModelProxy::AdditionalTargetsFeature, GuiFeatures::Disabled},
                 {BrowserModelProxy::TimelineAudioFeature, GuiFeatures::Enabled}});
    activate();
    model->expansion().setExpanded(path({groupKey(R::ControllersGroup), controllerKey(plus)}), 0);
    auto timeline = makeProxy(7);

    const auto targetRows = [&] {
        std::vector<quint8> numbers;
        for (FixOrGroupKey k : rows(*timeline))
            if (R::kind(k) == R::ContentTarget)
                numbers.push_back(k.byte(3));
        return numbers;
    };
    EXPECT_EQ(targetRows(), std::vector<quint8>{1});
    EXPECT_EQ(timeline->audioRowCount(), 1u); // the controller's audio output
    EXPECT_EQ(sectionGroups(*timeline), (std::vector<qint32>{R::ControllersGroup, R::AudioGroup}));

    // A feature change rebuilds at once.
    QSignalSpy rebuilt(timeline.get(), &BrowserModelProxy::rowCountChanged);
    setFeatures({{BrowserModelProxy::AdditionalTargetsFeature, GuiFeatures::Enabled},
                 {BrowserModelProxy::TimelineAudioFeature, GuiFeatures::Disabled}});
    EXPECT_GE(rebuilt.count(), 1);
    EXPECT_EQ(targetRows(), (std::vector<quint8>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(timeline->audioRowCount(), 0u);
    EXPECT_EQ(sectionGroups(*timeline), std::vector<qint32>{R::ControllersGroup});
    EXPECT_EQ(timeline->pinnedAudioRow(), -1);
}

TEST_F(BrowserProxy, SegmentsRowLookupsAndExpansion)
{
    const quint32 model3 = addBarModel(2, 1);
    const quint32 a = addFixture(model3);
    const quint32 b = addFixture(model3);
    const auto elements = Archive::ConstObjectPtr<Fixture>(Archive::getObject(Fixture::ArrayId, a))->getElementIds();
    const FixOrGroupKey element = R::element(quint16(a), quint16(elements[0]));
    const quint32 g = addGroup({fixtureKey(a), element, fixtureKey(b)});
    setMembers(0, {groupKey(g)});
    activate();
    const BrowserModelPath groupPath = path({groupKey(0), groupKey(g)});

    // The patch mode shows no elements: the two fixtures around the element form two runs.
    auto patch = makeProxy(3);
    EXPECT_EQ(rows(*patch), std::vector<FixOrGroupKey>{groupKey(g)});
    BrowserRowInfo info;
    ASSERT_TRUE(patch->rowInfo(0, info));
    EXPECT_EQ(info.level, 0);
    EXPECT_TRUE(info.hasVisibleChildren);
    EXPECT_FALSE(info.expanded);
    // A collapsed parent: the path is visible, but no row shows the fixture.
    EXPECT_TRUE(patch->isPathVisible(groupPath));
    EXPECT_EQ(patch->rowOf(groupPath, fixtureKey(a)), -1);

    patch->setRowExpanded(0, 2); // toggle: opens
    EXPECT_TRUE(model->expansion().isExpanded(groupPath));
    EXPECT_EQ(rows(*patch), (std::vector<FixOrGroupKey>{groupKey(g), fixtureKey(a), fixtureKey(b)}));
    ASSERT_TRUE(patch->rowInfo(1, info));
    EXPECT_EQ(info.parentPath, groupPath);
    EXPECT_EQ(info.level, 1);
    // Fixtures of one element and one patch point have no rows below them.
    EXPECT_FALSE(info.hasVisibleChildren);
    EXPECT_EQ(patch->rowOf(groupPath, fixtureKey(b)), 2);
    EXPECT_EQ(patch->rowOf(groupPath, element), -1);
    EXPECT_EQ(patch->rowOf(BrowserModelPath(), fixtureKey(b)), -1);
    EXPECT_EQ(patch->sectionOfRow(2), 0);
    EXPECT_EQ(patch->sectionOfRow(3), -1);

    // The layout mode shows the element between them, in one run.
    auto layout = makeProxy(0);
    EXPECT_EQ(rows(*layout), (std::vector<FixOrGroupKey>{groupKey(g), fixtureKey(a), element, fixtureKey(b)}));

    std::vector<FixOrGroupKey> selected{fixtureKey(b), element, fixtureKey(a), fixtureKey(999)};
    patch->retainVisibleChildren(groupKey(g), selected);
    EXPECT_EQ(selected, (std::vector<FixOrGroupKey>{fixtureKey(b), fixtureKey(a)}));

    // Rows past the list, leaf rows: nothing happens.
    BrowserRowInfo untouched;
    untouched.level = 42;
    EXPECT_FALSE(patch->rowInfo(3, untouched));
    EXPECT_EQ(untouched.level, 42);
    EXPECT_TRUE(R::isEmpty(patch->rowKey(-1)));
    QSignalSpy expansionChanged(&model->expansion(), &BrowserModelExpansion::changed);
    layout->setRowExpanded(2, 2); // the element row has nothing below it
    patch->setRowExpanded(17, 2);
    EXPECT_EQ(expansionChanged.count(), 0);

    // Collapsing through a row, and expanding a path only when the mode shows it.
    patch->setRowExpanded(0, 1);
    EXPECT_EQ(patch->rowCount(), 1u);
    patch->expandPathIfVisible(path({groupKey(0), groupKey(g), fixtureKey(a), element}), 0);
    EXPECT_EQ(expansionChanged.count(), 1); // the element is no row of the patch mode
    patch->expandPathIfVisible(groupPath, 0);
    EXPECT_EQ(patch->rowCount(), 3u);
}

TEST_F(BrowserProxy, DetachedProxiesRebuildOnceOnAttach)
{
    const quint32 f = addFixture(addBarModel(1, 1));
    const quint32 g = addGroup({fixtureKey(f)});
    setMembers(0, {groupKey(g)});
    activate();
    BrowserModelProxy proxy(0, m_features);
    QSignalSpy rebuilt(&proxy, &BrowserModelProxy::rowCountChanged);
    proxy.invalidate();
    model->expansion().setExpanded(path({groupKey(0), groupKey(g)}), 0);
    proxy.setHideUnusedRows(true);
    proxy.setHideUnusedRows(false);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_TRUE(proxy.isDirty());
    proxy.attach();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(proxy.rowCount(), 2u);
    proxy.attach(); // a second view: nothing to rebuild
    EXPECT_EQ(rebuilt.count(), 1);
    proxy.detach();
    proxy.detach();
    proxy.detach(); // never below 0
    EXPECT_EQ(proxy.attachCount(), 0);
}

TEST_F(BrowserProxy, HideUnusedRowsKeepsOnlyProgrammedRows)
{
    const quint32 modelId = addBarModel(1, 1);
    const quint32 a = addFixture(modelId);
    const quint32 b = addFixture(modelId);
    const quint32 g = addGroup({fixtureKey(a), fixtureKey(b)});
    setMembers(0, {groupKey(g)});
    commit([] { edit<ProjectProperties>(0, 0)->setSimulationAudioEnabled(true); });
    setFeatures({{BrowserModelProxy::TimelineAudioFeature, GuiFeatures::Enabled}});
    activate();
    model->expansion().setExpanded(path({groupKey(0), groupKey(g)}), 0);
    auto timeline = makeProxy(7);
    std::set<quint64> programmed{groupKey(0).value, groupKey(g).value, fixtureKey(b).value};
    timeline->setProgrammedRowTest([&](FixOrGroupKey key, bool deep) {
        EXPECT_TRUE(deep);
        return programmed.count(key.value) != 0;
    });
    EXPECT_EQ(timeline->rowCount(), 4u); // group, two fixtures, the audio row

    model->hideUnusedRowsAction()->setChecked(true);
    EXPECT_EQ(rows(*timeline), (std::vector<FixOrGroupKey>{groupKey(g), fixtureKey(b)}));
    // The Audio row itself is not tested, but its section needs a programmed audio row.
    EXPECT_EQ(sectionGroups(*timeline), std::vector<qint32>{R::AllGroups});
    EXPECT_EQ(timeline->audioRowCount(), 0u);
    // "All Groups" must pass the test itself.
    programmed.erase(groupKey(0).value);
    timeline->invalidate();
    EXPECT_EQ(timeline->rowCount(), 0u);
    model->hideUnusedRowsAction()->setChecked(false);
    EXPECT_EQ(timeline->rowCount(), 4u);
}

TEST_F(BrowserProxy, PinnedAudioRowAndRowColours)
{
    const quint32 f = addFixture(addBarModel(1, 1));
    const quint32 tag = add(ColourTag::ArrayId, ColourTag(0x3366cc));
    Group tagged;
    tagged.setUserNumber(5);
    tagged.setColourTagId(tag);
    tagged.insertKey(fixtureKey(f));
    const quint32 g = add(Group::ArrayId, tagged);
    Group plain;
    plain.setUserNumber(6);
    plain.setColour(0xff0000); // a plain colour is no tag colour
    const quint32 p = add(Group::ArrayId, plain);
    Group missingTag;
    missingTag.setUserNumber(7);
    missingTag.setColourTagId(tag + 40);
    const quint32 m = add(Group::ArrayId, missingTag);
    setMembers(0, {groupKey(g), groupKey(p), groupKey(m)});
    commit([] { edit<ProjectProperties>(0, 0)->setSimulationAudioEnabled(true); });
    setFeatures({{BrowserModelProxy::TimelineAudioFeature, GuiFeatures::Enabled}});
    activate();
    auto timeline = makeProxy(7);

    const BrowserModelPath top = path({groupKey(0)});
    EXPECT_EQ(timeline->rowColour(top, groupKey(g)), QColor(0x33, 0x66, 0xcc));
    EXPECT_EQ(timeline->rowColour(path({groupKey(0), groupKey(g)}), fixtureKey(f)), QColor(0x33, 0x66, 0xcc));
    EXPECT_FALSE(timeline->rowColour(top, groupKey(p)).isValid());
    EXPECT_FALSE(timeline->rowColour(top, groupKey(m)).isValid());
    EXPECT_FALSE(timeline->rowColour(top, fixtureKey(f)).isValid());
    EXPECT_FALSE(timeline->rowColour(top, R::make(R::PixtureGroup, 3)).isValid());

    // The audio section is the last one; pinned while the action is on.
    model->pinAudioRowsAction()->setChecked(true);
    ASSERT_EQ(sectionGroups(*timeline), (std::vector<qint32>{R::AllGroups, R::AudioGroup}));
    EXPECT_EQ(timeline->pinnedAudioRow(), 3);
    model->pinAudioRowsAction()->setChecked(false);
    EXPECT_EQ(timeline->pinnedAudioRow(), -1);
    // Modes without audio rows never pin.
    model->pinAudioRowsAction()->setChecked(true);
    EXPECT_EQ(makeProxy(0)->pinnedAudioRow(), -1);

    BrowserRowInfo info;
    info.key = R::make(R::DaliFixture, 0x1234, 2);
    EXPECT_EQ(BrowserModelProxy::fixtureIdOf(info), 0x1234);
    info.key = groupKey(3);
    EXPECT_EQ(BrowserModelProxy::fixtureIdOf(info), -1);
}

TEST_F(BrowserProxy, WithoutModelOrProjectNothingShows)
{
    // An empty project: no section, no row, and every lookup answers "none".
    activate();
    auto proxy = makeProxy(7);
    EXPECT_EQ(proxy->rowCount(), 0u);
    EXPECT_TRUE(proxy->sections().empty());
    EXPECT_EQ(proxy->sectionOfRow(0), -1);
    EXPECT_EQ(proxy->pinnedAudioRow(), -1);
    EXPECT_FALSE(proxy->isPathVisible(BrowserModelPath()));
}
