#pragma once
// Transitions of the live channels (rotation, position, blur) of content targets and adjustments,
// and the product of attached master levels.

#include "playback/ContentTargetProperties.h"
#include "playback/EngineObjects.h"

#include <vector>

namespace LiveChannels {

// Evaluates the channel at time t: the start value before start time + delay, the target after
// a duration of 0 or after repeat × duration (repeat > 0), else the ramp of the current run.
// Sets changed when the current value moved. Answers changed.
bool evaluate(LiveChannel& channel, qint64 t);

// Starts a transition from the current value to record.target at time s; with wrap the start is
// moved by the wrap span so that the transition takes the short way round. timing[0] repeat
// count, [1] duration, [2] delay.
void start(LiveChannel& channel, qint64 s, const TransitionRecord& record);

// The channel of kind 1 rotation, 2 x, 3 y, 4 blur; null for another kind.
LiveChannel* channelOf(ContentTargetProperties& properties, qint32 kind);
const LiveChannel* channelOf(const ContentTargetProperties& properties, qint32 kind);

// A new record: every channel at 0 and never started.
inline ContentTargetProperties fresh() { return {}; }

} // namespace LiveChannels

// Master levels attached to a content target or an element: a list of engine records, each counted
// once in the record's user count.
class MasterList {
public:
    ~MasterList() = default;
    // False when already attached.
    bool attach(IntensityMaster* master);
    void detach(IntensityMaster* master);
    void clear();
    // 0x10000 scaled by every attached level (rounded), 0x10000 with none.
    qint32 level() const;
    std::size_t size() const { return m_masters.size(); }

private:
    std::vector<IntensityMaster*> m_masters;
};
