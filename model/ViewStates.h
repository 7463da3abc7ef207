#pragma once
// The saved state of the tab-bar views, kept in the project's view-state array (35), one object
// per view at a fixed index, so that a reopened project shows the same tabs, current tab, zoom,
// centres, visible timeline ranges and script editor positions. These objects are written by the
// project operations in edit transactions of their own (outside the undo stack), and by the
// commands that create or delete the objects they refer to.

#include "archive/ObjectBase.h"
#include "model/ArchiveTypes.h"

#include <QtCore/QPointF>

#include <climits>
#include <map>
#include <vector>

namespace ViewStateIndex {
inline constexpr quint32 ArrayId = 35;
enum : quint32 {
    ColourData = 0,
    Browser = 1,
    LayoutManager = 2,
    InterfaceManager = 3,
    ReportWidget = 4,
    ExportWizard = 5,
    PixelMatrixView = 6,
    DaliView = 7,
    TimelineView = 8,
    TriggerView = 9,
    IoMManager = 10,
    PatchView = 11,
    ScheduleView = 12,
    Onboarding = 13,
    PlanItemMask = 14,
    FixtureToolTipOptions = 15,
};
} // namespace ViewStateIndex

// The zoom and centre of one layout or pixel matrix in its plan view.
struct PlanTransformData {
    static constexpr quint32 ArchiveTypeId = 165;

    quint32 zoomLevel = 100;
    QPointF centre;
    bool centreSet = false;

    // The flag is stored from version 32 on; older records always had their centre set.
    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const PlanTransformData&, const PlanTransformData&) = default;
};

// The visible range of one timeline: the time at the left edge and the visible span, both in
// milliseconds; INT_MAX means not set.
struct TimelineTransformData {
    static constexpr quint32 ArchiveTypeId = 192;

    qint32 start = INT_MAX;
    qint32 span = INT_MAX;

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const TimelineTransformData&, const TimelineTransformData&) = default;
};

// The position of the script editor in one trigger script.
struct SourceCodeEditorData {
    static constexpr quint32 ArchiveTypeId = 285;

    qint32 scrollPosition = 0;
    qint32 cursorPosition = -1; // -1: no cursor
    qint32 anchorPosition = -1; // -1: no selection

    void read(InStream& in);
    void write(OutStream& out) const;
    friend bool operator==(const SourceCodeEditorData&, const SourceCodeEditorData&) = default;
};

// Open tabs (object ids in tab order, each at most once) and the current tab (-1: none).
class AbstractTabBarState : public Archive::ObjectBase {
public:
    static constexpr quint32 NoTab = 0xFFFFFFFFu;

    std::vector<quint32> tabKeys;
    quint32 currentTab = NoTab;

    // Inserts the key before position; a position at or past the end appends. The current tab
    // is left as it is.
    void insertTab(quint32 position, quint32 key);
    // Removes the first occurrence of the key. When it was current, the tab now at its place
    // (or the one before it when it was last, or none when no tab is left) becomes current.
    void removeTab(quint32 key);

    void read(InStream& in) override;
    void write(OutStream& out) const override;

protected:
    friend bool operator==(const AbstractTabBarState& a, const AbstractTabBarState& b)
    {
        return a.tabKeys == b.tabKeys && a.currentTab == b.currentTab;
    }
};

// A tab bar of plans (layouts or pixel matrices) with the plan view of each.
class AbstractPlanState : public AbstractTabBarState {
public:
    std::map<quint32, PlanTransformData> planViews;

    // True and the record when the id has one; false and out untouched otherwise.
    bool getPlanViewState(quint32 id, PlanTransformData& out) const;
    void setPlanViewState(quint32 id, const PlanTransformData& data) { planViews[id] = data; }
    // Creates the record with its defaults when missing.
    void setCentre(quint32 id, QPointF centre);
    void setZoomLevel(quint32 id, qint32 zoom);
    void removePlanViewState(quint32 id) { planViews.erase(id); }

