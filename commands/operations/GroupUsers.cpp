#include "commands/operations/GroupUsers.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/FixOrGroupKey.h"
#include "model/Group.h"
#include "programming/ChangeKeys.h"
#include "programming/Timeline.h"

#include <set>
#include <vector>

namespace BrevixOperations {

void markGroupUsers(quint32 groupId, TimelineBuilder::OperationsMap& operations)
{
    std::set<quint32> visited;
    std::vector<quint32> pending{groupId};
    while (!pending.empty()) {
        const quint32 group = pending.back();
        pending.pop_back();
        if (!visited.insert(group).second || group > 0xFFFF)
            continue;

        const auto users = UsageTracker::timelineUsers(FixOrGroupKey::group(quint16(group)).value);
        {
            for (const auto& [timelineId, elements] : users) {
                const Archive::ConstObjectPtr<Timeline> timeline(
                    Archive::getObjectInContext(Timeline::ArrayId, timelineId));
                if (!timeline)
                    continue;
                ChangeKeys& keys = operations[timelineId];
                for (quint32 index : elements) {
                    if (!timeline->elements().exists(index))
                        continue;
                    const auto [start, end] = timeline->getElementTimes(index);
                    addTimeKey(keys, start, true);
                    addTimeKey(keys, end, true);
                    if (timeline->getElement(index).isLinkable())
                        addFrameArrayKey(keys, timeline->getElementFrameArray(index), index);
                }
            }
        }

        const auto containers = UsageTracker::usersOf(Group::ArrayId, group, Group::ArrayId);
        for (quint32 container : containers)
            pending.push_back(container);
    }
}

} // namespace BrevixOperations
