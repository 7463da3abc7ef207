#pragma once
// The play element of picture content (effect players, video, live video, text) on a content
// target. The compositor needs two things of it: the level at which it blends the element's
// image (a cross-fade in or out) and the device image of the current frame.

#include "playback/PlayEl.h"

class PlayElQmz : public PlayEl {
public:
    using PlayEl::PlayEl;

    // The fade level (16.16): 65536 full, 0 nothing to draw.
    virtual qint32 getLevel() const = 0;
    // The player's image: image receives the address of the holder whose first member is the
    // device image handle of the current frame. False when there is no image.
    virtual bool getImageRef(void*& image) = 0;

    // The tick at which media time zero lies; not moved by a release.
    qint32 mediaStart = 0;
};
