#include "model/ViewStates.h"

#include "model/StreamSupport.h"

#include <algorithm>

MODEL_REGISTER_RECORD(PlanTransformData)
MODEL_REGISTER_RECORD(TimelineTransformData)
MODEL_REGISTER_RECORD(SourceCodeEditorData)
MODEL_REGISTER_CLASS(LayoutManagerState)
MODEL_REGISTER_CLASS(PixelMatrixViewState)
MODEL_REGISTER_CLASS(DaliViewState)
MODEL_REGISTER_CLASS(IoMManagerState)
MODEL_REGISTER_CLASS(TimelineViewState)
MODEL_REGISTER_CLASS(TriggerViewState)

void PlanTransformData::read(InStream& in)
{
    in >> zoomLevel >> centre;
    if (in.version() >= 32)
        in >> centreSet;
    else
        centreSet = true;
}

void PlanTransformData::write(OutStream& out) const
{
    out << zoomLevel << centre << centreSet;
}

void TimelineTransformData::read(InStream& in)
{
    in >> start >> span;
}

void TimelineTransformData::write(OutStream& out) const
{
    out << start << span;
}

void SourceCodeEditorData::read(InStream& in)
{
    in >> scrollPosition >> cursorPosition >> anchorPosition;
}

void SourceCodeEditorData::write(OutStream& out) const
{
    out << scrollPosition << cursorPosition << anchorPosition;
}

void AbstractTabBarState::insertTab(quint32 position, quint32 key)
{
    const auto at = position >= tabKeys.size() ? tabKeys.end() : tabKeys.begin() + position;
    tabKeys.insert(at, key);
}

void AbstractTabBarState::removeTab(quint32 key)
{
    const auto found = std::find(tabKeys.begin(), tabKeys.end(), key);
    if (found == tabKeys.end())
        return;
    const std::size_t index = std::size_t(found - tabKeys.begin());
    tabKeys.erase(found);
    if (currentTab != key)
        return;
    if (tabKeys.empty())
        currentTab = NoTab;
    else if (index >= tabKeys.size())
        currentTab = tabKeys.back();
    else
        currentTab = tabKeys[index];
}

void AbstractTabBarState::read(InStream& in)
{
    Model::readVector(in, tabKeys);
    in >> currentTab;
}

void AbstractTabBarState::write(OutStream& out) const
{
    Model::writeVector(out, tabKeys);
    out << currentTab;
}

bool AbstractPlanState::getPlanViewState(quint32 id, PlanTransformData& out) const
{
    const auto found = planViews.find(id);
    if (found == planViews.end())
        return false;
    out = found->second;
    return true;
}

void AbstractPlanState::setCentre(quint32 id, QPointF centre)
{
    PlanTransformData& data = planViews[id];
    data.centre = centre;
    data.centreSet = true;
}

void AbstractPlanState::setZoomLevel(quint32 id, qint32 zoom)
{
    planViews[id].zoomLevel = quint32(zoom);
}

void AbstractPlanState::read(InStream& in)
{
    AbstractTabBarState::read(in);
    Model::readMap(in, planViews);
}

void AbstractPlanState::write(OutStream& out) const
{
    AbstractTabBarState::write(out);
    Model::writeMap(out, planViews);
}

bool TimelineViewState::getTimelineView(quint32 timelineId, TimelineTransformData& out) const
{
    const auto found = timelineViews.find(timelineId);
    if (found == timelineViews.end())
        return false;
    out = found->second;
    return true;
}

void TimelineViewState::setTimelineView(quint32 timelineId, const TimelineTransformData& data)
{
    timelineViews[timelineId] = data;
}

std::vector<TimelineViewState::TimelineRowType> TimelineViewState::presetLibraryFilter() const
{
    return std::vector<TimelineRowType>(presetFilter.begin(), presetFilter.end());
}

void TimelineViewState::setPresetLibraryFilter(const std::vector<TimelineRowType>& filter)
{
    presetFilter.clear();
    for (TimelineRowType type : filter)
        presetFilter.push_back(quint16(type));
}

void TimelineViewState::read(InStream& in)
{
    AbstractTabBarState::read(in);
    Model::readMap(in, timelineViews);
    presetFilter.clear();
    rowList.clear();
    if (in.version() >= 106)
        Model::readVector(in, presetFilter);
    if (in.version() > 179)
        Model::readVector(in, rowList);
}

void TimelineViewState::write(OutStream& out) const
{
    AbstractTabBarState::write(out);
    Model::writeMap(out, timelineViews);
    Model::writeVector(out, presetFilter);
    Model::writeVector(out, rowList);
}

SourceCodeEditorData TriggerViewState::sourceCodeEditorData(quint32 scriptId) const
{
    const auto found = editorPositions.find(scriptId);
    return found == editorPositions.end() ? SourceCodeEditorData() : found->second;
}

void TriggerViewState::setCursor(quint32 scriptId, qint32 cursor, qint32 anchor)
{
    SourceCodeEditorData& data = editorPositions[scriptId];
    data.cursorPosition = cursor;
    data.anchorPosition = anchor;
}

void TriggerViewState::read(InStream& in)
{
    AbstractTabBarState::read(in);
    Model::readVector(in, columnWidths);
    editorPositions.clear();
    if (in.version() > 100)
        Model::readMap(in, editorPositions);
}

void TriggerViewState::write(OutStream& out) const
{
    AbstractTabBarState::write(out);
    Model::writeVector(out, columnWidths);
    Model::writeMap(out, editorPositions);
}
