#include "commands/ModifyTimelineElCommand.h"

#include "commands/TimelineElEditCallbackInterface.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "programming/Timeline.h"
#include "programming/presets/TimelineBuilder.h"

#include <QtCore/QCoreApplication>

#include <set>
#include <utility>

ModifyTimelineElCommand::ModifyTimelineElCommand(quint32 timelineId, ElementMap elements, qint32 sequence,
                                                 QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("ModifyTimelineElCommand", "Modify Timeline Element"), parent)
    , m_timelineId(timelineId)
    , m_sequence(sequence)
    , m_elements(std::move(elements))
{
}

bool ModifyTimelineElCommand::prepare()
{
    // An edit record never changes an element's type (a mixed selection's record has none), so
    // no frame array has to be made or taken out and no capacity has to be checked.
    return true;
}

int ModifyTimelineElCommand::id() const
{
    // A number of this class alone, distinct from every other mergeable command's.
    static const int number = 0x7E1E;
    return number;
}

bool ModifyTimelineElCommand::mergeWith(const QUndoCommand* other)
{
    const auto* o = dynamic_cast<const ModifyTimelineElCommand*>(other);
    // The older command keeps its records, which already bring back the state from before the
    // first command of the sequence.
    return o && m_sequence != -1 && o->m_sequence == m_sequence && o->m_timelineId == m_timelineId;
}

void ModifyTimelineElCommand::aboutToCreateContext()
{
    if (m_callback)
        m_callback->setEditInProgress(true);
}

void ModifyTimelineElCommand::editFinished()
{
    if (m_callback)
        m_callback->setEditInProgress(false);
}

void ModifyTimelineElCommand::contextCommitted()
{
    if (m_callback) {
        std::set<quint32> ids;
        for (const auto& entry : m_elements)
            ids.insert(entry.first);
        m_callback->elementsModified(m_timelineId, ids);
    }
    TimelineBuilder::queueControllerOperations(m_timelineId, m_buildKeys);
}

void ModifyTimelineElCommand::exchange()
{
    Timeline* timeline = Archive::editObject(Timeline::ArrayId, m_timelineId).as<Timeline>();
    if (!timeline)
        return;
    ElementMap previous;
    for (const auto& [index, element] : m_elements) {
        // Throws "element doesn't exist" for an index the timeline lost; the run is then rolled back.
        TimelineEl old = timeline->getElement(index);
        timeline->setElement(index, element, timeline->getElementFrameArray(index), m_buildKeys);
        UsageTracker::updateElementListUsage(m_timelineId, index, &old, &timeline->getElement(index));
        previous.emplace_hint(previous.end(), index, std::move(old));
    }
    m_elements = std::move(previous);
}
