// The GUI state kept in the project, on a real project database: each operation leaves the
// state alone (no edit, no modified mark) when the value is unchanged, edits it in a transaction
// of its own otherwise, and never adds an undo step.

#include "appengine/BrevixOperations.h"

#include "appengine/ArchiveCommand.h"
#include "appengine/fixups/ProjectObjects.h"
#include "archive/ArchiveAccess.h"
#include "archive/Transponders.h"
#include "model/fixtures/tests/ProjectTestSupport.h"

#include <QtGui/QUndoStack>

#include <gtest/gtest.h>

namespace {

namespace Ops = BrevixOperations;

class GuiState : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        ProjectObjects::ensureObject<BrowserState>(35, ViewStateIndex::Browser, m_db);
        ProjectObjects::ensureObject<LayoutManagerState>(35, ViewStateIndex::LayoutManager, m_db);
        ProjectObjects::ensureObject<ReportWidgetState>(35, ViewStateIndex::ReportWidget, m_db);
        ProjectObjects::ensureObject<ExportWizardState>(35, ViewStateIndex::ExportWizard, m_db);
        ProjectObjects::ensureObject<TimelineViewState>(35, ViewStateIndex::TimelineView, m_db);
        ProjectObjects::ensureObject<TriggerViewState>(35, ViewStateIndex::TriggerView, m_db);
        ProjectObjects::ensureObject<PatchViewState>(35, ViewStateIndex::PatchView, m_db);
        t.commit();
        Ops::setModifiedHook([this] { ++marks; });
        m_transponder = std::make_unique<Archive::ArrayTransponder>(35, m_db);
        m_transponder->callback = [this](const Archive::ArrayChangeSignal&) { ++commits; };
    }
    void TearDown() override
    {
        m_transponder.reset();
        Ops::setModifiedHook({});
        ProjectDatabase::TearDown();
    }

    template <class T>
    const T& state(quint32 index)
    {
        m_held = Archive::getObject(35, index);
        return *dynamic_cast<const T*>(m_held.get());
    }
    const LayoutManagerState& layouts() { return state<LayoutManagerState>(ViewStateIndex::LayoutManager); }
    void setTabs(std::vector<quint32> keys, quint32 current)
    {
        Archive::EditTransaction t;
        auto* s = Archive::editObject(35, ViewStateIndex::LayoutManager).as<LayoutManagerState>();
        s->tabKeys = std::move(keys);
        s->currentTab = current;
        t.commit();
        marks = commits = 0;
    }
    // Runs the operation and answers whether it edited (commit and mark together).
    bool changed(const std::function<void()>& operation)
    {
        const int m = marks, c = commits;
        operation();
        EXPECT_EQ(marks - m, commits - c);
        return commits != c;
    }

    int marks = 0;
    int commits = 0;
    Archive::ConstObjectPtr<> m_held;
    std::unique_ptr<Archive::ArrayTransponder> m_transponder;
};

constexpr quint32 L = ViewStateIndex::LayoutManager;

TEST_F(GuiState, AddInsertAndMakeCurrent)
{
    setTabs({}, AbstractTabBarState::NoTab);
    EXPECT_TRUE(changed([] { Ops::addTab(L, 7); }));
    EXPECT_EQ(layouts().currentTab, 7u);
    EXPECT_TRUE(changed([] { Ops::addTab(L, 9); }));
    EXPECT_EQ(layouts().currentTab, 7u);
    EXPECT_FALSE(changed([] { Ops::addTab(L, 9); }));
    EXPECT_FALSE(changed([] { Ops::insertTab(L, -1, 4); }));
    EXPECT_FALSE(changed([] { Ops::insertTab(L, 3, 4); }));
    EXPECT_TRUE(changed([] { Ops::insertTab(L, 2, 4); }));
    EXPECT_TRUE(changed([] { Ops::insertTab(L, 0, 5); }));
    EXPECT_EQ(layouts().tabKeys, (std::vector<quint32>{5, 7, 9, 4}));
    // A closed key made current opens as the last tab.
    EXPECT_TRUE(changed([] { Ops::setCurrentTab(L, 11); }));
    EXPECT_EQ(layouts().tabKeys.back(), 11u);
    EXPECT_EQ(layouts().currentTab, 11u);
    EXPECT_FALSE(changed([] { Ops::setCurrentTab(L, 11); }));
}

