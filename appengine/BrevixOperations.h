#pragma once
// The only way the views change the GUI state kept in the project (array 35: open tabs, plan
// zoom and centres, column widths, timeline ranges, script editor positions, report columns,
// export choices, browser rows). Each operation reads the committed value first and does nothing
// when the new value equals it; otherwise it edits the object in an edit transaction of its own,
// outside the undo stack, and marks the project modified once the edit committed. A missing
// state object, or one of another class, changes nothing.

#include "model/PanelStates.h"
#include "model/ViewStates.h"

#include <QtCore/QPointF>

#include <functional>
#include <set>
#include <vector>

namespace BrevixOperations {

void addTab(quint32 stateIndex, quint32 key);
void insertTab(quint32 stateIndex, qint32 position, quint32 key);
void removeTab(quint32 stateIndex, quint32 key);
void removeTabsExcept(quint32 stateIndex, quint32 key);
void moveTabs(quint32 stateIndex, quint32 from, quint32 to);
void clearTabs(quint32 stateIndex);
void setCurrentTab(quint32 stateIndex, quint32 key);

void setPlanTransformCentre(quint32 stateIndex, quint32 objectIndex, const QPointF& centre);
void setPlanTransformZoomLevel(quint32 stateIndex, quint32 objectIndex, quint32 zoomLevel);

void setPatchViewColumnWidth(PatchViewState::Column column, qint32 width);

void setTimelineTransformState(quint32 timelineIndex, const TimelineTransformData& range, bool markModified);
void setTimelinePresetLibraryFilter(const std::vector<TimelineViewState::TimelineRowType>& filter);

// A column past the stored width list changes nothing.
void setTriggerColumnWidth(quint32 column, qint32 width);
void saveTriggerScriptEditorState(quint32 scriptIndex, const SourceCodeEditorData& state);

void setReportSpreadsheetState(const std::vector<ReportWidgetState::FieldMap>& states);
void setExportWizardState(quint32 exportKind, const std::set<QString>& fields);

void setBrowserRowExpansion(const std::set<BrowserModelPath>& expanded);
void setBrowserRowScaleFactors(double ordinaryRows, double audioRows);
void setBrowserAudioRowsFrozen(bool frozen);

// Relative equality of doubles: with a zero, a difference of at most 1e-12; otherwise the
// difference times 1e12 not above the smaller magnitude.
bool fuzzyEqual(double a, double b);

// What marks the project modified (the application's setModified(true) when there is one).
void setModifiedHook(std::function<void()> hook);

} // namespace BrevixOperations
