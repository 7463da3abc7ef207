#include "appengine/BrevixOperations.h"

#include "appengine/NimbetApp.h"
#include "archive/ArchiveAccess.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace BrevixOperations {

namespace {

std::function<void()>& modifiedHook()
{
    static std::function<void()> hook;
    return hook;
}

void markModified()
{
    if (modifiedHook()) {
        modifiedHook()();
        return;
    }
    if (auto* app = qobject_cast<NimbetApp*>(QCoreApplication::instance()))
        app->setModified(true);
}

// Reads the committed state object; when unchanged(state) is false, edits it in a transaction
// of its own and marks the project modified after the commit.
template <class State>
void change(quint32 index, const std::function<bool(const State&)>& unchanged, const std::function<void(State&)>& edit,
            bool mark = true)
{
    {
        const Archive::ConstObjectPtr<> object = Archive::getObject(ViewStateIndex::ArrayId, index);
        const auto* state = dynamic_cast<const State*>(object.get());
        if (!state || unchanged(*state))
            return;
    }
    bool edited = false;
    const bool committed = Archive::runEditTransaction(
        [&] {
            const Archive::ObjectPtr object = Archive::editObject(ViewStateIndex::ArrayId, index);
            if (auto* state = object ? object.as<State>() : nullptr) {
                edit(*state);
                edited = true;
            }
        },
        {}, {});
    if (committed && edited && mark)
        markModified();
}

bool contains(const std::vector<quint32>& keys, quint32 key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

} // namespace

void setModifiedHook(std::function<void()> hook) { modifiedHook() = std::move(hook); }

bool fuzzyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// ---- Tabs

void addTab(quint32 stateIndex, quint32 key)
{
    bool wasEmpty = false;
    change<AbstractTabBarState>(
        stateIndex,
        [&](const AbstractTabBarState& s) {
            wasEmpty = s.tabKeys.empty();
            return contains(s.tabKeys, key);
        },
        [&](AbstractTabBarState& s) {
            s.tabKeys.push_back(key);
            if (wasEmpty)
                s.currentTab = key;
        });
}

void insertTab(quint32 stateIndex, qint32 position, quint32 key)
{
    bool wasEmpty = false;
    change<AbstractTabBarState>(
        stateIndex,
        [&](const AbstractTabBarState& s) {
            wasEmpty = s.tabKeys.empty();
            return position < 0 || contains(s.tabKeys, key) || std::size_t(position) > s.tabKeys.size();
        },
        [&](AbstractTabBarState& s) {
            const std::size_t at = std::min<std::size_t>(std::size_t(position), s.tabKeys.size());
            s.tabKeys.insert(s.tabKeys.begin() + std::ptrdiff_t(at), key);
            if (wasEmpty)
                s.currentTab = key;
        });
}

void removeTab(quint32 stateIndex, quint32 key)
{
    change<AbstractTabBarState>(
        stateIndex, [&](const AbstractTabBarState& s) { return !contains(s.tabKeys, key); },
        [&](AbstractTabBarState& s) {
            const auto it = std::find(s.tabKeys.begin(), s.tabKeys.end(), key);
            if (it == s.tabKeys.end())
                return;
            const std::size_t at = std::size_t(it - s.tabKeys.begin());
            s.tabKeys.erase(it);
            if (s.currentTab != key)
                return;
            if (s.tabKeys.empty())
                s.currentTab = AbstractTabBarState::NoTab;
            else
                s.currentTab = s.tabKeys[std::min(at, s.tabKeys.size() - 1)];
        });
}

void removeTabsExcept(quint32 stateIndex, quint32 key)
{
    change<AbstractTabBarState>(
        stateIndex, [](const AbstractTabBarState&) { return false; },
        [&](AbstractTabBarState& s) {
            s.tabKeys = {key};
            s.currentTab = key;
        });
}

void moveTabs(quint32 stateIndex, quint32 from, quint32 to)
{
    change<AbstractTabBarState>(
        stateIndex,
        [&](const AbstractTabBarState& s) { return from == to || from >= s.tabKeys.size() || to >= s.tabKeys.size(); },
        [&](AbstractTabBarState& s) {
            if (from < s.tabKeys.size() && to < s.tabKeys.size())
                std::swap(s.tabKeys[from], s.tabKeys[to]);
        });
}

void clearTabs(quint32 stateIndex)
{
    change<AbstractTabBarState>(
        stateIndex, [](const AbstractTabBarState&) { return false; },
        [](AbstractTabBarState& s) {
            s.tabKeys.clear();
            s.currentTab = AbstractTabBarState::NoTab;
        });
}

void setCurrentTab(quint32 stateIndex, quint32 key)
{
    change<AbstractTabBarState>(
        stateIndex, [&](const AbstractTabBarState& s) { return s.currentTab == key; },
        [&](AbstractTabBarState& s) {
            if (!contains(s.tabKeys, key))
                s.tabKeys.push_back(key);
            s.currentTab = key;
        });
}

// ---- Plans

void setPlanTransformCentre(quint32 stateIndex, quint32 objectIndex, const QPointF& centre)
{
    change<AbstractPlanState>(
        stateIndex,
        [&](const AbstractPlanState& s) {
            PlanTransformData data;
            s.getPlanViewState(objectIndex, data);
            return fuzzyEqual(data.centre.x(), centre.x()) && fuzzyEqual(data.centre.y(), centre.y());
        },
        [&](AbstractPlanState& s) {
            PlanTransformData& data = s.planViews[objectIndex];
            data.centre = centre;
            data.centreSet = true;
        });
}

void setPlanTransformZoomLevel(quint32 stateIndex, quint32 objectIndex, quint32 zoomLevel)
{
    change<AbstractPlanState>(
        stateIndex,
        [&](const AbstractPlanState& s) {
            PlanTransformData data;
            s.getPlanViewState(objectIndex, data);
            return data.zoomLevel == zoomLevel;
        },
        [&](AbstractPlanState& s) { s.planViews[objectIndex].zoomLevel = zoomLevel; });
}

// ---- Patch, timelines, triggers

void setPatchViewColumnWidth(PatchViewState::Column column, qint32 width)
{
    change<PatchViewState>(
        ViewStateIndex::PatchView, [&](const PatchViewState& s) { return s.columnWidth(column) == width; },
        [&](PatchViewState& s) { s.setColumnWidth(column, width); });
}

void setTimelineTransformState(quint32 timelineIndex, const TimelineTransformData& range, bool markModifiedFlag)
{
    change<TimelineViewState>(
        ViewStateIndex::TimelineView,
        [&](const TimelineViewState& s) {
            TimelineTransformData stored;
            s.getTimelineView(timelineIndex, stored);
            return stored == range;
        },
        [&](TimelineViewState& s) { s.setTimelineView(timelineIndex, range); }, markModifiedFlag);
}

void setTimelinePresetLibraryFilter(const std::vector<TimelineViewState::TimelineRowType>& filter)
{
    change<TimelineViewState>(
        ViewStateIndex::TimelineView,
        [&](const TimelineViewState& s) {
            const std::vector<TimelineViewState::TimelineRowType> stored = s.presetLibraryFilter();
            if (stored.size() != filter.size())
                return false;
            for (std::size_t i = 0; i < filter.size(); ++i)
                if (quint16(stored[i]) != quint16(filter[i]))
                    return false;
            return true;
        },
        [&](TimelineViewState& s) { s.setPresetLibraryFilter(filter); });
}

void setTriggerColumnWidth(quint32 column, qint32 width)
{
    // A column the stored list does not hold is never written past its end.
    change<TriggerViewState>(
        ViewStateIndex::TriggerView,
        [&](const TriggerViewState& s) { return column >= s.columnWidths.size() || s.columnWidths[column] == width; },
        [&](TriggerViewState& s) {
            if (column < s.columnWidths.size())
                s.columnWidths[column] = width;
        });
}

void saveTriggerScriptEditorState(quint32 scriptIndex, const SourceCodeEditorData& state)
{
    change<TriggerViewState>(
        ViewStateIndex::TriggerView,
        [&](const TriggerViewState& s) { return s.sourceCodeEditorData(scriptIndex) == state; },
        [&](TriggerViewState& s) { s.setSourceCodeEditorData(scriptIndex, state); });
}

// ---- Reports, export wizard, browser

void setReportSpreadsheetState(const std::vector<ReportWidgetState::FieldMap>& states)
{
    change<ReportWidgetState>(
        ViewStateIndex::ReportWidget, [&](const ReportWidgetState& s) { return s.spreadsheetStates == states; },
        [&](ReportWidgetState& s) { s.spreadsheetStates = states; });
}

void setExportWizardState(quint32 exportKind, const std::set<QString>& fields)
{
    change<ExportWizardState>(
        ViewStateIndex::ExportWizard, [&](const ExportWizardState& s) { return s.selection(exportKind) == fields; },
        [&](ExportWizardState& s) { s.setSelection(exportKind, fields); });
}

void setBrowserRowExpansion(const std::set<BrowserModelPath>& expanded)
{
    change<BrowserState>(
        ViewStateIndex::Browser, [&](const BrowserState& s) { return s.expandedRows == expanded; },
        [&](BrowserState& s) { s.expandedRows = expanded; });
}

void setBrowserRowScaleFactors(double ordinaryRows, double audioRows)
{
    change<BrowserState>(
        ViewStateIndex::Browser,
        [&](const BrowserState& s) {
            return s.firstRowScaleFactor == ordinaryRows && s.secondRowScaleFactor == audioRows;
        },
        [&](BrowserState& s) { s.setRowScaleFactors(ordinaryRows, audioRows); });
}

void setBrowserAudioRowsFrozen(bool frozen)
{
    change<BrowserState>(
        ViewStateIndex::Browser, [&](const BrowserState& s) { return s.audioRowsFrozen == frozen; },
        [&](BrowserState& s) { s.audioRowsFrozen = frozen; });
}

} // namespace BrevixOperations
