// The pass run once a project has been loaded: it rebuilds every timeline's sequence, mends what
// the placement rules forbid but a stored project may hold (times off the grid, overlaps on a
// row, elements whose media clip is gone), records every mend per element, collects the change
// keys that rebuild all frame arrays, and empties each timeline's companion cue list.

#include "programming/Cuelist.h"
#include "programming/Timeline.h"

#include "archive/ArchiveAccess.h"
#include "nimbet_core/Logging.h"

#include <set>

namespace {

constexpr quint32 MediaClipArray = 7;
constexpr quint32 CuelistArray = 15;

struct Interval {
    qint32 start;
    qint32 end;
    bool operator<(const Interval& other) const { return start < other.start; }
};

// Puts a stored element's times back within the rules: on the 10 ms grid, from 0, at least
// 100 ms long and ending by 24 hours. True when something changed.
bool correctTimes(TimelineFragment& f)
{
    qint64 start = f.start();
    qint64 end = f.end();
    start = start < 0 ? 0 : (start / 10) * 10;
    end = end < 0 ? 0 : (end / 10) * 10;
    if (start > Timeline::MaxLength - Timeline::MinElementLength)
        start = Timeline::MaxLength - Timeline::MinElementLength;
    if (end > Timeline::MaxLength)
        end = Timeline::MaxLength;
    if (end < start + Timeline::MinElementLength)
        end = start + Timeline::MinElementLength;
    if (start == f.start() && end == f.end())
        return false;
    f.setStart(qint32(start));
    f.setEnd(quint32(end));
    return true;
}

} // namespace

void Timeline::repair(const std::function<bool(quint32 clipId)>& isMediaClip, ChangeKeys& keys,
                      TimelineIssueMap& issues)
{
    m_sequence.clear();
    std::map<FixOrGroupKey, std::set<Interval>> rowIntervals;
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        TimelineFragment& f = *it;
        const quint32 index = f.getId();
        TimelineEl& element = f.getTimelineEl();
        const qint32 type = element.type();

        if (type == 200) {
            const quint32 clip = element.parameters.mediaClipId();
            if (clip != 0xFFFFFFFFu && !isMediaClip(clip)) {
                _gDebugPrint("Element error, removing reference to invalid media clip");
                for (const FixOrGroupKey& row : element.linkedRows)
                    issues[index].push_back({row, 200, f.start(), f.end(), TimelineRepairIssue::InvalidMediaClip});
                m_labels.erase(index);
                it = m_elements.erase(it);
                continue;
            }
        }

        {
            const qint32 s = f.start();
            const qint32 e = f.end();
            if (correctTimes(f)) {
                _gDebugPrint("Fragment error, moving times onto the 10 ms grid");
                const FixOrGroupKey row = element.linkedRows.empty() ? FixOrGroupKey() : *element.linkedRows.begin();
                issues[index].push_back({row, type, s, e, TimelineRepairIssue::TimesCorrected});
            }
        }

        std::set<FixOrGroupKey> unlink;
        for (const FixOrGroupKey& row : element.linkedRows) {
            auto& intervals = rowIntervals[row];
            const qint32 s = f.start();
            const qint32 e = f.end();
            const auto n = intervals.lower_bound(Interval{s, s});
            // The checks run in turn: a start moved to the end of the element before may still
            // meet the next element, at its start or inside it. Only an element taken off the
            // row is done with it.
            bool takenOff = false;
            if (n != intervals.begin()) {
                const Interval p = *std::prev(n);
                if (p.end > s) {
                    if (p.end >= e) {
                        issues[index].push_back({row, type, s, e, TimelineRepairIssue::TakenOffRow});
                        unlink.insert(row);
                        takenOff = true;
                        _gDebugPrint("Fragment error, need to remove element");
                    } else {
                        issues[index].push_back({row, type, s, e, TimelineRepairIssue::StartMoved});
                        _gDebugPrint("Fragment error, moving start time to align with end of previous element");
                        f.setStart(p.end);
                    }
                }
            }
            if (!takenOff && n != intervals.end()) {
                if (n->start == f.start()) {
                    if (n->end >= e) {
                        issues[index].push_back({row, type, s, e, TimelineRepairIssue::TakenOffRow});
                        unlink.insert(row);
                        _gDebugPrint("Fragment error, need to remove element");
                    } else {
                        issues[index].push_back({row, type, s, e, TimelineRepairIssue::StartMoved});
                        _gDebugPrint("Fragment error, moving start time to align with end of previous element");
                        f.setStart(n->end);
                    }
                } else if (n->start < e) {
                    issues[index].push_back({row, type, s, e, TimelineRepairIssue::EndMoved});
                    _gDebugPrint("Fragment error, moving end time to align with next element");
                    f.setEnd(quint32(n->start));
                }
            }
            intervals.insert(Interval{f.start(), f.end()});
        }
        // A start moved past the end by one row's mend, or an end moved before the start by
        // another's, cannot be placed at all: the element leaves every row it conflicts on.
        if (f.end() <= f.start() && !element.linkedRows.empty()) {
            for (const FixOrGroupKey& row : element.linkedRows)
                unlink.insert(row);
        }
        if (!unlink.empty()) {
            for (const FixOrGroupKey& row : unlink)
                element.linkedRows.erase(row);
            if (element.linkedRows.empty()) {
                if (element.type() == TextElementType) {
                    const quint16 slot = element.parameters.textSlot();
                    if (slot < TextSlotCount && getTextSlotElement(slot) == qint32(index))
                        freeTextSlot(slot);
                }
                m_labels.erase(index);
                it = m_elements.erase(it);
                continue;
            }
        }
        addElementToSequence(index, f.start(), f.end());
        addTimeKey(keys, f.start());
        addTimeKey(keys, f.end());
        if (element.isLinkable())
            addFrameArrayKey(keys, f.getFrameArray(), index);
        if (element.type() == TextElementType)
            addTextSlotKey(keys, element.parameters.textSlot());
        ++it;
    }
    for (const auto& [time, id] : m_flags.byTime())
        setFlagPoint(time, id, keys);
    for (const auto& [time, id] : m_waypoints.byTime())
        setWaypointPoint(time, id, keys);
    setLoopPoint(keys);
}

