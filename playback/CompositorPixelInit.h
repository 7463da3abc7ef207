#pragma once
// Streams every pixel of a controller's pixtures into a compositor: each pixture placed at its
// position and rotation, expanded into the points of its fixture model's geometry, with the
// model's colour-channel record scaled by the pixture's level.

#include "playback/Compositor.h"

#include <map>

class PixtureContainer;

// firstPixel receives, per pixture index, the index of its first pixel (entries already present
// are kept). Pixtures whose fixture model does not resolve give no pixels. A model without one of
// the colour functions counts that channel as full range. False when the compositor cannot take
// the pixels or does not finish.
bool initialiseCompositorPixels(Compositor& compositor, const PixtureContainer& pixtures, const CompositorBounds& bounds,
                                std::map<quint32, quint32>& firstPixel, int databaseId = 0);
