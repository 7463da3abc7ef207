#pragma once
// The "Media" preset (type 200): the stretch of a video clip between the element's in and out
// times, decoded at the pixel matrix's size and sampled into the element's frame array, one frame
// per video frame, with mirror, flip and the black level applied. Loop, play direction and colour
// temperature travel with the element and are applied when the frame array plays.

#include "programming/presets/FrameFill.h"

#include "nimbet_core/Image.h"

struct MediaParameters;

namespace MediaPreset {

// The frames of the stretch from inMs to endMs at fps frames a second: truncated, at least 1.
qint32 frameCount(double fps, qint64 inMs, qint64 endMs);

// One decoded image into frame `frame`: every pixel of the map (mirrored, flipped) read from the
// image, black outside it and for formats other than 32-bit RGB and ARGB, black when its
// brightest channel is below the black level; written as complements.
void sampleImage(const Image& image, const PixelMap& map, bool mirror, bool flip, quint8 blackLevel,
                 FrameArrayRgbWriter& writer, quint32 frame);

// The FrameArrayRgbWriter results; 0 when the clip, its media or the in and out times do not
// allow a build, -1 when the element has no pixel matrix or frame array.
int rebuildFrameArray(const TimelineFragment& fragment, const TimelineBuilder::CancelFlag& cancel);

QString summary(const MediaParameters& parameters);

void registerBuilders();

} // namespace MediaPreset