void repairTimeline(Timeline& timeline, int databaseId, ChangeKeys& keys, TimelineIssueMap& issues)
{
    timeline.repair(
        [databaseId](quint32 clip) {
            return bool(Archive::getObjectInContext(MediaClipArray, clip, databaseId));
        },
        keys, issues);
}

void repairAllTimelines(int databaseId, TimelineRepairResult& result)
{
    Archive::ArrayPtr timelines = Archive::editArray(Timeline::ArrayId, databaseId);
    while (timelines.next()) {
        const quint32 id = timelines.currentId();
        Archive::ObjectPtr object = timelines.editObject(id);
        Timeline* timeline = object.as<Timeline>();
        if (!timeline)
            continue;
        TimelineIssueMap issues;
        repairTimeline(*timeline, databaseId, result.keys[id], issues);
        if (!issues.empty())
            result.issues[id] = std::move(issues);
        if (Archive::getObjectInContext(CuelistArray, id, databaseId)) {
            Archive::ObjectPtr cues = Archive::editObject(CuelistArray, id, databaseId);
            if (Cuelist* cuelist = cues.as<Cuelist>())
                cuelist->clearCues();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Change keys of a whole timeline

void collectAllKeys(const Timeline& timeline, ChangeKeys& keys)
{
    const Look& look = timeline.look();
    if (!look.entries.empty() || !look.daliElements.empty() || !look.fragments.empty() || !look.sequences.empty()
        || !look.keyedMasks.empty()) {
        addTimeKey(keys, 0);
        addTimeKey(keys, timeline.getSequenceEnd());
    }
    for (const TimelineFragment& f : timeline.elements()) {
        addTimeKey(keys, f.start());
        addTimeKey(keys, f.end());
        if (f.getTimelineEl().isLinkable())
            addFrameArrayKey(keys, f.getFrameArray(), f.getId());
        if (f.getTimelineEl().type() == Timeline::TextElementType)
            addTextSlotKey(keys, f.getTimelineEl().parameters.textSlot());
    }
    for (const auto& [time, id] : timeline.flags().byTime()) {
        Q_UNUSED(id);
        addTimeKey(keys, time);
    }
    for (const auto& [time, id] : timeline.waypoints().byTime()) {
        Q_UNUSED(id);
        addTimeKey(keys, time);
    }
}

void collectSingleRowKeys(const Timeline& timeline, FixOrGroupKey rowKey, ChangeKeys& keys)
{
    for (const TimelineFragment& f : timeline.elements()) {
        const auto& rows = f.getTimelineEl().linkedRows;
        if (rows.size() == 1 && *rows.begin() == rowKey)
            addTimeKey(keys, f.start());
    }
}
