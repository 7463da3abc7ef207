#pragma once
// The work of one build-queue entry, as the BuildTask workers do it (installed as the queue's
// entry handler by BuildWork::install):
// - timeline targets: compile the cue at a time into the timeline's cuelist (array 15), then
//   distribute it into every controller's cuelist (array 100 + controller number); add or drop a
//   controller's copy of the whole cuelist;
// - frame-array targets: render an element into its frame array, then make the per-controller
//   filtered copies; retire and restore the files of a deleted frame array; add or remove one
//   controller's copy;
// - dynamic-text targets: record the render area of a text element's dynamic text slot.
// Objects that no longer exist make an entry a no-op. Archive exceptions roll the entry's edit
// back; the queue goes on with the next entry.

#include "programming/presets/TimelineBuilder.h"

#include <functional>

class TimelineFragment;

// The renderers of the elements drawn into frame arrays, by element type: -1 builds nothing, 0
// made no new frames, 1 wrote the frame array anew. The generation is the queue entry's (the
// recording builder keys its channel layout by it). They poll the cancel flag between frames.
using FrameArrayBuilder = std::function<int(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel,
                                            qint32 generation)>;
namespace FrameArrayBuilders {
void registerBuilder(qint32 elementType, FrameArrayBuilder builder);
FrameArrayBuilder find(qint32 elementType);
} // namespace FrameArrayBuilders

namespace BuildWork {

// The cuelist array of a controller.
inline constexpr quint32 ControllerCuelistBase = 100;
// Bit 31 of a frame-array distribute entry's first argument: give every controller's copy a new
// identifier.
inline constexpr quint32 RenewFlag = 0x80000000u;

// Installs work() as the build queue's entry handler; the build's project-wide lookups must be
// installed separately by whoever keeps them.
void install();

// One entry; returns the follow-up to queue, if any.
std::optional<TimelineBuilder::QueueEntry> work(quint32 targetKey, const TimelineBuilder::QueueEntry& entry,
                                                const TimelineBuilder::CancelFlag& cancel);

} // namespace BuildWork