TEST_F(GuiState, RemovingTheCurrentTabMakesItsNeighbourCurrent)
{
    struct Case {
        std::vector<quint32> keys;
        quint32 current;
        quint32 removed;
        std::vector<quint32> after;
        quint32 currentAfter;
    };
    const Case cases[] = {
        {{1, 2, 3}, 2, 2, {1, 3}, 3},                        // the middle: the next tab
        {{1, 2, 3}, 3, 3, {1, 2}, 2},                        // the last: the one before
        {{4}, 4, 4, {}, AbstractTabBarState::NoTab},         // the only one: none
        {{1, 2, 3}, 1, 3, {1, 2}, 1},                        // not current: current stays
    };
    for (const Case& c : cases) {
        setTabs(c.keys, c.current);
        EXPECT_TRUE(changed([&] { Ops::removeTab(L, c.removed); }));
        EXPECT_EQ(layouts().tabKeys, c.after);
        EXPECT_EQ(layouts().currentTab, c.currentAfter);
    }
    EXPECT_FALSE(changed([] { Ops::removeTab(L, 42); }));
}

TEST_F(GuiState, MoveExchangesAndClearAndCloseOthersAlwaysEdit)
{
    setTabs({1, 2, 3, 4, 5}, 2);
    EXPECT_TRUE(changed([] { Ops::moveTabs(L, 0, 3); }));
    EXPECT_EQ(layouts().tabKeys, (std::vector<quint32>{4, 2, 3, 1, 5}));
    EXPECT_EQ(layouts().currentTab, 2u);
    EXPECT_FALSE(changed([] { Ops::moveTabs(L, 2, 2); }));
    EXPECT_FALSE(changed([] { Ops::moveTabs(L, 1, 5); }));
    // Closing the others of a key that was not stored leaves exactly that key, current.
    EXPECT_TRUE(changed([] { Ops::removeTabsExcept(L, 8); }));
    EXPECT_EQ(layouts().tabKeys, std::vector<quint32>{8});
    EXPECT_EQ(layouts().currentTab, 8u);
    EXPECT_TRUE(changed([] { Ops::removeTabsExcept(L, 8); }));
    EXPECT_TRUE(changed([] { Ops::clearTabs(L); }));
    EXPECT_EQ(layouts().currentTab, AbstractTabBarState::NoTab);
    EXPECT_TRUE(changed([] { Ops::clearTabs(L); }));
}

TEST_F(GuiState, PlanCentresCompareRelativelyAndDefaultsCreateNoRecord)
{
    EXPECT_FALSE(changed([] { Ops::setPlanTransformZoomLevel(L, 3, 100); }));
    EXPECT_FALSE(changed([] { Ops::setPlanTransformCentre(L, 3, QPointF(0, 0)); }));
    EXPECT_TRUE(layouts().planViews.empty());
    EXPECT_TRUE(changed([] { Ops::setPlanTransformCentre(L, 3, QPointF(100.0000000000001, 50.0)); }));
    EXPECT_TRUE(layouts().planViews.at(3).centreSet);
    EXPECT_EQ(layouts().planViews.at(3).zoomLevel, 100u);
    EXPECT_FALSE(changed([] { Ops::setPlanTransformCentre(L, 3, QPointF(100.0, 50.0)); }));
    EXPECT_TRUE(changed([] { Ops::setPlanTransformCentre(L, 4, QPointF(0.000001, 50.0)); }));
    EXPECT_TRUE(changed([] { Ops::setPlanTransformCentre(L, 4, QPointF(0.0, 50.0)); }));
    EXPECT_TRUE(changed([] { Ops::setPlanTransformZoomLevel(L, 3, 250); }));
    EXPECT_EQ(layouts().planViews.at(3).centre, QPointF(100.0000000000001, 50.0));
    EXPECT_TRUE(Ops::fuzzyEqual(1e6, 1e6 + 1e-7));
    EXPECT_FALSE(Ops::fuzzyEqual(0.0, 1e-11));
}

