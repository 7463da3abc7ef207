#pragma once
// The "Recording" preset (type 15): the recorded channel values of the universes the element's
// fixtures are patched on, copied frame by frame at the recording's own frame rate into the
// element's frame array, one slice per fixture element in the channel layout the patch cache
// keeps for the frame array.

#include "programming/presets/FrameFill.h"

#include <functional>

struct DmxRecordingParameters;

namespace RecordingPreset {

// The frame period in ms, 1000 / rate truncated; 0 for a rate the build refuses (0 or less,
// above 1000, not a number).
quint32 framePeriod(double frameRate);
// The frames from the in time to the out time or the recording's end, whichever comes first:
// (min(out, duration) - in) / period; 0 when nothing fits.
quint32 frameCount(qint64 inMs, qint64 outMs, qint64 durationMs, quint32 periodMs);

// One slice of the layout: the recorded universe and the channels start .. start + count - 1.
struct Slice {
    quint16 universe = 0;
    quint16 start = 0;
    quint16 count = 0;
};
// Reads the recorded 512 channels of a universe at a time (ms) into the buffer; false (buffer
// untouched) past the end or for a universe the recording does not hold.
using FrameReader = std::function<bool(quint16 universe, qint64 timeMs, quint8* channels)>;
// Frame i of `frames` from in + i x period: the slices laid end to end, as recorded (one read
// buffer shared by every read, so a failed read repeats what the buffer last held).
void copyFrames(const std::vector<Slice>& layout, const FrameReader& read, qint64 inMs, quint32 periodMs,
                quint32 frames, FrameArrayRgbWriter& writer, const TimelineBuilder::CancelFlag& cancel);

// The FrameArrayRgbWriter results; 0 when the recording, its data, its frame rate or the in and
// out times do not allow a build.
int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel, qint32 generation);

QString summary(const DmxRecordingParameters& parameters);

void registerBuilders();

} // namespace RecordingPreset