    void read(InStream& in) override;
    void write(OutStream& out) const override;

    friend bool operator==(const AbstractPlanState& a, const AbstractPlanState& b)
    {
        return static_cast<const AbstractTabBarState&>(a) == b && a.planViews == b.planViews;
    }
};

class LayoutManagerState : public AbstractPlanState {
public:
    static constexpr quint32 ArchiveTypeId = 261;
    quint32 typeId() const override { return ArchiveTypeId; }
    LayoutManagerState* clone() const override { return new LayoutManagerState(*this); }
};

class PixelMatrixViewState : public AbstractPlanState {
public:
    static constexpr quint32 ArchiveTypeId = 265;
    quint32 typeId() const override { return ArchiveTypeId; }
    PixelMatrixViewState* clone() const override { return new PixelMatrixViewState(*this); }
};

class DaliViewState : public AbstractTabBarState {
public:
    static constexpr quint32 ArchiveTypeId = 266;
    quint32 typeId() const override { return ArchiveTypeId; }
    DaliViewState* clone() const override { return new DaliViewState(*this); }
};

// Open IO module tabs of older projects; kept registered so that they load.
class IoMManagerState : public AbstractTabBarState {
public:
    static constexpr quint32 ArchiveTypeId = 330;
    quint32 typeId() const override { return ArchiveTypeId; }
    IoMManagerState* clone() const override { return new IoMManagerState(*this); }
};

class TimelineViewState : public AbstractTabBarState {
public:
    static constexpr quint32 ArchiveTypeId = 267;
    // A row type of the timeline view (kept in 16 bits).
    using TimelineRowType = qint32;

    std::map<quint32, TimelineTransformData> timelineViews;
    std::vector<quint16> presetFilter;
    std::vector<quint32> rowList;

    bool getTimelineView(quint32 timelineId, TimelineTransformData& out) const;
    void setTimelineView(quint32 timelineId, const TimelineTransformData& data);
    void removeTimelineView(quint32 timelineId) { timelineViews.erase(timelineId); }
    std::vector<TimelineRowType> presetLibraryFilter() const;
    // Each value is kept as its low 16 bits.
    void setPresetLibraryFilter(const std::vector<TimelineRowType>& filter);

    // The filter is stored from version 106, the row list from 180.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TimelineViewState* clone() const override { return new TimelineViewState(*this); }

    friend bool operator==(const TimelineViewState& a, const TimelineViewState& b)
    {
        return static_cast<const AbstractTabBarState&>(a) == b && a.timelineViews == b.timelineViews
               && a.presetFilter == b.presetFilter && a.rowList == b.rowList;
    }
};

class TriggerViewState : public AbstractTabBarState {
public:
    static constexpr quint32 ArchiveTypeId = 268;

    std::vector<qint32> columnWidths; // by trigger tree column
    std::map<quint32, SourceCodeEditorData> editorPositions; // by trigger script id

    // The stored record, or (0, -1, -1).
    SourceCodeEditorData sourceCodeEditorData(quint32 scriptId) const;
    void setSourceCodeEditorData(quint32 scriptId, const SourceCodeEditorData& data) { editorPositions[scriptId] = data; }
    qint32 scrollPosition(quint32 scriptId) const { return sourceCodeEditorData(scriptId).scrollPosition; }
    void setScrollPosition(quint32 scriptId, qint32 position) { editorPositions[scriptId].scrollPosition = position; }
    qint32 cursorPosition(quint32 scriptId) const { return sourceCodeEditorData(scriptId).cursorPosition; }
    void setCursor(quint32 scriptId, qint32 cursor, qint32 anchor);

    // The editor positions are stored from version 101.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    TriggerViewState* clone() const override { return new TriggerViewState(*this); }

    friend bool operator==(const TriggerViewState& a, const TriggerViewState& b)
    {
        return static_cast<const AbstractTabBarState&>(a) == b && a.columnWidths == b.columnWidths
               && a.editorPositions == b.editorPositions;
    }
};