TEST_F(GuiState, OtherStatesAndTheirDefaults)
{
    EXPECT_FALSE(changed([] { Ops::setPatchViewColumnWidth(2, 200); }));
    EXPECT_FALSE(changed([] { Ops::setPatchViewColumnWidth(1, 150); }));
    EXPECT_TRUE(changed([] { Ops::setPatchViewColumnWidth(2, 120); }));
    EXPECT_FALSE(changed([] { Ops::setTimelineTransformState(1, TimelineTransformData{}, true); }));
    EXPECT_FALSE(changed([] { Ops::saveTriggerScriptEditorState(1, SourceCodeEditorData{}); }));
    EXPECT_FALSE(changed([] { Ops::setExportWizardState(2, {}); }));
    EXPECT_TRUE(state<TriggerViewState>(ViewStateIndex::TriggerView).editorPositions.empty());
    EXPECT_TRUE(changed([] { Ops::saveTriggerScriptEditorState(1, SourceCodeEditorData{5, 10, 10}); }));
    EXPECT_TRUE(changed([] { Ops::setExportWizardState(2, {QStringLiteral("Name")}); }));
    EXPECT_FALSE(changed([] { Ops::setExportWizardState(2, {QStringLiteral("Name")}); }));
    EXPECT_TRUE(changed([] { Ops::setTimelinePresetLibraryFilter({1, 3}); }));
    EXPECT_FALSE(changed([] { Ops::setTimelinePresetLibraryFilter({1, 3}); }));
    EXPECT_TRUE(changed([] { Ops::setReportSpreadsheetState({{{1, {80, 0}}}}); }));
    EXPECT_FALSE(changed([] { Ops::setReportSpreadsheetState({{{1, {80, 0}}}}); }));
    EXPECT_FALSE(changed([] { Ops::setBrowserRowScaleFactors(1.0, 4.0); }));
    EXPECT_TRUE(changed([] { Ops::setBrowserRowScaleFactors(std::nan(""), 4.0); }));
    EXPECT_TRUE(changed([] { Ops::setBrowserAudioRowsFrozen(false); }));
    BrowserModelPath path;
    path.append(0x0300050000000000ull);
    EXPECT_TRUE(changed([&] { Ops::setBrowserRowExpansion({path}); }));
    EXPECT_FALSE(changed([&] { Ops::setBrowserRowExpansion({path}); }));
}

// A range stored without the mark leaves the project unmarked; a column past the stored list, or
// a missing state object, changes nothing.
TEST_F(GuiState, UnmarkedRangesAndOutOfRangeCallsWriteNothingWrong)
{
    Ops::setTimelineTransformState(2, TimelineTransformData{1000, 5000}, false);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(marks, 0);
    TimelineTransformData stored;
    ASSERT_TRUE(state<TimelineViewState>(ViewStateIndex::TimelineView).getTimelineView(2, stored));
    EXPECT_EQ(stored, (TimelineTransformData{1000, 5000}));

    {
        Archive::EditTransaction t;
        Archive::editObject(35, ViewStateIndex::TriggerView).as<TriggerViewState>()->columnWidths = {10, 20, 30, 40, 50, 60};
        t.commit();
    }
    commits = marks = 0;
    EXPECT_TRUE(changed([] { Ops::setTriggerColumnWidth(5, 66); }));
    EXPECT_FALSE(changed([] { Ops::setTriggerColumnWidth(6, 70); }));
    EXPECT_FALSE(changed([] { Ops::setTriggerColumnWidth(0xFFFFFFFFu, 70); }));
    EXPECT_EQ(state<TriggerViewState>(ViewStateIndex::TriggerView).columnWidths,
              (std::vector<qint32>{10, 20, 30, 40, 50, 66}));
    // Index 3 holds no object in this project; index 4 holds another class than the tab list.
    EXPECT_FALSE(changed([] { Ops::addTab(ViewStateIndex::InterfaceManager, 1); }));
    EXPECT_FALSE(changed([] { Ops::addTab(ViewStateIndex::ReportWidget, 1); }));
}

TEST_F(GuiState, NoOperationAddsAnUndoStep)
{
    const int steps = UndoController::instance().stack().count();
    Ops::addTab(L, 3);
    Ops::setPatchViewColumnWidth(0, 90);
    Ops::setBrowserAudioRowsFrozen(false);
    EXPECT_EQ(UndoController::instance().stack().count(), steps);
    EXPECT_EQ(marks, 3);
}

} // namespace
